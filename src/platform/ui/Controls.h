#pragma once

#include <QString>
#include <QVariant>
#include <stdexcept>

class QWidget;

namespace platform {

// A control name that the window does not have.
class ControlError : public std::runtime_error {
public:
    ControlError(const QString &form, const QString &control)
        : std::runtime_error(QStringLiteral("Window %1 has no control %2").arg(form, control).toStdString()),
          m_form(form), m_control(control) {}
    QString form() const { return m_form; }
    QString control() const { return m_control; }

private:
    QString m_form, m_control;
};

// Reading and writing controls by name, whatever their kind. Indexed control
// groups are named base_index ("optCase_3"); "optCase(3)" is accepted too.
// Writing fires the control's change signal, as a user's entry would:
// windows attach their reactions to the change signals (textChanged,
// toggled, stateChanged, currentIndexChanged, dateChanged).
namespace controls {

QString indexedName(const QString &base, int index);

// The control, or nullptr. Reaching a control runs the window's load step.
QWidget *find(QWidget *window, const QString &name);
QWidget *require(QWidget *window, const QString &name);  // throws ControlError
bool exists(QWidget *window, const QString &name);

// Value by kind: line edits and text boxes give their text (a masked date
// box its text with blanks, "  /  /    " when empty); combo boxes their
// text; check boxes 0, 1 or 2 (grayed); option buttons true/false; date
// pickers a QDate; labels, frames and buttons their caption; spin boxes an int.
QVariant value(QWidget *window, const QString &name);
void setValue(QWidget *window, const QString &name, const QVariant &value);

QString text(QWidget *window, const QString &name);
void setText(QWidget *window, const QString &name, const QString &text);

// Presses a button (or option button, or check box) as a click would.
void click(QWidget *window, const QString &name);

void setEnabled(QWidget *window, const QString &name, bool enabled);
void setVisible(QWidget *window, const QString &name, bool visible);

}  // namespace controls
}  // namespace platform
