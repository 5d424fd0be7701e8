/*
 * Renders a report from the command line without a window. The options are read first, then the
 * template is opened once just to learn the database its first table names, and prepareReport
 * builds and runs the report. A PDF and/or its text are then written, the text optionally to
 * standard output. The hospital name and address come from the database when no login has set
 * them. The exit status is 2 for a usage error, 1 for a template, database or write failure, and 0
 * when every requested output was written.
 */
#include "app/ReportCli.h"

#include <QFile>
#include <QTextStream>

#include "app/Globals.h"
#include "app/ReportService.h"
#include "platform/start/CommandLine.h"
#include "platform/db/Database.h"
#include "platform/start/PrivateFiles.h"
#include "platform/report/Report.h"

namespace app {

namespace {

// Printed on standard error with exit status 2 when the report name or both outputs are missing.
const char *const kUsage =
    "usage: ostrevanic --report NAME.rpt [--param VALUE ...] [--database NAME] --pdf OUT.pdf [--text OUT.txt]\n"
    "  renders a report template to PDF (and its text, \"-\" for standard output) without a window;\n"
    "  without --database it reads the database the template names\n";

// The header's hospital name and address when no login has read them.
void loadHospitalRecord()
{
    // A login already read the header's globals, so nothing is queried again.
    if (!gCompanyName.isEmpty())
        return;
    const platform::Recordset rs =
        platform::currentDatabase().query(QStringLiteral("SELECT Company, Address1 FROM Patient_Data.tbHospitalInfo"));
    // An empty table leaves both globals empty, and the header then has no name or address.
    if (rs.isEmpty())
        return;
    // Only the first row is used.
    gCompanyName = rs.textAt(0, QStringLiteral("Company")).trimmed();
    gCompanyAddress = rs.textAt(0, QStringLiteral("Address1")).trimmed();
}

}  // namespace

int runReportCommand(const platform::CommandLine &commandLine)
{
    QTextStream err(stderr);
    const QString name = commandLine.value(QStringLiteral("--report"));
    const QString pdf = commandLine.value(QStringLiteral("--pdf"));
    const QString text = commandLine.value(QStringLiteral("--text"));
    QString database = commandLine.value(QStringLiteral("--database"));
    QVariantList parameters;
    // Each --param, in the order given, becomes the parameter at the same position; prepareReport
    // ignores values beyond the template's parameter count.
    for (const QString &value : commandLine.values(QStringLiteral("--param")))
        parameters << value;
    // At least one output is required: --pdf, --text, or both.
    if (name.isEmpty() || (pdf.isEmpty() && text.isEmpty())) {
        err << kUsage;
        return 2;
    }
    // Without --database a report reads the database its template names.
    QString ownDatabase;
    // The location's part before the first dot is the database, so a table at Lab.dbo.tbResult
    // gives Lab.
    try {
        const auto own = platform::report::Report::open(name);
        if (own->tableCount() > 0)
            ownDatabase = own->tableLocation(0).section(QLatin1Char('.'), 0, 0);
    } catch (const platform::report::ReportError &) {
        // told below, by the preparation
    }
    // Without --database, and with no table or no readable template, the name stays empty and
    // prepareReport puts its default in.
    if (database.isEmpty())
        database = ownDatabase;
    auto refuse = [&](const QString &message) {
        err << platform::shownText(message) << "\n";
        // The hint is added only when the database used differs, ignoring case, from the one the
        // template names.
        if (!ownDatabase.isEmpty() && database.compare(ownDatabase, Qt::CaseInsensitive) != 0)
            err << "The report " << platform::report::templateFileName(name) << " reads the database " << ownDatabase
                << ": give --database " << ownDatabase << ", or no --database.\n";
        return 1;
    };
    try {
        // This is inside the try, so a failed hospital query is printed through refuse like any
        // other database error.
        loadHospitalRecord();
        const auto report = prepareReport(database, name, parameters);
        if (!pdf.isEmpty()) {
            QString error;
            // The PDF is written first; if it fails, the command returns 1 and no text is written.
            if (!report->document().exportPdf(pdf, &error)) {
                err << "The report could not be saved to " << pdf << ": " << error << "\n";
                return 1;
            }
        }
        if (!text.isEmpty()) {
            const QByteArray content = report->document().toText().toUtf8();
            QString error;
            // "-" writes to standard output; an open, short write or flush failure takes the
            // file's error text.
            if (text == QLatin1String("-")) {
                QFile out;
                if (!out.open(stdout, QIODevice::WriteOnly) || out.write(content) != content.size() || !out.flush())
                    error = out.errorString();
            } else {
                // The callback reports a short write as failure; whatever error text comes back
                // ends the command with 1.
                platform::writePrivateFile(
                    text, [&](QIODevice &out, QString *) { return out.write(content) == content.size(); }, &error);
            }
            if (!error.isEmpty()) {
                err << "The report text could not be written to " << text << ": " << error << "\n";
                return 1;
            }
        }
    } catch (const platform::report::ReportError &e) {
        return refuse(e.message());
    } catch (const platform::DbError &e) {
        return refuse(e.message());
    }
    return 0;
}

}  // namespace app
