/*
 * Tests the server's worklist search and the window a clerk uses it through. seedVisits replaces
 * the demo rows with patients and visits at known day offsets from today. Together they cover
 * case, apostrophes, percent and underscore characters, null names and a visit whose master record
 * is missing. The search tests require the ByDate and ByName plans to return the same rows in the
 * same order, and check which plan a visit count selects. The window tests open frmSearchPost,
 * type into its name box, read the grid, and double-click rows to open the examination's first
 * page.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "seafarer/Module.h"
#include "search/Module.h"
#include "server/Worklist.h"
#include "suite/CurrentUser.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_worklist {

using platform::DbConfig;
using server::WorklistPlan;

namespace {

QDateTime daysAgo(int days, int hour = 9)
{
    // Offsets from the run day keep the "today" and "since yesterday" cases true whatever day the
    // tests run.
    return QDateTime(QDate::currentDate().addDays(-days), QTime(hour, 0));
}

// Patients and visits of known names and dates, in place of the demo rows.
void seedVisits(platform::Database &db)
{
    db.exec(QStringLiteral("DELETE FROM Patient_Data.tbOutPatient"));
    db.exec(QStringLiteral("DELETE FROM Patient_Data.tbMaster"));
    // ABXC and AXB would match "AB%" and "A_" if those characters acted as wildcards. H02 differs
    // from H01 only in case, and H08 has a null last name.
    const QList<QVariantList> masters = {
        {"H01", "DELA CRUZ", "JUAN", "SANTOS"},  {"H02", "dela cruz", "ANA", "REYES"},
        {"H03", "O'BRIEN", "PATRICK", ""},       {"H04", "AB%C", "ZED", ""},
        {"H05", "ABXC", "YAN", ""},              {"H06", "A_B", "UNO", ""},
        {"H07", "AXB", "DOS", ""},               {"H08", QVariant(), "NONAME", ""},
        {"H09", "SANTOS", "MARIA", "LIM"},       {"H10", "SANTOS", "ANA", ""},
    };
    for (const QVariantList &m : masters)
        db.exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName, MiddleName, Sex) "
                               "VALUES (?, ?, ?, ?, 'M')"),
                m);
    // V09 and V10 share H09, 40 days apart. V11 refers to H99, which has no master record. Only
    // V03 is given a PE number, appended as the fourth bound value.
    const QList<QVariantList> visits = {
        {"V01", "H01", daysAgo(0, 8)}, {"V02", "H02", daysAgo(0, 9)},  {"V03", "H03", daysAgo(0, 10)},
        {"V04", "H04", daysAgo(1)},    {"V05", "H05", daysAgo(1)},     {"V06", "H06", daysAgo(3)},
        {"V07", "H07", daysAgo(3)},    {"V08", "H08", daysAgo(0, 11)}, {"V09", "H09", daysAgo(40)},
        {"V10", "H09", daysAgo(0, 12)}, {"V11", "H99", daysAgo(0, 13)},  // H99: no master record
        {"V12", "H10", daysAgo(5)},
    };
    for (const QVariantList &v : visits)
        db.exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate, PENum) VALUES (?, ?, ?, ?)"),
                v + QVariantList{v.at(0).toString() == "V03" ? QVariant("PE-3") : QVariant()});
}

// Keeps the recordset's row order, so order comparisons see the query's order.
QStringList idNums(const platform::Recordset &rs)
{
    QStringList out;
    for (int i = 0; i < rs.recordCount(); ++i)
        out << rs.textAt(i, QStringLiteral("IDNum"));
    return out;
}

class WorklistSearchTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void SetUp() override { seedVisits(db()); }
    platform::Database &db() { return t.db(); }
    TestDatabase t{GetParam()};
};

struct SearchCase {
    const char *name;
    int sinceDaysAgo;  // -1: no date
    QString prefix;    // null: no name condition
    // Task mode passed through to the search, "POSTENTRY" or "PREENTRY" here.
    QString mode;
    // Compared against the byDate result after sorting; the order is checked separately.
    QStringList expected;
};

}  // namespace

TEST_P(WorklistSearchTest, BothPlansListTheSameVisits)
{
    // A null QString means no name condition. The empty "" used below is a condition that leaves
    // out V08 (null name) and V11 (no master).
    const QString any;  // no name condition
    const QList<SearchCase> cases = {
        {"today, any name", 0, any, "POSTENTRY", {"V01", "V02", "V03", "V08", "V10", "V11"}},
        {"since yesterday", 1, any, "POSTENTRY", {"V01", "V02", "V03", "V04", "V05", "V08", "V10", "V11"}},
        {"no date, every visit", -1, any, "POSTENTRY",
         {"V01", "V02", "V03", "V04", "V05", "V06", "V07", "V08", "V09", "V10", "V11", "V12"}},
        {"prefix ignores case", -1, "DeLa", "POSTENTRY", {"V01", "V02"}},
        {"empty prefix leaves out null names", -1, "", "POSTENTRY",
         {"V01", "V02", "V03", "V04", "V05", "V06", "V07", "V09", "V10", "V12"}},
        {"apostrophe", -1, "o'b", "POSTENTRY", {"V03"}},
        {"percent typed is a percent", -1, "AB%", "POSTENTRY", {"V04"}},
        {"underscore typed is an underscore", -1, "A_", "POSTENTRY", {"V06"}},
        {"date and name together", 2, "S", "POSTENTRY", {"V10"}},
        {"pre-entry keeps visits with a PE number", -1, any, "PREENTRY", {"V03"}},
    };
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    // Worked example, "date and name together": the SANTOS visits are V09 (40 days ago), V12 (5
    // days ago) and V10 (today). Only V10 falls inside two days, so only V10 is listed.
    for (const SearchCase &c : cases) {
        const QDate since = c.sinceDaysAgo < 0 ? QDate() : QDate::currentDate().addDays(-c.sinceDaysAgo);
        const QStringList byDate = idNums(server::searchWorklist(db(), since, c.prefix, c.mode, WorklistPlan::ByDate));
        const QStringList byName = idNums(server::searchWorklist(db(), since, c.prefix, c.mode, WorklistPlan::ByName));
        EXPECT_EQ(sorted(byDate), c.expected) << c.name;
        EXPECT_EQ(byDate, byName) << c.name << ": the plans differ in rows or order";
        // Without a plan argument the search chooses one itself, and its result must equal both
        // plans' result.
        EXPECT_EQ(idNums(server::searchWorklist(db(), since, c.prefix, c.mode)), byDate) << c.name;
    }
    // Visits without a last name come first, as nothing sorts before them.
    EXPECT_EQ(idNums(server::searchWorklist(db(), QDate::currentDate(), QString(), "POSTENTRY")).mid(0, 2),
              (QStringList{"V11", "V08"}));
    // Last name, then first name, then the patient's visits in number order.
    for (WorklistPlan plan : {WorklistPlan::ByDate, WorklistPlan::ByName})
        EXPECT_EQ(idNums(server::searchWorklist(db(), QDate(), "santos", "POSTENTRY", plan)),
                  (QStringList{"V12", "V09", "V10"}));
}

// The list's thousand and the row beyond it, which tells the window that more matched.
TEST_P(WorklistSearchTest, StopsAtAThousandInNameOrder)
{
    {
        // One transaction around 2200 inserts keeps the seeding short. Rows go in in descending
        // order, so the result order must come from the query rather than from insertion.
        platform::Transaction tx(db());
        for (int i = 1099; i >= 0; --i) {
            // Zero-padded to four digits, so name order equals number order: LIM0000 … LIM1099.
            const QString n = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
            db().exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName) VALUES (?, ?, ?)"),
                      {"L" + n, "LIM" + n, "X"});
            db().exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate) VALUES (?, ?, ?)"),
                      {"W" + n, "L" + n, daysAgo(0)});
        }
        tx.commit();
    }
    for (WorklistPlan plan : {WorklistPlan::ByDate, WorklistPlan::ByName}) {
        const platform::Recordset rs = server::searchWorklist(db(), QDate::currentDate(), "lim", "POSTENTRY", plan);
        // All 1100 visits match, and the search returns 1000 plus one. Row 1000 being LIM1000
        // shows the cut is made after sorting by name.
        ASSERT_EQ(rs.recordCount(), 1001);
        EXPECT_EQ(rs.textAt(0, "Lastname"), "LIM0000");
        EXPECT_EQ(rs.textAt(1000, "Lastname"), "LIM1000");
    }
    // Every column of the list, in its place.
    const platform::Recordset rs = server::searchWorklist(db(), QDate(), "LIM0005", "POSTENTRY");
    // Compared in lower case, so only the column names and their order count.
    EXPECT_EQ(rs.columns().join(',').toLower(),
              "lastname,firstname,middlename,hospnum,cardnumber,idnum,sex,civilstatus,penum,pestatus,remarks,"
              "releasedate,timein,timeout,admdate");
}

TEST_P(WorklistSearchTest, ABoundedCountChoosesThePlan)
{
    // With no date only name order can drive. With today and just six visits, date order drives.
    EXPECT_EQ(server::chooseWorklistPlan(db(), QDate()), WorklistPlan::ByName);
    EXPECT_EQ(server::chooseWorklistPlan(db(), QDate::currentDate()), WorklistPlan::ByDate);
    // Enough visits since the date: name order drives.
    db().exec(QStringLiteral(
                  "INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate) "
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                  "SELECT 'T' || i, 'H01', V.AdmDate FROM n CROSS JOIN Patient_Data.tbOutPatient V WHERE V.IDNum = 'V01'")
                  .arg(server::kWorklistVisitThreshold));
    EXPECT_EQ(server::chooseWorklistPlan(db(), QDate::currentDate()), WorklistPlan::ByName);
    // Tomorrow matches none of the copies, so the small count brings date order back.
    EXPECT_EQ(server::chooseWorklistPlan(db(), QDate::currentDate().addDays(1)), WorklistPlan::ByDate);
}

// Whatever writes the visits or the master file, the worklist follows.
TEST_P(WorklistSearchTest, FollowsChangesToVisitsAndPatients)
{
    // Every call also checks that the two plans agree, for visits from three days back.
    auto listed = [this](const QString &prefix, const QString &mode = QStringLiteral("POSTENTRY")) {
        QStringList byDate = idNums(server::searchWorklist(db(), QDate::currentDate().addDays(-3), prefix, mode, WorklistPlan::ByDate));
        EXPECT_EQ(byDate, idNums(server::searchWorklist(db(), QDate::currentDate().addDays(-3), prefix, mode, WorklistPlan::ByName)));
        return byDate;
    };
    // A patient renamed moves in the list; the list shows the new name.
    db().exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET LastName = ? WHERE HospNum = ?"), {"ZAMORA", "H03"});
    EXPECT_EQ(listed("O'B"), QStringList());
    EXPECT_EQ(listed("ZAM"), QStringList{"V03"});
    EXPECT_EQ(server::searchWorklist(db(), QDate(), "ZAM", "POSTENTRY").textAt(0, "Lastname"), "ZAMORA");
    // The master record of a visit registered before it.
    db().exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName) VALUES (?, ?, ?)"),
              {"H99", "YULO", "BEN"});
    // V11 was stored before its master record existed. Adding the master makes it findable by
    // name.
    EXPECT_EQ(listed("YU"), QStringList{"V11"});
    // A patient's number changed: the visits keep the number they carry.
    db().exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET HospNum = ? WHERE HospNum = ?"), {"H98", "H99"});
    // The visit keeps H99, so it is detached again. It drops out of the "" list, which needs a
    // name, but still leads the unfiltered list as a visit without a name.
    EXPECT_EQ(listed("YU"), QStringList());
    EXPECT_EQ(listed("").contains("V11"), false);
    EXPECT_EQ(listed(QString()).first(), "V11");
    // A master record removed leaves its visits without a name.
    db().exec(QStringLiteral("DELETE FROM Patient_Data.tbMaster WHERE HospNum = ?"), {"H05"});
    EXPECT_EQ(listed("AB"), QStringList{"V04"});
    // With H05's master deleted, V05 has no name and sorts among the nameless visits at the front.
    EXPECT_EQ(listed(QString()).mid(0, 3), (QStringList{"V05", "V11", "V08"}));
    // A visit moved to another patient, another date, or given a PE number.
    db().exec(QStringLiteral("UPDATE Patient_Data.tbOutPatient SET HospNum = ?, AdmDate = ?, PENum = ? WHERE IDNum = ?"),
              {"H03", daysAgo(0), "PE-9", "V09"});
    EXPECT_EQ(listed("ZAM"), (QStringList{"V03", "V09"}));
    EXPECT_EQ(listed(QString(), "PREENTRY"), (QStringList{"V03", "V09"}));
    // A visit removed.
    db().exec(QStringLiteral("DELETE FROM Patient_Data.tbOutPatient WHERE IDNum = ?"), {"V03"});
    EXPECT_EQ(listed("ZAM"), QStringList{"V09"});
}

// A database of the version before the worklist kept its keys gets the keys
// of the visits it holds when the program opens it.
TEST_P(WorklistSearchTest, AnOlderDatabaseGetsTheKeysOfItsVisits)
{
    // Dropping the key table and setting the schema version to 1 sends the reopen through the
    // upgrade path. Keys must then exist both for the seeded visits and for V13, which is inserted
    // afterwards.
    db().exec(QStringLiteral("DROP TABLE Patient_Data.tbWorklistKey"));
    db().exec(QStringLiteral("UPDATE Patient_Data.tbSchemaVersion SET Version = 1"));
    t.close();
    t.open();
    QStringList today = idNums(server::searchWorklist(db(), QDate::currentDate(), QString(), "POSTENTRY"));
    today.sort();
    EXPECT_EQ(today, (QStringList{"V01", "V02", "V03", "V08", "V10", "V11"}));
    db().exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate) VALUES (?, ?, ?)"),
              {"V13", "H04", daysAgo(0)});
    // V04 (also AB%C) is from yesterday, so "AB" today lists only the new V13.
    EXPECT_EQ(idNums(server::searchWorklist(db(), QDate::currentDate(), "AB", "POSTENTRY")), QStringList{"V13"});
}

TEST_P(WorklistSearchTest, PostEmploymentListsTheMasterFileWithUnionCompanyAndVessel)
{
    // A patient without a row beside the master record is listed with those columns empty.
    db().exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster2 (HospNum, UnionMember, CompanyID, VesselID) VALUES (?, ?, ?, ?)"),
              {"H09", "AMOSUP", "BWS", "V001"});
    // This mode lists master records by hospital number. H10 (ANA) comes before H09 (MARIA) in
    // first-name order.
    const platform::Recordset rs = server::searchWorklist(db(), QDate::currentDate(), "santos", "POST-EMPLOYMENT");
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.textAt(0, "Hospnum"), "H10");
    EXPECT_EQ(rs.textAt(0, "UnionMember") + rs.textAt(0, "Company") + rs.textAt(0, "VesselName"), "");
    EXPECT_EQ(rs.textAt(1, "Hospnum"), "H09");
    EXPECT_EQ(rs.textAt(1, "UnionMember"), "AMOSUP");
    EXPECT_EQ(rs.textAt(1, "CompanyID"), "BWS");
    // Company and VesselName are looked up from the IDs stored in tbMaster2.
    EXPECT_EQ(rs.textAt(1, "Company"), "BLUEWAVE SHIPPING");
    EXPECT_EQ(rs.textAt(1, "VesselName"), "MV BLUE HORIZON");
}

INSTANTIATE_TEST_SUITE_P(Backends, WorklistSearchTest, testing::ValuesIn(testBackends()), backendName);

// --- The window, as the clerk uses it ----------------------------------------

namespace {

class WorklistWindowTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void SetUp() override
    {
        // Seeds the rows, then registers the seafarer, worklist and search forms. The task mode is
        // set because a pick in the worklist acts only in POSTENTRY.
        seedVisits(t.db());
        auto &forms = platform::Forms::instance();
        forms.reset();
        seafarer::registerForms();
        seafarer::registerWorklistForms();
        search::registerForms();
        bindFormSlots(true);
        suite::currentUser().setLoggedIn(QStringLiteral("E01"), QStringLiteral("Clerk, Test"));
        gTaskMode = QStringLiteral("POSTENTRY");
    }
    void TearDown() override
    {
        platform::Forms::instance().reset();
        suite::currentUser().clear();
        gTaskMode.clear();
    }

    platform::Form *openWorklist()
    {
        // The registry creates the form on request. showModeless returns at once, so the test can
        // keep driving the form.
        platform::Form *w = platform::Forms::instance().form(QStringLiteral("frmSearchPost"));
        w->showModeless();
        return w;
    }
    platform::Grid *grid(platform::Form *w) { return w->findChild<platform::Grid *>(QStringLiteral("grdPatient")); }
    QStringList listedIdNums(platform::Form *w)
    {
        QStringList out;
        platform::Grid *g = grid(w);
        // Row 0 holds the headings, and column 6 the hidden IDNum.
        for (int r = 1; r < g->rows(); ++r)
            out << g->textMatrix(r, 6);
        return out;
    }
    QString number(platform::Form *w) { return platform::controls::text(w, QStringLiteral("lblNumber")); }
    void typeName(platform::Form *w, const QString &text)
    {
        auto *box = qobject_cast<QLineEdit *>(platform::controls::find(w, QStringLiteral("txtPatname")));
        box->clear();
        QTest::keyClicks(box, text);
        // Return runs the search, as the clerk's Enter key does.
        QTest::keyClick(box, Qt::Key_Return);
    }
    void doubleClickRow(platform::Form *w, int row)
    {
        platform::Grid *g = grid(w);
        // Targets column 1 of the given row; row 1 is the first data row.
        const QRect cell = g->visualRect(g->model()->index(row, 1));
        // A real double-click starts with the press of its first click.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    }

    TestDatabase t{GetParam()};
    // Kept for the whole test, so expectations can be added partway through.
    ScriptedMessages messages;
};

}  // namespace

TEST_P(WorklistWindowTest, OpensOnTodaysVisitsAndSearchesAsTheClerkTypes)
{
    platform::Form *w = openWorklist();
    EXPECT_EQ(w->windowTitle(), "Pre/Post-Employment Physical Examination Result Entry");
    EXPECT_EQ(platform::controls::text(w, "txtDate"), QDate::currentDate().toString("MM/dd/yyyy"));
    // Visits without a last name (V11 has no master record) come first.
    EXPECT_EQ(listedIdNums(w), (QStringList{"V11", "V08", "V02", "V01", "V03", "V10"}));
    EXPECT_EQ(number(w), "6");
    EXPECT_EQ(w->focusWidget(), platform::controls::find(w, "txtPatname"));

    typeName(w, "dela");
    // The box shows what was typed in capitals.
    EXPECT_EQ(platform::controls::text(w, "txtPatname"), "DELA");
    EXPECT_EQ(listedIdNums(w), (QStringList{"V02", "V01"}));
    EXPECT_EQ(number(w), "2");
    EXPECT_EQ(grid(w)->textMatrix(0, 1).toLower(), "lastname");
    EXPECT_TRUE(grid(w)->isColumnHidden(6)) << "IDNum is kept out of sight";

    // An empty date box drops the date condition.
    platform::controls::setText(w, "txtDate", QString());
    typeName(w, "S");
    // With no date, "S" matches only the three SANTOS visits, and ANA's V12 comes first.
    EXPECT_EQ(listedIdNums(w), (QStringList{"V12", "V09", "V10"}));
    // A text that is no date is refused, and the list stays as it was.
    platform::controls::setText(w, "txtDate", QStringLiteral("13/45/2026"));
    // The message is expected before the search runs; messages.done() then confirms it was shown.
    messages.expect(QStringLiteral("13/45/2026 is not a date. Type the date as mm/dd/yyyy."));
    typeName(w, "SA");
    EXPECT_TRUE(messages.done());
    EXPECT_EQ(listedIdNums(w), (QStringList{"V12", "V09", "V10"}));

    // Blanks still ask for a name; an empty box lists the visits without one too.
    platform::controls::setText(w, "txtDate", QDate::currentDate().toString("MM/dd/yyyy"));
    // Two blanks still form a name condition, so today's 6 visits drop to 4 (V08 and V11 leave).
    // An empty box lists all 6.
    typeName(w, "  ");
    EXPECT_EQ(number(w), "4");
    typeName(w, "");
    EXPECT_EQ(number(w), "6");

    // Nothing found: no rows counted.
    typeName(w, "ZZZ");
    EXPECT_EQ(number(w), "0");

    // Escape unloads the form, not just hides it.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(platform::Forms::instance().isLoaded("frmSearchPost"));
}

TEST_P(WorklistWindowTest, DoubleClickOpensTheVisitsExaminationOnPageOne)
{
    platform::Form *w = openWorklist();
    typeName(w, "O'");
    // Only O'BRIEN starts with "O'", so row 1 is V03.
    ASSERT_EQ(listedIdNums(w), QStringList{"V03"});
    doubleClickRow(w, 1);

    platform::Form *page1 = gPhysicalExamForm();
    ASSERT_NE(page1, nullptr);
    EXPECT_EQ(platform::controls::text(page1, "txtSname"), "O'BRIEN");
    EXPECT_EQ(platform::controls::text(page1, "txtFname"), "PATRICK");
    EXPECT_EQ(platform::controls::text(page1, "txtMname"), "");
    EXPECT_EQ(platform::controls::text(page1, "txtHospNo"), "H03");
    EXPECT_EQ(platform::controls::text(page1, "txtIDNum"), "V03");
    EXPECT_TRUE(page1->isVisible());
    EXPECT_TRUE(w->isVisible()) << "the worklist stays open beside the examination";

    // Another examinee next.
    typeName(w, "SANTOS");
    // V09 is 40 days old, so today's SANTOS visit is V10 alone.
    ASSERT_EQ(listedIdNums(w), (QStringList{"V10"}));
    doubleClickRow(w, 1);
    EXPECT_EQ(platform::controls::text(page1, "txtSname"), "SANTOS");
    EXPECT_EQ(platform::controls::text(page1, "txtMname"), "LIM");
    EXPECT_EQ(platform::controls::text(page1, "txtIDNum"), "V10");

    // After the menu set another task mode the pick does nothing.
    gTaskMode = QStringLiteral("SearchPatient");
    typeName(w, "DELA");
    doubleClickRow(w, 1);
    // The form still shows V10, so the pick changed nothing.
    EXPECT_EQ(platform::controls::text(page1, "txtIDNum"), "V10");

    // The empty row of an empty list opens nothing.
    gTaskMode = QStringLiteral("POSTENTRY");
    typeName(w, "ZZZ");
    doubleClickRow(w, 1);
    // The double-click on the empty list left the form on V10.
    EXPECT_EQ(platform::controls::text(page1, "txtIDNum"), "V10");
}

// The list heads and shows its columns as the other patient lists do; the
// number columns stay out of sight.
TEST_P(WorklistWindowTest, ShowsItsColumnsInWordsAndItsDatesAsTheDateBoxDoes)
{
    // V03 gets a status, a release date with a time, and a time in. The grid shows the release
    // date as mm/dd/yyyy without the time.
    t.db().exec(QStringLiteral("UPDATE Patient_Data.tbOutPatient SET PEStatus = ?, ReleaseDate = ?, TimeIn = ? WHERE IDNum = ?"),
                {"DONE", QDateTime(QDate(2026, 12, 1), QTime(15, 30)), "08:15", "V03"});
    platform::Form *w = openWorklist();
    typeName(w, "O'");
    platform::Grid *g = grid(w);
    QStringList headings, cells;
    // Collects the heading (row 0) and V03's cell (row 1) of each visible column.
    for (int c = 1; c < g->cols(); ++c)
        if (!g->isColumnHidden(c)) {
            headings << g->textMatrix(0, c);
            cells << g->textMatrix(1, c);
        }
    EXPECT_EQ(headings, (QStringList{"Lastname", "Firstname", "Middlename", "P.E. No.", "P.E. Status", "Remarks",
                                     "Release Date", "Time In", "Time Out", "Registration Date"}));
    EXPECT_EQ(cells, (QStringList{"O'BRIEN", "PATRICK", "", "PE-3", "DONE", "", "12/01/2026", "08:15", "",
                                  QDate::currentDate().toString("MM/dd/yyyy")}));
}

// Each window test runs once per backend in testBackends().
INSTANTIATE_TEST_SUITE_P(Backends, WorklistWindowTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_worklist
