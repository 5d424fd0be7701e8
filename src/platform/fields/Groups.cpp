/*
 * Reads and sets option buttons, option groups and the locked state of text boxes, each found by
 * control name within a window. Group elements are addressed through controls::indexedName, so
 * selectedElement and selectElement touch only the buttons for the listed element numbers.
 * unselect briefly lifts both group and auto exclusivity, which Qt needs before it will uncheck
 * the checked button of an exclusive set. showLockedLook takes a box's background from the
 * application palette according to its read-only state.
 */
#include "platform/fields/Groups.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/ui/Controls.h"

namespace platform::fields {

QDate noDate()
{
    return QDate(1900, 1, 1);
}

// qobject_cast gives null when the named control is not a button, and the callers below then do
// nothing.
static QAbstractButton *button(QWidget *window, const QString &name)
{
    return qobject_cast<QAbstractButton *>(controls::require(window, name));
}

bool isSelected(QWidget *window, const QString &name)
{
    QAbstractButton *b = button(window, name);
    return b && b->isChecked();
}

void selectNamed(QWidget *window, const QString &name)
{
    if (QAbstractButton *b = button(window, name))
        b->setChecked(true);
}

// Checks elements in the given order and returns the first selected one: with {3, 0} and both
// checked, the result is 3.
int selectedElement(QWidget *window, const QString &base, const QList<int> &elements)
{
    for (int e : elements)
        if (isSelected(window, controls::indexedName(base, e)))
            return e;
    return -1;
}

void selectElement(QWidget *window, const QString &base, int element)
{
    selectNamed(window, controls::indexedName(base, element));
}

void unselect(QWidget *window, const QString &name)
{
    unselect(button(window, name));
}

void unselect(QAbstractButton *b)
{
    // A null or already clear button needs no change.
    if (!b || !b->isChecked())
        return;
    // An exclusive group refuses to clear its selected button; lift the
    // exclusion for the moment of the change.
    QButtonGroup *group = b->group();
    const bool groupExclusive = group && group->exclusive();
    const bool autoExclusive = b->autoExclusive();
    if (groupExclusive)
        group->setExclusive(false);
    b->setAutoExclusive(false);
    b->setChecked(false);
    // Each exclusivity is restored to its earlier value, in reverse order of lifting.
    b->setAutoExclusive(autoExclusive);
    if (groupExclusive)
        group->setExclusive(true);
}

void unselectElements(QWidget *window, const QString &base, const QList<int> &elements)
{
    for (int e : elements)
        unselect(window, controls::indexedName(base, e));
}

void setLocked(QWidget *box, bool locked)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        e->setReadOnly(locked);
    else if (auto *t = qobject_cast<QPlainTextEdit *>(box))
        t->setReadOnly(locked);
    else if (auto *t = qobject_cast<QTextEdit *>(box))
        t->setReadOnly(locked);
}

bool isLocked(const QWidget *box)
{
    if (auto *e = qobject_cast<const QLineEdit *>(box))
        return e->isReadOnly();
    if (auto *t = qobject_cast<const QPlainTextEdit *>(box))
        return t->isReadOnly();
    if (auto *t = qobject_cast<const QTextEdit *>(box))
        return t->isReadOnly();
    return false;
}

void showLockedLook(QWidget *box)
{
    bool locked = false;
    if (auto *e = qobject_cast<QLineEdit *>(box)) {
        // The text box inside a spin box or a drop-down shows through its holder's field.
        QWidget *holder = box->parentWidget();
        if (qobject_cast<QAbstractSpinBox *>(holder) || qobject_cast<QComboBox *>(holder))
            return;
        locked = e->isReadOnly();
    } else if (auto *s = qobject_cast<QAbstractSpinBox *>(box)) {
        locked = s->isReadOnly();
    } else if (qobject_cast<QPlainTextEdit *>(box) || qobject_cast<QTextEdit *>(box)) {
        locked = isLocked(box);
    } else {
        return;
    }
    const QPalette plain = QApplication::palette(box);
    // Read-only takes the Window brush and editable takes the Base brush, both from the
    // application's palette for this widget, not from the box's own palette.
    const QBrush field = plain.brush(locked ? QPalette::Window : QPalette::Base);
    QPalette p = box->palette();
    // When both the Active and Inactive Base brushes already match, the palette is left alone and
    // nothing is set.
    if (p.brush(QPalette::Active, QPalette::Base) == field && p.brush(QPalette::Inactive, QPalette::Base) == field)
        return;
    // A disabled box keeps the look every disabled control has.
    p.setBrush(QPalette::Active, QPalette::Base, field);
    p.setBrush(QPalette::Inactive, QPalette::Base, field);
    box->setPalette(p);
}

}  // namespace platform::fields
