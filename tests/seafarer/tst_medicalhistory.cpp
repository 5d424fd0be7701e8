/*
 * Tests the medical history window, frmMedicalHistory, on each backend. The tests cover opening it
 * from page 1 with the examinee's names and numbers, loading and saving its Yes/No groups, dates
 * and texts against REGISTER.tbMedicalHistory, "Load Last", saves refused after another connection
 * wrote the row, walk-in slips, and failed saves. The fixture registers the seafarer forms, logs a
 * user in and fills page 1 as the worklist would. open() then unloads any earlier window and loads
 * a new one, so each check reads what a fresh window takes from the table. The fixture's
 * ScriptedMessages answers message boxes, each expect placed before the click that raises it. A
 * separate test checks that a database at schema version 1 is re-keyed on hospital and examination
 * number when it is opened again.
 */
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Forms.h"
#include "platform/fields/Groups.h"
#include "seafarer/Globals.h"
#include "seafarer/Module.h"
#include "seafarer/frmMedicalHistory.h"
#include "server/records/MedicalHistory.h"
#include "suite/CurrentUser.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_medicalhistory {

using platform::MsgResult;
namespace controls = platform::controls;
namespace fields = platform::fields;

namespace {

// The confirmation and failure texts and the title that the window's message boxes must show.
const QString kSaved = QStringLiteral("Data successfully saved.");
const QString kNotSaved = QStringLiteral("Data NOT saved, try again.");
const QString kTitle = QStringLiteral("Messsage");

class MedicalHistoryTest : public testing::TestWithParam<platform::DbConfig::Backend> {
protected:
    void SetUp() override
    {
        // The registry is reset before forms are registered, so each test gets new windows.
        auto &forms = platform::Forms::instance();
        forms.reset();
        seafarer::registerForms();
        seafarer::registerWorklistForms();
        bindFormSlots(true);
        suite::currentUser().setLoggedIn(QStringLiteral("E01"), QStringLiteral("Nurse, Test"));
        // Every test starts with examinee 100001 / 500001B on page 1; tests that need another call
        // examinee again before open().
        examinee(QStringLiteral("100001"), QStringLiteral("500001B"));
    }
    void TearDown() override
    {
        platform::Forms::instance().reset();
        suite::currentUser().clear();
    }

    // Page 1 of the examination as the worklist leaves it.
    void examinee(const QString &hospNum, const QString &idNum)
    {
        // Only page 1's controls are written; the window reads the names and numbers from there
        // when it opens.
        platform::Form *page1 = gPhysicalExamForm();
        controls::setText(page1, QStringLiteral("txtSname"), QStringLiteral("O'BRIEN"));
        controls::setText(page1, QStringLiteral("txtFname"), QStringLiteral("PATRICK"));
        controls::setText(page1, QStringLiteral("txtMname"), QStringLiteral("JAMES"));
        controls::setText(page1, QStringLiteral("txtHospNo"), hospNum);
        controls::setText(page1, QStringLiteral("txtIDNum"), idNum);
    }

    // A fresh window, created and loaded as its opening does.
    platform::Form *open()
    {
        // Any loaded window is unloaded first, so the returned one runs its load afresh.
        if (platform::Form *old = platform::Forms::instance().existing(QStringLiteral("frmMedicalHistory")))
            old->unload();
        platform::Form *w = platform::Forms::instance().form(QStringLiteral("frmMedicalHistory"));
        w->ensureLoaded();
        return w;
    }

    // Returns the chosen index of a Yes/No group: the tests read 0 as Yes and 1 as No, since a
    // stored "Y" shows 0.
    static int answer(QWidget *w, const QString &group) { return fields::selectedElement(w, group, {0, 1}); }
    static QDate date(QWidget *w, const QString &picker) { return controls::value(w, picker).toDate(); }
    // Checks isHidden rather than visibility, so it works on a window that is loaded but not
    // shown.
    static bool loadLastShown(QWidget *w) { return !controls::find(w, QStringLiteral("cmdLoadLast"))->isHidden(); }

