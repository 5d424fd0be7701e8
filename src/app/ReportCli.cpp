#include "app/ReportCli.h"

#include <QFile>
#include <QTextStream>

#include "app/Globals.h"
#include "app/ReportService.h"
#include "platform/Database.h"
#include "platform/PrivateFiles.h"
#include "platform/report/Report.h"

namespace app {

namespace {

const char *const kUsage =
    "usage: ostrevanic --report NAME.rpt [--param VALUE ...] [--database NAME] --pdf OUT.pdf [--text OUT.txt]\n"
    "  renders a report template to PDF (and its text, \"-\" for standard output) without a window;\n"
    "  without --database it reads the database the template names\n";

// The header's hospital name and address when no login has read them.
void loadHospitalRecord()
{
    if (!gCompanyName.isEmpty())
        return;
    const platform::Recordset rs =
        platform::currentDatabase().query(QStringLiteral("SELECT Company, Address1 FROM Patient_Data.tbHospitalInfo"));
    if (rs.isEmpty())
        return;
    gCompanyName = rs.textAt(0, QStringLiteral("Company")).trimmed();
    gCompanyAddress = rs.textAt(0, QStringLiteral("Address1")).trimmed();
}

}  // namespace

bool isReportCommand(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--report"));
}

int runReportCommand(const QStringList &arguments)
{
    QTextStream err(stderr);
    QString name, database, pdf, text;
    QVariantList parameters;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (arg == QLatin1String("--report") && hasValue)
            name = arguments.at(++i);
        else if (arg == QLatin1String("--param") && hasValue)
            parameters << arguments.at(++i);
        else if (arg == QLatin1String("--database") && hasValue)
            database = arguments.at(++i);
        else if (arg == QLatin1String("--pdf") && hasValue)
            pdf = arguments.at(++i);
        else if (arg == QLatin1String("--text") && hasValue)
            text = arguments.at(++i);
        else if ((arg == QLatin1String("--data") || arg.startsWith(QLatin1String("--db-"))) && hasValue)
            ++i;  // an option of the database connection, read at start-up
        else {
            err << "Unknown or incomplete option: " << arg << "\n" << kUsage;
            return 2;
        }
    }
    if (name.isEmpty() || (pdf.isEmpty() && text.isEmpty())) {
        err << kUsage;
        return 2;
    }
    // Without --database a report reads the database its template names.
    QString ownDatabase;
    try {
        const auto own = platform::report::Report::open(name);
        if (own->tableCount() > 0)
            ownDatabase = own->tableLocation(0).section(QLatin1Char('.'), 0, 0);
    } catch (const platform::report::ReportError &) {
        // told below, by the preparation
    }
    if (database.isEmpty())
        database = ownDatabase;
    auto refuse = [&](const QString &message) {
        err << message << "\n";
        if (!ownDatabase.isEmpty() && database.compare(ownDatabase, Qt::CaseInsensitive) != 0)
            err << "The report " << platform::report::templateFileName(name) << " reads the database " << ownDatabase
                << ": give --database " << ownDatabase << ", or no --database.\n";
        return 1;
    };
    try {
        loadHospitalRecord();
        const auto report = prepareReport(database, name, parameters);
        if (!pdf.isEmpty()) {
            QString error;
            if (!report->document().exportPdf(pdf, &error)) {
                err << "The report could not be saved to " << pdf << ": " << error << "\n";
                return 1;
            }
        }
        if (!text.isEmpty()) {
            const QByteArray content = report->document().toText().toUtf8();
            QString error;
            if (text == QLatin1String("-")) {
                QFile out;
                if (!out.open(stdout, QIODevice::WriteOnly) || out.write(content) != content.size() || !out.flush())
                    error = out.errorString();
            } else {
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
