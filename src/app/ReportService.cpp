/*
 * Prepares reports and shows them. prepareReport opens a template, puts the hospital globals into
 * its header, moves every table to one database, binds parameters by position and reads the data
 * from the current database. ModFunc_PrepareReport keeps the result in gReport and turns failures
 * into message boxes. ModFunc_ShowReport then shows gReport in a new modal viewer, so the
 * preparation must come first.
 */
#include "app/ReportService.h"

#include <QCoreApplication>
#include <QPointer>

#include "app/Globals.h"
#include "app/frmReportView.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "platform/db/Schema.h"

using platform::report::Report;
using platform::report::ReportError;

// This is the report ModFunc_ShowReport displays; each ModFunc_PrepareReport call replaces it or
// leaves it empty.
std::shared_ptr<Report> gReport;

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

namespace app {

std::shared_ptr<Report> prepareReport(QString &databaseName, const QString &reportPath, const QVariantList &parameters)
{
    // The caller's variable is changed too, so it sees the database actually used.
    if (databaseName.isEmpty())
        databaseName = QStringLiteral("VesTrel");
    // The name goes into the SQL as an identifier, so it must be a plain one.
    if (!platform::isIdentifier(databaseName))
        throw ReportError(QStringLiteral("The report \"%1\" cannot be read from \"%2\": not a database name.")
                              .arg(platform::report::templateFileName(reportPath), databaseName));
    std::shared_ptr<Report> report = Report::open(reportPath);
    report->setCompanyName(gCompanyName);
    report->setCompanyAddress(gCompanyAddress);
    // Every table is moved to the named database, whatever database it named before.
    for (int i = 0; i < report->tableCount(); ++i)
        report->setTableLocation(i, platform::report::relocateTable(report->tableLocation(i), databaseName));
    // With three values and two fields, two are bound; with one value and two fields, the second
    // field gets none.
    const int n = std::min(int(parameters.size()), report->parameterCount());
    for (int i = 0; i < n; ++i)
        report->addParameterValue(i, parameters.at(i));
    // Database errors here reach the caller as DbError.
    report->run(platform::currentDatabase());
    return report;
}

}  // namespace app

bool ModFunc_PrepareReport(QString &databaseName, const QString &reportPath, const QVariantList &parameters)
{
    // The old report is released before the attempt, so a failure leaves gReport empty and
    // ModFunc_ShowReport shows nothing.
    gReport.reset();  // a new preparation releases the report still held
    try {
        gReport = app::prepareReport(databaseName, reportPath, parameters);
        return true;
    } catch (const ReportError &e) {
        platform::msgBox(e.message(), platform::MsgButtons::OK, platform::MsgIcon::Critical);
    } catch (const platform::DbError &e) {
        // A ReportError already names the template; a database error gets the template's file name
        // put in front.
        platform::msgBox(QStringLiteral("The report \"%1\" could not be prepared: %2")
                             .arg(platform::report::templateFileName(reportPath), e.message()),
                         platform::MsgButtons::OK, platform::MsgIcon::Critical);
    }
    return false;
}

void ModFunc_ShowReport(bool showGroupTree, const QString &caption, bool directPrint)
{
    if (!gReport)
        return;
    // The view may be deleted while it is modal; the QPointer then becomes null and unload is
    // skipped.
    QPointer<frmReportView> view = new frmReportView;
    view->setShowGroupTree(showGroupTree);
    view->setWindowTitle(caption);
    view->setDirectPrint(directPrint);
    view->showModal();
    if (view)
        view->unload();
}
