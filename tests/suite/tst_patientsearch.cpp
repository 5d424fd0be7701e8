/*
 * Tests the patient visit search on each test database backend and through its window. Each test
 * reseeds a fixed set of master records and outpatient visits. It then checks three things: both
 * search plans and the automatically chosen one return the same visits, newest first; the plan
 * choice changes once the typed names match kPatientNameThreshold more visits; and the window's
 * grid and chosen row follow the same search.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Grid.h"
#include "server/PatientSearch.h"
#include "suite/frmPatientSearch.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_patientsearch {

using platform::DbConfig;
using server::PatientCriteria;
using server::PatientSearchPlan;

namespace {

// Visit time a given number of days before today, at the given hour; daysAgo(0, 10) is later than
// daysAgo(0), so V09 and V12 sort above V07.
QDateTime daysAgo(int days, int hour = 9)
{
    return QDateTime(QDate::currentDate().addDays(-days), QTime(hour, 0));
}

// Patients of known names with visits on known days, in place of the demo rows.
void seedPatients(platform::Database &db)
{
    // Visits are deleted before masters, and both before inserting, so every test sees only the
    // rows below.
    db.exec(QStringLiteral("DELETE FROM Patient_Data.tbOutPatient"));
    db.exec(QStringLiteral("DELETE FROM Patient_Data.tbMaster"));
    // Rows chosen for edge cases: H02 repeats H01's last name in lower case, H03 holds a literal
    // percent beside the lookalike ABXC, H05 has a non-ASCII letter, H06 has no last name and H08
    // no first name.
    const QList<QVariantList> masters = {
        {"H01", "DELA CRUZ", "JUAN", "SANTOS"}, {"H02", "dela cruz", "ana", "REYES"}, {"H03", "AB%C", "ZED", ""},
        {"H04", "ABXC", "YAN", ""},             {"H05", "Nuñez", "PIA", ""},          {"H06", QVariant(), "NONAME", ""},
        {"H07", "SANTOS", "ANA", "LIM"},        {"H08", "SANTOS", QVariant(), ""},
    };
    for (const QVariantList &m : masters)
        db.exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName, MiddleName) "
                               "VALUES (?, ?, ?, ?)"),
                m);
    // V10 points at no master and V07 at the nameless H06, so neither appears in any expected
    // list; V04 and V05 share a moment, which puts V05 first.
    const QList<QVariantList> visits = {
        {"V01", "H01", daysAgo(30)}, {"V02", "H01", daysAgo(2)},  {"V03", "H02", daysAgo(5)},
        {"V04", "H03", daysAgo(1)},  {"V05", "H04", daysAgo(1)},  {"V06", "H05", daysAgo(3)},
        {"V07", "H06", daysAgo(0)},  {"V08", "H07", daysAgo(4)},  {"V09", "H07", daysAgo(0, 10)},
        {"V10", "H99", daysAgo(0)},  // no master record
        {"V11", "H08", daysAgo(6)},  {"V12", "H07", daysAgo(0, 10)},  // same moment as V09: the higher number first
    };
    for (const QVariantList &v : visits)
        db.exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate) VALUES (?, ?, ?)"), v);
}

// Collects the Reg # column in row order, so comparisons check the ordering as well as which
// visits came back.
QStringList regNums(const platform::Recordset &rs)
{
    QStringList out;
    for (int i = 0; i < rs.recordCount(); ++i)
        out << rs.textAt(i, QStringLiteral("Reg #"));
    return out;
}

// Runs each test once per backend from testBackends(); SetUp reseeds the tables before every test.
class PatientSearchTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void SetUp() override { seedPatients(db()); }
    platform::Database &db() { return t.db(); }
    TestDatabase t{GetParam()};
};

}  // namespace

TEST_P(PatientSearchTest, NewestVisitsOfTheNamesTypedWhicheverIndexDrives)
{
    struct Case {
        const char *name;
        PatientCriteria criteria;
        QStringList expected;
    };
    // The nothing-typed case lists ten visits: every one except V07 and V10, newest first, with
    // V05 ahead of V04 at the same moment.
    const QList<Case> cases = {
        {"last name, case ignored", {"DeLa", "", ""}, {"V02", "V03", "V01"}},
        {"last and first name", {"dela cruz", "AN", ""}, {"V03"}},
        {"a prefix of several last names with a first name", {"ab", "z", ""}, {"V04"}},
        {"the same last name spelt two ways, with a first name", {"DE", "j", ""}, {"V02", "V01"}},
        {"a prefix outside ASCII with a first name", {"nuÑ", "P", ""}, {"V06"}},
        {"nothing typed: every named patient's visits", {"", "", ""},
         {"V12", "V09", "V05", "V04", "V02", "V06", "V08", "V03", "V11", "V01"}},
        {"first name alone", {"", "ANA", ""}, {"V12", "V09", "V08", "V03"}},
        {"a patient without a first name is found by the last", {"SANTOS", "", ""}, {"V12", "V09", "V08", "V11"}},
        {"percent typed is a percent", {"AB%", "", ""}, {"V04"}},
        {"letter outside ASCII, either case", {"NUÑ", "", ""}, {"V06"}},
        {"letter outside ASCII typed small", {"nuñez", "", ""}, {"V06"}},
        {"no such name", {"ZZZ", "", ""}, {}},
        {"one hospital number", {"", "", "H01"}, {"V02", "V01"}},
        {"hospital number with a name it does not have", {"SANTOS", "", "H01"}, {}},
    };
    // Each case must give the expected list from the ByName plan, and the ByDate plan and the
    // default choice must give exactly what ByName gave.
    for (const Case &c : cases) {
        const QStringList byName = regNums(server::searchPatientVisits(db(), c.criteria, PatientSearchPlan::ByName));
        EXPECT_EQ(byName, c.expected) << c.name;
        EXPECT_EQ(regNums(server::searchPatientVisits(db(), c.criteria, PatientSearchPlan::ByDate)), byName) << c.name;
        EXPECT_EQ(regNums(server::searchPatientVisits(db(), c.criteria)), byName) << c.name;
    }
    // The page stops at the limit, newest first; names as the master file spells them.
    const platform::Recordset page = server::searchPatientVisits(db(), {"", "", ""}, 3);
    // With a limit of 3 the page stops after V05, the newest visit of a day back, behind the two
    // visits at today 10:00.
    EXPECT_EQ(regNums(page), (QStringList{"V12", "V09", "V05"}));
    EXPECT_EQ(page.columns().join(','), "Reg #,Patient ID,Last Name,First Name,Middle Name,Visit");
    // DELA with first name A matches only H02's ana, not JUAN, and the last name keeps its stored
    // lower case.
    const platform::Recordset ana = server::searchPatientVisits(db(), {"DELA", "A", ""});
    ASSERT_EQ(ana.recordCount(), 1);
    EXPECT_EQ(ana.textAt(0, "Last Name"), "dela cruz");
    EXPECT_EQ(ana.textAt(0, "Patient ID"), "H02");
}

TEST_P(PatientSearchTest, ABoundedCountOfTheNameChoosesThePlanAndRenamesAreFollowed)
{
    EXPECT_EQ(server::choosePatientSearchPlan(db(), {"SANTOS", "", ""}), PatientSearchPlan::ByName);
    EXPECT_EQ(server::choosePatientSearchPlan(db(), {"", "ANA", ""}), PatientSearchPlan::ByName);
    EXPECT_EQ(server::choosePatientSearchPlan(db(), {"", "", ""}), PatientSearchPlan::ByDate);
    // Copies V01's date into kPatientNameThreshold new visits T1, T2, and so on for H07, so that
    // patient now has the threshold plus its three earlier visits.
    db().exec(QStringLiteral(
                  "INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate) "
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                  "SELECT 'T' || i, 'H07', V.AdmDate FROM n CROSS JOIN Patient_Data.tbOutPatient V WHERE V.IDNum = 'V01'")
                  .arg(server::kPatientNameThreshold));
    // SANTOS ANA (H07) now has that many visits: both names count, alone or together.
    EXPECT_EQ(server::choosePatientSearchPlan(db(), {"SAN", "", ""}), PatientSearchPlan::ByDate);
    EXPECT_EQ(server::choosePatientSearchPlan(db(), {"", "AN", ""}), PatientSearchPlan::ByDate);
    EXPECT_EQ(server::choosePatientSearchPlan(db(), {"SAN", "AN", ""}), PatientSearchPlan::ByDate);
    // MA matches no first name among the SANTOS rows, so ByName is kept; DELA is untouched by
    // H07's added visits.
    EXPECT_EQ(server::choosePatientSearchPlan(db(), {"SAN", "MA", ""}), PatientSearchPlan::ByName);
    EXPECT_EQ(server::choosePatientSearchPlan(db(), {"DELA", "", ""}), PatientSearchPlan::ByName);
    // The added visits are thirty days old, so a limit of 2 still returns H07's two visits at
    // today 10:00.
    EXPECT_EQ(regNums(server::searchPatientVisits(db(), {"", "AN", ""}, 2)), (QStringList{"V12", "V09"}));
    EXPECT_EQ(regNums(server::searchPatientVisits(db(), {"SANTOS", "", ""}, 2)), (QStringList{"V12", "V09"}));

    // A patient renamed is found by the new name only.
    db().exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET LastName = ? WHERE HospNum = ?"), {"Zamora", "H02"});
    EXPECT_EQ(regNums(server::searchPatientVisits(db(), {"ZAM", "", ""})), QStringList{"V03"});
    // After the rename, H02's visit V03 no longer matches DELA; only H01's visits remain.
    EXPECT_EQ(regNums(server::searchPatientVisits(db(), {"DELA", "", ""})), (QStringList{"V02", "V01"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, PatientSearchTest, testing::ValuesIn(testBackends()), backendName);

// The window as the clerk uses it: the grid shows the visits found.
TEST(PatientSearchWindow, TypedNamesFillTheGridAndAChoiceNamesThePatient)
{
    // Uses the default backend, not the parameter list.
    TestDatabase t;
    seedPatients(t.db());
    ScriptedMessages messages;
    suite::frmPatientSearch w(t.db());
    w.show();  // the first showing lists the newest visits of all
    auto *grid = qobject_cast<platform::Grid *>(platform::controls::find(&w, QStringLiteral("grdPatients")));
    // The first listing matches the nothing-typed search: ten visits.
    EXPECT_EQ(grid->rows() - grid->fixedRows(), 10);

    QTest::keyClicks(platform::controls::find(&w, QStringLiteral("txtLastName")), QStringLiteral("dela"));
    QTest::keyClick(platform::controls::find(&w, QStringLiteral("txtLastName")), Qt::Key_Return);
    // Return runs the search for the typed text, giving the three DELA CRUZ and dela cruz visits.
    ASSERT_EQ(grid->rows() - grid->fixedRows(), 3);
    // Grid column 1 holds Reg # and column 6 the visit time, one to the right of the recordset's
    // columns; row 1 is the first data row.
    EXPECT_EQ(grid->textMatrix(1, 1), "V02");
    EXPECT_EQ(grid->textMatrix(1, 3), "DELA CRUZ");
    EXPECT_EQ(grid->textMatrix(1, 6), daysAgo(2).toString("MM/dd/yyyy hh:mm"));

    // Row 2 holds V03, so the choice carries H02's master with its lower-case first name.
    grid->setRow(2);
    platform::controls::click(&w, QStringLiteral("cmdSelect"));
    ASSERT_TRUE(w.hasChoice());
    EXPECT_EQ(w.choice().IDNum, "V03");
    EXPECT_EQ(w.choice().clsPatientMaster.HospitalNumber, "H02");
    EXPECT_EQ(w.choice().clsPatientMaster.FirstName, "ana");
}

}  // namespace tst_patientsearch
