/*
 * Tests the date boxes against both kinds of date box, a picker and a masked edit, each preset to
 * 01/14/2026 with a plain line edit after them. A parameterised fixture builds a fresh frmDates
 * window for each test, shows it and makes it active so that simulated clicks and keys reach it.
 * Helpers pick the box by its object name, find the QLineEdit it types into, and read the date
 * both as shown and as stored through controls::value. A ScriptedMessages object lists the refusal
 * message a case expects, and the case requires it to be done. Separate tests cover a masked box
 * emptied by Backspace and the picker's Tab and arrow keys.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Widgets.h"
#include "platform/fields/Builder.h"
#include "support/ScriptedMessages.h"

namespace tst_dateboxes {

using namespace platform;

namespace {

// One date box of each kind the windows use, and a box after them.
class frmDates : public Form {
public:
    // The layout is given this form as its parent, so every widget added to it becomes a child of
    // the form and is deleted with it.
    frmDates() : Form(QStringLiteral("frmDates"))
    {
        auto *layout = new QVBoxLayout(this);
        // The picker and the masked box start on the same date, so either kind starts from the
        // date the typing cases restore as their kept value.
        picker = fields::datePicker(QStringLiteral("dtpDate"), QDate(2026, 1, 14));
        masked = new MaskedDateEdit;
        masked->setObjectName(QStringLiteral("mskDate"));
        masked->setDate(QDate(2026, 1, 14));
        next = new QLineEdit;
        next->setObjectName(QStringLiteral("txtNext"));
        layout->addWidget(picker);
        layout->addWidget(masked);
        layout->addWidget(next);
    }
    // Set once in the constructor; the form owns these widgets through its layout, and the fixture
    // reaches them by these pointers.
    QDateEdit *picker;
    MaskedDateEdit *masked;
    QLineEdit *next;
};

// Tells prepare how to set up the box before typing: Caret places the cursor at Typed::caret, and
// SelectAll sends Ctrl+A so that the typed keys replace the whole text.
enum class Before { Caret, SelectAll };

// One typing case: the keys are sent exactly as written, so "12302028" tests entry without
// slashes.
struct Typed {
    const char *name;
    const char *keys;
    Before before;
    // Used only with Before::Caret. It is a character index into the shown "01/14/2026", so 1
    // falls inside the month, 4 inside the day and 10 after the year.
    int caret;
    QDate expected;  // invalid: refused, the box keeps 01/14/2026
};

// The parameter is the object name of the box under test, "dtpDate" or "mskDate"; see the
// instantiation below.
class DateBoxTest : public testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        // A new window for every test, so text, focus or a refusal left by one test cannot carry
        // into the next.
        window = new frmDates;
        window->showModeless();
        // Simulated key and mouse events only reach a focused widget in the active window.
        QApplication::setActiveWindow(window);
    }
    void TearDown() override { delete window; }

    QWidget *box() const
    {
        // Any name other than "dtpDate" selects the masked box.
        return QString::fromLatin1(GetParam()) == QLatin1String("dtpDate") ? static_cast<QWidget *>(window->picker)
                                                                           : window->masked;
    }
    QLineEdit *editor() const
    {
        // If the box is itself a QLineEdit it is used directly; otherwise the first QLineEdit
        // child is used, such as the editor inside a QDateEdit.
        auto *e = qobject_cast<QLineEdit *>(box());
        return e ? e : box()->findChild<QLineEdit *>();
    }
    QDate shownDate() const
    {
        // Text that does not match MM/dd/yyyy parses to an invalid QDate, so a malformed display
        // fails the comparison instead of slipping through.
        return QDate::fromString(editor()->displayText(), QStringLiteral("MM/dd/yyyy"));
    }
    QDate storedDate() const
    {
        const QVariant v = controls::value(window, QString::fromLatin1(GetParam()));
        // The stored value may come back as a QDate or as text. Text is parsed with the same
        // pattern, so both paths compare as dates.
        return v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString(), QStringLiteral("MM/dd/yyyy"));
    }
    // Clicks into the box as a user does, then places the caret or selects all.
    void prepare(Before before, int caret)
    {
        // Focus is given first and the click follows, in the order a user's click produces them.
        box()->setFocus();
        QTest::mouseClick(editor(), Qt::LeftButton);
        // Ctrl+A goes to the box rather than its editor, so the box's own key handling decides
        // what gets selected.
        if (before == Before::SelectAll)
            QTest::keyClick(box(), Qt::Key_A, Qt::ControlModifier);
        else
            editor()->setCursorPosition(caret);
    }

    frmDates *window = nullptr;
};

}  // namespace

TEST_P(DateBoxTest, TakesTheDateTypedFromAnyCaretOrSelection)
{
    // The date every case starts from, and the date a refused case must still show and store.
    const QDate kept(2026, 1, 14);
    // For example, "12302028" after select-all must read as 12/30/2028. "02/30/2026" names no real
    // day, so it is refused with a message and the box keeps 01/14/2026.
    const Typed cases[] = {
        {"select-all, with slashes", "12/30/2028", Before::SelectAll, 0, QDate(2028, 12, 30)},
        {"select-all, no slashes", "12302028", Before::SelectAll, 0, QDate(2028, 12, 30)},
        {"caret before the month", "12/01/2026", Before::Caret, 0, QDate(2026, 12, 1)},
        {"caret inside the month", "12/01/2026", Before::Caret, 1, QDate(2026, 12, 1)},
        {"caret in the day", "12302028", Before::Caret, 4, QDate(2028, 12, 30)},
        {"caret at the end", "02/29/2028", Before::Caret, 10, QDate(2028, 2, 29)},
        {"one-digit month and day", "1/5/2027", Before::Caret, 3, QDate(2027, 1, 5)},
        {"no such day", "02/30/2026", Before::SelectAll, 0, QDate()},
        {"no such month", "13/01/2026", Before::Caret, 0, QDate()},
    };
    for (const Typed &c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the kept date before each case, so each case runs alone and a refused case can
        // be compared against a known date.
        controls::setValue(window, QString::fromLatin1(GetParam()), kept);
        // A new script for each case. A message is expected only for an invalid case, and it
        // quotes the keys as typed, e.g. "13/01/2026 is not a date. …".
        ScriptedMessages script;
        if (!c.expected.isValid())
            script.expect(QStringLiteral("%1 is not a date. Type the date as mm/dd/yyyy.").arg(QString::fromLatin1(c.keys)));
        prepare(c.before, c.caret);
        QTest::keyClicks(box(), QString::fromLatin1(c.keys));
        // A refused case must leave both the shown and the stored date on the kept one.
        const QDate expected = c.expected.isValid() ? c.expected : kept;
        EXPECT_EQ(shownDate(), expected);
        EXPECT_EQ(storedDate(), expected);
        // Fails the case if the expected refusal message was scripted but never came.
        EXPECT_TRUE(script.done());
    }
}

// Return on a half-typed date is refused and focus stays in the box; a whole date is stored as
// soon as it is complete, and Return then moves focus on.
TEST_P(DateBoxTest, HalfTypedDateIsRefusedWhenLeavingAndEnterMovesOnAfterAWholeOne)
{
    ScriptedMessages script;
    // The message quotes the half-filled text as the box displays it, not just the keys typed.
    script.expect(QStringLiteral("12/3 / is not a date. Type the date as mm/dd/yyyy."));
    prepare(Before::Caret, 0);
    QTest::keyClicks(box(), QStringLiteral("123"));
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(storedDate(), QDate(2026, 1, 14));
    // Keeping focus lets the user retype at once without clicking back into the box.
    EXPECT_TRUE(box()->hasFocus());  // stays for the date to be typed again
    EXPECT_TRUE(script.done());

    // "03" with its 3 erased by Backspace, then "4152026", gives the digits 0 4 1 5 2 0 2 6, that
    // is 04/15/2026.
    QTest::keyClicks(box(), QStringLiteral("03"));
    QTest::keyClick(box(), Qt::Key_Backspace);  // a typing slip mended
    QTest::keyClicks(box(), QStringLiteral("4152026"));
    // Checked before Return: the stored value already follows a completed date.
    EXPECT_EQ(storedDate(), QDate(2026, 4, 15));
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_FALSE(box()->hasFocus());
}

// Each TEST_P above runs once for the picker and once for the masked box.
INSTANTIATE_TEST_SUITE_P(Kinds, DateBoxTest, testing::Values("dtpDate", "mskDate"));

// Typing one digit and erasing it, then leaving, must leave the mask's empty text and no valid
// date, not a partial date or the old one.
TEST(MaskedDateBoxTest, EmptiedByBackspaceReadsAsNoDate)
{
    frmDates window;
    window.showModeless();
    QApplication::setActiveWindow(&window);
    window.masked->setFocus();
    QTest::keyClicks(window.masked, QStringLiteral("1"));
    QTest::keyClick(window.masked, Qt::Key_Backspace);
    // Moving focus to the next box is what makes the masked box give up its typed text.
    window.next->setFocus();
    EXPECT_EQ(window.masked->maskedText(), MaskedDateEdit::emptyText());
    EXPECT_FALSE(window.masked->date().isValid());
}

// Tab leaves a date picker at once, whatever part the caret is in; Shift+Tab
// comes back; the arrow keys move between month, day and year.
TEST(DatePickerKeys, TabLeavesAtOnceAndTheArrowsMoveBetweenTheParts)
{
    // Builds its own window and adds a line edit before the picker, so Shift+Tab has somewhere to
    // go back to.
    frmDates window;
    auto *before = new QLineEdit(&window);
    before->setObjectName(QStringLiteral("txtBefore"));
    window.layout()->addWidget(before);
    // Tab order before → picker → next; the checks below depend on this chain.
    QWidget::setTabOrder(before, window.picker);
    QWidget::setTabOrder(window.picker, window.next);
    window.showModeless();
    QApplication::setActiveWindow(&window);
    window.picker->setFocus();
    window.picker->setCurrentSection(QDateTimeEdit::MonthSection);
    // Right is pressed three times starting in the month; the check below requires the caret to be
    // in the day then, not past it.
    QTest::keyClick(window.picker, Qt::Key_Right);
    QTest::keyClick(window.picker, Qt::Key_Right);
    QTest::keyClick(window.picker, Qt::Key_Right);
    EXPECT_EQ(window.picker->currentSection(), QDateTimeEdit::DaySection);
    // Tab from inside the day section must leave the picker for the next box, not step on to the
    // year.
    QTest::keyClick(window.picker, Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), window.next);
    QTest::keyClick(window.next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(window.focusWidget(), window.picker);
    // A second Shift+Tab, after focus has come back into the picker, must leave it for the box
    // before.
    QTest::keyClick(window.picker, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(window.focusWidget(), before);
}

}  // namespace tst_dateboxes