    platform::Database &db() { return t.db(); }
    // Counts every row of the table, across all patients.
    int rows() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTER.tbMedicalHistory")).toInt(); }
    platform::Recordset row(const QString &idNum)
    {
        return db().query(QStringLiteral("SELECT * FROM REGISTER.tbMedicalHistory WHERE idnum = ?"), {idNum});
    }
    // A stored history written by hand; `values` name columns and values.
    void store(const QString &hospNum, const QString &idNum, const QVariantMap &values)
    {
        QStringList names{QStringLiteral("HospNum"), QStringLiteral("idnum")};
        QVariantList params{hospNum, idNum};
        QStringList marks{QStringLiteral("?"), QStringLiteral("?")};
        for (auto it = values.begin(); it != values.end(); ++it) {
            names << it.key();
            params << it.value();
            marks << QStringLiteral("?");
        }
        db().exec(QStringLiteral("INSERT INTO REGISTER.tbMedicalHistory (%1) VALUES (%2)")
                      .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                  params);
    }

    // The patient's earlier examinations, stored first the older one, whose
    // number is the higher; one saved without a date; another patient's,
    // saved later than all of them. Each answers its own question.
    void storeEarlierHistories()
    {
        store("100001", "400900B", {{"Ear", "Y"}, {"Comments", "older"},
                                    {"TransDate", QDateTime(QDate(2025, 6, 1), QTime(10, 0))}});
        // Stored after 400900B and with a lower number, but with the later TransDate; the tests
        // expect this one loaded as the latest.
        store("100001", "400777B", {{"Nose", "Y"}, {"Comments", "latest"},
                                    {"TransDate", QDateTime(QDate(2026, 6, 1), QTime(10, 0))}});
        // Saved without a TransDate; the tests expect it never chosen as the latest.
        store("100001", "400950B", {{"Diabetes", "Y"}, {"Comments", "never saved by this program"}});
        // Another hospital number, dated later than all the others; it must never be loaded for
        // patient 100001.
        store("100002", "400999B", {{"Heart", "Y"}, {"Comments", "another patient"},
                                    {"TransDate", QDateTime(QDate(2026, 12, 1), QTime(10, 0))}});
    }

    TestDatabase t{GetParam()};
    // Shared by every step of a test, so the expects queued on it run in the order the clicks
    // raise them.
    ScriptedMessages messages;
};

}  // namespace

TEST_P(MedicalHistoryTest, OpensFromPageOneWithTheExamineeAndNothingAnswered)
{
    // The nurse opens the history from page 1 and looks before cancelling.
    platform::Form *page1 = gPhysicalExamForm();
    bool checked = false;
    // Registered before cmdView, which opens the window modally; the checks run inside while it is
    // open.
    messages.onModal(QStringLiteral("frmMedicalHistory"), [&](QDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Medical History");
        EXPECT_EQ(controls::text(dialog, "txtIDNum"), "500001B");
        EXPECT_EQ(controls::text(dialog, "txtHospNum"), "100001");
        EXPECT_EQ(controls::text(dialog, "txtSname"), "O'BRIEN");
        EXPECT_EQ(controls::text(dialog, "txtMname"), "JAMES");
        // The hospital number is filled in but hidden from view.
        EXPECT_FALSE(controls::find(dialog, "txtHospNum")->isVisibleTo(dialog));

        int groups = 0;
        for (const seafarer::HistoryQuestion &q : seafarer::historyQuestions()) {
            if (q.group.isEmpty())
                continue;
            ++groups;
            // Every group opens on No except optHealthy, which opens on Yes.
            EXPECT_EQ(answer(dialog, q.group), q.group == "optHealthy" ? 0 : 1) << q.group.toStdString();
        }
        // Fifty questions carry a group; questions without one are skipped.
        EXPECT_EQ(groups, 50);
        for (const char *picker : {"dtpLastMenstrualPeriod", "dtpLastTropicalDisease", "dtpLastSchistosomiasis"})
            EXPECT_EQ(qobject_cast<QDateEdit *>(controls::find(dialog, picker))->text(), "01/01/1900") << picker;
        for (const char *box : {"txtLastAllergy", "txtAllegicMedication", "txtComments", "txtGeneralAnswer"})
            EXPECT_EQ(controls::text(dialog, box), "") << box;
        // The allergy text stays locked until allergy is answered Yes.
        EXPECT_TRUE(fields::isLocked(controls::find(dialog, "txtLastAllergy")));
        // Nothing is stored for this examination, so Load Last is offered.
        EXPECT_TRUE(loadLastShown(dialog));
        checked = true;
        controls::click(dialog, "cmdCancel");
    });
    controls::click(page1, QStringLiteral("cmdView"));
    EXPECT_TRUE(checked);
    // Cancel unloads the window, not only hiding it.
    EXPECT_FALSE(platform::Forms::instance().isLoaded("frmMedicalHistory")) << "Cancel destroys the window";
    EXPECT_EQ(rows(), 0);
}

