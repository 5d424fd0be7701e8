#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/ui/Forms.h"
#include "platform/fields/Builder.h"
#include "platform/fields/Groups.h"
#include "support/EveryWindow.h"
#include "support/Printers.h"
#include "support/RefusingClerk.h"

namespace tst_lockedboxes {

using platform::Form;

namespace {

// A box a clerk types into: a line box (not the one inside a drop-down or
// a spin box), a multi-line box or a spin box (a date or time picker).
bool isBox(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w))
        return !qobject_cast<const QComboBox *>(w->parentWidget()) && !qobject_cast<const QAbstractSpinBox *>(w->parentWidget());
    return qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w);
}

QString textOf(const QWidget *box)
{
    if (auto *e = qobject_cast<const QLineEdit *>(box))
        return e->text();
    if (auto *t = qobject_cast<const QPlainTextEdit *>(box))
        return t->toPlainText();
    if (auto *t = qobject_cast<const QTextEdit *>(box))
        return t->toPlainText();
    return static_cast<const QAbstractSpinBox *>(box)->text();
}

// Whether typing a letter or a digit over the box's text changes it, the
// text put back afterwards.
bool takesTyping(QWidget *box)
{
    const QString before = textOf(box);
    bool took = false;
    for (const QString &key : {QStringLiteral("A"), QStringLiteral("7")}) {
        if (auto *e = qobject_cast<QLineEdit *>(box))
            e->selectAll();
        else if (auto *t = qobject_cast<QPlainTextEdit *>(box))
            t->selectAll();
        else if (auto *t = qobject_cast<QTextEdit *>(box))
            t->selectAll();
        else
            static_cast<QAbstractSpinBox *>(box)->selectAll();
        QTest::keyClicks(box, key);
        took = textOf(box) != before;
        if (took)
            break;
    }
    if (auto *e = qobject_cast<QLineEdit *>(box))
        e->setText(before);
    else if (auto *t = qobject_cast<QPlainTextEdit *>(box))
        t->setPlainText(before);
    else if (auto *t = qobject_cast<QTextEdit *>(box))
        t->setPlainText(before);
    return took;
}

// The colour behind a box's text as drawn: the commonest colour inside its frame.
QColor fieldColour(QWidget *box)
{
    const QImage image = box->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            ++counts[image.pixel(x, y)];
    QRgb commonest = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            commonest = it.key();
        }
    return QColor::fromRgb(commonest);
}

// A box that takes typing is white like every open box; one that refuses
// it is not. "" when it looks as it behaves, else what is wrong.
QString misleadingLook(QWidget *box)
{
    const bool open = takesTyping(box);
    const bool white = fieldColour(box) == QApplication::palette().color(QPalette::Active, QPalette::Base);
    if (open && !white)
        return QStringLiteral("takes typing but looks locked");
    if (!open && white)
        return QStringLiteral("refuses typing but looks open");
    return {};
}

}  // namespace

// Every box of every registered window, on every tab page: one that
// refuses typing looks locked (the field in the window's colour), one that
// takes typing looks open (white). The registration's examiner code and
// the seafarer findings boxes under the normal choices refused typing
// while looking open.
TEST(LockedBoxes, EveryBoxThatRefusesTypingLooksLocked)
{
    EveryWindow windows;
    RefusingClerk clerk;  // typing into a box may run a lookup that asks
    for (const QString &name : windows.names()) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<Form> form = windows.openShown(name);
        ASSERT_NE(form, nullptr);
        QSet<QWidget *> seen;
        QStringList wrong;
        const auto checkShown = [&] {
            for (QWidget *w : form->findChildren<QWidget *>()) {
                if (!isBox(w) || seen.contains(w) || !w->isVisible() || !w->isEnabled())
                    continue;
                seen.insert(w);
                const QString fault = misleadingLook(w);
                if (!fault.isEmpty())
                    wrong << w->objectName() + QStringLiteral(": ") + fault;
            }
        };
        checkShown();
        for (QTabWidget *tabs : form->findChildren<QTabWidget *>())
            for (int page = 0; page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                QApplication::processEvents();
                checkShown();
            }
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
        if (form)
            form->hide();
    }
}

// A box takes the locked look when it is locked and gives it back when it
// is opened again, whichever way it was locked (a box made locked, the
// lock of the form runtime, Qt's own read-only switch); a disabled box
// keeps the look every disabled control has. Line and multi-line boxes,
// spin boxes and date pickers alike.
TEST(LockedBoxes, TheLookFollowsTheLock)
{
    Form form(QStringLiteral("frmLookFixture"));
    auto *layout = new QVBoxLayout(&form);
    QLineEdit *madeLocked = platform::fields::textBox(QStringLiteral("txtMadeLocked"), 10, true);
    QLineEdit *line = platform::fields::textBox(QStringLiteral("txtLine"));
    platform::fields::MemoBox *memo = platform::fields::memoBox(QStringLiteral("txtMemo"));
    auto *spin = new QSpinBox;
    spin->setObjectName(QStringLiteral("spnCount"));
    QDateEdit *date = platform::fields::datePicker(QStringLiteral("dtpMadeLocked"), QDate(2026, 3, 4));
    date->setReadOnly(true);
    for (QWidget *w : std::initializer_list<QWidget *>{madeLocked, line, memo, spin, date})
        layout->addWidget(w);
    form.show();
    QApplication::processEvents();
    const QColor white = QApplication::palette().color(QPalette::Active, QPalette::Base);
    const QColor locked = QApplication::palette().color(QPalette::Active, QPalette::Window);
    ASSERT_NE(white, locked);

    EXPECT_EQ(fieldColour(madeLocked), locked);
    EXPECT_EQ(fieldColour(line), white);
    EXPECT_EQ(fieldColour(memo->viewport()), white);
    EXPECT_EQ(fieldColour(spin), white);
    EXPECT_EQ(fieldColour(date), locked);

    platform::fields::setLocked(line, true);
    platform::fields::setLocked(memo, true);
    spin->setReadOnly(true);
    EXPECT_EQ(fieldColour(line), locked);
    EXPECT_EQ(fieldColour(memo->viewport()), locked);
    EXPECT_EQ(fieldColour(spin), locked);

    platform::fields::setLocked(madeLocked, false);
    line->setReadOnly(false);
    memo->setReadOnly(false);
    spin->setReadOnly(false);
    date->setReadOnly(false);
    EXPECT_EQ(fieldColour(madeLocked), white);
    EXPECT_EQ(fieldColour(line), white);
    EXPECT_EQ(fieldColour(memo->viewport()), white);
    EXPECT_EQ(fieldColour(spin), white);
    EXPECT_EQ(fieldColour(date), white);

    for (QWidget *box : std::initializer_list<QWidget *>{madeLocked, spin, date}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->setEnabled(false);
        const QColor disabled = fieldColour(box);
        for (bool readOnly : {true, false}) {
            if (auto *e = qobject_cast<QLineEdit *>(box))
                e->setReadOnly(readOnly);
            else
                static_cast<QAbstractSpinBox *>(box)->setReadOnly(readOnly);
            EXPECT_EQ(fieldColour(box), disabled) << (readOnly ? "locked" : "opened");
        }
    }
    form.hide();
}

}  // namespace tst_lockedboxes
