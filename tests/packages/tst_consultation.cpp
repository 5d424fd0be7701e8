/*
 * Drives the out-patient consultation window through the search route that opens it, once for each
 * backend that testBackends() lists. Each test gets a fresh client in SetUp and closes it in
 * TearDown. open() runs the dispatch with a modal hook that captures the form, then shows it so
 * the test can type and click as the user. ScriptedMessages answers the message boxes a step must
 * raise, ProcedureSpy records calls to the save procedure, and heldBy stores a consultation
 * straight through that procedure so a control number is already taken. The tests cover how the
 * search row fills the form, the order of the save checks, the duplicate check when leaving the
 * control-number box, look-alike characters, the saved arguments, and a save the database refuses.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>

#include "packages/RequestWindows.h"
#include "platform/db/Database.h"
#include "platform/ui/Grid.h"
#include "platform/fields/Groups.h"
#include "search/TaskDispatch.h"
#include "support/Paste.h"
#include "support/ProcedureSpy.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_consultation {

using namespace requesttest;
using platform::DbConfig;
using platform::Form;
using platform::MsgResult;
using platform::Recordset;
namespace controls = platform::controls;

namespace {

// Object name the modal hook waits for and isOpen() looks up.
const QString kWindow = QStringLiteral("frmOutConsultation");
const QString kSave = QStringLiteral("VESTREL..spVes_SaveConsultation");
// The scripts match these messages word for word, so any change in the window's wording fails
// them.
const QString kDuplicate = QStringLiteral("You have entered a duplicate Control No.");
const QString kBlankControl = QStringLiteral("Cannot save data if CONTROL No. is blank.");
const QString kBlankPhysician = QStringLiteral("Cannot save data if ATTENDING PHYSICIAN is blank.");
const QString kSaved = QStringLiteral("Data successfully saved.");

// An out-patient search row as the grid holds it (columns 1 to 14; 0 is the blank fixed column).
QStringList outPatient(const QString &status, const QString &sex, const QString &account, const QString &company)
{
    // Hospital number H0003 and birth date 1985-11-02 are the values the dispatch test expects to
    // see as H0003 and 11/02/1985; the age "41" at column 8 is expected to stay out of txtAge.
    return {"", "LIM", "JOSE", "TAN", "H0003", status, sex, "1985-11-02", "41", "RC", account, company,
            "12 MABINI ST", "SAN ROQUE", "PASIG"};
}

// Chooses the doctor of this code in the code-search pick list.
void chooseDoctor(QDialog *d, const QString &code)
{
    // Row 0 is skipped as the header, and a row matches when the code is in column 0 or column 1.
    auto *grid = d->findChild<platform::Grid *>();
    ASSERT_NE(grid, nullptr);
    int row = 1;
    while (row < grid->rows() && grid->textMatrix(row, 0) != code && grid->textMatrix(row, 1) != code)
        ++row;
    // A failed ASSERT here only returns from this helper, so the calling test goes on with no
    // doctor chosen; the streamed code names the one that was missing.
    ASSERT_LT(row, grid->rows()) << code.toStdString();
    grid->setRow(row);
    controls::click(d, QStringLiteral("cmdOK"));
}

// Parameterised by backend, so every TEST_P runs once against each database engine.
class ConsultationTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void SetUp() override { freshClient(); }
    void TearDown() override { closeClient(); }

    platform::Database &db() { return t.db(); }

    // The window as the search's dispatch fills it, shown for the user.
    Form *open(const QStringList &row = outPatient("2", "F", "D2", "DUNMOR INDUSTRIES"))
    {
        Form *w = nullptr;
        ScriptedMessages script;
        // The modal showing hands the window over; the test then plays the user on it.
        script.onModal(kWindow, [&w](QDialog *d) {
            w = qobject_cast<Form *>(d);
            w->hideForm();
        });
        EXPECT_TRUE(search::runRoute(*search::searcherRoute("SearchOutConsultation"), row));
        w->show();
        w->activateWindow();
        return w;
    }
    void pickPhysician(Form *w, const QString &code)
    {
        ScriptedMessages script;
        script.onModal("frmCodeSearch", [code](QDialog *d) { chooseDoctor(d, code); });
        // The pick list opens modally from this button, so the script must be in place before the
        // click.
        controls::click(w, "cmdPhysician");
    }
    // A consultation of another patient holding the control number.
    void heldBy(const QString &hospNo, const QString &controlNo)
    {
        // Thirteen arguments in the order the save sends them: hospital number, control number,
        // three names, company code, six texts, physician code; here only the surname, first name
        // and D001 are filled.
        db().call(kSave, {hospNo, controlNo, "CRUZ", "ANA", "", "", "", "", "", "", "", "", "D001"});
    }
    // Counts every patient's rows, not only this test's patient.
    int consultations() { return db().scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelConsultation").toInt(); }

    // Built from the test parameter when the fixture is constructed, before SetUp runs.
    TestDatabase t{GetParam()};
};

TEST_P(ConsultationTest, TheDispatchFillsThePatientAndChoosesThePlan)
{
    struct Case {
        const char *name;
        QStringList row;
        int status, sex, plan;
        QString compCode, company;
    };
    // Status code "2" selects option 1, "4" selects 3, and "0" falls back to 0. Sex F selects 1,
    // while M and X select 0. An account of " H0003 " equals the hospital number once trimmed, so
    // it selects own plan 0 with blank company fields; an account of D2 selects plan 1 and copies
    // D2 and the company name.
    const Case cases[] = {
        {"company plan", outPatient("2", "F", "D2", "DUNMOR INDUSTRIES"), 1, 1, 1, "D2", "DUNMOR INDUSTRIES"},
        {"own plan: the account is the hospital number", outPatient("4", "M", " H0003 ", "LIM, JOSE"), 3, 0, 0, "", ""},
        {"codes outside the sets leave Single and Male", outPatient("0", "X", "D2", "DUNMOR INDUSTRIES"), 0, 0, 1, "D2",
         "DUNMOR INDUSTRIES"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Form *w = open(c.row);
        EXPECT_EQ(controls::text(w, "txtSname"), "LIM");
        EXPECT_EQ(controls::text(w, "txtHospNo"), "H0003");
        EXPECT_EQ(controls::text(w, "txtBirth"), "11/02/1985");
        EXPECT_EQ(controls::text(w, "txtTown"), "PASIG");
        EXPECT_EQ(platform::fields::selectedElement(w, "optStatus", {0, 1, 2, 3}), c.status);
        EXPECT_EQ(platform::fields::selectedElement(w, "optSex", {0, 1}), c.sex);
        EXPECT_EQ(platform::fields::selectedElement(w, "optPlan", {0, 1}), c.plan);
        EXPECT_EQ(controls::text(w, "txtCompCode"), c.compCode);
        EXPECT_EQ(controls::text(w, "txtCompany"), c.company);
        EXPECT_EQ(controls::text(w, "txtAge"), "");  // nothing fills the age or the date
        EXPECT_EQ(controls::text(w, "txtTransDate"), "");
        EXPECT_EQ(w->focusWidget(), controls::find(w, "txtContNo"));
        // Cancel must close the window so that the next case opens a new one.
        controls::click(w, "cmdCancel");
        EXPECT_FALSE(isOpen("frmOutConsultation"));
    }
}

TEST_P(ConsultationTest, SaveChecksTheControlNumberBeforeThePhysician)
{
    ProcedureSpy spy;
    spy.watch(kSave);
    Form *w = open();
    ScriptedMessages script;
    // A blank control number is reported first, even though the physician is blank as well.
    script.expect(kBlankControl, "Message", MsgResult::OK);
    controls::click(w, "cmdSave");
    EXPECT_EQ(focusName(w), "txtContNo");

    controls::setText(w, "txtContNo", "K-700");
    script.expect(kBlankPhysician, "Message", MsgResult::OK);
    controls::click(w, "cmdSave");
    EXPECT_EQ(focusName(w), "cmdPhysician");
    EXPECT_TRUE(script.done());
    // Neither refusal reaches the procedure.
    EXPECT_TRUE(spy.calls().isEmpty());
    EXPECT_TRUE(isOpen("frmOutConsultation"));
}

TEST_P(ConsultationTest, AHeldControlNumberIsEmptiedWithTheFocusBackUnlessCancelled)
{
    // The same patient holds K-500 here, and the number still counts as taken.
    heldBy("H0003", "K-500");  // this patient's own earlier consultation counts too
    Form *w = open();
    auto *box = control(w, "txtContNo");

    typeInto(w, "txtContNo", "K-501");  // a free number passes silently
    pressKey(w, "txtContNo", Qt::Key_Tab);
    EXPECT_EQ(focusName(w), "txtHistory");

    box->setFocus();
    // Lower case and surrounding spaces still match the held K-500.
    box->setText(" k-500 ");
    {
        ScriptedMessages script;
        script.expect(kDuplicate, "Message", MsgResult::OK);
        // Return runs the same leaving check as Tab.
        pressKey(w, "txtContNo", Qt::Key_Return);
    }
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(focusName(w), "txtContNo");

    box->setText("K-500");
    ScriptedMessages none;  // Cancel, and Escape with it, leave without the check
    QTest::mouseClick(control<QAbstractButton>(w, "cmdCancel"), Qt::LeftButton);
    EXPECT_FALSE(isOpen("frmOutConsultation"));
    w = open();
    typeInto(w, "txtContNo", "K-500");
    pressKey(w, "txtContNo", Qt::Key_Escape);
    EXPECT_FALSE(isOpen("frmOutConsultation"));
}

// A number written alike is the number it reads as: another patient's held
// number pasted in fullwidth or with characters that show nothing is
// refused as held; a letter that only looks Latin is refused in words; a
// free number so written is stored as it reads.
TEST_P(ConsultationTest, ALookAlikeControlNumberIsTheNumberItReadsAs)
{
    heldBy("H0999", "K-800");
    Form *w = open();
    auto *box = control(w, "txtContNo");
    // Clears the box before each paste so that writings do not run together; a non-empty message
    // must be shown exactly once before script.done() passes.
    const auto pasteAndLeave = [&](const QString &written, const QString &message) {
        box->clear();
        EXPECT_TRUE(pasteBy(PasteRoad::CtrlV, box, written));
        ScriptedMessages script;
        if (!message.isEmpty())
            script.expect(message, "Message", MsgResult::OK);
        pressKey(w, "txtContNo", Qt::Key_Tab);
        EXPECT_TRUE(script.done()) << written.toStdString();
    };
    // K-800 in fullwidth, then with a word joiner inside, then with a byte-order mark in front and
    // a zero-width space after; each one reads as the held number.
    for (const QString &written : {QString("Ｋ－８００"), QString("K-\u2060800"), QString("\uFEFFk-800\u200B")}) {
        pasteAndLeave(written, kDuplicate);
        EXPECT_EQ(box->text(), "");
        EXPECT_EQ(focusName(w), "txtContNo");
    }
    // A Cyrillic letter is not folded to the Latin K; it is refused with a message that names its
    // code point.
    pasteAndLeave("\u041A-801", "Control No. \u041A-801 holds \"\u041A\" (U+041A), which is none of the letters A to Z, the "
                                 "digits 0 to 9 or the signs of the keyboard. Type the control number again.");
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(focusName(w), "txtContNo");

    // Fullwidth K-801 with a soft hyphen is free, so no message is shown and the box keeps the
    // folded text.
    pasteAndLeave("Ｋ－８０１\u00AD", QString());
    EXPECT_EQ(box->text(), "K-801");
    EXPECT_EQ(focusName(w), "txtHistory");
    pickPhysician(w, "D001");
    ScriptedMessages script;
    script.expect(kSaved, "Message", MsgResult::OK);
    controls::click(w, "cmdSave");
    EXPECT_TRUE(script.done());
    // The stored control number is the folded form, not the pasted one.
    EXPECT_EQ(db().scalar("SELECT ControlNum FROM Vestrel.tbVestrelConsultation WHERE HospNum = 'H0003'").toString(), "K-801");
}

TEST_P(ConsultationTest, SaveSendsTheThirteenTrimmedValuesInOrderAndCloses)
{
    ProcedureSpy spy;
    spy.watch(kSave);
    Form *w = open();
    // Picking fills both the code and the doctor's name from the pick list row.
    pickPhysician(w, "D002");
    EXPECT_EQ(controls::text(w, "txtCode"), "D002");
    EXPECT_EQ(controls::text(w, "txtPhysician"), "VILLANUEVA, CARMEN ORTIZ");
    {
        ScriptedMessages script;  // closed without a pick: the physician stays
        script.onModal("frmCodeSearch", [](QDialog *d) { controls::click(d, "cmdCancel"); });
        controls::click(w, "cmdPhysician");
    }
    EXPECT_EQ(controls::text(w, "txtCode"), "D002");

    // The spaces are trimmed away before the value is sent.
    typeInto(w, "txtContNo", " K-600 ");
    pressKey(w, "txtContNo", Qt::Key_Return);
    const char *texts[] = {"txtHistory", "txtFindings", "txtDiagnosis", "txtTreatment", "txtWorkup", "txtDisposition"};
    const QStringList typed = {" cough's 3 days ", "", "URTI", "", "CBC", "home"};
    // Each Enter moves the focus on to the next text, and the last one hands it to cmdPhysician.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(focusName(w), texts[i]);  // Enter walks the texts
        QTest::keyClicks(w->focusWidget(), typed[i]);
        pressKey(w, texts[i], Qt::Key_Return);
    }
    EXPECT_EQ(focusName(w), "cmdPhysician");

    ScriptedMessages script;
    script.expect(kSaved, "Message", MsgResult::OK);
    controls::click(w, "cmdSave");
    ASSERT_EQ(spy.calls().size(), 1);
    // Blank texts are sent as empty strings, D2 comes from the default row, and the apostrophe in
    // the history reaches the database unchanged.
    EXPECT_EQ(spy.calls()[0].args, QStringList({"H0003", "K-600", "LIM", "JOSE", "TAN", "D2", "cough's 3 days", "", "URTI",
                                                "", "CBC", "home", "D002"}));
    EXPECT_FALSE(isOpen("frmOutConsultation"));
    const Recordset stored = db().query("SELECT History, UserID FROM Vestrel.tbVestrelConsultation");
    EXPECT_EQ(stored.text("History"), "cough's 3 days");
    EXPECT_EQ(stored.text("UserID"), "EMP07");
}

TEST_P(ConsultationTest, ARefusedSaveSaysWhyAndKeepsEverythingTyped)
{
    heldBy("H0999", "K-800");
    // An own-plan row: the account is the hospital number and the company is blank.
    Form *w = open(outPatient("1", "M", "H0003", ""));
    // setText does not leave the box, so the duplicate reaches the database and is refused there.
    controls::setText(w, "txtContNo", "K-800");  // written past the leaving check
    controls::setText(w, "txtDiagnosis", "URTI");
    pickPhysician(w, "D001");
    ScriptedMessages script;
    script.expect("ERROR : Control number K-800 is already used by CRUZ, ANA (hospital number H0999).", "Error",
                  MsgResult::OK);
    controls::click(w, "cmdSave");
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(isOpen("frmOutConsultation"));
    EXPECT_EQ(controls::text(w, "txtContNo"), "K-800");
    EXPECT_EQ(controls::text(w, "txtDiagnosis"), "URTI");
    // Only heldBy's row exists; the refused save stored nothing.
    EXPECT_EQ(consultations(), 1);
}

// backendName gives each instantiation its name.
INSTANTIATE_TEST_SUITE_P(Engines, ConsultationTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace

}  // namespace tst_consultation
