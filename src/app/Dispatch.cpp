/*
 * Routes main-menu items and picture buttons to windows. taskItems is a fixed table. runTaskItem
 * writes gTaskMode, and gCompanyCode when the item has one, before the window is shown, so the
 * window reads these globals when it loads. Every opener ends in showWindow, which finds the
 * window by name and shows it modal or modeless according to gShowModal.
 */
#include "app/Dispatch.h"

#include "app/Globals.h"
#include "platform/ui/Forms.h"
#include "suite/ClassLibrary.h"
#include "suite/CurrentUser.h"

namespace app::dispatch {

const QList<TaskItem> &taskItems()
{
    // A nullopt company code leaves gCompanyCode as an earlier item set it, while an empty
    // QString, as for mnuSBH, clears it. An empty window falls back to
    // gFormSlots.searchResultForm, as for mnuTaiwanResult.
    static const QList<TaskItem> items = {
        {QStringLiteral("mnuOPRequest"), QStringLiteral("SearchOutPatient"), std::nullopt, QStringLiteral("frmSearcher")},
        {QStringLiteral("mnuOPConsult"), QStringLiteral("SearchOutConsultation"), std::nullopt, QStringLiteral("frmSearcher")},
        {QStringLiteral("mnuDunmor"), QStringLiteral("Dunmor"), QStringLiteral("D2"), QStringLiteral("frmSearchCompany")},
        {QStringLiteral("mnuSBH"), QStringLiteral("SBH"), QString(), QStringLiteral("frmSearchCompany")},
        {QStringLiteral("mnuQuaylo"), QStringLiteral("Quaylo"), QStringLiteral("QUAY"), QStringLiteral("frmSearchCompany")},
        {QStringLiteral("mnuBrask"), QStringLiteral("Brask"), QStringLiteral("B19"), QStringLiteral("frmSearchCompany")},
        {QStringLiteral("mnuTaiwan"), QStringLiteral("Taiwan"), std::nullopt, QStringLiteral("frmSearcher")},
        {QStringLiteral("mnuOtherCountry"), QStringLiteral("OtherCountry"), QStringLiteral("Other"), QStringLiteral("frmSearchCompany")},
        {QStringLiteral("mnuDunmorResult"), QStringLiteral("Dunmor"), QStringLiteral("D2"), QStringLiteral("frmSearchCompanyResult")},
        {QStringLiteral("mnuSBHResult"), QStringLiteral("SBH"), QStringLiteral("S9"), QStringLiteral("frmSearchCompanyResult")},
        {QStringLiteral("mnuQuayloResult"), QStringLiteral("QuayloResult"), QStringLiteral("QUAY"), QStringLiteral("frmSearchCompanyResult")},
        {QStringLiteral("mnuBraskResult"), QStringLiteral("Brask"), QStringLiteral("B19"), QStringLiteral("frmSearchCompanyResult")},
        {QStringLiteral("mnuTaiwanResult"), QStringLiteral("TaiwanResult"), std::nullopt, QString()},
        {QStringLiteral("mnuOtherResult"), QStringLiteral("OtherCountry"), QStringLiteral("OTHE"), QStringLiteral("frmSearchCompanyResult")},
    };
    return items;
}

const TaskItem *taskItem(const QString &control)
{
    // This is a linear search that returns the first item whose control matches, or nullptr for an
    // unknown menu name.
    for (const TaskItem &item : taskItems())
        if (item.control == control)
            return &item;
    return nullptr;
}

platform::Form *showWindow(const QString &name)
{
    platform::Form *window = platform::Forms::instance().formOrSayNotAvailable(name);
    // A null window means nothing of that name is available, so nothing is shown and nullptr goes
    // back to the caller.
    if (!window)
        return nullptr;
    // Only zero gives a modeless show; any other value of gShowModal shows the window modal.
    if (gShowModal == 0)
        window->showModeless();
    else
        window->showModal();
    return window;
}

platform::Form *runTaskItem(const TaskItem &item)
{
    // The mode is written before the show, so the window's load step already sees it.
    gTaskMode = item.mode;
    if (item.companyCode)
        gCompanyCode = *item.companyCode;
    // For example, mnuTaiwanResult has no window and so opens the window named in
    // gFormSlots.searchResultForm.
    return showWindow(item.window.isEmpty() ? gFormSlots.searchResultForm : item.window);
}

platform::Form *registerOutPatient()
{
    platform::Form *index = platform::Forms::instance().formOrSayNotAvailable(QStringLiteral("frmOutPatientIndex"));
    if (!index)
        return nullptr;
    // Public values go in before the show, so the window's load step sees them.
    index->setProperty("FormType", QStringLiteral("New Registration"));
    index->setProperty("LastName", QString());
    index->setProperty("FirstName", QString());
    index->setProperty("MiddleName", QString());
    index->setProperty("ReturnColumn", 3);
    return showWindow(QStringLiteral("frmOutPatientIndex"));
}

platform::Form *postPackage(bool seafarerTicked)
{
    // With the box ticked the patient search opens in mode "SearchPatient"; otherwise the
    // post-entry worklist opens in mode "POSTENTRY".
    if (seafarerTicked) {
        gTaskMode = QStringLiteral("SearchPatient");
        return showWindow(QStringLiteral("frmSearcher"));
    }
    gTaskMode = QStringLiteral("POSTENTRY");
    return showWindow(QStringLiteral("frmSearchPost"));
}

platform::Form *resultEntry(bool seafarerTicked, QWidget *mainWindow)
{
    // The sense is the reverse of postPackage: here an unticked box leads to the patient search,
    // in mode "SearchRequest".
    if (!seafarerTicked) {
        gTaskMode = QStringLiteral("SearchRequest");
        return showWindow(QStringLiteral("frmSearcher"));
    }
    gTaskMode = QStringLiteral("POSTENTRY");
    platform::Form *worklist = showWindow(QStringLiteral("frmSearchPost"));
    // The worklist is tied to mainWindow only when it actually opened.
    if (worklist)
        suite::currentUser().zorvikclasses().SetParentForm(worklist, mainWindow);
    return worklist;
}

platform::Form *inquiry()
{
    // This is the same window as the table's fallback, but with the fixed mode "SearchResult" and
    // the company code left untouched.
    gTaskMode = QStringLiteral("SearchResult");
    return showWindow(gFormSlots.searchResultForm);
}

bool openReport(const QString &dialog, const QString &reportType)
{
    platform::Form *window = platform::Forms::instance().formOrSayNotAvailable(dialog);
    if (!window)
        return false;
    // The dialog unloads itself on OK or Cancel; the next click loads it afresh.
    window->setProperty("ReportType", reportType);
    window->showModal();
    // True means only that the dialog was shown; the result is the same whether the user pressed
    // OK or Cancel.
    return true;
}

void searchPatient()
{
    // No task mode is set on this road.
    suite::currentUser().zorvikclasses().SearchPatient();
}

}  // namespace app::dispatch
