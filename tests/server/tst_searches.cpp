/*
 * Runs the server's stored search procedures against the demo data, once for each database backend
 * that testBackends() lists. Each test calls a procedure through callWithTexts with every argument
 * as text. It then reads the result with the grids' 1-based column numbers (col) and compares the
 * rows' order as one blank-separated string of "first/second" keys (keys, joined). Some tests
 * first insert master, visit or examination rows of their own. One test also registers result
 * selectors and company stores and clears them again before it ends.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "platform/db/Database.h"
#include "server/ResultSearches.h"
#include "support/TestDatabase.h"

namespace tst_searches {

using platform::DbConfig;
using platform::Recordset;

// The demo data: DELA CRUZ 100001 (visits 500001B and 500031B), O'BRIEN 100002 (visit
// 500002B with an open and a cancelled registration, and a walk-in
// registration), SANTOS 100003 (visit 500003B and a walk-in registration),
// DELA ROSA 100004, NUÑEZ 100005.
namespace {

// Column k of row r as the windows read it (k counted from 1, as in the grids).
QString col(const Recordset &rs, int r, int k)
{
    // Recordset::at is 0-based, so col(rs, 0, 5) reads field index 4 of the first row.
    return rs.at(r, k - 1).toString();
}

// "hospital number/admission number" of every row, in order, blank-separated.
std::string keys(const Recordset &rs, int hospCol, int idCol)
{
    // An empty recordset yields "", which equals joined({}), so a case that expects no rows
    // compares equal without a special branch.
    QStringList out;
    // Rows are kept in the order the procedure returned them, so a case also fails when the right
    // rows come back in a different order.
    for (int r = 0; r < rs.recordCount(); ++r)
        out << col(rs, r, hospCol) + QLatin1Char('/') + col(rs, r, idCol);
    return out.join(QLatin1Char(' ')).toStdString();
}

// Uses the same blank separator as keys() so that an expected list and a result compare as plain
// strings.
std::string joined(const QStringList &list)
{
    return list.join(QLatin1Char(' ')).toStdString();
}

}  // namespace

// Parameterised by backend; the same assertions must hold on every backend the instantiation at
// the end of the file supplies.
class SearchesTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    // Declared before db on purpose: members are built in declaration order, and db binds to
    // t.db(), so swapping the two lines would bind it to an unconstructed TestDatabase.
    TestDatabase t{GetParam()};
    platform::Database &db = t.db();

    // Every procedure here is called with text arguments only, as the windows pass them.
    Recordset call(const char *procedure, const QStringList &args)
    {
        return callWithTexts(db, procedure, args);
    }
};

// Keys are columns 5 and 13, the hospital number and the admission number. A patient's walk-in row
// shows WALKIN as its admission number.
TEST_P(SearchesTest, PackagePostingFindsEachVisitAndAWalkInRowPerPatient)
{
    struct Case {
        const char *name;
        QStringList args;  // search code, last, first, hospital number, control number, O/I, receivable
        QStringList expected;
    };
    // A "-" or "" in a box leaves that box out. With every box left out ("nothing given") nothing
    // is listed, and "I" in the O/I slot lists nothing for a name that lists two rows with "O".
    // The control-number cases show that a non-breaking space, lower case, an inner blank and a
    // fullwidth digit all still find C-26006.
    const QList<Case> cases = {
        {"last name with an apostrophe", {"0", "O'BRIEN", "", "-", "-", "O", "0"}, {"100002/500002B", "100002/WALKIN"}},
        {"last-name prefix", {"0", "DELA", "", "-", "-", "O", "0"},
         {"100001/500031B", "100001/500001B", "100001/WALKIN", "100004/500004B", "100004/WALKIN"}},
        {"first name narrows the last name", {"2", "DELA", "PED", "-", "-", "O", "0"}, {"100004/500004B", "100004/WALKIN"}},
        {"hospital number", {"0", "-", "", "100003", "-", "O", "0"}, {"100003/500003B", "100003/WALKIN"}},
        {"control number of a walk-in", {"1", "-", "", "-", "C-26006", "O", "0"}, {"100003/WALKIN"}},
        // Typed as it reads: blanks, small letters, a fullwidth digit.
        {"control number with blanks inside", {"1", "-", "", "-", "c-26\u00A0006", "O", "0"}, {"100003/WALKIN"}},
        {"control number with a blank and a wide digit", {"1", "-", "", "-", "C-2 600６", "O", "0"}, {"100003/WALKIN"}},
        {"control number of a cancelled registration", {"1", "-", "", "-", "C-26008", "O", "0"}, {}},
        {"nothing given", {"0", "-", "", "-", "-", "O", "0"}, {}},
        {"in-patients", {"0", "O'BRIEN", "", "-", "-", "I", "0"}, {}},
        {"lower case", {"0", "santos", "", "-", "-", "O", "0"}, {"100003/500003B", "100003/WALKIN"}},
    };
    // EXPECT rather than ASSERT, so every case runs and each failure names its case.
    for (const Case &c : cases) {
        const Recordset rs = call("VESTREL..spVes_SearchPatient_New", c.args);
        EXPECT_EQ(keys(rs, 5, 13), joined(c.expected)) << c.name;
    }
}

// Fixes the 13-column layout that the posting window reads by position, so moving a column breaks
// this test.
TEST_P(SearchesTest, PackagePostingRowCarriesItsRegistrationAtTheWindowsPlaces)
{
    const Recordset rs = call("VESTREL..spVes_SearchPatient_New", {"0", "O'BRIEN", "", "-", "-", "O", "0"});
    ASSERT_EQ(rs.recordCount(), 2);
    ASSERT_EQ(rs.fieldCount(), 13);
    // The visit: its open registration's control number (not the cancelled one's).
    EXPECT_EQ(col(rs, 0, 1), "O'BRIEN");
    EXPECT_EQ(col(rs, 0, 2), "PATRICK");
    EXPECT_EQ(col(rs, 0, 4), "C-26002");
    EXPECT_EQ(col(rs, 0, 6), "1");  // single
    EXPECT_EQ(col(rs, 0, 7), "M");
    // Column 8 read with 0-based index 7 and compared as a date, not as text.
    EXPECT_EQ(rs.at(0, 7).toDate(), QDate(1990, 7, 2));
    EXPECT_EQ(col(rs, 0, 9), "OILER");
    EXPECT_EQ(col(rs, 0, 11), "AR-1001");
    EXPECT_EQ(col(rs, 0, 12), "BLUEWAVE SHIPPING");
    // The walk-in row: his own walk-in registration, not SANTOS's.
    EXPECT_EQ(col(rs, 1, 4), "C-26007");
    EXPECT_EQ(col(rs, 1, 11), "AR-2019");
    EXPECT_EQ(col(rs, 1, 12), "BRASK CONSTRUCTION");
}

// Each pair maps a master civil-status code to the code expected in column 6. For example, master
// "4" gives "3", master "5" also gives "3", and both "0" and "1" give "1".
TEST_P(SearchesTest, CivilStatusComesInTheDepartmentsCodesAndReceivableNeedsAnAccount)
{
    // Master codes: 3 widow, 4 separated, 5 divorced, 0 child.
    const QList<QPair<QString, QString>> statuses = {{"0", "1"}, {"1", "1"}, {"2", "2"}, {"3", "4"}, {"4", "3"}, {"5", "3"}};
    int n = 0;
    for (const auto &[master, department] : statuses) {
        // The patients are 900000 to 900005; n++ yields the current value before incrementing, so
        // the first patient is 900000.
        const QString hosp = QStringLiteral("90000%1").arg(n++);
        db.exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName, CivilStatus) VALUES (?, ?, ?, ?)"),
                {hosp, "ZULUETA", "CASE" + master, master});
        db.exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate) VALUES (?, ?, ?)"),
                {hosp + "B", hosp, QDateTime(QDate(2026, 12, 14), QTime(9, 0))});
        const Recordset rs = call("VESTREL..spVes_SearchPatient_New", {"0", "-", "", hosp, "-", "O", "0"});
        // Two rows: the inserted visit and the walk-in row that every patient gets.
        ASSERT_EQ(rs.recordCount(), 2);
        EXPECT_EQ(col(rs, 0, 6), department) << "master code " << master.toStdString();
        // Paid by the patient: no account, so the receivable list leaves both rows out.
        EXPECT_EQ(call("VESTREL..spVes_SearchPatient_New", {"0", "-", "", hosp, "-", "O", "1"}).recordCount(), 0);
    }
    // With the receivable flag set, both of 100002's rows remain, since they carry an account.
    EXPECT_EQ(keys(call("VESTREL..spVes_SearchPatient_New", {"0", "O'BRIEN", "", "-", "-", "O", "1"}), 5, 13),
              joined({"100002/500002B", "100002/WALKIN"}));
}

// Either the account number or the company's code finds a company. An empty account finds nothing.
TEST_P(SearchesTest, CompanyListHoldsItsVisitsAndWalkIns)
{
    const QList<QPair<QString, QStringList>> cases = {
        // newest first
        {"AR-1001", {"100001/500031B", "100002/500002B", "100001/500001B"}},
        {"BWS", {"100001/500031B", "100002/500002B", "100001/500001B"}},  // the company's code names it too
        {"AR-2002", {"100003/WALKIN"}},
        {"D2", {"100003/WALKIN"}},
        {"AR-2019", {"100002/WALKIN"}},
        {"", {}},
    };
    for (const auto &[account, expected] : cases) {
        const Recordset rs = call("VESTREL..spVes_SearchByCompany", {account});
        EXPECT_EQ(keys(rs, 5, 13), joined(expected)) << account.toStdString();
        // The column count is only checked when there are rows, since an empty result need not
        // carry them.
        if (rs.recordCount() > 0) {
            EXPECT_GE(rs.fieldCount(), 13);
        }
    }
    const Recordset rs = call("VESTREL..spVes_SearchByCompany", {"AR-2019"});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(col(rs, 0, 4), "C-26007");
    EXPECT_EQ(col(rs, 0, 12), "BRASK CONSTRUCTION");
}

// Keys here are columns 5 and 9. Search code "0" matches a last-name prefix, so "BRIEN" finds
// nothing with it, while code "5" matches the text anywhere in the name. For spVes_SearchRequest,
// code "3" lists by account or company code, and code "4" narrows that list by last name.
TEST_P(SearchesTest, RequestSearchesListOpenRequestsWithTheirExaminer)
{
    struct Case {
        const char *procedure;
        QStringList args;
        QStringList expected;  // hospital number/admission number
    };
    const QList<Case> cases = {
        // newest first within a name
        {"VESTREL..spVes_SearchRequestForResult", {"0", "O'B", "", "-", "-", ""}, {"100002/WALKIN", "100002/500002B"}},
        {"VESTREL..spVes_SearchRequestForResult", {"5", "BRIEN", "", "-", "-", ""}, {"100002/WALKIN", "100002/500002B"}},
        {"VESTREL..spVes_SearchRequestForResult", {"0", "BRIEN", "", "-", "-", ""}, {}},
        {"VESTREL..spVes_SearchRequestForResult", {"1", "-", "", "-", "C-26006", ""}, {"100003/WALKIN"}},
        {"VESTREL..spVes_SearchRequestForResult", {"1", "-", "", "-", "C-26008", ""}, {}},  // cancelled
        {"VESTREL..spVes_SearchRequestForResult", {"0", "-", "", "-", "-", ""}, {}},
        {"VESTREL..spVes_SearchRequest", {"3", "", "", "", "", "AR-1002"}, {"100004/500004B", "100003/500003B"}},
        {"VESTREL..spVes_SearchRequest", {"3", "", "", "", "", "NSM"}, {"100004/500004B", "100003/500003B"}},
        {"VESTREL..spVes_SearchRequest", {"4", "DELA", "", "", "", "AR-1002"}, {"100004/500004B"}},
        {"VESTREL..spVes_SearchRequest", {"4", "", "", "", "", "B19"}, {"100002/WALKIN"}},
        {"VESTREL..spVes_SearchRequest", {"3", "", "", "", "", ""}, {}},
    };
    for (const Case &c : cases) {
        const Recordset rs = call(c.procedure, c.args);
        EXPECT_EQ(keys(rs, 5, 9), joined(c.expected)) << c.procedure << " " << c.args.join(',').toStdString();
    }
    // A single row with 11 fields, whose last six columns are then checked by position.
    const Recordset rs = call("VESTREL..spVes_SearchRequest", {"4", "O'BRIEN", "", "", "", "AR-2019"});
    ASSERT_EQ(rs.recordCount(), 1);
    ASSERT_EQ(rs.fieldCount(), 11);
    // A name anywhere lists the same columns, whichever way the engine finds it.
    EXPECT_EQ(call("VESTREL..spVes_SearchRequestForResult", {"5", "BRIEN", "", "-", "-", ""}).columns(), rs.columns());
    EXPECT_EQ(col(rs, 0, 4), "C-26007");
    EXPECT_EQ(col(rs, 0, 6), "AR-2019");
    EXPECT_EQ(col(rs, 0, 7), "BRASK CONSTRUCTION");
    EXPECT_EQ(col(rs, 0, 8), "107");
    EXPECT_EQ(col(rs, 0, 10), "D003");
    EXPECT_EQ(col(rs, 0, 11), "HALVORSEN, ERIK");
}

TEST_P(SearchesTest, OutPatientsWithTheirPlanAndAddress)
{
    // Out-patient rows have 14 columns. Column 10 is the plan (the company account of the newest
    // visit), followed by address columns 12 to 14.
    Recordset rs = call("VESTREL..spVes_SearchOutPatient", {"0", "SANTOS", "", "-", ""});
    ASSERT_EQ(rs.recordCount(), 1);
    ASSERT_EQ(rs.fieldCount(), 14);
    EXPECT_EQ(col(rs, 0, 4), "100003");
    EXPECT_EQ(col(rs, 0, 5), "1");
    EXPECT_EQ(col(rs, 0, 6), "F");
    EXPECT_EQ(col(rs, 0, 10), "AR-1002");  // the company of the newest visit
    EXPECT_EQ(col(rs, 0, 11), "NORTHSTAR MARINE");
    EXPECT_EQ(col(rs, 0, 12), "88 Rizal Ave.");
    EXPECT_EQ(col(rs, 0, 13), "Poblacion");
    EXPECT_EQ(col(rs, 0, 14), "SAN ROQUE, VELMAR");

    // A newer visit the patient pays: the plan column holds the hospital number.
    db.exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate) VALUES (?, ?, ?)"),
            {"500099B", "100003", QDateTime(QDate(2026, 12, 13), QTime(9, 0))});
    rs = call("VESTREL..spVes_SearchOutPatient", {"0", "-", "", "100003", ""});
    // One row per patient even with two visits. Column 9 follows the newest visit.
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(col(rs, 0, 10), "100003");
    EXPECT_EQ(col(rs, 0, 9), "500099B");

    // By company: the patients of that company's visits.
    rs = call("VESTREL..spVes_SearchOutPatient", {"2", "", "", "", "AR-1003"});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(col(rs, 0, 1), QString::fromUtf8("NUÑEZ"));
    // Code "2" with every box empty lists nothing.
    EXPECT_EQ(call("VESTREL..spVes_SearchOutPatient", {"2", "", "", "", ""}).recordCount(), 0);
    // Code "2" without an account is the first-name box's search.
    rs = call("VESTREL..spVes_SearchOutPatient", {"2", "-", "pedro", "-", ""});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(col(rs, 0, 1), "DELA ROSA");
    // Unlike package posting, this search returns no separate walk-in row: 100002 yields one row.
    EXPECT_EQ(call("VESTREL..spVes_SearchOutPatient", {"0", "O'BRIEN", "", "-", ""}).recordCount(), 1);
}

// The first argument is the admission number. For WALKIN, the optional second argument is the
// hospital number that says whose walk-in is meant. Without it, or for a patient with no walk-in
// registration (100001), there is no charge.
TEST_P(SearchesTest, ChargeCheckTellsWalkInsApart)
{
    struct Case {
        QStringList args;
        QString package;  // empty: no charge
    };
    const QList<Case> cases = {
        {{"500002B"}, "SEAFARER PRE-EMPLOYMENT PACKAGE"},  // the cancelled second registration is not a charge
        {{"500001B"}, "SEAFARER PRE-EMPLOYMENT PACKAGE"},
        {{"WALKIN"}, ""},  // which walk-in? nobody's
        {{"WALKIN", "100002"}, "BASIC PRE-EMPLOYMENT PACKAGE"},
        {{"WALKIN", "100003"}, "ANNUAL PHYSICAL EXAMINATION"},
        {{"WALKIN", "100001"}, ""},
        {{""}, ""},
        {{"O'NEIL"}, ""},
    };
    for (const Case &c : cases) {
        const Recordset rs = call("Vestrel..spVes_CheckIFCharge", c.args);
        // An empty result is mapped to an empty QString, so "no charge" compares equal to the
        // empty package of the case.
        EXPECT_EQ(rs.isEmpty() ? QString() : rs.text("Package"), c.package) << c.args.join(',').toStdString();
    }
}

TEST_P(SearchesTest, ResultSelectorsAndCompanyStoresComeFromTheirRegistrations)
{
    // Selector '3': the company's examinees with stored seafarer examinations.
    db.exec(QStringLiteral("INSERT INTO REGISTER.tbPhysicalExamination (HospNum, idnum, Lastname, Firstname, Middlename) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {"100002", "WALKIN", "O'BRIEN", "PATRICK", ""});
    db.exec(QStringLiteral("INSERT INTO REGISTER.tbPhysicalExamination (HospNum, idnum, Lastname, Firstname, Middlename) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {"100001", "500001B", "DELA CRUZ", "JUAN", "SANTOS"});
    // Selector "3" with B19 lists one examination. Only 100002's walk-in examination has a
    // registration under that code.
    Recordset rs = call("VESTREL..spVes_SearchResult", {"3", "", "", "", "", "B19"});
    ASSERT_EQ(rs.recordCount(), 1);  // the walk-in examination is O'BRIEN's, not SANTOS's (also a walk-in)
    EXPECT_EQ(col(rs, 0, 1), "O'BRIEN");
    EXPECT_EQ(col(rs, 0, 4), "C-26007");
    EXPECT_EQ(col(rs, 0, 5), "100002");
    // Keys are columns 5 and 4, giving hospital number/control number.
    EXPECT_EQ(keys(call("VESTREL..spVes_SearchResult", {"3", "", "", "", "", "AR-1001"}), 5, 4), "100001/C-26001");
    EXPECT_EQ(call("VESTREL..spVes_SearchResult", {"3", "", "", "", "", ""}).recordCount(), 0);

    // A store not registered lists nothing; once registered, it gets the arguments as sent.
    EXPECT_EQ(call("VESTREL..spVes_SearchResult", {"4", "", "", "100002", "", ""}).recordCount(), 0);
    EXPECT_EQ(call("VESTREL..spVes_SearchCompanyResult", {"1", "D2", "", "100003"}).recordCount(), 0);
    auto echo = [](platform::Database &, const QVariantList &args) {
        Recordset out({QStringLiteral("IDNum"), QStringLiteral("Args")});
        out.addValue(QStringLiteral("K1"));
        out.addValue(platform::argText(args, 0) + QLatin1Char('|') + platform::argText(args, 3));
        return out;
    };
    server::registerSearchResultSelector(QStringLiteral("4"), echo);
    // Registered under "d2" but reached with "D2" below, so company-store lookup does not depend
    // on case.
    server::registerCompanyResultStore(QStringLiteral("d2"), {echo, echo});
    EXPECT_EQ(call("VESTREL..spVes_SearchResult", {"4", "", "", "100002", "", ""}).text("Args"), "4|100002");
    // Arguments 0 and 3 are the search code "1" and the hospital number, passed as sent.
    EXPECT_EQ(call("VESTREL..spVes_SearchCompanyResult", {"1", "D2", "", "100003"}).text("Args"), "1|100003");
    // Code "7" lists nothing even with the D2 store registered.
    EXPECT_EQ(call("VESTREL..spVes_SearchCompanyResult", {"7", "D2", "", "100003"}).recordCount(), 0);
    // Registering empty callables clears both, and selector "4" then lists nothing again, as the
    // last check shows.
    server::registerSearchResultSelector(QStringLiteral("4"), {});
    server::registerCompanyResultStore(QStringLiteral("D2"), {});
    EXPECT_EQ(call("VESTREL..spVes_SearchResult", {"4", "", "", "100002", "", ""}).recordCount(), 0);
}

TEST_P(SearchesTest, SeafarerInquiryShowsEachExaminationWithItsOwnRegistration)
{
    // Recommendation codes F, X, U and P come back below as FIT, empty, UNFIT and PENDING.
    // Examiner D999 has no doctor, so that examination's column 4 is empty.
    const QList<QStringList> exams = {{"100002", "WALKIN", "O'BRIEN", "PATRICK", "F", "D003", "2026-12-10 12:00:00"},
                                      {"100003", "500003B", "SANTOS", "MARIA", "X", "D001", "2026-12-03 15:00:00"},
                                      {"100001", "500001B", "DELA CRUZ", "JUAN", "U", "D999", "2026-12-01 10:00:00"},
                                      {"100001", "500031B", "DELA CRUZ", "JUAN", "P", "D001", "2026-12-10 11:00:00"}};
    // TransDate is parsed with the same "yyyy-MM-dd HH:mm:ss" format the rows are written in.
    for (const QStringList &e : exams)
        db.exec(QStringLiteral("INSERT INTO REGISTER.tbPhysicalExamination (HospNum, idnum, Lastname, Firstname, Recommendation, "
                               "Examiner, TransDate) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {e[0], e[1], e[2], e[3], e[4], e[5], QDateTime::fromString(e[6], "yyyy-MM-dd HH:mm:ss")});
    struct Case {
        QStringList args;  // last name, first name, hospital number, as typed
        std::string expected;  // hospital number/control number
    };
    // A lower-case last name with a trailing blank still matches. 500031B has no registration, so
    // its key has an empty control number ("100001/").
    const QList<Case> cases = {
        {{"O'BRIEN", "", ""}, "100002/C-26007"},  // his walk-in registration, not SANTOS's
        {{"", "", "100003"}, "100003/C-26003"},
        {{"dela ", "", ""}, "100001/C-26001 100001/"},
        {{"", "PAT", ""}, "100002/C-26007"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keys(call("REGISTER..spReg_SearchExaminees", c.args), 5, 4), c.expected) << c.args.join(',').toStdString();
    // Nothing typed: every examination, in no promised order.
    QStringList all = QString::fromStdString(keys(call("REGISTER..spReg_SearchExaminees", {"", "", ""}), 5, 4)).split(' ');
    all.sort();
    EXPECT_EQ(joined(all), "100001/ 100001/C-26001 100002/C-26007 100003/C-26003");

    // 13 columns: column 1 is the admission number, column 12 the control number and column 13
    // empty.
    Recordset rs = call("REGISTER..spReg_PreviousResults", {"100002"});
    ASSERT_EQ(rs.recordCount(), 1);
    ASSERT_EQ(rs.fieldCount(), 13);
    EXPECT_EQ(col(rs, 0, 1), "WALKIN");
    EXPECT_EQ(col(rs, 0, 13), "");  // a walk-in stored before slips were kept still finds its registration
    EXPECT_EQ(col(rs, 0, 3), "FIT");
    EXPECT_EQ(col(rs, 0, 4), "HALVORSEN, ERIK");
    EXPECT_EQ(col(rs, 0, 6), "AR-2019");
    EXPECT_EQ(col(rs, 0, 7), "BRASK CONSTRUCTION");
    EXPECT_EQ(col(rs, 0, 12), "C-26007");
    rs = call("REGISTER..spReg_PreviousResults", {"100001"});
    // The earlier-dated 500001B examination (UNFIT) comes before 500031B (PENDING).
    ASSERT_EQ(rs.recordCount(), 2);  // oldest first
    EXPECT_EQ(col(rs, 0, 3), "UNFIT");
    EXPECT_EQ(col(rs, 0, 4), "");  // no such doctor
    EXPECT_EQ(col(rs, 1, 3), "PENDING");
    EXPECT_EQ(col(rs, 1, 6), "");  // no registration for that visit
    // Code X maps to no recommendation text.
    EXPECT_EQ(col(call("REGISTER..spReg_PreviousResults", {"100003"}), 0, 3), "");
    // An empty hospital number lists nothing, not every examination.
    EXPECT_EQ(call("REGISTER..spReg_PreviousResults", {""}).recordCount(), 0);
}

// One instance of every test per backend, named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, SearchesTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_searches
