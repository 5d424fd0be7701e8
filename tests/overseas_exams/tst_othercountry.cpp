/*
 * Exercises the other-country medical examination windows (a sheet and its result-entry companion)
 * through the client family fixture, once per database backend. SetUp registers the forms and
 * empties the shared gOtherCountry record, so no test sees another's data. Helpers re-open a
 * stored key through gReopenClientResultHook, save by clicking cmdSave against a scripted success
 * message, count table rows, read members back through the view procedure, and write rows straight
 * through a TextRecord. Tests drive controls, script each modal window and message box in advance,
 * and spy on or break the save procedure, then compare the stored row or the save call's
 * arguments.
 */
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QTest>
#include <functional>

#include "app/ReportService.h"
#include "client_exams/FamilyFixture.h"
#include "overseas_exams/Module.h"
#include "overseas_exams/OtherCountry.h"
#include "overseas_exams/clsOtherCountry.h"
#include "platform/db/Procedures.h"
#include "platform/fields/FieldTable.h"
#include "support/ProcedureSpy.h"

namespace tst_othercountry {

using namespace platform;
using namespace family_tests;
using overseas_exams::clsOtherCountry;
using overseas_exams::gOtherCountry;

namespace {

// Procedure name the save goes through; the spy watches it, and the failure test removes it or
// makes it throw.
const QString kSave = QStringLiteral("VesTrel..spVes_SavePEOtherCountry");

int member(const char *name)
{
    // Position of the name in clsOtherCountry's saved list, or -1 if it is absent. The first test
    // uses it to index the expected save arguments, so these positions must match the argument
    // order.
    return int(clsOtherCountry().saved.indexOf(QString::fromLatin1(name)));
}

// Fixture for a parameterised suite; the family name "OtherCountry" selects the sheet and
// companion that open(), sheet(), companion() and family() work on.
class OtherCountryTest : public FamilyTest {
protected:
    OtherCountryTest() : FamilyTest("OtherCountry") {}
    void SetUp() override
    {
        FamilyTest::SetUp();
        overseas_exams::registerForms();
        gOtherCountry().Search_Data(QString());  // the record lives for the run: each test starts it empty
    }

