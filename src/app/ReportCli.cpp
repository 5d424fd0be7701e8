#include "app/ReportCli.h"

#include <QFile>
#include <QTextStream>

#include "app/Globals.h"
#include "app/ReportService.h"
#include "platform/Database.h"

namespace app {

namespace {

const char *const kUsage =
    "usage: ostrevanic --report NAME.rpt [--param VALUE ...] [--database NAME] --pdf OUT.pdf [--text OUT.txt]\n"
    "  renders a report template to PDF (and its text, \"-\" for standard output) without a window\n";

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
            QFile out;
            const bool opened = text == QLatin1String("-") ? out.open(stdout, QIODevice::WriteOnly)
                                                           : (out.setFileName(text), out.open(QIODevice::WriteOnly));
            if (!opened) {
                err << "The report text could not be written to " << text << "\n";
                return 1;
            }
            out.write(report->document().toText().toUtf8());
        }
    } catch (const platform::report::ReportError &e) {
        err << e.message() << "\n";
        return 1;
    } catch (const platform::DbError &e) {
        err << e.message() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace app
