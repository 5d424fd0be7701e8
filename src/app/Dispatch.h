#pragma once

#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace platform {
class Form;
}

// The dispatch table of the main menu and its picture buttons: each item
// sets the task mode (and for client-company work the company code) and
// shows a window, which it reaches by name; a window that is not registered
// yet opens nothing.
namespace app::dispatch {

// A menu item that sets a task mode and shows a window.
struct TaskItem {
    QString control;                  // the menu item's name (mnuDunmor, ...)
    QString mode;                     // gTaskMode
    std::optional<QString> companyCode;  // gCompanyCode, when the item sets one
    QString window;                   // empty: the window in gSearchResultForm
};
const QList<TaskItem> &taskItems();
const TaskItem *taskItem(const QString &control);

// Shows a window by name with the show style gShowModal. Returns it, or
// nullptr when no window of that name is registered.
platform::Form *showWindow(const QString &name);

// Sets the mode and code of the item, then shows its window.
platform::Form *runTaskItem(const TaskItem &item);

// R1 "&Register Out Patient" (F2, "Register Patient"): the master patient
// index for a new registration; no task mode is set.
platform::Form *registerOutPatient();
// R2 "&Post Package": the patient search ("SeaFarer" ticked) or the
// result-entry worklist (not ticked).
platform::Form *postPackage(bool seafarerTicked);
// R3 "&P.E. Result Entry": the worklist, kept above the main window
// (ticked), or the patient search for requests (not ticked).
platform::Form *resultEntry(bool seafarerTicked, QWidget *mainWindow);
// R4 "Inquiry/Update of Patient's Result": the window in gSearchResultForm.
platform::Form *inquiry();
// A report item: sets the dialog's ReportType and shows it modal.
bool openReport(const QString &dialog, const QString &reportType);
// "Register OPD": the class library's patient search.
void searchPatient();

}  // namespace app::dispatch