TEST_P(MedicalHistoryTest, SavesOneRowPerExaminationAndUpdatesItOnTheNextSave)
{
    // A column the window does not show already holds a value.
    store("100001", "500001B", {{"Typhoid", "X"}, {"Nose", "Y"}});

    platform::Form *w = open();
    // A row already exists for this examination, so Load Last is hidden and the stored Nose answer
    // loads.
    EXPECT_FALSE(loadLastShown(w));
    EXPECT_EQ(answer(w, "optNose"), 0);
    fields::selectElement(w, "optTB", 0);
    fields::selectElement(w, "optHealthy", 1);
    fields::selectElement(w, "optAllergy", 0);
    // Typed key by key into the box that optAllergy Yes unlocked; the surrounding spaces are
    // trimmed on save.
    QTest::keyClicks(qobject_cast<QLineEdit *>(controls::find(w, "txtLastAllergy")), "  shellfish ");
    controls::setValue(w, "dtpLastTropicalDisease", QDate(2021, 3, 4));
    controls::setText(w, "txtComments", "Paracetamol, 500 mg");

    messages.expect(kSaved, kTitle, MsgResult::OK);
    controls::click(w, "cmdSave");
    EXPECT_TRUE(w->isVisible() || platform::Forms::instance().isLoaded("frmMedicalHistory")) << "Save leaves it open";

    ASSERT_EQ(rows(), 1);
    platform::Recordset rs = row("500001B");
    EXPECT_EQ(rs.text("HospNum"), "100001");
    EXPECT_EQ(rs.text("Lastname"), "O'BRIEN");
    EXPECT_EQ(rs.text("Middlename"), "JAMES");
    // A Yes is stored as "Y" and every group left on No as "N".
    EXPECT_EQ(rs.text("Tuberculosis"), "Y");
    EXPECT_EQ(rs.text("Healthy"), "N");
    EXPECT_EQ(rs.text("Asthma"), "N");
    EXPECT_EQ(rs.text("Schistosomiasis"), "N");
    EXPECT_EQ(rs.text("LastAllergy"), "shellfish");
    EXPECT_EQ(rs.text("Comments"), "Paracetamol, 500 mg");
    EXPECT_EQ(platform::toDateTime(rs.value("LastTropicalDisease")).date(), QDate(2021, 3, 4));
    // An empty picker is stored as the 01/01/1900 date rather than NULL.
    EXPECT_EQ(platform::toDateTime(rs.value("LastMenstrualPeriod")).date(), fields::noDate())
        << "no date is stored as 01/01/1900, as the picker shows it";
    for (const char *unasked : {"Typhoid", "Trachoma", "Tropical", "Chronic"}) {
        EXPECT_FALSE(rs.isNull(unasked)) << unasked;
        // The save rewrites columns no question asks as empty text, so Typhoid's "X" is gone.
        EXPECT_EQ(rs.text(unasked), "") << unasked << ": asked by no question, written empty";
    }
    // Each save stamps TransDate, which Load Last later orders by.
    EXPECT_FALSE(rs.isNull("TransDate"));

    // The second save of the same examination updates that row.
    fields::selectElement(w, "optTB", 1);
    // Setting the picker back to noDate stores 01/01/1900 again on the update.
    controls::setValue(w, "dtpLastTropicalDisease", fields::noDate());
    messages.expect(kSaved, kTitle, MsgResult::OK);
    controls::click(w, "cmdSave");
    ASSERT_EQ(rows(), 1);
    rs = row("500001B");
    EXPECT_EQ(rs.text("Tuberculosis"), "N");
    EXPECT_EQ(platform::toDateTime(rs.value("LastTropicalDisease")).date(), fields::noDate());

    // A number typed into the box is the one saved under.
    controls::setText(w, "txtIDNum", " 500009B ");
    messages.expect(kSaved, kTitle, MsgResult::OK);
    controls::click(w, "cmdSave");
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(row("500009B").text("HospNum"), "100001");

    // The same examination number under another hospital number is another history.
    examinee(QStringLiteral("100002"), QStringLiteral("500001B"));
    w = open();
    // Load Last is shown because no row yet exists for 100002 with this number.
    EXPECT_TRUE(loadLastShown(w)) << "nothing stored yet for this hospital number";
    fields::selectElement(w, "optAsthma", 0);
    messages.expect(kSaved, kTitle, MsgResult::OK);
    controls::click(w, "cmdSave");
    EXPECT_EQ(rows(), 3);
    // Ordered by HospNum: 100001 keeps Asthma "N" and 100002 has the new "Y".
    const platform::Recordset both = db().query(
        QStringLiteral("SELECT HospNum, Asthma FROM REGISTER.tbMedicalHistory WHERE idnum = ? ORDER BY HospNum"), {"500001B"});
    ASSERT_EQ(both.recordCount(), 2);
    EXPECT_EQ(both.at(0, 1).toString(), "N");
    EXPECT_EQ(both.at(1, 1).toString(), "Y");
}

