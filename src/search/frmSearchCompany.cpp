/*
 * Lists a client company's open examination requests in the patient grid and hands the chosen row
 * to the route of the current task mode. onLoad lists with selector "3" and no name, and Search
 * narrows the list with selector "4" and the trimmed last name. Both go through companyRequests,
 * which takes the company from listedCompany. A row is picked by double-click or by Enter on the
 * grid, and onUnload clears gCompanyCode.
 */
#include "search/frmSearchCompany.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "app/ClientFamily.h"
#include "app/Globals.h"
#include "platform/db/Database.h"
#include "platform/ui/Grid.h"
#include "search/SearchControls.h"
#include "search/TaskDispatch.h"
#include "suite/CurrentUser.h"

namespace search {

namespace {

const QString kDesignCaption = QStringLiteral("Search Company");

// The company whose requests are listed: the menu's, else (the Selbrook
// entry sets none) the company of the family whose entry road this is.
QString listedCompany()
{
    // The menu's code wins unless it is blank.
    if (!gCompanyCode.trimmed().isEmpty())
        return gCompanyCode;
    // Otherwise the first family whose entryMode equals gTaskMode gives the company. If none
    // matches, the blank gCompanyCode is returned as it is.
    for (const app::ClientFamily &family : app::clientFamilies())
        if (family.entryMode == gTaskMode)
            return family.companyCode;
    return gCompanyCode;
}

platform::Recordset companyRequests(const QString &selector, const QString &lastName)
{
    // Six positional parameters: the selector, the last name, three empty ones, then the company.
    return suite::currentUser().SQLConnection().call(
        QStringLiteral("VESTREL..spVes_SearchRequest"),
        {selector, lastName, QString(), QString(), QString(), listedCompany()});
}

}  // namespace

frmSearchCompany::frmSearchCompany()
    : CompanySearchWindow(QStringLiteral("frmSearchCompany"), kDesignCaption,
                          QStringLiteral("List of Patients for Annual P.E."))
{
    m_patients->installEventFilter(this);
    connect(m_patients, &platform::Grid::rowDoubleClicked, this, &frmSearchCompany::Pick);
}

void frmSearchCompany::onLoad()
{
    setWindowTitle(kDesignCaption + QStringLiteral(" ( ") + gTaskMode + QStringLiteral(" )"));
    reportFailures([this] {
        const platform::Recordset rows = companyRequests(QStringLiteral("3"), QString());
        // An empty result leaves the grid as it was built, and the count is shown either way.
        if (rows.recordCount() > 0)
            bindRows(m_patients, rows);
    });
    showRowCount(m_number, m_patients);
}

void frmSearchCompany::onUnload()
{
    gCompanyCode.clear();
}

void frmSearchCompany::Search()
{
    reportFailures([this] {
        bindRows(m_patients, companyRequests(QStringLiteral("4"), m_lastName->text().trimmed()));
        showRowCount(m_number, m_patients);
    });
}

void frmSearchCompany::Pick(int row)
{
    // The empty row of an empty list names no request.
    if (!rowHasData(m_patients, row))
        return;
    // A task mode with no route makes the pick do nothing.
    const Route *route = companyRoute(gTaskMode);
    if (!route)
        return;
    reportFailures([&] { runRoute(*route, rowTexts(m_patients, row)); });
}

bool frmSearchCompany::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_patients && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter picks the grid's current row and is consumed there.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Pick(m_patients->row());
            return true;
        }
    }
    return CompanySearchWindow::eventFilter(watched, event);
}

}  // namespace search
