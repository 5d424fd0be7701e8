/*
 * Finds a window's control by name and reads or writes its value by the widget's kind. A name is
 * first brought to its base_index form, the window's load step runs, and the window itself or its
 * first descendant with that object name is taken. require throws ControlError when nothing
 * matches, and every reader and writer goes through it. value and setValue test the kinds in the
 * same order, so a control is read and written as the same kind.
 */
#include "platform/ui/Controls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTextEdit>

#include "platform/ui/Forms.h"
#include "platform/ui/Widgets.h"

namespace platform::controls {

QString indexedName(const QString &base, int index)
{
    return base + QLatin1Char('_') + QString::number(index);
}

// "optCase(3)" becomes "optCase_3"; a name with spaces around it is trimmed, and one not of the
// form word(digits), such as "opt(x)", is returned trimmed but otherwise as written.
static QString canonicalName(const QString &name)
{
    static const QRegularExpression indexed(QStringLiteral("^(\\w+)\\((\\d+)\\)$"));
    const auto m = indexed.match(name.trimmed());
    return m.hasMatch() ? indexedName(m.captured(1), m.captured(2).toInt()) : name.trimmed();
}

QWidget *find(QWidget *window, const QString &name)
{
    if (!window)
        return nullptr;
    // Loading first means controls that onLoad creates already exist for the lookup.
    if (auto *form = qobject_cast<Form *>(window))
        form->ensureLoaded();
    const QString wanted = canonicalName(name);
    if (window->objectName() == wanted)
        return window;
    return window->findChild<QWidget *>(wanted);
}

QWidget *require(QWidget *window, const QString &name)
{
    QWidget *w = find(window, name);
    // A null window is named "(none)" in the error.
    if (!w)
        throw ControlError(window ? window->objectName() : QStringLiteral("(none)"), name);
    return w;
}

bool exists(QWidget *window, const QString &name)
{
    return find(window, name) != nullptr;
}

QVariant value(QWidget *window, const QString &name)
{
    QWidget *w = require(window, name);
    // The masked date box is tried before every general kind, so it gives its masked text rather
    // than a plain text or date.
    if (auto *m = qobject_cast<MaskedDateEdit *>(w))
        return m->maskedText();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *t = qobject_cast<QPlainTextEdit *>(w))
        return t->toPlainText();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return t->toPlainText();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    // Checked gives 1, grayed 2, anything else 0.
    if (auto *c = qobject_cast<QCheckBox *>(w))
        return c->checkState() == Qt::Checked ? 1 : c->checkState() == Qt::PartiallyChecked ? 2 : 0;
    if (auto *r = qobject_cast<QRadioButton *>(w))
        return r->isChecked();
    if (auto *d = qobject_cast<QDateEdit *>(w))
        return d->date();
    if (auto *s = qobject_cast<QSpinBox *>(w))
        return s->value();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    // Check boxes and option buttons are QAbstractButtons too; they are tested above, so only
    // other buttons give their caption here.
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QListWidget *>(w))
        return l->currentItem() ? l->currentItem()->text() : QString();
    // Any other widget answers with its dynamic "value" property, an invalid QVariant when none
    // was set.
    return w->property("value");
}

void setValue(QWidget *window, const QString &name, const QVariant &v)
{
    QWidget *w = require(window, name);
    if (auto *m = qobject_cast<MaskedDateEdit *>(w)) {
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            m->setDate(v.toDate());
        else
            m->setMaskedText(v.toString());
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
        QString text = v.toString();
        // With a maximum length of 5, "ABCDEFG" is cut to "ABCDE" before it is set.
        if (e->maxLength() > 0 && text.size() > e->maxLength())
            text.truncate(e->maxLength());
        e->setText(text);
        e->setCursorPosition(0);  // a loaded text is shown from its start, not its end
    } else if (auto *t = qobject_cast<QPlainTextEdit *>(w)) {
        t->setPlainText(v.toString());
    } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
        t->setPlainText(v.toString());
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        // MatchFixedString matches the whole text regardless of case; an unmatched value becomes
        // the edit text of an editable box and clears the selection of any other.
        const int index = c->findText(v.toString(), Qt::MatchFixedString);
        if (index >= 0)
            c->setCurrentIndex(index);
        else if (c->isEditable())
            c->setEditText(v.toString());
        else
            c->setCurrentIndex(-1);
    } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
        // A bool gives 1 or 0; any other value is read as an int, and one other than 1 or 2 leaves
        // the box unchecked.
        const int state = v.typeId() == QMetaType::Bool ? (v.toBool() ? 1 : 0) : v.toInt();
        // Tristate is switched on before the grayed state is set.
        if (state == 2)
            c->setTristate(true);
        c->setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    } else if (auto *r = qobject_cast<QRadioButton *>(w)) {
        r->setChecked(v.toBool());
    } else if (auto *d = qobject_cast<QDateEdit *>(w)) {
        d->setDate(v.toDate());
    } else if (auto *s = qobject_cast<QSpinBox *>(w)) {
        s->setValue(v.toInt());
    } else if (auto *l = qobject_cast<QLabel *>(w)) {
        l->setText(v.toString());
    } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
        g->setTitle(v.toString());
    } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        b->setText(v.toString());
    } else {
        w->setProperty("value", v);
    }
}

QString text(QWidget *window, const QString &name)
{
    return value(window, name).toString();
}

void setText(QWidget *window, const QString &name, const QString &text)
{
    setValue(window, name, text);
}

void click(QWidget *window, const QString &name)
{
    QWidget *w = require(window, name);
    auto *b = qobject_cast<QAbstractButton *>(w);
    // Reached only with a non-null window, since require throws otherwise.
    if (!b)
        throw ControlError(window->objectName(), name + QStringLiteral(" (not a button)"));
    b->click();
}

void setEnabled(QWidget *window, const QString &name, bool enabled)
{
    require(window, name)->setEnabled(enabled);
}

void setVisible(QWidget *window, const QString &name, bool visible)
{
    require(window, name)->setVisible(visible);
}

}  // namespace platform::controls