    // The company result inquiry's re-open of a stored key (its results row
    // handed as texts, through the client families' re-opening by task
    // mode); `work` plays the user on the sheet.
    void reopen(ScriptedMessages &script, const QString &key, std::function<void(QDialog *)> work)
    {
        // The handler is registered before the hook is called, so it is already in place when the
        // sheet shows.
        script.onModal(family().sheet, std::move(work));
        // A fatal assertion in a void helper returns only from this helper, not from the calling
        // test.
        ASSERT_TRUE(gReopenClientResultHook);
        // Four texts stand for a results row: the key is second and the fixed result date third;
        // the other two are empty.
        gReopenClientResultHook({"", key, "03/05/2026", ""});
    }
    void save(ScriptedMessages &script)
    {
        // Set before the click, so the answer to the success message is ready when the save shows
        // it.
        script.expect(kSaved, "Message", MsgResult::OK);
        controls::click(sheet(), "cmdSave");
    }
    // Counts every row in the table, not just one examinee's, so the tests can check that a save
    // made exactly one row.
    int storedRows() { return db().scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelPEOtherCountry").toInt(); }
    // A stored member as the windows give it (the date as "MM/dd/yyyy").
    QString stored(const QString &id, const char *column)
    {
        // Reads through the same procedure the windows use; the fixed "6" is passed as-is. The
        // date column is converted to the month-first text the tests compare against.
        const Recordset rs = db().call("Vestrel..spVes_ViewResult", {"6", id});
        if (QByteArray(column) == "ResultDate")
            return fields::storedDate(rs.value("ResultDate")).toString("MM/dd/yyyy");
        return rs.text(QString::fromLatin1(column));
    }
    // A stored examination written through the record, as another workstation would.
    void store(const QString &id, const QString &hosp, const QList<std::pair<const char *, QString>> &values)
    {
        app::TextRecord r(clsOtherCountry());
        // The counter runs from 29 to 51 and i - 1 turns it into a list index, so it marks 23
        // consecutive saved members (positions 28 to 50) with "1"; later tests read these back as
        // the PE flags.
        for (int i = 29; i <= 51; ++i)
            r.set(clsOtherCountry().saved.at(i - 1), "1");
        r.set("HospNum", hosp);
        r.set("IDNum", id);
        r.set("XrayChest", "P");
        r.set("ResultDate", "03/05/2026");
        // Applied after the defaults, so a given value such as PE5 "0" or XrayChest "L" overrides
        // them.
        for (const auto &[name, value] : values)
            r.set(QString::fromLatin1(name), value);
        ASSERT_TRUE(r.Save_Data());
    }

};

// An examination saved without any edits must send the opening defaults and nothing else.
TEST_P(OtherCountryTest, AnUntouchedNewExaminationSavesTheOpeningState)
{
    ScriptedMessages script;
    ProcedureSpy spy;
    spy.watch(kSave);
    open();
    ASSERT_EQ(sheet()->windowTitle(), "Annual Medical Examination ( Other Country )");
    EXPECT_EQ(companion()->windowTitle(), "Result Entry  ( Other Countries )");
    // The exam date starts at today's date.
    EXPECT_EQ(sheet()->findChild<QDateEdit *>("dtExamDate")->date(), QDate::currentDate());
    // All 23 PE check boxes, chkPE(0) to chkPE(22), start ticked.
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(controls::value(sheet(), QStringLiteral("chkPE(%1)").arg(i)).toInt(), 1) << i;
    for (const char *chosen : {"optColor_0", "optXray_0", "optNegative_0", "optNegative_4"}) {
        // Only the colour-vision option sits on the sheet; the X-ray and test options are on the
        // companion.
        QWidget *page = QByteArray(chosen).startsWith("optColor") ? sheet() : companion();
        EXPECT_TRUE(controls::value(page, chosen).toBool()) << chosen;
    }
    // No psychological-test option is chosen at first.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(controls::value(companion(), QStringLiteral("optPsycho_%1").arg(i)).toBool());

    // The gate: nothing is stored before "&Result Entry".
    for (const char *button : {"cmdSave", "cmdPrint"}) {
        // Save and print each show the gate message; the empty spy log then shows that neither
        // reached the save procedure.
        script.expect(kGate, "Message", MsgResult::OK);
        controls::click(sheet(), button);
    }
    EXPECT_TRUE(spy.calls().isEmpty());
    ASSERT_TRUE(loaded(family().sheet));

    // The companion's "&Cancel" only hides it: what was typed goes out with the save.
    script.onModal(family().companion, [](QDialog *d) {
        controls::setText(d, "txtBloodType", "O+");
        controls::click(d, "cmdCancel");
    });
    controls::click(sheet(), "cmdNext");
    // The counter is 1 while result entry is open and returns to 0 once the save unloads both
    // windows.
    EXPECT_EQ(gResultEntryOpened, 1);
    save(script);
    EXPECT_FALSE(loaded(family().sheet));
    EXPECT_FALSE(loaded(family().companion));
    EXPECT_EQ(gResultEntryOpened, 0);

    // The expected call starts as 133 empty texts; only the members the defaults set are filled
    // in. The two texts added at the end make 135 arguments.
    QStringList expected(133, QString());
    expected[member("HospNum")] = "100002";
    expected[member("IDNum")] = "500002B";
    expected[member("ControlNum")] = "C-26002";
    // PE1 to PE23 take consecutive positions, so PE k sits at PE1's position plus k - 1.
    for (int k = 1; k <= 23; ++k)
        expected[member("PE1") + k - 1] = "1";
    expected[member("ColorVision1")] = "A";
    expected[member("XrayChest")] = "P";
    for (const char *normal : {"ChestNormal", "ECGNormal", "UrineNormal", "CBCNormal"})
        expected[member(normal)] = "1";
    // The five tests default to "0" because the first negative option is chosen; Malaria is also
    // negative because optNegative_4 was checked above.
    for (const char *test : {"Fecalysis", "HIV", "Syphilis", "Hepatitis", "Malaria"})
        expected[member(test)] = "0";
    expected[member("BloodType")] = "O+";
    expected[member("Examiner")] = "D001";
    expected[member("ResultDate")] = QDate::currentDate().toString("MM/dd/yyyy");
    expected << "T-9" << "";  // the Transaction No.; opened without a stored result
    ASSERT_EQ(spy.calls().size(), 1);
    // The whole list is compared, so any extra non-empty member or a reordering fails the test.
    EXPECT_EQ(spy.calls().at(0).args, expected);
    EXPECT_EQ(storedRows(), 1);
}

// Each kind of field: what the user does, the member it lands in, and what
// a re-opening shows of it (checked by saving the re-opened windows again).
TEST_P(OtherCountryTest, EveryFieldKindRoundTripsThroughTheWindows)
{
    // One row per field kind: a label for the trace, an action on the sheet and companion, and the
    // stored members expected afterwards.
    struct Case {
        const char *what;
        std::function<void(QWidget *sheet, QWidget *companion)> enter;
        QList<std::pair<const char *, QString>> members;
    };
    // 32 characters, one per tooth box: 2 jaws × 16 teeth.
    const QString teethTyped = "abcdefghijklmnopqrstuvwxyzABCDEF";
    // chkPE_22 is the 23rd box, so unticking it stores PE23 "0" while PE1 stays "1". Spaces and
    // apostrophes in typed text are stored unchanged.
    const QList<Case> cases = {
        {"flag unticked", [](QWidget *s, QWidget *) { controls::click(s, "chkPE_22"); }, {{"PE23", "0"}, {"PE1", "1"}}},
        {"findings as typed",
         [](QWidget *s, QWidget *) { controls::setText(s, "txtPEFindings(3)", "  O'Brien's  scar "); },
         {{"PEFindings4", "  O'Brien's  scar "}}},
        {"teeth in screen order",
         [&](QWidget *s, QWidget *) {
             // i runs on across both jaws, and each jaw is filled from L8 down to L1 and then R1
             // up to R8. So UpperL8 gets 'a', UpperL1 'h', UpperR1 'i', UpperR8 'p', LowerL8 'q'
             // (the 17th), and LowerR8 the 32nd, 'F'.
             int i = 0;
             for (const char *jaw : {"Upper", "Lower"}) {
                 for (int n = 8; n >= 1; --n)
                     controls::setText(s, QStringLiteral("txt%1L%2").arg(jaw).arg(n), teethTyped.mid(i++, 1));
                 for (int n = 1; n <= 8; ++n)
                     controls::setText(s, QStringLiteral("txt%1R%2").arg(jaw).arg(n), teethTyped.mid(i++, 1));
             }
         },
         {{"UpperL8", "a"}, {"UpperL1", "h"}, {"UpperR1", "i"}, {"UpperR8", "p"}, {"LowerL8", "q"}, {"LowerR8", "F"}}},
        {"colour vision defective", [](QWidget *s, QWidget *) { controls::click(s, "optColor_1"); },
         {{"ColorVision1", ""}, {"ColorVision2", "D"}}},
        {"lordotic view", [](QWidget *, QWidget *c) { controls::click(c, "optXray_1"); }, {{"XrayChest", "L"}}},
        {"a positive test", [](QWidget *, QWidget *c) { controls::click(c, "optPositive(2)"); },
         {{"Syphilis", "1"}, {"Hepatitis", "0"}}},
        {"psychological test chosen", [](QWidget *, QWidget *c) { controls::click(c, "optPsycho_1"); },
         {{"PsychologicalTest", "E"}}},
        {"date and vitals", [](QWidget *s, QWidget *) {
             controls::setValue(s, "dtExamDate", QDate(2026, 2, 28));
             controls::setText(s, "txtHt", " 170 ");
             controls::setText(s, "txtBP", "120/80");
             controls::setText(s, "txtUFarOD", "20 ");
             controls::setText(s, "txtCHearAS", "15");
         },
         {{"ResultDate", "02/28/2026"}, {"Height", " 170 "}, {"BP", "120/80"}, {"FarVisionOD1", "20 "}, {"Hearing2", "15"}}},
        {"companion texts", [](QWidget *, QWidget *c) {
             controls::click(c, "chkNormal_1");
             controls::setText(c, "txtXrayFind(1)", "sinus rhythm ");
             controls::setText(c, "txtRemarks", "fit, see Dr. O'Neil");
             controls::setText(c, "txtHCode", "D003");
         },
         {{"ECGNormal", "0"}, {"ECGFindings", "sinus rhythm "}, {"Remarks", "fit, see Dr. O'Neil"}, {"DeptHead", "D003"}}},
    };
    ScriptedMessages script;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The table is emptied before each case, so every case starts without a stored row and
        // storedRows() can be expected to be 1.
        db().exec("DELETE FROM Vestrel.tbVestrelPEOtherCountry");
        open();
        // resultEntry hands the companion dialog to the case as its second argument.
        resultEntry(script, [&](QDialog *d) { c.enter(sheet(), d); });
        save(script);
        ASSERT_EQ(storedRows(), 1);
        for (const auto &[name, value] : c.members)
            EXPECT_EQ(stored("500002B", name), value) << name;

        // Re-opened and saved untouched: the same row, the same values.
        reopen(script, "500002B", [&](QDialog *) {
            resultEntry(script);
            save(script);
        });
        // Still one row, so saving a re-opened key updates the row rather than adding a second
        // one.
        EXPECT_EQ(storedRows(), 1);
        for (const auto &[name, value] : c.members)
            EXPECT_EQ(stored("500002B", name), value) << name << " after a re-save";
    }
}

TEST_P(OtherCountryTest, AReopenedExaminationShowsTheStoredRowAndKeepsWhatHasNoControl)
{
    // The stored row holds members that have no control (account, employer, age, visual acuity)
    // and a psychological-test code that none of the options stands for.
    store("OC-1", "100003",
          {{"AccountNum", "AC-7"}, {"Employer", "NORTHSTAR"}, {"Age", "28"}, {"VisualAcuity", "20/20"},
           {"PsychologicalTest", "Z"}, {"XrayChest", "L"}, {"ColorVision2", "D"}, {"Malaria", "1"}, {"Examiner", "D002"},
           {"DeptHead", "D003"}, {"PE5", "0"}, {"ResultDate", "01/15/2026"}});
    ScriptedMessages script;
    // The key is padded with spaces; the ID box must show it trimmed.
    reopen(script, " OC-1 ", [&](QDialog *d) {
        EXPECT_EQ(controls::text(d, "txtSname"), "SANTOS") << "names from the master file";
        EXPECT_EQ(controls::text(d, "txtMname"), "REYES");
        EXPECT_EQ(controls::text(d, "txtIDNum"), "OC-1");
        EXPECT_EQ(controls::text(d, "txtTransNo"), "");
        EXPECT_EQ(d->findChild<QDateEdit *>("dtExamDate")->date(), QDate(2026, 1, 15));
        // chkPE_4 is the fifth box, so it shows the stored PE5 "0".
        EXPECT_EQ(controls::value(d, "chkPE_4").toInt(), 0);
        EXPECT_FALSE(controls::value(d, "optColor_0").toBool());
        // A stored ColorVision2 "D" selects the second colour option instead of the first.
        EXPECT_TRUE(controls::value(d, "optColor_1").toBool());
        EXPECT_TRUE(controls::value(companion(), "optXray_1").toBool()) << "a stored L shows LORDOTIC VIEW";
        // Malaria is the fifth test, so its stored "1" selects optPositive_4.
        EXPECT_TRUE(controls::value(companion(), "optPositive_4").toBool());
        // The stored "Z" matches no option, so none of the three is selected, yet after the
        // re-save below it must still be "Z".
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(controls::value(companion(), QStringLiteral("optPsycho_%1").arg(i)).toBool());
        // The names shown beside the doctors are looked up from the stored examiner and
        // department-head codes.
        EXPECT_EQ(controls::text(companion(), "txtExaminer"), "VILLANUEVA, CARMEN ORTIZ");
        EXPECT_EQ(controls::text(companion(), "txtDeptHead"), "HALVORSEN, ERIK ");
        resultEntry(script);
        save(script);
    });
    EXPECT_EQ(storedRows(), 1);
    // After the re-save, the members without a control and the unmatched "Z" are unchanged, and
    // ColorVision1 stays empty.
    for (const auto &[name, value] : QList<std::pair<const char *, QString>>{
             {"AccountNum", "AC-7"}, {"Employer", "NORTHSTAR"}, {"Age", "28"}, {"VisualAcuity", "20/20"},
             {"PsychologicalTest", "Z"}, {"XrayChest", "L"}, {"ColorVision1", ""}, {"ColorVision2", "D"},
             {"Examiner", "D002"}, {"PE5", "0"}, {"PE6", "1"}})
        EXPECT_EQ(stored("OC-1", name), value) << name;

    // A key without a stored row opens the windows in their opening state.
    reopen(script, "OC-404", [&](QDialog *d) {
        EXPECT_EQ(controls::text(d, "txtSname"), "");
        EXPECT_EQ(d->findChild<QDateEdit *>("dtExamDate")->date(), QDate::currentDate()) << "the opening's date";
        EXPECT_TRUE(controls::value(d, "optColor_0").toBool());
        controls::click(d, "cmdCancel");
    });
    EXPECT_EQ(storedRows(), 1);
}

// Data loaded by an inquiry must not carry over into the next new examination.
TEST_P(OtherCountryTest, ANewExaminationAfterAnInquiryCarriesNothingOfTheEarlierOne)
{
    store("OC-1", "100003", {{"AccountNum", "AC-7"}, {"PassportNum", "P123"}, {"Remarks", "santos"}, {"PE2", "0"}});
    ScriptedMessages script;
    reopen(script, "OC-1", [&](QDialog *d) {
        EXPECT_EQ(controls::text(companion(), "txtRemarks"), "santos");
        controls::click(d, "cmdCancel");
    });
    // Cancelling the re-opened sheet unloads both windows.
    EXPECT_FALSE(loaded(family().sheet));
    EXPECT_FALSE(loaded(family().companion));

    // The fixture examinee is saved under ID 500002B, as the reads below show.
    open(kOBrien);
    EXPECT_EQ(sheet()->property("AdmissionNumber").toString(), "");
    EXPECT_EQ(controls::text(sheet(), "txtSname"), "O'BRIEN");
    EXPECT_EQ(controls::text(companion(), "txtRemarks"), "");
    EXPECT_EQ(controls::value(sheet(), "chkPE_1").toInt(), 1);
    // The shared record no longer holds the inquiry's account number.
    EXPECT_EQ(gOtherCountry().get("AccountNum"), "");
    resultEntry(script);
    save(script);
    EXPECT_EQ(stored("500002B", "AccountNum"), "");
    EXPECT_EQ(stored("500002B", "PassportNum"), "");
    EXPECT_EQ(stored("500002B", "Remarks"), "");
    // PE2 is saved with its opening value, not the "0" the inquiry loaded.
    EXPECT_EQ(stored("500002B", "PE2"), "1");
    EXPECT_EQ(stored("OC-1", "Remarks"), "santos") << "the earlier examination untouched";
}

TEST_P(OtherCountryTest, AFailingSaveKeepsEveryEntryAndReportsNothingSaved)
{
    ScriptedMessages script;
    open();
    resultEntry(script, [](QDialog *d) { controls::setText(d, "txtRemarks", "kept"); });
    controls::setText(sheet(), "txtHt", "170");

    // Each failure has a cause, a mend that undoes it before the next one, and the message the
    // user should see.
    struct Failure {
        const char *what;
        std::function<void()> cause, mend;
        QString shown;
    };
    // Holds the removed procedure entry so the mend can add it back.
    std::optional<Procedures::Entry> real;
    ProcedureSpy spy;
    const QList<Failure> failures = {
        {"procedure missing",
         [&] {
             // The entry is copied before it is removed; once removed, find would no longer return
             // it.
             real = *Procedures::instance().find(kSave);
             Procedures::instance().remove(kSave);
         },
         [&] { Procedures::instance().add(kSave, real->body, Procedures::Access::Writes); },
         "ERROR : Could not find stored procedure '" + kSave + "'."},
        {"database refuses",
         [&] {
             // The spy's answer replaces the real procedure; the thrown text is shown after an
             // "ERROR : " prefix.
             spy.answer(kSave, [](const QStringList &) -> Recordset { throw DbError("attempt to write a readonly database"); });
         },
         [] {}, "ERROR : attempt to write a readonly database"},
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.what);
        f.cause();
        // Save and print both fail the same way: no success message and no report. The sheet stays
        // loaded with the typed entries kept.
        for (const char *button : {"cmdSave", "cmdPrint"}) {
            script.expect(f.shown, "Message", MsgResult::OK);
            controls::click(sheet(), button);  // no success message, no report
            ASSERT_TRUE(loaded(family().sheet)) << button;
            EXPECT_EQ(controls::text(companion(), "txtRemarks"), "kept");
            EXPECT_EQ(controls::text(sheet(), "txtHt"), "170");
        }
        f.mend();
    }
    // Neither failure left a row behind.
    EXPECT_EQ(storedRows(), 0);

