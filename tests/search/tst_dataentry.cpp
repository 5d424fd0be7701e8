/*
 * Tests the patient data-entry window once on each database backend that testBackends() returns.
 * SetUp rebuilds the forms, logs a user in and shows frmDataEntry as the active window, so focus
 * and key events reach its boxes. TearDown resets the forms and the user. The helpers type one
 * character at a time, send keys and deliver posted events, and answer the code-search pick list
 * through ScriptedMessages. The tests cover what each box lets through, when Save is enabled, the
 * age, the look-ups, and what a save sends to the new-record procedure and writes to the patient
 * table.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QComboBox>
#include <QLineEdit>

#include "ClientForms.h"
#include "app/ModFunc.h"
#include "platform/ui/Controls.h"
#include "platform/fields/Builder.h"
#include "platform/db/Database.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"
#include "platform/fields/Groups.h"
#include "suite/CurrentUser.h"
#include "support/Printers.h"
#include "support/ProcedureSpy.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_dataentry {

using platform::DbConfig;
using platform::Form;
using platform::MsgResult;
using platform::Recordset;
namespace controls = platform::controls;

namespace {

const QString kNewRecord = QStringLiteral("VESTREL..spVes_NewRecord");
// The message texts must match exactly, since ScriptedMessages expects them by text.
const QString kBlank = QStringLiteral("Cannot accept blank entry.");
const QString kSaved = QStringLiteral("Record successfully saved.");

// Chooses the row holding `value` in the code-search pick list.
void choose(QDialog *d, const QString &value)
{
    // Row 0 is the heading, so the search starts at row 1 and selects the first row with the value
    // in any column. With no such row it records a failure and presses Cancel, so the modal list
    // still closes and the test does not hang.
    auto *grid = d->findChild<platform::Grid *>();
    ASSERT_NE(grid, nullptr);
    for (int row = 1; row < grid->rows(); ++row)
        for (int col = 0; col < grid->cols(); ++col)
            if (grid->textMatrix(row, col) == value) {
                grid->setRow(row);
                controls::click(d, QStringLiteral("cmdOK"));
                return;
            }
    ADD_FAILURE() << "no row holds " << value.toStdString();
    controls::click(d, QStringLiteral("cmdCancel"));
}

class DataEntryTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void SetUp() override
    {
        // The forms are reset before registering, so no window from an earlier test or backend
        // stays loaded.
        platform::Forms::instance().reset();
        registerAllForms();
        // EMP07 is the user code the save stores in UserID.
        suite::currentUser().setLoggedIn(QStringLiteral("EMP07"), QStringLiteral("CLERK, ANA"));
        w = platform::Forms::instance().form(QStringLiteral("frmDataEntry"));
        w->show();
        w->activateWindow();
        // As the active window, the form gets focus changes and focus events, so focused() and the
        // leave checks work.
        QApplication::setActiveWindow(w);
    }
    void TearDown() override
    {
        platform::Forms::instance().reset();
        suite::currentUser().clear();
    }

    QLineEdit *box(const char *name) { return qobject_cast<QLineEdit *>(controls::require(w, QString::fromLatin1(name))); }
    void type(const char *name, const QString &text)
    {
        QWidget *b = controls::require(w, QString::fromLatin1(name));
        b->setFocus();
        // ASCII characters go through keyClicks. Any other character is sent as one key whose code
        // is its capital: "ñ" goes as key U+00D1 with the text "ñ".
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClicks(b, QString(c));
            else  // a key of the Latin-1 range, as the keyboard reports it
                QTest::sendKeyEvent(QTest::Click, b, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        }
    }
    void key(const char *name, Qt::Key k)
    {
        QTest::keyClick(controls::require(w, QString::fromLatin1(name)), k);
        // Events posted while the key was handled, such as focus moves or messages, are delivered
        // before the test checks anything.
        QCoreApplication::sendPostedEvents();
    }
    QString focused() { return w->focusWidget() ? w->focusWidget()->objectName() : QString(); }
    // Closing unloads the form, so existing() returns null once the window is gone.
    bool open() { return platform::Forms::instance().existing(QStringLiteral("frmDataEntry")) != nullptr; }
    bool saveEnabled() { return controls::require(w, "cmdSave")->isEnabled(); }
    void pick(const char *button, const QString &value)
    {
        // The script lives only for this click, so its handler cannot catch a later dialog.
        ScriptedMessages script;
        script.onModal(QStringLiteral("frmCodeSearch"), [value](QDialog *d) { choose(d, value); });
        controls::click(w, QString::fromLatin1(button));
    }

    TestDatabase t{GetParam()};
    Form *w = nullptr;
};

TEST_P(DataEntryTest, OpensEmptyWithMaleSingleAndSaveDisabled)
{
    EXPECT_EQ(focused(), "txtSname");
    EXPECT_EQ(platform::fields::selectedElement(w, "optSex", {0, 1}), 0);
    EXPECT_EQ(platform::fields::selectedElement(w, "optStatus", {0, 1, 2, 3}), 0);
    EXPECT_FALSE(saveEnabled());
    // The empty date mask keeps its separators: two blanks, a slash, two blanks, a slash and four
    // blanks.
    EXPECT_EQ(controls::text(w, "mskBirth"), "  /  /    ");
    for (const char *locked : {"txtAge", "txtZipCode", "txtTown", "txtNation", "txtCode", "txtCompany"})
        EXPECT_TRUE(box(locked)->isReadOnly()) << locked;
    EXPECT_FALSE(box("txtNationID")->isVisibleTo(w));
    EXPECT_EQ(platform::fields::typingLimit(box("txtSname")), 15);
    EXPECT_EQ(platform::fields::typingLimit(box("txtFname")), 20);
}

TEST_P(DataEntryTest, NameBoxesTakeCapitalLettersApostrophesHyphensAndBlanksOnly)
{
    struct Case {
        const char *box;
        QString typed, shown;
    };
    // Each case shows what a box drops: the surname drops the digit, the middle name keeps Ñ and É
    // but drops the dot, and the street keeps digits and dots.
    const Case cases[] = {
        {"txtSname", "dela-o'neil 7", "DELA-O'NEIL "},
        {"txtFname", "ana2 3", "ANA "},
        {"txtMname", QStringLiteral("pe\u00f1a\u00d1.\u00e9"), QStringLiteral("PE\u00d1A\u00d1\u00c9")},
        {"txtStreet", QStringLiteral("o'neil st. 12 \u00f1"), QStringLiteral("O'NEIL ST. 12 \u00d1")},
        {"txtSpouse", "maria o'hara", "MARIA O'HARA"},
        {"txtTelNo", "555-01x", "555-01X"},
    };
    for (const Case &c : cases) {
        type(c.box, c.typed);
        EXPECT_EQ(box(c.box)->text(), c.shown) << c.box;
    }
}

TEST_P(DataEntryTest, SaveFollowsTheFirstNameAndPlaceholdersAreRemoved)
{
    type("txtFname", "-");
    // A lone "-" is taken as a placeholder and removed, and an empty first name leaves Save
    // disabled.
    EXPECT_EQ(box("txtFname")->text(), "");
    EXPECT_FALSE(saveEnabled());
    type("txtFname", "A");
    EXPECT_TRUE(saveEnabled());
    key("txtFname", Qt::Key_Backspace);
    EXPECT_TRUE(saveEnabled());  // an emptied first name leaves Save as it is: enabled
    // Typing a lone blank into the emptied box removes it and disables Save again, unlike the
    // Backspace above.
    type("txtFname", " ");
    EXPECT_EQ(box("txtFname")->text(), "");
    EXPECT_FALSE(saveEnabled());

    type("txtFname", "A");
    // Placeholders in the other name boxes are removed as well, but Save stays enabled because it
    // follows only the first name.
    for (const char *name : {"txtSname", "txtMname"})
        for (const QString placeholder : {QStringLiteral("-"), QStringLiteral(" ")}) {
            box(name)->clear();
            type(name, placeholder);
            EXPECT_EQ(box(name)->text(), "") << name;
            EXPECT_TRUE(saveEnabled()) << name;
        }
}

TEST_P(DataEntryTest, TheAgeIsWorkedOutWhenTheBirthDateIsLeft)
{
    type("mskBirth", "03071990");
    EXPECT_EQ(controls::text(w, "mskBirth"), "03/07/1990");
    EXPECT_EQ(box("txtAge")->text(), "");  // not while typing
    key("mskBirth", Qt::Key_Tab);
    EXPECT_EQ(focused(), "optStatus_0");  // the civil status, under the birth date
    // The expected age comes from the same function, so the test holds on any day it runs.
    const QString age = QString::number(ModFunc_AgeFromDate(QDate(1990, 3, 7)));
    EXPECT_EQ(box("txtAge")->text(), age);

    // Cleared back to the empty mask: the earlier age stays.
    auto *birth = qobject_cast<platform::MaskedDateEdit *>(controls::require(w, "mskBirth"));
    birth->setFocus();
    birth->setMaskedText(platform::MaskedDateEdit::emptyText());
    key("mskBirth", Qt::Key_Tab);
    EXPECT_EQ(box("txtAge")->text(), age);

    // A text that is no date shows no age.
    birth->setFocus();
    // There is no 30 February, so the age box is emptied.
    birth->setMaskedText("02/30/1990");
    key("mskBirth", Qt::Key_Tab);
    EXPECT_EQ(box("txtAge")->text(), "");
}

TEST_P(DataEntryTest, LookUpsFillTheirBoxesAndEnterInTheCompanyNameKeepsTheCode)
{
    // The pick list is matched on the zip code; choosing it fills both the code and the town.
    pick("cmdTown", "4101");
    EXPECT_EQ(controls::text(w, "txtZipCode"), "4101");
    EXPECT_EQ(controls::text(w, "txtTown"), "SAN ROQUE, VELMAR");
    pick("cmdNation", "IRL");
    EXPECT_EQ(controls::text(w, "txtNationID"), "IRL");
    EXPECT_EQ(controls::text(w, "txtNation"), "IRISH");
    pick("cmdCompany", "BLUEWAVE SHIPPING");
    // The company code is not known beforehand, so it is read here and checked again after the
    // second look-up.
    const QString code = controls::text(w, "txtCode");
    EXPECT_FALSE(code.isEmpty());
    EXPECT_EQ(controls::text(w, "txtCompany"), "BLUEWAVE SHIPPING");

    box("txtCompany")->setFocus();
    {
        ScriptedMessages script;
        script.onModal(QStringLiteral("frmCodeSearch"), [](QDialog *d) {
            // The list opens on the name shown; the user narrows it to another company.
            EXPECT_EQ(controls::text(d, "txtSearch"), "BLUEWAVE SHIPPING");
            controls::setText(d, "txtSearch", "NORTH");
            choose(d, "NORTHSTAR MARINE");
        });
        key("txtCompany", Qt::Key_Return);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(controls::text(w, "txtCompany"), "NORTHSTAR MARINE");
    EXPECT_EQ(controls::text(w, "txtCode"), code);
    EXPECT_EQ(focused(), "txtCompany");  // Enter there looks up, it does not move on
}

TEST_P(DataEntryTest, SaveSendsTheEighteenValuesAndSaysSoAfterTheWrite)
{
    ProcedureSpy spy;
    spy.watch(kNewRecord);
    // The trailing blank is trimmed from the surname; the saved value is "O'NEIL".
    type("txtSname", "o'neil ");  // a name drops the apostrophe
    type("txtFname", "jose");
    type("txtMname", "tan");
    controls::setText(w, "cboSuffix", "JR.");
    platform::fields::selectElement(w, "optSex", 1);
    // The option index is saved counting from 1, so element 3 is sent as "4"; sex element 1 is
    // sent as "F".
    platform::fields::selectElement(w, "optStatus", 3);
    type("txtStreet", " 12 mabini st ");
    type("txtFather", "pedro o'neil");
    type("txtWork", "welder");
    ScriptedMessages script;
    script.expect(kSaved, QString(), MsgResult::OK);
    controls::click(w, "cmdSave");
    EXPECT_TRUE(script.done());
    ASSERT_EQ(spy.calls().size(), 1);
    // The untouched birth date is sent as the empty mask text, and the table stores a null birth
    // date and age.
    EXPECT_EQ(spy.calls()[0].args, QStringList({"O'NEIL", "JOSE", "TAN", "", "12 MABINI ST", "", "", "F", "  /  /    ", "4",
                                                "WELDER", "", "", "", "", "", "PEDRO O'NEIL", ""}));
    // The window closes once the saved message is confirmed.
    EXPECT_FALSE(open());
    const Recordset stored =
        t.db().query("SELECT LastName, Father, BirthDate, Age, UserID FROM Vestrel.tbVestrelPatient");
    ASSERT_EQ(stored.recordCount(), 1);
    EXPECT_EQ(stored.text("LastName"), "O'NEIL");
    EXPECT_EQ(stored.text("Father"), "PEDRO O'NEIL");
    EXPECT_TRUE(stored.value("BirthDate").isNull());
    EXPECT_TRUE(stored.value("Age").isNull());
    EXPECT_EQ(stored.text("UserID"), "EMP07");
}

TEST_P(DataEntryTest, ABlankLastNameIsSaidOnceAndNothingIsSaved)
{
    ProcedureSpy spy;
    spy.watch(kNewRecord);
    type("txtFname", "JOSE");
    ScriptedMessages script;
    // Saved by code: the save's own check.
    script.expect(kBlank, "Message", MsgResult::OK);
    controls::click(w, "cmdSave");
    EXPECT_EQ(focused(), "txtSname");
    // Leaving the blank box by Tab: said, and the focus comes back.
    script.expect(kBlank, "Message", MsgResult::OK);
    key("txtSname", Qt::Key_Tab);
    EXPECT_EQ(focused(), "txtSname");
    // A click on Save from the blank box: said once, by the leaving check.
    script.expect(kBlank, "Message", MsgResult::OK);
    // The mouse click takes the focus out of the blank surname, so the leave check speaks first
    // and the save's own check does not speak again.
    QTest::mouseClick(qobject_cast<QAbstractButton *>(controls::require(w, "cmdSave")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.shown().size(), 3);
    EXPECT_TRUE(spy.calls().isEmpty());
    EXPECT_TRUE(open());
    // Cancel leaves without the check.
    QTest::mouseClick(qobject_cast<QAbstractButton *>(controls::require(w, "cmdClose")), Qt::LeftButton);
    EXPECT_FALSE(open());
}

TEST_P(DataEntryTest, ARefusedSaveIsShownAndKeepsWhatWasTyped)
{
    ProcedureSpy spy;
    // Every call throws, so the save fails in the procedure after the checks have passed.
    spy.answer(kNewRecord, [](const QStringList &) -> Recordset { throw platform::DbError("the record is locked"); });
    type("txtSname", "LIM");
    type("txtFname", "ANA");
    ScriptedMessages script;
    // The error text is shown after "ERROR : ", under the title "Error".
    script.expect("ERROR : the record is locked", "Error", MsgResult::OK);
    controls::click(w, "cmdSave");
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(open());
    EXPECT_EQ(controls::text(w, "txtSname"), "LIM");
    EXPECT_EQ(controls::text(w, "txtFname"), "ANA");
    // Escape is the Cancel button: closed, nothing more sent.
    key("txtFname", Qt::Key_Escape);
    EXPECT_FALSE(open());
    // Only the refused save reached the procedure.
    EXPECT_EQ(spy.calls().size(), 1);
}

// backendName gives each instance the name of its backend.
INSTANTIATE_TEST_SUITE_P(Engines, DataEntryTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace

}  // namespace tst_dataentry
