/*
 * Tests for the platform's form layer, run under GoogleTest inside a QApplication. They cover a
 * registry that builds forms by name on demand, reading and writing controls by name, Enter and
 * leaving-check focus rules, load and activate hooks, a grid filled from a recordset, a settings
 * switch and real message boxes. Fixtures reset the Forms registry in both SetUp and TearDown, so
 * no instance or registration carries over between tests. A ScriptedMessages object in scope
 * replaces message boxes and modal windows with scripted answers, and reports unexpected or
 * never-shown ones as nonfatal failures. The globals g_loads and g_steps are written by form
 * hooks, so tests can see how many lifecycle calls ran and in what order.
 */
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QVBoxLayout>

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/db/Recordset.h"
#include "platform/start/Settings.h"
#include "platform/ui/Widgets.h"
#include "support/ScriptedMessages.h"

namespace tst_forms {

using namespace platform;

namespace {

// Counts frmSample::onLoad calls. SetUp zeroes it, so each test sees only the loads of the forms
// it built.
int g_loads = 0;

// A small window with one control of each kind.
class frmSample : public Form {
public:
    // The name passed to Form is the one ControlError reports as the form, as the read/write test
    // checks.
    frmSample() : Form(QStringLiteral("frmSample"))
    {
        auto *layout = new QVBoxLayout(this);
        // Sets the object name that the controls:: functions look up, then adds the widget to the
        // layout. txtNext is added right after txtName, which the Enter test relies on.
        auto add = [&](QWidget *w, const char *name) {
            w->setObjectName(QString::fromLatin1(name));
            layout->addWidget(w);
            return w;
        };
        txtName = static_cast<QLineEdit *>(add(new QLineEdit, "txtName"));
        // With a limit of 10, the 14-letter write in the read/write test reads back as its first
        // 10 letters.
        txtName->setMaxLength(10);
        add(new QLineEdit, "txtNext");
        add(new MaskedDateEdit, "mskDate");
        add(new QCheckBox(QStringLiteral("Smoker")), "chkSmoker");
        // indexedName builds the three option-button names. The read/write test expects both
        // "optCase(2)" and "optCase_2" to reach the same button.
        for (int i = 0; i < 3; ++i)
            add(new QRadioButton(QStringLiteral("Case %1").arg(i)), controls::indexedName(QStringLiteral("optCase"), i).toLatin1());
        auto *combo = static_cast<QComboBox *>(add(new QComboBox, "cboSex"));
        combo->addItems({QStringLiteral("MALE"), QStringLiteral("FEMALE")});
        add(new QDateEdit, "dtpExam");
        auto *ok = static_cast<QPushButton *>(add(new QPushButton(QStringLiteral("&OK")), "cmdOK"));
        // OK asks for confirmation first, and only a Yes answer accepts the dialog. A scripted Yes
        // is therefore what makes showModal return Accepted.
        connect(ok, &QPushButton::clicked, this, [this] {
            if (msgBox(QStringLiteral("Save it?"), MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Verification")) == MsgResult::Yes)
                accept();
        });
        // Counts every text change, including ones made from code. The read/write test uses this
        // to show that setText triggers the same reaction as typing.
        connect(txtName, &QLineEdit::textChanged, this, [this] { ++changes; });
    }
    QLineEdit *txtName;
    int changes = 0;

protected:
    // The lifecycle test expects this to run on the first touch of a control, not when the form is
    // created.
    void onLoad() override { ++g_loads; }
};

class FormsTest : public testing::Test {
protected:
    // Reset comes first so no form left by another test is returned. The factory lets
    // form("frmSample") build a new instance on demand.
    void SetUp() override
    {
        Forms::instance().reset();
        Forms::instance().registerForm(QStringLiteral("frmSample"), [] { return new frmSample; });
        g_loads = 0;
    }
    void TearDown() override { Forms::instance().reset(); }
};

}  // namespace

// Trace: form() gives nullptr for an unregistered name, and lookup ignores case. g_loads stays 0
// after creation, becomes 1 after setText, and stays 1 across show, hide and show.
TEST_F(FormsTest, DefaultInstanceLivesUntilUnloaded)
{
    EXPECT_EQ(Forms::instance().form(QStringLiteral("frmNotBuiltYet")), nullptr);
    Form *first = Forms::instance().form(QStringLiteral("frmSample"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Forms::instance().form(QStringLiteral("FRMSAMPLE")), first);
    EXPECT_EQ(g_loads, 0);  // created, not loaded

    controls::setText(first, QStringLiteral("txtName"), QStringLiteral("KEPT"));  // touching a control loads it
    EXPECT_EQ(g_loads, 1);
    first->showModeless();
    first->hideForm();
    first->showModeless();
    EXPECT_EQ(g_loads, 1);  // shown again, not loaded again
    first->hideForm();
    EXPECT_EQ(controls::text(Forms::instance().form(QStringLiteral("frmSample")), QStringLiteral("txtName")), QStringLiteral("KEPT"));

    // After unload the registry no longer reports the form as loaded. The next form() builds a
    // fresh instance with an empty txtName, and touching it brings g_loads to 2.
    ASSERT_TRUE(first->unload());
    EXPECT_FALSE(Forms::instance().isLoaded(QStringLiteral("frmSample")));
    Form *second = Forms::instance().form(QStringLiteral("frmSample"));
    EXPECT_EQ(controls::text(second, QStringLiteral("txtName")), QString());
    EXPECT_EQ(g_loads, 2);
}

// Each case writes through the generic setValue and reads back through value. The read differs
// from the write where the control changes the value: truncation to 10 letters, an empty mask
// showing its "  /  /    " placeholder, a QDate shown as MM/dd/yyyy, and "female" matched to the
// combo item "FEMALE".
TEST_F(FormsTest, ControlsReadAndWriteByNameAcrossKinds)
{
    Form *f = Forms::instance().form(QStringLiteral("frmSample"));
    struct Case { const char *control; QVariant written; QVariant read; };
    const Case cases[] = {
        {"txtName", QStringLiteral("DELA CRUZ"), QStringLiteral("DELA CRUZ")},
        {"txtName", QStringLiteral("ABCDEFGHIJKLMN"), QStringLiteral("ABCDEFGHIJ")},  // max length 10
        {"mskDate", QStringLiteral(""), QStringLiteral("  /  /    ")},
        {"mskDate", QStringLiteral("02/29/2024"), QStringLiteral("02/29/2024")},
        {"mskDate", QDate(2026, 12, 14), QStringLiteral("12/14/2026")},
        {"chkSmoker", 1, 1},
        {"chkSmoker", 2, 2},
        {"chkSmoker", 0, 0},
        {"optCase(2)", true, true},
        {"optCase_2", true, true},
        {"cboSex", QStringLiteral("female"), QStringLiteral("FEMALE")},
        {"dtpExam", QDate(2026, 1, 31), QDate(2026, 1, 31)},
    };
    for (const Case &c : cases) {
        controls::setValue(f, QString::fromLatin1(c.control), c.written);
        EXPECT_EQ(controls::value(f, QString::fromLatin1(c.control)), c.read) << c.control << " <- " << c.written.toString().toStdString();
    }
    // Option buttons of one group exclude each other.
    controls::setValue(f, QStringLiteral("optCase(0)"), true);
    // Radio buttons under one parent are auto-exclusive, so checking optCase(0) clears optCase_2.
    EXPECT_EQ(controls::value(f, QStringLiteral("optCase_2")), false);

    // Code that writes a control runs the same reaction as typing would.
    auto *sample = static_cast<frmSample *>(f);
    const int before = sample->changes;
    controls::setText(f, QStringLiteral("txtName"), QStringLiteral("X"));
    EXPECT_EQ(sample->changes, before + 1);

    // A missing control must throw ControlError carrying both the form and control names; reaching
    // ADD_FAILURE means nothing was thrown. exists, by contrast, returns false for an out-of-range
    // index.
    try {
        controls::value(f, QStringLiteral("txtMissing"));
        ADD_FAILURE() << "a missing control must be reported";
    } catch (const ControlError &e) {
        EXPECT_EQ(e.form(), QStringLiteral("frmSample"));
        EXPECT_EQ(e.control(), QStringLiteral("txtMissing"));
    }
    EXPECT_FALSE(controls::exists(f, QStringLiteral("optCase(7)")));
}

// The window must be shown and active for the Return key to reach the focused box. The test
// expects Enter to move the focus to the next field, as Tab would.
TEST_F(FormsTest, EnterMovesToTheNextField)
{
    Form *f = Forms::instance().form(QStringLiteral("frmSample"));
    f->showModeless();
    QApplication::setActiveWindow(f);
    auto *name = static_cast<QLineEdit *>(controls::find(f, QStringLiteral("txtName")));
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(f->focusWidget(), controls::find(f, QStringLiteral("txtNext")));
    f->hideForm();
}

// The onModal callback runs while frmSample is up: it types into txtName and clicks OK. OK raises
// "Save it?", which the chained expect answers Yes, so the dialog is accepted. done() then
// confirms the scripted steps were used.
TEST_F(FormsTest, ScriptAnswersMessagesAndActsOnModalWindows)
{
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmSample"), [](QDialog *d) {
              QTest::keyClicks(static_cast<QLineEdit *>(controls::find(d, QStringLiteral("txtName"))), QStringLiteral("typed"));
              controls::click(d, QStringLiteral("cmdOK"));
          })
        .expect(QStringLiteral("Save it?"), QStringLiteral("Verification"), MsgResult::Yes);
    Form *f = Forms::instance().form(QStringLiteral("frmSample"));
    EXPECT_EQ(f->showModal(), QDialog::Accepted);
    EXPECT_EQ(controls::text(f, QStringLiteral("txtName")), QStringLiteral("typed"));
    EXPECT_TRUE(script.done());
}

// EXPECT_NONFATAL_FAILURE requires the block to raise exactly one nonfatal failure containing the
// given text. An unscripted YesNo message returns No and an unscripted modal returns Rejected, so
// neither one waits for input.
TEST_F(FormsTest, UnexpectedMessageOrWindowFailsWithoutBlocking)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessages script;
            EXPECT_EQ(msgBox(QStringLiteral("Record not found."), MsgButtons::YesNo), MsgResult::No);
        },
        "Unexpected message: \"Record not found.\"");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessages script;
            EXPECT_EQ(Forms::instance().form(QStringLiteral("frmSample"))->showModal(), QDialog::Rejected);
        },
        "Unexpected modal window: frmSample");
    EXPECT_NONFATAL_FAILURE({ ScriptedMessages script; script.expect(QStringLiteral("Never shown")); },
                            "Expected message never shown: Never shown");
}