TEST_P(MedicalHistoryTest, LoadsAStoredHistoryByItsCodes)
{
    store("100001", "500001B",
          {{"Nose", "Y"},
           {"Asthma", "y"},  // only an exact "Y" is a yes
           {"Cancer", QVariant()},
           {"Healthy", QVariant()},  // question 36 keeps "Yes"
           {"Allergies", "N"},
           {"LastAllergy", "penicillin"},
           {"LastMenstrualPeriod", QDateTime(QDate(2026, 11, 20), QTime(0, 0))},
           {"LastTropicalDisease", QVariant()},
           {"Comments", "none"},
           {"GeneralAnswer", "appendectomy"}});

    platform::Form *w = open();
    EXPECT_EQ(answer(w, "optNose"), 0);
    // A lower-case "y" loads as No.
    EXPECT_EQ(answer(w, "optAsthma"), 1);
    // A NULL answer loads as No.
    EXPECT_EQ(answer(w, "optCancer"), 1);
    EXPECT_EQ(answer(w, "optHealthy"), 0);
    EXPECT_EQ(date(w, "dtpLastMenstrualPeriod"), QDate(2026, 11, 20));
    // A NULL date loads as the empty 01/01/1900.
    EXPECT_EQ(date(w, "dtpLastTropicalDisease"), fields::noDate());
    EXPECT_EQ(controls::text(w, "txtComments"), "none");
    EXPECT_EQ(controls::text(w, "txtGeneralAnswer"), "appendectomy");
    EXPECT_FALSE(loadLastShown(w));

    // The allergy text shows in its locked box; Yes then No empties it.
    EXPECT_EQ(controls::text(w, "txtLastAllergy"), "penicillin");
    EXPECT_TRUE(fields::isLocked(controls::find(w, "txtLastAllergy")));
    fields::selectElement(w, "optAllergy", 0);
    EXPECT_FALSE(fields::isLocked(controls::find(w, "txtLastAllergy")));
    // Switching to Yes unlocks the box and keeps its text; switching to No empties it and locks it
    // again.
    EXPECT_EQ(controls::text(w, "txtLastAllergy"), "penicillin");
    fields::selectElement(w, "optAllergy", 1);
    EXPECT_EQ(controls::text(w, "txtLastAllergy"), "");
    EXPECT_TRUE(fields::isLocked(controls::find(w, "txtLastAllergy")));

    // "N" stored for question 36 shows "No".
    db().exec("UPDATE REGISTER.tbMedicalHistory SET Healthy = 'N'");
    // A new window is needed to see the changed row.
    EXPECT_EQ(answer(open(), "optHealthy"), 1);
}

