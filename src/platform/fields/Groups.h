#pragma once

#include <QDate>
#include <QList>
#include <QString>

class QAbstractButton;
class QWidget;

// Option groups, check-box groups and box locking, by control name. An
// option group is the set of option buttons base_0, base_1, ... of one
// window; its element numbers need not be contiguous.
namespace platform::fields {

// The date a date picker holds for "no date" (the text "01/01/1900").
QDate noDate();

// The selected element among `elements` of the group, or -1.
int selectedElement(QWidget *window, const QString &base, const QList<int> &elements);
// Selects one element as a user's click would (its reactions run).
void selectElement(QWidget *window, const QString &base, int element);
// The same for one button by its name.
bool isSelected(QWidget *window, const QString &name);
void selectNamed(QWidget *window, const QString &name);
// Clears one option button, even the selected one of an exclusive group.
void unselect(QWidget *window, const QString &name);
void unselect(QAbstractButton *button);
void unselectElements(QWidget *window, const QString &base, const QList<int> &elements);

// A locked box can be read and selected but not edited (line and multi-line boxes).
void setLocked(QWidget *box, bool locked);
bool isLocked(const QWidget *box);
// Gives a box the look of its state: a box that takes no typing (read-only)
// has the window's colour behind its text, a box that does the open boxes'
// white, so a clerk sees where typing goes. Line, multi-line and spin boxes;
// the application runs it on every box whose read-only state changes
// (Application), so no window colours its locked boxes itself.
void showLockedLook(QWidget *box);

}  // namespace platform::fields