namespace {

// A window with a checked code box, a plain box, a Save button that
// validates and a Cancel button that does not. The check refuses "BAD"
// with a message, as the windows' checks do.
class frmChecked : public Form {
public:
    // The Remarks label is the buddy of txtRemarks, so Alt+R moves the focus there. txtOther comes
    // first in the layout.
    frmChecked() : Form(QStringLiteral("frmChecked"))
    {
        auto *layout = new QVBoxLayout(this);
        txtCode = new QLineEdit;
        txtOther = new QLineEdit;
        auto *label = new QLabel(QStringLiteral("&Remarks"));
        txtRemarks = new QLineEdit;
        label->setBuddy(txtRemarks);
        cmdSave = commandButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
        cmdCancel = commandButton(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
        for (QWidget *w : {static_cast<QWidget *>(txtOther), static_cast<QWidget *>(txtCode), static_cast<QWidget *>(label),
                           static_cast<QWidget *>(txtRemarks), static_cast<QWidget *>(cmdSave), static_cast<QWidget *>(cmdCancel)})
            layout->addWidget(w);
        connect(cmdSave, &QPushButton::clicked, this, [this] { ++saves; });
        connect(cmdCancel, &QPushButton::clicked, this, [this] { ++cancels; });
        // Makes Cancel exempt: clicking or pressing it runs no leaving check, as the exemption
        // test shows.
        setCausesValidation(cmdCancel, false);
        // Counts each run and lets any text but "BAD" pass. "BAD" shows a critical message and
        // returns false, which keeps the focus in txtCode.
        setLeavingCheck(txtCode, [this] {
            ++checks;
            if (txtCode->text() != QLatin1String("BAD"))
                return true;
            msgBox(QStringLiteral("Invalid code..."), MsgButtons::OK, MsgIcon::Critical);
            return false;
        });
    }
    QLineEdit *txtCode, *txtOther, *txtRemarks;
    QPushButton *cmdSave, *cmdCancel;
    int checks = 0, saves = 0, cancels = 0;
};

// The window is a plain member, not registered with Forms. SetUp shows and activates it and puts
// the focus in txtCode before each test.
class LeavingCheckTest : public testing::Test {
protected:
    void SetUp() override
    {
        w.show();
        QApplication::setActiveWindow(&w);
        w.txtCode->setFocus();
    }
    void TearDown() override { w.hide(); }
    frmChecked w;
};

}  // namespace

// Each move is first tried with "BAD". It must run the check once, show one message, keep the
// focus, count no save, and use up the key or click, so a typed X makes "BADX". With "GOOD" the
// same move must leave the box. The saves field is 1 only for a single click on Save; -1 skips the
// save count for the double click.
TEST_F(LeavingCheckTest, ARefusedCheckKeepsTheFocusAndUsesUpTheKeyOrClick)
{
    struct Move {
        const char *how;
        std::function<void(frmChecked &)> act;
        int saves;  // what the move itself does when allowed; -1: not counted
    };
    const Move moves[] = {
        {"Tab", [](frmChecked &f) { QTest::keyClick(f.txtCode, Qt::Key_Tab); }, 0},
        {"Shift+Tab", [](frmChecked &f) { QTest::keyClick(f.txtCode, Qt::Key_Backtab, Qt::ShiftModifier); }, 0},
        {"Enter", [](frmChecked &f) { QTest::keyClick(f.txtCode, Qt::Key_Return); }, 0},
        {"click into a box", [](frmChecked &f) { QTest::mouseClick(f.txtOther, Qt::LeftButton); }, 0},
        {"click on Save", [](frmChecked &f) { QTest::mouseClick(f.cmdSave, Qt::LeftButton); }, 1},
        {"double click on Save", [](frmChecked &f) { QTest::mouseDClick(f.cmdSave, Qt::LeftButton); }, -1},
        {"a label's shortcut", [](frmChecked &f) { QTest::keyClick(f.txtCode, Qt::Key_R, Qt::AltModifier); }, 0},
    };
    for (const Move &m : moves) {
        SCOPED_TRACE(m.how);
        w.txtCode->setFocus();
        w.txtCode->setText(QStringLiteral("BAD"));
        // Counters are reset each round so the one-check, no-save expectations apply to this move
        // alone.
        w.checks = w.saves = 0;
        {
            // The scope ends the script before the corrected attempt, and that attempt must show
            // no message.
            ScriptedMessages script;
            script.expect(QStringLiteral("Invalid code..."));
            m.act(w);
            EXPECT_TRUE(script.done());
        }
        EXPECT_EQ(w.checks, 1);
        EXPECT_EQ(w.focusWidget(), w.txtCode);
        EXPECT_EQ(w.saves, 0);
        QTest::keyClicks(w.focusWidget(), QStringLiteral("X"));  // typing still lands in the box
        EXPECT_EQ(w.txtCode->text(), QStringLiteral("BADX"));

        // Corrected, the same move goes through.
        w.txtCode->setText(QStringLiteral("GOOD"));
        m.act(w);
        EXPECT_NE(w.focusWidget(), w.txtCode);
        if (m.saves >= 0) {
            EXPECT_EQ(w.saves, m.saves);
        }
    }
}

// Alt+S presses cmdSave through its mnemonic without moving the focus. The refused check leaves
// the button up, while with "GOOD" it goes down. A check count of 2 shows the check ran on both
// presses.
TEST_F(LeavingCheckTest, ARefusedCheckStopsAButtonsShortcut)
{
    // A shortcut presses its button (animated, later) without moving the focus.
    w.txtCode->setText(QStringLiteral("BAD"));
    {
        ScriptedMessages script;
        script.expect(QStringLiteral("Invalid code..."));
        QTest::keyClick(w.txtCode, Qt::Key_S, Qt::AltModifier);
    }
    EXPECT_FALSE(w.cmdSave->isDown());
    w.txtCode->setText(QStringLiteral("GOOD"));
    QTest::keyClick(w.txtCode, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(w.cmdSave->isDown());
    EXPECT_EQ(w.checks, 2);
}

// The script has no expectations, so any message would fail. With "BAD" in txtCode, a click on
// Cancel still moves the focus and counts a cancel, and Alt+C presses Cancel.
TEST_F(LeavingCheckTest, ExemptButtonsAndMovesInsideTheWindowOnlyRunNoCheck)
{
    w.txtCode->setText(QStringLiteral("BAD"));
    ScriptedMessages script;  // any message would fail the test

    QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
    EXPECT_EQ(w.cancels, 1);
    EXPECT_EQ(w.focusWidget(), w.cmdCancel);
    w.txtCode->setFocus();
    QTest::keyClick(w.txtCode, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(w.cmdCancel->isDown());  // its shortcut presses it

    // A click inside the box itself, and code moving the focus, check nothing.
    w.txtCode->setFocus();
    // Neither a click inside the box nor setFocus from code runs the check.
    QTest::mouseClick(w.txtCode, Qt::LeftButton);
    w.txtOther->setFocus();
    EXPECT_EQ(w.checks, 0);

    // Leaving a box without a check checks nothing either.
    QTest::mouseClick(w.cmdSave, Qt::LeftButton);
    EXPECT_EQ(w.saves, 1);
    EXPECT_EQ(w.checks, 0);
}

// This replacement check always returns true. On "00012" it shows a message, clears the box and
// calls returnFocus. The click first moves the focus to txtOther, and the test flushes posted
// events before checking. The return of the focus is therefore expected to come through the event
// queue.
TEST_F(LeavingCheckTest, ACheckThatLetsTheMoveGoCanPutTheFocusBack)
{
    // The control-number way: the box is emptied, the click goes on, and
    // the focus comes back to the box once the click is done.
    w.setLeavingCheck(w.txtCode, [this] {
        if (w.txtCode->text() == QLatin1String("00012")) {
            msgBox(QStringLiteral("You have entered a duplicate Control No."), MsgButtons::OK, MsgIcon::Exclamation,
                   QStringLiteral("Message"));
            w.txtCode->clear();
            w.returnFocus(w.txtCode);
        }
        return true;
    });
    w.txtCode->setText(QStringLiteral("00012"));
    ScriptedMessages script;
    script.expect(QStringLiteral("You have entered a duplicate Control No."), QStringLiteral("Message"), MsgResult::OK);
    QTest::mouseClick(w.txtOther, Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(w.txtCode->text(), QString());
    EXPECT_EQ(w.focusWidget(), w.txtCode);
    EXPECT_TRUE(script.done());
}

namespace {

// Log of load and activate steps, appended by frmStep hooks and drained by
// ActivateStepTest::steps.
QStringList g_steps;

// Logs its load and activate steps, and what its box held at activation.
class frmStep : public Form {
public:
    explicit frmStep(const QString &name) : Form(name)
    {
        // Named txtValue so that controls::setText can write into it before the window is shown.
        box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txtValue"));
    }
    QLineEdit *box;

protected:
    void onLoad() override { g_steps << objectName() + QStringLiteral(":load"); }
    // Logging the box text shows whether the caller's write landed before activation.
    void onActivate() override { g_steps << objectName() + QStringLiteral(":activate ") + box->text(); }
};

class ActivateStepTest : public testing::Test {
protected:
    void SetUp() override
    {
        Forms::instance().reset();
        for (const char *name : {"frmA", "frmB", "frmC"})
            Forms::instance().registerForm(QString::fromLatin1(name), [name] { return new frmStep(QString::fromLatin1(name)); });
        g_steps.clear();
    }
    void TearDown() override { Forms::instance().reset(); }
    static Form *form(const char *name) { return Forms::instance().form(QString::fromLatin1(name)); }
    // Drains pending events first, then returns the log and empties it. Each assertion therefore
    // sees only the steps since the previous call.
    static QStringList steps()
    {
        QCoreApplication::processEvents();  // late window-system events change nothing
        return std::exchange(g_steps, {});
    }
};

}  // namespace

// Trace: the write loads A, and showing A activates it with "12"; showing the active A again logs
// nothing. B and C each load and activate with an empty box, and hiding the inactive B logs
// nothing. Closing C activates A, because B is hidden; showing B activates it, and unloading B
// reactivates A.
TEST_F(ActivateStepTest, RunsOnShowAfterTheCallersWritesAndAgainWhenAWindowOverItCloses)
{
    // The caller writes a control (which loads the window), then shows it.
    controls::setText(form("frmA"), QStringLiteral("txtValue"), QStringLiteral("12"));
    form("frmA")->showModeless();
    EXPECT_EQ(steps(), (QStringList{"frmA:load", "frmA:activate 12"}));
    form("frmA")->showModeless();  // already the active window
    EXPECT_EQ(steps(), QStringList());

    form("frmB")->showModeless();
    form("frmC")->showModeless();
    EXPECT_EQ(steps(), (QStringList{"frmB:load", "frmB:activate ", "frmC:load", "frmC:activate "}));
    form("frmB")->hideForm();  // not the active one: nothing runs
    EXPECT_EQ(steps(), QStringList());
    ASSERT_TRUE(form("frmC")->close());
    EXPECT_EQ(steps(), QStringList{"frmA:activate 12"});  // B is hidden, so A is next

    form("frmB")->showModeless();
    form("frmB")->unload();
    EXPECT_EQ(steps(), (QStringList{"frmB:activate ", "frmA:activate 12"}));
}

// The write loads B, and showModal activates B with "X". The message shown inside B activates
// nothing. When B is accepted, A (the opener) activates again with its empty box, and activeForm
// reports A.
TEST_F(ActivateStepTest, AModalWindowClosingActivatesTheWindowThatOpenedItButAMessageDoesNot)
{
    form("frmA")->showModeless();
    steps();
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmB"),
                   [](QDialog *b) {
                       msgBox(QStringLiteral("Saved."));
                       b->accept();
                   })
        .expect(QStringLiteral("Saved."));
    controls::setText(form("frmB"), QStringLiteral("txtValue"), QStringLiteral("X"));
    form("frmB")->showModal();
    EXPECT_EQ(steps(), (QStringList{"frmB:load", "frmB:activate X", "frmA:activate "}));
    EXPECT_EQ(Forms::instance().activeForm(), form("frmA"));
}

// Column 0 is fixed, so fields start at column 1, and row 0 holds the headers. Two records give 3
// rows and 3 columns, and a null value reads as an empty string.
TEST(GridTest, FillsFromRecordsetBehindTheFixedColumn)
{
    Grid grid;
    Recordset rs({QStringLiteral("Lastname"), QStringLiteral("DoctorID")},
                 {{QStringLiteral("REYES"), QStringLiteral("D001")}, {QStringLiteral("HALVORSEN"), QVariant()}});
    grid.fillFromRecordset(rs);
    EXPECT_EQ(grid.rows(), 3);
    EXPECT_EQ(grid.cols(), 3);
    EXPECT_EQ(grid.textMatrix(0, 1), QStringLiteral("Lastname"));
    EXPECT_EQ(grid.textMatrix(1, 2), QStringLiteral("D001"));
    EXPECT_EQ(grid.textMatrix(2, 1), QStringLiteral("HALVORSEN"));
    EXPECT_EQ(grid.textMatrix(2, 2), QString());
    grid.setRow(2);
    EXPECT_EQ(grid.row(), 2);

    // A recordset with no records still leaves one blank data row, so rows() is 2.
    grid.fillFromRecordset(Recordset({QStringLiteral("Lastname")}, {}));
    EXPECT_EQ(grid.rows(), 2);  // one empty data row remains
    EXPECT_EQ(grid.textMatrix(1, 1), QString());
}

// With the key removed, hasSeafarer is false and seafarer returns whatever default it is given.
// setSeafarer stores the text "False", and a stored value then overrides the default in both
// directions.
TEST(SettingsTest, SeafarerSwitchIsKeptAsText)
{
    Settings::store().remove(QStringLiteral("Ostrevanic/Seafarer"));
    EXPECT_FALSE(Settings::hasSeafarer());
    EXPECT_TRUE(Settings::seafarer(true));
    EXPECT_FALSE(Settings::seafarer(false));
    Settings::setSeafarer(false);
    EXPECT_EQ(Settings::store().value(QStringLiteral("Ostrevanic/Seafarer")).toString(), QStringLiteral("False"));
    EXPECT_FALSE(Settings::seafarer(true));
    Settings::setSeafarer(true);
    EXPECT_TRUE(Settings::seafarer(false));
}

// The real message box: Enter answers its default button, No where the
// question says so.
TEST(MessageBoxes, EnterAnswersNoWhereNoIsTheDefault)
{
    // The zero-delay timer fires once msgBox's modal loop runs, then presses Return on the active
    // modal widget, if there is one. Return picks No for YesNoDefaultNo and Yes for plain YesNo.
    const auto pressEnter = [] {
        QTimer::singleShot(0, [] {
            if (QWidget *box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_Return);
        });
    };
    pressEnter();
    EXPECT_EQ(platform::msgBox(QStringLiteral("Edit the record?"), platform::MsgButtons::YesNoDefaultNo), platform::MsgResult::No);
    pressEnter();
    EXPECT_EQ(platform::msgBox(QStringLiteral("Edit the record?"), platform::MsgButtons::YesNo), platform::MsgResult::Yes);
}

}  // namespace tst_forms