TEST_P(MedicalHistoryTest, LoadLastTakesThePatientsLatestHistoryAndSavesItAsThisExamination)
{
    storeEarlierHistories();

    platform::Form *w = open();
    // Only earlier examinations are stored, so Load Last is offered and Nose still shows No.
    ASSERT_TRUE(loadLastShown(w));
    EXPECT_EQ(answer(w, "optNose"), 1);
    // Loads 400777B, dated 2026-06-01. 400900B is older, 400950B is undated and 400999B is another
    // patient's, so none of them is taken.
    controls::click(w, "cmdLoadLast");
    EXPECT_EQ(controls::text(w, "txtComments"), "latest");
    EXPECT_EQ(answer(w, "optNose"), 0);
    EXPECT_EQ(answer(w, "optEar"), 1);
    // The examination number stays this window's, so the save writes a new row for 500001B.
    EXPECT_EQ(controls::text(w, "txtIDNum"), "500001B");

    messages.expect(kSaved, kTitle, MsgResult::OK);
    controls::click(w, "cmdSave");
    EXPECT_FALSE(loadLastShown(w));
    // Four earlier rows plus the new one make five.
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(row("500001B").text("Comments"), "latest");
    // The row the answers came from is left unchanged.
    EXPECT_EQ(row("400777B").text("Comments"), "latest");
    EXPECT_EQ(row("400900B").text("Comments"), "older");

    // A patient without any history: nothing changes and the button stays.
    examinee("100077", "500077B");
    w = open();
    controls::setText(w, "txtComments", "typed");
    controls::click(w, "cmdLoadLast");
    // With nothing to load, the typed comment stays and the button remains shown.
    EXPECT_EQ(controls::text(w, "txtComments"), "typed");
    EXPECT_TRUE(loadLastShown(w));
}

// The same examination's history open at two workstations: the later save
// is refused and says why; the history opened again saves.
TEST_P(MedicalHistoryTest, AHistoryStoredAtAnotherWorkstationIsNeverOverwritten)
{
    // A second connection to the same database stands in for the other workstation.
    std::unique_ptr<platform::Database> desk2 = t.openAnother();
    platform::Form *w = open();
    fields::selectElement(w, "optTB", 0);
    // Inserted after the window opened on no row, with Revision 1, so the window's save must not
    // overwrite it.
    desk2->exec(QStringLiteral("INSERT INTO REGISTER.tbMedicalHistory (HospNum, idnum, Comments, Revision) "
                               "VALUES (?, ?, ?, 1)"),
                {QStringLiteral("100001"), QStringLiteral("500001B"), QStringLiteral("other desk")});
    // Saving again would be refused again: no "try again", but what to do.
    messages.expectStart(QStringLiteral("Data NOT saved.\nIt was stored at another workstation since this window was "
                                        "opened. Nothing was saved: open it again to see what is stored now."));
    controls::click(w, "cmdSave");
    EXPECT_EQ(row("500001B").text("Comments"), "other desk");
    // The refused save keeps the answers on screen.
    EXPECT_EQ(answer(w, "optTB"), 0) << "the answers stay";

    w = open();
    EXPECT_EQ(controls::text(w, "txtComments"), "other desk");
    controls::setText(w, "txtComments", "mine");
    messages.expect(kSaved, kTitle, MsgResult::OK);
    controls::click(w, "cmdSave");
    // Two saves in a row from the same window both succeed, so the window's own writes do not
    // count as another workstation's.
    messages.expect(kSaved, kTitle, MsgResult::OK);
    controls::click(w, "cmdSave");
    EXPECT_EQ(row("500001B").text("Comments"), "mine");

    // Raising Revision from the other connection makes the window's next save refused as a change,
    // not as a new row.
    desk2->exec(QStringLiteral("UPDATE REGISTER.tbMedicalHistory SET Comments = ?, Revision = Revision + 1"),
                {QStringLiteral("other desk again")});
    messages.expectStart(QStringLiteral("Data NOT saved.\nIt was changed at another workstation"));
    controls::click(w, "cmdSave");
    EXPECT_EQ(row("500001B").text("Comments"), "other desk again");
}

