/*
 * Tests the general examination flow against each configured database backend: the examination
 * sheet and its companion result window, the 103 values they encode, and the stored procedures
 * that save, view and search them. The fixture gives every test an empty form registry, the
 * general-exam forms with the non-seafarer slots bound, a logged-in user and its own TestDatabase.
 * Windows are opened through sheet(), companion() or the inquiry's reopen hook. ScriptedMessages
 * or RecordedMessages answer each message and drive each modal window in the order they appear.
 * Stored rows are then checked through spVes_ViewResult, spVes_SearchResult or plain SQL.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "app/App.h"
#include "app/Globals.h"
#include "app/ReportService.h"
#include "general_exam/GeneralExamRecord.h"
#include "general_exam/Module.h"
#include "platform/ui/Controls.h"
#include "platform/fields/Builder.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/fields/Groups.h"
#include "seafarer/Module.h"
#include "server/records/GeneralExamination.h"
#include "server/results/ResultStores.h"
#include "suite/CurrentUser.h"
#include "suite/Suite.h"
#include "support/Printers.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_generalexam {

using namespace platform;
using namespace platform::fields;

namespace {

// Text of the success message after a save; scripts expect it each time a save goes through.
const QString kSaved = QStringLiteral("Data successfully saved.");
// Shown when Save or Print is pressed while the sheet has no ID number; the windows stay open and
// nothing is stored.
const QString kNoId = QStringLiteral("There is no ID No.: open the examinee's request first. Nothing was saved.");

// A request row of the search window, as it fills the sheet.
struct Request {
    // Declared in search-row order, which differs from the control order used by pick(): the ID
    // comes before the account there.
    QString last, first, middle, control, hosp, account, company, trans, id;
};
// Default request for the tests; its ID is the key that stored() and the reopen checks look up,
// and its middle name is left empty.
const Request kOBrien{"O'BRIEN", "PATRICK", "", "C-26002", "100002", "AR-1001", "BLUEWAVE SHIPPING", "T-9", "500002B"};

// Parameterised by backend, so each TEST_P runs once for every backend that testBackends()
// returns.
class GeneralExamTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    // The registry is reset before registering so that no window loaded by an earlier test leaks
    // in; the reopen-slot test shows that binding with true selects the seafarer flow instead.
    void SetUp() override
    {
        Forms::instance().reset();
        suite::registerForms();
        app::registerForms();
        general_exam::registerForms();
        bindFormSlots(false);
        // A logged-in user is set before any window opens; TearDown clears it so the next test
        // does not inherit it.
        suite::currentUser().setLoggedIn(QStringLiteral("DOC"), QStringLiteral("TEST"));
    }
    void TearDown() override
    {
        // Resetting again unloads any window a failed assertion left open.
        Forms::instance().reset();
        suite::currentUser().clear();
    }

    Database &db() { return t.db(); }
    Form *sheet() { return gPhysicalExamForm(); }
    Form *companion() { return general_exam::resultCompanion(); }
    // Only asks the registry, so a check on a window's state never loads that window itself.
    bool loaded(const char *name) { return Forms::instance().existing(QString::fromLatin1(name)) != nullptr; }

    // The search window's request pick, by control name.
    void pick(const Request &r = kOBrien)
    {
        // Built in the same order as boxes below, so values[i] lands in boxes[i]; both arrays hold
        // 9 entries, matching the loop bound.
        const QString values[] = {r.last, r.first, r.middle, r.control, r.hosp, r.id, r.account, r.company, r.trans};
        const char *boxes[] = {"txtSname", "txtFname", "txtMname", "txtContNo", "txtHospNo", "txtIDNum", "txtCode", "txtCompany", "txtTransNo"};
        for (int i = 0; i < 9; ++i)
            controls::setText(sheet(), QString::fromLatin1(boxes[i]), values[i]);
        // The exam date is today, which is why an untouched sheet encodes today's date at position
        // 65.
        controls::setValue(sheet(), "dtExamDate", QDate::currentDate());
    }
    // The list the save procedure takes, encoded from both windows together; position n of the
    // procedure is index n-1 here.
    QStringList values() { return general_exam::generalExamCodec().encodeTexts({sheet(), companion()}); }
    // Counts every row, not one ID, so it depends on each test starting with an empty store.
    int storedRows() { return db().scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelPhysicalExam").toInt(); }
    // Selector "0" views by ID number; the refusal test shows that an unknown selector such as "9"
    // throws.
    Recordset stored(const QString &id) { return db().call("VESTREL..spVes_ViewResult", {"0", id}); }
    // The inquiry's results row of a stored result: 1 key, 4 examiner, 6 account, 7 company.
    static QStringList gridRow(const QString &key, const QString &examiner = "REYES, ANTONIO",
                               const QString &account = "AR-1001", const QString &company = "BLUEWAVE SHIPPING")
    {
        // Eight cells: 0 empty, 1 ID key, 2 date, 3 status, 5 examiner code. The tests pass keys
        // with spaces and company names with trailing spaces to check how the hook treats them.
        return {"", key, "12/05/2026", "FIT", examiner, "D001", account, company};
    }

    // Constructed from the current parameter, so each test instance gets a store on its own
    // backend.
    TestDatabase t{GetParam()};
};

// Checks the untouched encoding first, then changes one control at a time. After each change, only
// that entry's position may differ from the running expected list.
TEST_P(GeneralExamTest, SavesTheHundredAndThreeValuesInTheirOrder)
{
    // The padded names and ID check that the encoding trims. The first six positions are hospital
    // number, ID, control number, last, first and middle name.
    pick({"  O'BRIEN ", " PATRICK", "", "C-26002", "100002", "AR-1001", "BLUEWAVE SHIPPING", "T-9", " 500002B "});
    // The sheet untouched, the companion never opened.
    QStringList expected = {"100002", "500002B", "C-26002", "O'BRIEN", "PATRICK", ""};
    // Positions 7 to 26: the sheet's text boxes, all empty while untouched.
    for (int i = 7; i <= 26; ++i)
        expected << "";
    // Positions 27 to 41. Untouched option pairs encode "1", so the first option of a pair means
    // normal; the next entries show that the second option encodes "0". Class, at 41, stays empty.
    expected << "1" << "" << "1" << "" << "1" << "" << "1" << "" << "1" << "1" << "1" << "1" << "" << "" << "";
    // Positions 42 to 49: the eight treatment checks, unticked.
    for (int i = 42; i <= 49; ++i)
        expected << "0";
    expected << "" << "" << "";
    // Positions 53 to 57: the five pending checks, unticked.
    for (int i = 53; i <= 57; ++i)
        expected << "0";
    for (int i = 58; i <= 64; ++i)
        expected << "";
    // Positions 65 and 66: today's date as MM/dd/yyyy and type "A", the default annual
    // examination.
    expected << QDate::currentDate().toString("MM/dd/yyyy") << "A";
    // Positions 67 to 103: the companion's X-ray and laboratory texts. The tallies
    // 6+20+15+8+3+5+7+2+37 give the 103 asserted below.
    for (int i = 67; i <= 103; ++i)
        expected << "";
    ASSERT_EQ(expected.size(), 103);
    // Checked before values(), which reads from the companion.
    EXPECT_FALSE(loaded("frmResultEntry"));
    EXPECT_EQ(values(), expected);

    // Each entry lands at its place and nowhere else.
    struct Entry {
        const char *control;
        QVariant typed;  // a click when invalid
        int position;
        const char *sent;
        bool companion = true;
    };
    // Applied in order and cumulatively. txtOthers appears twice because the sheet (13) and the
    // companion (40) each have one. optClass_7 overwrites the "0" of optClass_0 at 41.
    // chkTreatment_k lands at 42+k, so _7 gives 49.
    const Entry entries[] = {
        {"txtComplaints", "  cough  ", 7, "cough", false},   {"txtOthers", "asthma", 13, "asthma", false},
        {"txtTemperature", "37.5", 17, "37.5", false},      {"txtPulse", "80 ", 18, "80", false},
        {"txtRefAdds", "+1.00", 24, "+1.00", false},        {"txtAS", "clear", 26, "clear", false},
        {"optChestPA_1", {}, 27, "0"},                      {"txtChestPA", " hilar ", 28, "hilar"},
        {"optCBC_1", {}, 29, "0"},                          {"optUrine_1", {}, 31, "0"},
        {"optStool_1", {}, 33, "0"},                        {"txtStool", "ova", 34, "ova"},
        {"optPregnant_1", {}, 35, "0"},                     {"optDrug_1", {}, 36, "0"},
        {"optHB_1", {}, 37, "0"},                           {"optECG_1", {}, 38, "0"},
        {"txtECG", "LVH", 39, "LVH"},                       {"txtOthers", "HIV neg", 40, "HIV neg"},
        {"optClass_0", {}, 41, "0"},                        {"optClass_7", {}, 41, "7"},
        {"chkTreatment_0", {}, 42, "1"},                    {"chkTreatment_7", {}, 49, "1"},
        {"txtTreatment", "acne", 50, "acne"},               {"txtConsider", "back", 52, "back"},
        {"chkPending_0", {}, 53, "1"},                      {"chkPending_3", {}, 56, "1"},
        {"chkPending_4", {}, 57, "1"},                      {"txtPendingOther", "PSA", 58, "PSA"},
        {"txtUnfit", "TB", 59, "TB"},                       {"txtPreImpression", "fit", 60, "fit"},
        {"txtPrePlan", "none", 61, "none"},                 {"txtAPEImpression", "well", 62, "well"},
        {"txtAPEPlan", "diet", 63, "diet"},                 {"txtECode", " D001 ", 64, "D001"},
        {"dtExamDate", QDate(2024, 3, 5), 65, "03/05/2024", false},
        {"optType_1", {}, 66, "P", false},
        // The companion's X-ray results and laboratory results.
        {"txtXrayResult", " hilar\nnodes ", 67, "hilar\nnodes"},
        {"txtHemo", "140", 68, "140"},                      {"txtBT", " O+ ", 78, "O+"},
        {"txtUrineColor", "yellow", 79, "yellow"},          {"txtCrystals", "none", 91, "none"},
        {"txtStoolColor", "brown", 92, "brown"},            {"txtStoolOthers", "occult", 103, "occult"},
    };
    for (const Entry &e : entries) {
        Form *w = e.companion ? companion() : sheet();
        // An entry written with {} holds no value, so its control is clicked.
        if (e.typed.isValid())
            controls::setValue(w, QString::fromLatin1(e.control), e.typed);
        else
            controls::click(w, QString::fromLatin1(e.control));
        // Updated before the check, so expected always mirrors every change made so far.
        expected[e.position - 1] = QString::fromLatin1(e.sent);
        EXPECT_EQ(values(), expected) << e.control;
    }

    // Stored as sent; saving the key again updates its row.
    db().call("VESTREL..spVes_SavePhysicalExamination", QVariantList(expected.begin(), expected.end()));
    // Index 6 is position 7, the complaints text.
    expected[6] = "fever";
    db().call("VESTREL..spVes_SavePhysicalExamination", QVariantList(expected.begin(), expected.end()));
    // The second call with the same ID replaced the row rather than adding one.
    EXPECT_EQ(storedRows(), 1);
    const Recordset rs = stored("500002B");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text("Complaints"), "fever");
    EXPECT_EQ(rs.text("Temperature"), "37.5");
    EXPECT_EQ(rs.text("PendingOther"), "PSA");
    // ChestPA holds 0 because optChestPA_1 was clicked. Treatment columns count from 1, so
    // chkTreatment_7 fills Treatment8.
    EXPECT_EQ(rs.value("ChestPA").toInt(), 0);
    EXPECT_EQ(rs.value("Treatment8").toInt(), 1);
    // storedDate turns whatever date type the backend returns into a QDate for comparison.
    EXPECT_EQ(storedDate(rs.value("ExamDate")), QDate(2024, 3, 5));
    EXPECT_EQ(rs.text("XrayResult"), "hilar\nnodes");
    EXPECT_EQ(rs.text("LabBT"), "O+");
    EXPECT_EQ(rs.text("LabStoolOthers"), "occult");
}

// A store from before the companion's X-ray and laboratory results (and
// Dunmor's family answers) gains their columns when the file is opened.
TEST_P(GeneralExamTest, AnOlderStoreGainsTheNewColumnsOnUpgrade)
{
    // Removes columns that the current schema adds. The version is then set back so that reopening
    // the store runs the upgrade steps again.
    for (const char *drop : {"ALTER TABLE Vestrel.tbVestrelPhysicalExam DROP COLUMN XrayResult",
                             "ALTER TABLE Vestrel.tbVestrelPhysicalExam DROP COLUMN LabStoolOthers",
                             "ALTER TABLE Vestrel.tbVestrelPEDunmor DROP COLUMN TBInFamily"})
        db().exec(QString::fromLatin1(drop));
    db().exec("UPDATE Vestrel.tbSchemaVersion SET Version = 16");
    // Closing and reopening is what runs the upgrade.
    t.close();
    t.open();
    // 103 empty strings; the indices below are positions minus one: 2 is the ID, 67 is XrayResult
    // and 103 is LabStoolOthers.
    QStringList v(103);
    v[1] = "500002B";
    v[66] = "hilar nodes";
    v[102] = "occult";
    db().call("VESTREL..spVes_SavePhysicalExamination", QVariantList(v.begin(), v.end()));
    EXPECT_EQ(stored("500002B").text("XrayResult"), "hilar nodes");
    EXPECT_EQ(stored("500002B").text("LabStoolOthers"), "occult");
    // The query fails if the column was not re-added; the zero count shows it holds no values.
    EXPECT_EQ(db().scalar("SELECT COUNT(TBInFamily) FROM Vestrel.tbVestrelPEDunmor").toInt(), 0);
}

TEST_P(GeneralExamTest, SaveProcedureRefusesWhatItCannotStore)
{
    // The smallest list the procedure accepts: 103 empty strings with an ID at position 2.
    const QStringList good = [] {
        QStringList v;
        for (int i = 1; i <= 103; ++i)
            v << "";
        v[1] = "500002B";
        return v;
    }();
    struct Case {
        const char *name;
        int position;  // 0: drop the last value
        const char *value;
        const char *reason;
    };
    // The reasons name 1-based positions and column names. The last case shows that an ID of
    // spaces counts as no ID.
    const Case cases[] = {
        {"one value short", 0, "", "spVes_SavePhysicalExamination takes 103 values; 102 were given."},
        {"a flag that is no number", 27, "yes", "spVes_SavePhysicalExamination: value 27 (ChestPA) is not a whole number: \"yes\"."},
        {"a day before the month", 65, "31/12/2024", "spVes_SavePhysicalExamination: value 65 (ExamDate) is not a date (MM/dd/yyyy): \"31/12/2024\"."},
        {"no ID number", 2, " ", "spVes_SavePhysicalExamination: the examination has no ID number; nothing was saved."},
    };
    // Each case starts from a fresh copy of good, so it changes exactly one thing.
    for (const Case &c : cases) {
        QStringList v = good;
        if (c.position == 0)
            v.removeLast();
        else
            v[c.position - 1] = QString::fromLatin1(c.value);
        try {
            db().call("VESTREL..spVes_SavePhysicalExamination", QVariantList(v.begin(), v.end()));
            // Reached only if the call returned instead of throwing.
            ADD_FAILURE() << c.name << ": stored";
        } catch (const DbError &e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.reason)) << c.name;
        }
    }
    // None of the refused calls left a row behind.
    EXPECT_EQ(storedRows(), 0);
    EXPECT_THROW(db().call("VESTREL..spVes_ViewResult", {"9", "500002B"}), DbError);
    EXPECT_EQ(stored("500002B").recordCount(), 0);
}

// Types into every stored control of both windows, apostrophes included.
void fillEverything(Form *sheet, Form *companion)
{
    int n = 0;
    const Pages pages{sheet, companion};
    for (const Field &f : general_exam::generalExamCodec().table().fields()) {
        // The field's page selects which of the two windows holds its control.
        QWidget *page = pages.value(f.page);
        // Counted before any skip, so the number is the field's place in the codec even when
        // locked boxes are passed over.
        ++n;
        if (f.kind == Kind::Text) {
            QWidget *box = controls::require(page, f.controls.at(0));
            // Locked boxes cannot be typed into, so they keep their own value.
            if (isLocked(box))
                continue;
            auto *line = qobject_cast<QLineEdit *>(box);
            // Cut to the box's typing limit, or to 100 when there is no limit: "O'V12" becomes
            // "O'V" in a box that takes 3 characters.
            controls::setText(page, f.controls.at(0), QStringLiteral("O'V%1").arg(n).left(line && platform::fields::typingLimit(line) > 0 ? platform::fields::typingLimit(line) : 100));
        } else if (f.kind == Kind::Options) {
            selectElement(page, f.controls.at(0), f.choices.last().element);
        } else if (f.kind == Kind::Check) {
            controls::setValue(page, f.controls.at(0), 1);
        }
    }
    // Set after the loop so that the examiner code is one the doctor list knows, rather than
    // generated text.
    controls::setText(companion, "txtECode", "D001");
    controls::setValue(sheet, "dtExamDate", QDate(2024, 3, 5));
}

TEST_P(GeneralExamTest, ReopensEverySavedControlAndASecondSaveUpdates)
{
    ScriptedMessages script;
    pick();
    fillEverything(sheet(), companion());
    // Snapshot taken before saving; the reopened windows must encode the same list.
    const QStringList saved = values();
    script.expect(kSaved);
    controls::click(sheet(), "cmdSave");
    // A successful save unloads the sheet, and the companion with it.
    EXPECT_FALSE(loaded("frmPhysicalExaminationA"));
    EXPECT_FALSE(loaded("frmResultEntry")) << "the companion unloads with the sheet";

    // Without the inquiry's reopen hook the rest of the test cannot run.
    ASSERT_NE(gLoadPEResultHook, nullptr);
    QStringList reopened;
    // Runs when the hook shows the sheet modally; values() there reads the windows as loaded from
    // the store.
    script.onModal("frmPhysicalExaminationA", [&](QDialog *d) {
        reopened = values();
        EXPECT_EQ(controls::text(d, "txtSname"), "O'BRIEN");
        // The company comes from the grid row passed in, trailing spaces included, not from the
        // store.
        EXPECT_EQ(controls::text(d, "txtCompany"), "BLUEWAVE SHIPPING  ") << "the grid's text, unchanged";
        EXPECT_EQ(controls::text(d, "txtCode"), "AR-1001");
        EXPECT_EQ(controls::text(d, "txtTransNo"), "") << "the transaction number is not stored";
        EXPECT_EQ(controls::text(companion(), "txtExaminer"), "REYES, ANTONIO") << "the inquiry row's text, unchanged";
        EXPECT_TRUE(controls::value(companion(), "optClass_7").toBool());
        EXPECT_TRUE(controls::value(companion(), "optECG_1").toBool());
        // A correction, saved again under the same key.
        controls::setText(d, "txtComplaints", "O'Brien's cough");
        script.expect(kSaved);
        // The correction is saved under the same key, which must update the single row.
        controls::click(d, "cmdSave");
    });
    // The padded key must still find the stored ID.
    gLoadPEResultHook(gridRow(" 500002B ", "REYES, ANTONIO", "AR-1001", "BLUEWAVE SHIPPING  "));
    EXPECT_EQ(reopened, saved);
    EXPECT_EQ(storedRows(), 1);
    EXPECT_EQ(stored("500002B").text("Complaints"), "O'Brien's cough");
}

// "Save and &Print" stores both windows, then prints the stored examination
// with the company of the request and the examiner by name; a refused save
// prints nothing and keeps both windows.
TEST_P(GeneralExamTest, SaveAndPrintPrintsTheStoredExamination)
{
    ScriptedMessages script;
    // Printing without an ID is refused like a save: the sheet stays and nothing is stored.
    script.expect(kNoId);
    controls::click(sheet(), "cmdPrint");
    EXPECT_TRUE(loaded("frmPhysicalExaminationA"));
    EXPECT_EQ(storedRows(), 0);

    pick();
    fillEverything(sheet(), companion());
    // Class 6 is what makes the report show the pending line checked below.
    controls::click(companion(), "optClass_6");
    QString caption, text;
    // The report window is driven here: it checks the report file and its ID parameter and keeps
    // the text. When GENERALFORM_PDF is set, it also writes the document to that PDF path.
    script.onModal("frmReportView", [&](QDialog *d) {
        caption = d->windowTitle();
        ASSERT_TRUE(gReport);
        EXPECT_EQ(gReport->fileName(), "GeneralForm.rpt");
        EXPECT_EQ(gReport->parameterText(1), "500002B");
        text = gReport->document().toText();
        if (const QByteArray out = qgetenv("GENERALFORM_PDF"); !out.isEmpty())
            gReport->document().exportPdf(QString::fromLocal8Bit(out));
        d->close();
    });
    controls::click(sheet(), "cmdPrint");  // no success message: the script would refuse one
    EXPECT_EQ(caption, "Report Generation");
    // Printing after a successful save unloads both windows, as Save does.
    EXPECT_FALSE(loaded("frmPhysicalExaminationA"));
    EXPECT_FALSE(loaded("frmResultEntry"));
    ASSERT_EQ(storedRows(), 1);
    const Recordset rs = stored("500002B");
    // Labels and values the printed text must contain, tab-separated where the report pairs them.
    for (const char *shown : {"Name\tO'BRIEN, PATRICK", "Company\tBLUEWAVE SHIPPING", "Examination date\t03/05/2024",
                              "PENDING for further evaluation", "ECG result;", "REYES, ANTONIO"})
        EXPECT_NE(text.indexOf(QString::fromLatin1(shown)), -1) << shown << "\n" << text.toStdString();
    // Every listed column was filled by fillEverything, so each must be non-empty and appear in
    // the report text.
    for (const char *column : {"Complaints", "Temperature", "RefractionADDS", "HearAS", "XrayResult", "LabHemo", "LabBT",
                               "LabCrystals", "LabStoolOthers", "ChestFinding", "ECGFinding", "ReportOthers",
                               "PendingOther", "PreImpression", "APEPlan"}) {
        const QString value = rs.text(QString::fromLatin1(column));
        EXPECT_FALSE(value.isEmpty()) << column;
        EXPECT_NE(text.indexOf(value), -1) << column << " " << value.toStdString();
    }
    // Fails if any expected message or modal window was not used.
    EXPECT_TRUE(script.done());
}

TEST_P(GeneralExamTest, ReadBackFollowsTheStoredValues)
{
    QStringList v;
    for (int i = 1; i <= 103; ++i)
        v << "";
    // Only the hospital number and ID are set, so every other column starts empty.
    v[0] = "100002";
    v[1] = "500002B";
    db().call("VESTREL..spVes_SavePhysicalExamination", QVariantList(v.begin(), v.end()));
    struct Case {
        const char *name;
        const char *sql;  // run on the stored row before the re-open
        const char *control;
        QVariant shown;
        bool onCompanion;
    };
    // Applied cumulatively to the same row; each case changes one column and then reopens. The
    // case names give the rule for mapping each stored value to a control, for example an unknown
    // class '9' selects no option.
    const Case cases[] = {
        {"null date opens today", "UPDATE Vestrel.tbVestrelPhysicalExam SET ExamDate = NULL", "dtExamDate", QDate::currentDate(), false},
        {"only A is annual", "UPDATE Vestrel.tbVestrelPhysicalExam SET Type = 'A'", "optType_0", true, false},
        {"lower-case a is not", "UPDATE Vestrel.tbVestrelPhysicalExam SET Type = 'a'", "optType_1", true, false},
        {"null type", "UPDATE Vestrel.tbVestrelPhysicalExam SET Type = NULL", "optType_1", true, false},
        {"null flag: findings", "UPDATE Vestrel.tbVestrelPhysicalExam SET ChestPA = NULL", "optChestPA_1", true, true},
        {"flag 1: normal", "UPDATE Vestrel.tbVestrelPhysicalExam SET HBsAg = 1", "optHB_0", true, true},
        {"null treatment: clear", "UPDATE Vestrel.tbVestrelPhysicalExam SET Treatment3 = NULL", "chkTreatment_2", 0, true},
        {"class 5", "UPDATE Vestrel.tbVestrelPhysicalExam SET Class = '5'", "optClass_5", true, true},
        {"no class stays none", "UPDATE Vestrel.tbVestrelPhysicalExam SET Class = ''", "optClass_0", false, true},
        {"class 9 is none", "UPDATE Vestrel.tbVestrelPhysicalExam SET Class = '9'", "optClass_0", false, true},
    };
    for (const Case &c : cases) {
        db().exec(QString::fromLatin1(c.sql));
        ScriptedMessages script;
        QVariant shown;
        script.onModal("frmPhysicalExaminationA", [&](QDialog *d) {
            // The cast gives both branches of the conditional the same pointer type.
            shown = controls::value(c.onCompanion ? static_cast<QWidget *>(companion()) : d, QString::fromLatin1(c.control));
            // The company comes from the grid row, since the stored row holds none.
            EXPECT_EQ(controls::text(d, "txtCompany"), "NORTHSTAR MARINE") << c.name;
            // Cancel closes the sheet so the next case can reopen it.
            controls::click(d, "cmdCancel");
        });
        gLoadPEResultHook(gridRow("500002B", "VILLANUEVA, CARMEN", "AR-1002", "NORTHSTAR MARINE"));
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_FALSE(loaded("frmResultEntry")) << c.name << ": the companion unloads with the sheet's Cancel";
    }
}

// Answers every message OK and keeps it: for failures whose text carries the engine's reason.
class RecordedMessages : public MessageService {
public:
    RecordedMessages() { m_previous = setMessageService(this); }
    ~RecordedMessages() override { setMessageService(m_previous); }
    MsgResult message(const QString &text, MsgButtons, MsgIcon, const QString &) override
    {
        m_shown << text;
        return MsgResult::OK;
    }
    int showModal(QDialog *dialog) override
    {
        ADD_FAILURE() << "Unexpected modal window " << dialog->objectName().toStdString();
        return QDialog::Rejected;
    }
    const QStringList &shown() const { return m_shown; }

private:
    QStringList m_shown;
    MessageService *m_previous = nullptr;
};

TEST_P(GeneralExamTest, FailedSavesKeepBothWindowsAndEveryEntry)
{
    // The first save has no ID, so it must produce kNoId and keep both windows and their entries.
    RecordedMessages script;
    controls::setText(sheet(), "txtSname", "O'BRIEN");
    controls::setText(companion(), "txtUnfit", "TB");
    controls::click(sheet(), "cmdSave");
    EXPECT_EQ(script.shown(), QStringList{kNoId});
    EXPECT_EQ(storedRows(), 0);
    EXPECT_TRUE(loaded("frmPhysicalExaminationA"));

    pick();
    const bool sqlite = GetParam() == DbConfig::Backend::Sqlite;
    // Makes the store read-only in the backend's own way, so the next save fails inside the
    // engine.
    db().exec(sqlite ? "PRAGMA query_only = 1" : "SET default_transaction_read_only = on");
    controls::click(sheet(), "cmdSave");
    // Made writable again before any assertion, since the final save needs it.
    db().exec(sqlite ? "PRAGMA query_only = 0" : "SET default_transaction_read_only = off");
    ASSERT_EQ(script.shown().size(), 2);
    // Only the prefix is fixed; the rest is the engine's reason.
    EXPECT_TRUE(script.shown().at(1).startsWith("Data NOT saved: ")) << script.shown().at(1).toStdString();
    EXPECT_EQ(storedRows(), 0);
    ASSERT_TRUE(loaded("frmPhysicalExaminationA"));
    ASSERT_TRUE(loaded("frmResultEntry"));
    EXPECT_EQ(controls::text(companion(), "txtUnfit"), "TB");
    EXPECT_EQ(controls::text(sheet(), "txtSname"), "O'BRIEN");

    // The same windows, still filled, now save without being re-entered.
    controls::click(sheet(), "cmdSave");
    EXPECT_EQ(script.shown().value(2), kSaved);
    EXPECT_EQ(stored("500002B").text("Unfit"), "TB");
}

TEST_P(GeneralExamTest, ReopenWithoutAStoredResultOrWithTheSeafarerSlotOpensNothing)
{
    ScriptedMessages script;
    script.expect("There is no stored general examination result of ID No. 500009B.");
    // An ID with no stored result opens nothing and names the ID.
    gLoadPEResultHook(gridRow("500009B"));
    script.expect("There is no stored general examination result of ID No. .");
    // A two-cell row gives an empty ID, which yields the same message with nothing after "ID No.".
    gLoadPEResultHook({"", ""});
    EXPECT_FALSE(loaded("frmPhysicalExaminationA"));

    seafarer::registerForms();
    // Binding the seafarer slots makes the hook refuse to open a general result.
    bindFormSlots(true);
    script.expect("A general result opens only in a run started with \"SeaFarer\" unticked.");
    general_exam::registerForms();
    gLoadPEResultHook(gridRow("500002B"));
    // Restores the binding that SetUp made.
    bindFormSlots(false);
}

TEST_P(GeneralExamTest, WalkedAsAUser)
{
    ScriptedMessages script;
    pick();
    // Clicks at the centre of the tab's rectangle on the tab bar, as a user would, and stops the
    // test if the page did not change.
    auto showTab = [](QWidget *c, int index) {
        auto *tabs = c->findChild<QTabWidget *>("SSTab1");
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        ASSERT_EQ(tabs->currentIndex(), index);
    };
    auto click = [](QWidget *w, const char *name) {
        QTest::mouseClick(qobject_cast<QAbstractButton *>(controls::find(w, QString::fromLatin1(name))), Qt::LeftButton);
    };
    // Handlers are used in the order the windows appear: the sheet; the companion for
    // pre-employment; the code search opened from it; the companion again after the switch to
    // annual; then the save message.
    script.onModal("frmPhysicalExaminationA", [&](QDialog *d) {
        QTest::keyClicks(controls::find(d, "txtComplaints"), "headache");
        QTest::keyClicks(controls::find(d, "txtTemperature"), "37.2");
        click(d, "optType_1");  // Pre-employment
        click(d, "cmdNext");
        click(d, "optType_0");  // changed to Annual PE: the companion shows the annual remarks
        click(d, "cmdNext");
        click(d, "cmdSave");
    });
    script.onModal("frmResultEntry", [&](QDialog *c) {
        // With Pre-employment chosen, the pre-employment and remarks frames show and the annual
        // frame is hidden.
        EXPECT_FALSE(controls::find(c, "fraPreemployment")->isHidden());
        EXPECT_FALSE(controls::find(c, "fraRemarks")->isHidden());
        EXPECT_TRUE(controls::find(c, "fraAnnualPE")->isHidden());
        showTab(c, 1);
        click(c, "optCBC_1");
        QTest::keyClicks(controls::find(c, "txtCBC"), "low Hb");
        showTab(c, 2);
        click(c, "optClass_2");
        click(c, "chkTreatment_2");
        QTest::keyClicks(controls::find(c, "txtPreImpression"), "anemia");
        // Opens the code search handled below; OK then closes the companion and returns to the
        // sheet.
        click(c, "cmdExaminer");
        click(c, "cmdOK");
    });
    script.onModal("frmCodeSearch", [](QDialog *d) {
        auto *g = d->findChild<Grid *>("grdList");
        // Starts past the fixed header rows; column 1 holds the doctor code, and the row matching
        // D002 is selected before OK.
        for (int r = g->fixedRows(); r < g->rows(); ++r)
            if (g->textMatrix(r, 1) == "D002")
                g->setRow(r);
        controls::click(d, "cmdOK");
    });
    script.onModal("frmResultEntry", [&](QDialog *c) {
        // Reopening the companion keeps what was typed in its first opening.
        EXPECT_EQ(controls::text(c, "txtCBC"), "low Hb") << "\"&Ok\" keeps every entry";
        EXPECT_EQ(controls::text(c, "txtECode"), "D002");
        EXPECT_EQ(controls::text(c, "txtExaminer"), "VILLANUEVA, CARMEN ORTIZ");
        // After the switch to annual, the annual frame shows and the other two are hidden.
        EXPECT_FALSE(controls::find(c, "fraAnnualPE")->isHidden());
        EXPECT_TRUE(controls::find(c, "fraRemarks")->isHidden());
        EXPECT_TRUE(controls::find(c, "fraPreemployment")->isHidden());
        QTest::keyClicks(controls::find(c, "txtAPEPlan"), "recheck");
        click(c, "cmdOK");
    });
    script.expect(kSaved, "Message", MsgResult::OK);
    // Opens the sheet modally, which starts the handler chain above.
    sheet()->showModal();
    EXPECT_FALSE(loaded("frmPhysicalExaminationA"));
    EXPECT_FALSE(loaded("frmResultEntry"));

    // Re-opened from the inquiry: both windows as they were saved.
    script.onModal("frmPhysicalExaminationA", [&](QDialog *d) {
        EXPECT_EQ(controls::text(d, "txtComplaints"), "headache");
        EXPECT_EQ(controls::text(d, "txtTemperature"), "37.2");
        EXPECT_TRUE(controls::value(d, "optType_0").toBool());
        EXPECT_EQ(controls::text(companion(), "txtCBC"), "low Hb");
        EXPECT_TRUE(controls::value(companion(), "optCBC_1").toBool());
        EXPECT_TRUE(controls::value(companion(), "optClass_2").toBool());
        EXPECT_EQ(controls::value(companion(), "chkTreatment_2").toInt(), 1);
        EXPECT_EQ(controls::text(companion(), "txtPreImpression"), "anemia");
        EXPECT_EQ(controls::text(companion(), "txtAPEPlan"), "recheck");
        EXPECT_EQ(controls::text(companion(), "txtECode"), "D002");
        click(d, "cmdCancel");
    });
    // Reopens from the inquiry with a different examiner name in the row; Cancel then closes
    // without saving.
    gLoadPEResultHook(gridRow("500002B", "VILLANUEVA, CARMEN"));
    EXPECT_TRUE(script.done());
}

// Selector '4' of the result inquiry: the patient's general results in the inquiry's columns.
TEST_P(GeneralExamTest, PatientsGeneralResultsListInTheInquirysColumns)
{
    // Stores a minimal row with hospital number, ID, last name, class (41), examiner code (64) and
    // date (65).
    auto save = [&](const char *id, const char *cls, const char *examiner, const char *date) {
        QStringList v;
        for (int i = 1; i <= 103; ++i)
            v << "";
        v[0] = "100002";
        v[1] = QString::fromLatin1(id);
        v[3] = "O'BRIEN";
        v[40] = QString::fromLatin1(cls);
        v[63] = QString::fromLatin1(examiner);
        v[64] = QString::fromLatin1(date);
        db().call("VESTREL..spVes_SavePhysicalExamination", QVariantList(v.begin(), v.end()));
    };
    // The second row is saved later but dated earlier, so the order below follows the date, not
    // the order of saving.
    save("500002B", "6", "D001", "12/02/2026");
    save("500007X", "", "D404", "12/01/2026");
    // Selector "4" lists by hospital number, here 100002.
    const Recordset rs = db().call("VESTREL..spVes_SearchResult", {"4", "", "", "100002", "", ""});
    EXPECT_EQ(rs.columns().join('|'), "IDNum|Examination date|Status|Medical Examiner|Examiner|AccountNum|Company|HospNum|"
                                      "LastName|FirstName|MiddleName|ControlNum|TransNum");
    ASSERT_EQ(rs.recordCount(), 2);
    // Oldest first; no class, no status; an examiner the doctors lack, no name; no request, no company.
    EXPECT_EQ(rs.text("IDNum"), "500007X");
    EXPECT_EQ(rs.text("Status"), "");
    EXPECT_EQ(rs.text("Medical Examiner"), "");
    EXPECT_EQ(rs.text("Company"), "");
    // Moved to the next row on this recordset, leaving rs on the first row.
    Recordset second = rs;
    second.moveNext();
    EXPECT_EQ(second.text("Status"), "PENDING");
    EXPECT_EQ(second.text("Medical Examiner"), "REYES, ANTONIO");
    EXPECT_EQ(second.text("AccountNum"), "AR-1001");
    EXPECT_EQ(second.text("Company"), "BLUEWAVE SHIPPING");
    EXPECT_EQ(second.text("LastName"), "O'BRIEN");
}

// Instantiates the suite once for each backend from testBackends(), naming each run with
// backendName.
INSTANTIATE_TEST_SUITE_P(Engines, GeneralExamTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace

}  // namespace tst_generalexam