    // An empty ID No. is refused before anything is sent.
    controls::setText(sheet(), "txtIDNum", "");
    // Expected without a title or result, unlike the other messages.
    script.expect("There is no ID No.: open the examinee's request first. Nothing was saved.");
    controls::click(sheet(), "cmdSave");
    EXPECT_EQ(storedRows(), 0);

    // A cancelled doctor pick changes nothing.
    script.onModal(family().companion, [](QDialog *d) {
        controls::click(d, "cmdExaminer");
        EXPECT_EQ(controls::text(d, "txtECode"), "D001");
        EXPECT_EQ(controls::text(d, "txtExaminer"), "REYES, ANTONIO LIM");
        d->close();  // the close box hides it like "&Cancel"
    });
    script.onModal("frmCodeSearch", [](QDialog *d) { controls::click(d, "cmdCancel"); });
    controls::click(sheet(), "cmdNext");
    // Closing the companion only hid it, so it is still loaded and the typed remark survives.
    EXPECT_TRUE(loaded(family().companion));
    EXPECT_EQ(controls::text(companion(), "txtRemarks"), "kept");
}

// A database error during a re-open must be reported and must leave nothing half-loaded.
TEST_P(OtherCountryTest, AnErrorWhileOpeningIsShownAndLeavesTheOpeningState)
{
    store("OC-1", "100003", {{"AccountNum", "AC-7"}});
    ScriptedMessages script;
    reopen(script, "OC-1", [](QDialog *d) { controls::click(d, "cmdCancel"); });
    // The first, successful re-open filled the shared record.
    ASSERT_EQ(gOtherCountry().get("AccountNum"), "AC-7");

    ProcedureSpy spy;
    // The patient-info lookup made while opening now throws.
    spy.answer("Vestrel..spVes_SearchPatientsInfo",
               [](const QStringList &) -> Recordset { throw DbError("the server went away"); });
    // The message names the ID and then gives the database's text on the next line.
    script.expect("The examination of ID No. OC-1 could not be opened.\nthe server went away", "Message", MsgResult::OK);
    reopen(script, "OC-1", [&](QDialog *d) {
        // Both windows show their empty opening state, not the parts read before the error.
        EXPECT_EQ(controls::text(d, "txtIDNum"), "");
        EXPECT_EQ(controls::text(companion(), "txtECode"), "");
        controls::click(d, "cmdCancel");
    });
    EXPECT_EQ(gOtherCountry().get("AccountNum"), "") << "half a load is not kept";
}

TEST_P(OtherCountryTest, ViewMedicalHistoryHandsTheExamineeToTheHistoryWindow)
{
    ScriptedMessages script;
    // Nine opening texts, some with surrounding spaces, so the test can show they are handed over
    // untrimmed.
    open({" O'BRIEN ", "PATRICK", "", "C-26002", "100002 ", "T-9", "500002B", "D001", "REYES, ANTONIO LIM"});
    QStringList handed;
    script.onModal("frmMedHistOtherCountry", [&](QDialog *d) {
        for (const char *box : {"txtHospNum", "txtSname", "txtFname", "txtMname"})
            handed << controls::text(d, box);
        controls::click(d, "cmdCancel");
    });
    controls::click(sheet(), "cmdView");
    // The history window gets the boxes' texts in this order, with spaces kept.
    EXPECT_EQ(handed, QStringList({"100002 ", " O'BRIEN ", "PATRICK", ""})) << "as the boxes stand";
    EXPECT_TRUE(loaded(family().sheet));
    // Viewing history saves nothing.
    EXPECT_EQ(storedRows(), 0);
}

TEST_P(OtherCountryTest, TheCompanyInquiryListsStoredExaminationsUnderItsCode)
{
    // Two rows under different hospital numbers; only one matches the "san" filter below.
    store("OC-1", "100003", {{"Remarks", "fit"}, {"Examiner", "D002"}, {"ResultDate", "01/15/2026"}});
    store("OC-2", "100002", {{"ResultDate", "02/15/2026"}});
    // With first argument "0" and the name filter "san", only one examinee matches. The same call
    // with an empty filter returns both.
    const Recordset examinees = db().call("VESTREL..spVes_SearchCompanyResult", {"0", "OTHE", "san", ""});
    ASSERT_EQ(examinees.recordCount(), 1);
    EXPECT_EQ(examinees.text("LastName"), "SANTOS");
    EXPECT_EQ(examinees.text("HospNum"), "100003");
    EXPECT_EQ(db().call("VESTREL..spVes_SearchCompanyResult", {"0", "OTHE", "", ""}).recordCount(), 2);
    // With first argument "1" and a hospital number, only that examinee's results come back, with
    // the examiner's name looked up from the stored code.
    const Recordset results = db().call("VESTREL..spVes_SearchCompanyResult", {"1", "OTHE", "", "100003"});
    ASSERT_EQ(results.recordCount(), 1);
    EXPECT_EQ(results.text("IDNum"), "OC-1");
    EXPECT_EQ(results.text("Remarks"), "fit");
    EXPECT_EQ(results.text("Medical Examiner"), "VILLANUEVA, CARMEN ORTIZ");
}

TEST_P(OtherCountryTest, SaveAndPrintShowsTheOtherCountriesFormOfTheStoredRow)
{
    ScriptedMessages script;
    open();
    // The ID is typed padded with spaces; the report's second parameter must be the trimmed ID.
    controls::setText(sheet(), "txtIDNum", " 500002B ");
    controls::setValue(sheet(), "dtExamDate", QDate(2026, 3, 5));
    controls::setText(sheet(), "txtHt", "170");
    controls::click(sheet(), "chkPE_22");
    controls::setText(sheet(), "txtPEFindings_22", "caries");
    controls::setText(sheet(), "txtUpperL8", "x");
    resultEntry(script, [](QDialog *d) {
        controls::click(d, "optPositive_1");
        controls::click(d, "optPsycho_0");
        controls::setText(d, "txtRemarks", "O'Neil's remark");
        controls::setText(d, "txtHCode", "D003");
        controls::setText(d, "txtDeptHead", "HALVORSEN, ERIK ");
    });
    QString caption, text;
    script.onModal("frmReportView", [&](QDialog *d) {
        caption = d->windowTitle();
        // gReport is set while the viewer is showing; the sheet stays loaded until the viewer
        // closes.
        ASSERT_TRUE(gReport);
        EXPECT_EQ(gReport->fileName(), "OtherCountries.rpt");
        EXPECT_EQ(gReport->parameterText(0), "6");
        EXPECT_EQ(gReport->parameterText(1), "500002B");
        EXPECT_TRUE(loaded(family().sheet)) << "the sheet waits for the viewer";
        text = gReport->document().toText();
        // Exports a PDF only when OTHERCOUNTRY_PDF names a path, so the report can be looked at by
        // eye.
        if (const QByteArray out = qgetenv("OTHERCOUNTRY_PDF"); !out.isEmpty())
            gReport->document().exportPdf(QString::fromLocal8Bit(out));
        d->close();
    });
    controls::click(sheet(), "cmdPrint");
    EXPECT_EQ(caption, "Report Generation");
    // Closing the viewer unloads the sheet; the one stored row shows the print also saved.
    EXPECT_FALSE(loaded(family().sheet));
    EXPECT_EQ(storedRows(), 1);
    // Each text must appear in the report: names, date, vitals, dental findings, remark, test
    // result, psychological result and both doctors.
    for (const char *shown : {"O'BRIEN, PATRICK", "03/05/2026", "170", "Dental\tFindings:   caries", "UPPER\tx", "O'Neil's remark",
                              "Serological HIV test\tPositive", "Adequately Adjusted Personality", "REYES, ANTONIO LIM",
                              "HALVORSEN, ERIK"})
        EXPECT_NE(text.indexOf(QString::fromLatin1(shown)), -1) << shown << "\n" << text.toStdString();
    // The regions in the window's two columns, each its answer and findings in one cell.
    EXPECT_NE(text.indexOf("Skin\tNormal\tBack\tNormal"), -1) << text.toStdString();
    // A findings label after "Normal" would mean each region had been laid out with its own
    // findings column.
    EXPECT_EQ(text.indexOf("Normal\tFindings\t"), -1) << "no findings label beside each region";
}

// Runs every test once per backend from testBackends(), named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, OtherCountryTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace

}  // namespace tst_othercountry