// Every walk-in has the registration number "WALKIN": the history of each
// of his requests' examinations is its own, told apart by the request's slip.
TEST_P(MedicalHistoryTest, EachWalkInRequestKeepsAHistoryOfItsOwn)
{
    // Each walk-in is keyed by the same WALKIN number and told apart by the slip typed into page
    // 1's txtTransNo.
    auto walkIn = [&](const char *slip) {
        examinee("100001", "WALKIN");
        controls::setText(gPhysicalExamForm(), "txtTransNo", QString::fromLatin1(slip));
        return open();
    };
    platform::Form *w = walkIn("106");
    fields::selectElement(w, "optTB", 0);
    controls::setText(w, "txtComments", "first request");
    messages.expect(kSaved, kTitle, MsgResult::OK);
    controls::click(w, "cmdSave");

    // His next request opens empty; "Load Last" brings the first one's answers.
    w = walkIn("CS-000201");
    EXPECT_TRUE(loadLastShown(w));
    // The second slip has no stored row, so it opens with No.
    EXPECT_EQ(answer(w, "optTB"), 1);
    controls::click(w, "cmdLoadLast");
    EXPECT_EQ(answer(w, "optTB"), 0);
    controls::setText(w, "txtComments", "second request");
    messages.expect(kSaved, kTitle, MsgResult::OK);
    controls::click(w, "cmdSave");

    EXPECT_EQ(rows(), 2);
    // As text, "106" orders before "CS-000201", which fixes which row is which.
    const platform::Recordset both = db().query(
        QStringLiteral("SELECT TransNum, Comments FROM REGISTER.tbMedicalHistory WHERE idnum = ? ORDER BY TransNum"),
        {"WALKIN"});
    ASSERT_EQ(both.recordCount(), 2);
    EXPECT_EQ(both.at(0, 1).toString(), "first request");
    EXPECT_EQ(both.at(1, 1).toString(), "second request");
    // Reopening slip 106 loads its own comment, not the later request's.
    EXPECT_EQ(controls::text(walkIn("106"), "txtComments"), "first request");
}

TEST_P(MedicalHistoryTest, WithoutAnExaminationNumberThePatientsLatestHistoryShows)
{
    storeEarlierHistories();
    examinee("100001", "");
    platform::Form *w = open();
    // With no examination number, the window shows the patient's history with the latest
    // TransDate.
    EXPECT_EQ(controls::text(w, "txtComments"), "latest");
    EXPECT_EQ(answer(w, "optNose"), 0);
    // Ear belongs to an older history, Diabetes to the undated one and Heart to another patient,
    // so each stays No.
    for (const char *other : {"optEar", "optDiabetes", "optHeart"})
        EXPECT_EQ(answer(w, other), 1) << other;
}

TEST_P(MedicalHistoryTest, RefusesAnEmptyExaminationNumber)
{
    examinee("100001", "");
    platform::Form *w = open();
    // Blanks alone count as an empty number, and the save is refused with the prompt.
    controls::setText(w, "txtIDNum", "   ");
    messages.expect(QStringLiteral("Please enter the registration number of the examination before saving."), kTitle,
                    MsgResult::OK);
    controls::click(w, "cmdSave");
    EXPECT_EQ(rows(), 0);
}

TEST_P(MedicalHistoryTest, AFailedSaveSaysSoAndKeepsTheAnswers)
{
    // The database refuses the new row.
    const bool sqlite = GetParam() == platform::DbConfig::Backend::Sqlite;
    db().exec(sqlite ? "CREATE TRIGGER REGISTER.trRefuseHistory BEFORE INSERT ON tbMedicalHistory "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"
                     : "ALTER TABLE REGISTER.tbMedicalHistory ADD CONSTRAINT ckRefuse CHECK (Comments <> 'my answer')");
    platform::Form *w = open();
    fields::selectElement(w, "optTB", 0);
    controls::setText(w, "txtComments", "my answer");
    messages.expect(kNotSaved, kTitle, MsgResult::OK);
    controls::click(w, "cmdSave");
    EXPECT_EQ(rows(), 0);
    db().exec(sqlite ? "DROP TRIGGER REGISTER.trRefuseHistory"
                     : "ALTER TABLE REGISTER.tbMedicalHistory DROP CONSTRAINT ckRefuse");
    // After the failed save the window stays loaded with its answers.
    EXPECT_TRUE(platform::Forms::instance().isLoaded("frmMedicalHistory"));
    EXPECT_EQ(answer(w, "optTB"), 0);
    EXPECT_EQ(controls::text(w, "txtComments"), "my answer");
    // The failed save leaves the shared recordset closed.
    EXPECT_FALSE(gPhysicalExamRecordset.isOpen()) << "the next save of either kind can open it";

    // An older table without a column: the first save adds it and stores nothing; the next one stores.
    db().exec("DELETE FROM REGISTER.tbMedicalHistory");
    // With the refusal dropped, a missing column becomes the next cause of failure.
    db().exec("ALTER TABLE REGISTER.tbMedicalHistory DROP COLUMN Prescription");
    messages.expect(kNotSaved, kTitle, MsgResult::OK);
    // This save adds Prescription, stores no row and reports failure.
    controls::click(w, "cmdSave");
    EXPECT_EQ(rows(), 0);
    messages.expect(kSaved, kTitle, MsgResult::OK);
    controls::click(w, "cmdSave");
    ASSERT_EQ(rows(), 1);
    // Prescription is stored as "N" by the second save, which found the column.
    EXPECT_EQ(row("500001B").text("Prescription"), "N");
    EXPECT_EQ(row("500001B").text("Comments"), "my answer");
}

INSTANTIATE_TEST_SUITE_P(Backends, MedicalHistoryTest, testing::ValuesIn(testBackends()), backendName);

// A file of the version that keyed the histories on the examination number
// alone is keyed anew when the program opens it, keeping every row.
class OlderHistoryTable : public testing::TestWithParam<platform::DbConfig::Backend> {};

TEST_P(OlderHistoryTable, IsKeyedByHospitalAndExaminationNumberKeepingItsRows)
{
    TestDatabase t(GetParam());
    platform::Database &db = t.db();
    // A copy of the current definition with the examination number as the only key and one extra
    // column.
    platform::TableDef old = server::records::medicalHistory().tableDef();
    old.primaryKey = QStringList{QStringLiteral("idnum")};
    old.columns << platform::ColumnDef{QStringLiteral("ExtraNote"), platform::ColType::Text, 100};
    db.exec(QStringLiteral("DROP TABLE REGISTER.tbMedicalHistory"));
    db.exec(db.dialect().createTableSql(QStringLiteral("REGISTER"), old));
    // HospNum is NULL in this row, so the re-keying must cope with a missing hospital number.
    db.exec(QStringLiteral("INSERT INTO REGISTER.tbMedicalHistory (HospNum, idnum, Nose, ExtraNote) VALUES (?, ?, ?, ?)"),
            {QVariant(), QStringLiteral("500001B"), QStringLiteral("Y"), QStringLiteral("kept")});
    db.exec(QStringLiteral("INSERT INTO REGISTER.tbMedicalHistory (HospNum, idnum, Nose) VALUES (?, ?, ?)"),
            {QStringLiteral("100002"), QStringLiteral("500002B"), QStringLiteral("N")});
    // Marking the schema as version 1 makes reopening the database run the re-keying.
    db.exec(QStringLiteral("UPDATE REGISTER.tbSchemaVersion SET Version = 1"));
    t.close();
    t.open();
    platform::Database &again = t.db();
    const platform::Recordset rs =
        again.query(QStringLiteral("SELECT HospNum, idnum, Nose, ExtraNote FROM REGISTER.tbMedicalHistory ORDER BY idnum"));
    ASSERT_EQ(rs.recordCount(), 2);
    // The NULL hospital number reads back as empty text.
    EXPECT_EQ(rs.at(0, 0).toString(), QStringLiteral("")) << "a key without a hospital number keeps the row";
    EXPECT_EQ(rs.at(0, 3).toString(), QStringLiteral("kept")) << "a column added while saving stays";
    EXPECT_EQ(rs.at(1, 0).toString(), QStringLiteral("100002"));
    EXPECT_EQ(rs.at(1, 2).toString(), QStringLiteral("N"));
    // One examination number under two hospital numbers: two histories.
    again.exec(QStringLiteral("INSERT INTO REGISTER.tbMedicalHistory (HospNum, idnum, Nose) VALUES (?, ?, ?)"),
               {QStringLiteral("100003"), QStringLiteral("500002B"), QStringLiteral("Y")});
    EXPECT_EQ(again.scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTER.tbMedicalHistory WHERE idnum = ?"),
                           {QStringLiteral("500002B")})
                  .toInt(),
              2);
    // A repeated hospital and examination number pair throws DbError, so the two columns are now
    // the key.
    EXPECT_THROW(again.exec(QStringLiteral("INSERT INTO REGISTER.tbMedicalHistory (HospNum, idnum) VALUES (?, ?)"),
                            {QStringLiteral("100003"), QStringLiteral("500002B")}),
                 platform::DbError);
}

// Each test in the suite runs once per backend from testBackends().
INSTANTIATE_TEST_SUITE_P(Backends, OlderHistoryTable, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_medicalhistory
