#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

#include "platform/db/Database.h"
#include "platform/db/Procedures.h"
#include "server/Cancellation.h"
#include "server/MasterIndex.h"
#include "server/PatientSearch.h"
#include "server/ResultSearches.h"
#include "server/Worklist.h"
#include "support/TestDatabase.h"

namespace tst_searchcaps {

using platform::DbConfig;
using platform::Recordset;

// The lists of the search and inquiry windows stop at their length and read
// one row more, which tells the window that more matched: what each search
// returns is checked here, not what a grid shows (a grid stops at 1,000
// whatever it was given).
namespace {

constexpr int kListed = 1200;                  // examinees of one name and one company, more than a list holds
constexpr int kCut = platform::kListLimit + 1;  // the rows a cut list returns

// INSERT INTO `into` the rows of `select`, which reads i = 1 ... n.
QString numbered(const QString &into, int n, const QString &select)
{
    return QStringLiteral("INSERT INTO %1 WITH RECURSIVE N(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM N WHERE i < %2) %3 FROM N")
        .arg(into)
        .arg(n)
        .arg(select);
}

}  // namespace

class SearchCapsTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    TestDatabase t{GetParam()};
    platform::Database &db = t.db();

    // kListed patients named LISTED, each with a visit, a registration and a
    // charge line charged to LISTED COMPANY (LCO, account AR-LISTED), and a
    // seafarer, Quaylo and general examination of the visit.
    void SetUp() override
    {
        db.exec(QStringLiteral("INSERT INTO BUILD_FILE.tbCoCompany (CompanyID, Company, AccountNum, Status) "
                               "VALUES ('LCO', 'LISTED COMPANY', 'AR-LISTED', 'A')"));
        const QString hosp = QStringLiteral("'L' || (100000 + i)"), visit = QStringLiteral("'L' || (100000 + i) || 'B'"),
                      first = QStringLiteral("'F' || (100000 + i)");
        const QVariantList when{QDateTime(TestDatabase::kDemoDay.addDays(-3), QTime(9, 0))};
        db.exec(numbered(QStringLiteral("Patient_Data.tbMaster (HospNum, LastName, FirstName, MiddleName)"), kListed,
                         QStringLiteral("SELECT %1, 'LISTED', %2, 'M'").arg(hosp, first)));
        db.exec(numbered(QStringLiteral("Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate, CompanyID, AccountNum)"), kListed,
                         QStringLiteral("SELECT %1, %2, ?, 'LCO', 'AR-LISTED'").arg(visit, hosp)),
                when);
        db.exec(numbered(QStringLiteral("Vestrel.tbVestrelRequest (IDNum, HospNum, ControlNum, LastName, FirstName, MiddleName, "
                                        "AccountNum, Category, RefNum, Status, TransDate)"),
                         kListed,
                         QStringLiteral("SELECT %1, %2, 'LC-' || i, 'LISTED', %3, 'M', 'AR-LISTED', 'PKG-LISTED', 'LR-' || i, '', ?")
                             .arg(visit, hosp, first)),
                when);
        db.exec(numbered(QStringLiteral("Vestrel.tbVestrelCharges (HospNum, IDNum, RefNum, ItemID, Amount, AccountNum, TransDate, "
                                        "Status)"),
                         kListed, QStringLiteral("SELECT %1, %2, 'LR-' || i, 'CBC', 100, 'AR-LISTED', ?, ''").arg(hosp, visit)),
                when);
        db.exec(numbered(QStringLiteral("REGISTER.tbPhysicalExamination (HospNum, idnum, Lastname, Firstname, Middlename, TransDate)"),
                         kListed, QStringLiteral("SELECT %1, %2, 'LISTED', %3, 'M', ?").arg(hosp, visit, first)),
                when);
        for (const char *store : {"Vestrel.tbVestrelPEQuaylo", "Vestrel.tbVestrelPhysicalExam"})
            db.exec(numbered(QString::fromLatin1(store) + QStringLiteral(" (IDNum, HospNum, ControlNum, LastName, FirstName, MiddleName)"),
                             kListed, QStringLiteral("SELECT %1, %2, 'LC-' || i, 'LISTED', %3, 'M'").arg(visit, hosp, first)));
    }

    Recordset call(const char *procedure, const QStringList &args)
    {
        return callWithTexts(db, procedure, args);
    }
};

TEST_P(SearchCapsTest, EveryListStopsOneRowPastItsLength)
{
    struct Case {
        const char *what;
        const char *procedure;
        QStringList args;
    };
    const Case cases[] = {
        {"company result list", "VESTREL..spVes_SearchResult", {"3", "", "", "", "", "AR-LISTED"}},
        {"company result list by code", "VESTREL..spVes_SearchResult", {"3", "", "", "", "", "LCO"}},
        {"Quaylo company list", "VESTREL..spVes_SearchCompanyResult", {"0", "QUAY", "", ""}},
        {"Quaylo inquiry", "VESTREL..spVes_SearchResult", {"5", "LISTED", "", "", "", ""}},
        {"Quaylo inquiry, no name", "VESTREL..spVes_SearchResult", {"5", "", "", "", "", ""}},
        {"seafarer inquiry by name", "REGISTER..spReg_SearchExaminees", {"LISTED", "", ""}},
        {"seafarer inquiry, empty boxes", "REGISTER..spReg_SearchExaminees", {"", "", ""}},
        {"registrations' examinees", "VESTREL..spVes_SearchResult", {"2", "LISTED", "", "", "", ""}},
        {"general examinees", "VESTREL..spVes_SearchGeneralExaminees", {"LISTED", "", ""}},
        {"cancellation per package", "Vestrel..spVes_SearchRequestForCancellation", {"LISTED"}},
        {"cancellation per exam", "Vestrel..spVes_SearchRequestCancellationPerExam", {"LISTED"}},
        {"list of charges", "VESTREL..spVestrel_ListofCharges", {"LISTED", "0"}},
        {"requests for result", "VESTREL..spVes_SearchRequestForResult", {"0", "LISTED", "", "", "", ""}},
        {"company requests", "VESTREL..spVes_SearchRequest", {"3", "", "", "", "", "LCO"}},
        {"company requests by name", "VESTREL..spVes_SearchRequest", {"4", "LISTED", "", "", "", "LCO"}},
        {"company examinees for posting", "VESTREL..spVes_SearchByCompany", {"AR-LISTED"}},
        {"out-patients by name", "VESTREL..spVes_SearchOutPatient", {"0", "LISTED", "", "", ""}},
        {"out-patients of a company", "VESTREL..spVes_SearchOutPatient", {"2", "", "", "", "AR-LISTED"}},
        {"master patient index", "Patient_Data..sp_AOPD_MasterPatientSearch", {"LISTED", "", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(call(c.procedure, c.args).recordCount(), kCut) << c.what;
}

// A company of more registrations than the threshold has its examinations
// walked by name instead of read through its registrations: both ways list
// the same examinees, in name order, with their registration's control
// number, and stop at the list's length. Which way was taken shows in the
// list's plan: the table it reads first.
TEST_P(SearchCapsTest, TheCompanyResultListIsTheSameAtEveryCompanySize)
{
    // HUGE SHIPPING: one registration more than the threshold; every
    // seventh admission has an examination, named ZZ... so that it sorts
    // after LISTED, interleaved with examinations of another company's
    // admissions (LISTED COMPANY's), which are left out.
    const int registrations = server::kCompanyExamineeThreshold + 1;
    db.exec(QStringLiteral("INSERT INTO BUILD_FILE.tbCoCompany (CompanyID, Company, AccountNum, Status) "
                           "VALUES ('HCO', 'HUGE SHIPPING', 'AR-HUGE', 'A')"));
    db.exec(numbered(QStringLiteral("Vestrel.tbVestrelRequest (IDNum, HospNum, ControlNum, LastName, AccountNum, Status)"),
                     registrations,
                     QStringLiteral("SELECT 'H' || (100000 + i) || 'B', 'H' || (100000 + i), 'HC-' || i, 'X', 'AR-HUGE', "
                                    "CASE WHEN i = 14 THEN 'C' ELSE '' END")));
    db.exec(numbered(QStringLiteral("REGISTER.tbPhysicalExamination (HospNum, idnum, Lastname, Firstname, Middlename)"),
                     registrations / 7,
                     QStringLiteral("SELECT 'H' || (100000 + 7 * i), 'h' || (100000 + 7 * i) || 'b', 'ZZ', 'F' || (100000 + 7 * i), ''")));
    db.exec(QStringLiteral("UPDATE REGISTER.tbPhysicalExamination SET Lastname = 'ZZ', Firstname = 'F1' || SUBSTR(HospNum, 3) "
                           "WHERE HospNum LIKE 'L%'"));

    struct Case {
        const char *what;
        QString account;
        int rows;
        QString first, last;  // "hospital number/control number" of the first and the last row
        QString readFirst;    // the table the list's plan reads first (other than in a subquery)
    };
    const Case cases[] = {
        // Admission 14's registration is cancelled: its examination is not the company's.
        {"through the examinations", QStringLiteral("HCO"), kCut, QStringLiteral("H100007/HC-7"),
         QStringLiteral("H107014/HC-7014"), QStringLiteral("PhysicalExam")},
        {"through the registrations", QStringLiteral("AR-LISTED"), kCut, QStringLiteral("L100001/LC-1"),
         QStringLiteral("L101001/LC-1001"), QStringLiteral("VestrelRequest")},
    };
    for (const Case &c : cases) {
        Recordset rs;
        const QList<RanStatement> ran = statementsRun([&] { rs = call("VESTREL..spVes_SearchResult", {"3", "", "", "", "", c.account}); });
        QStringList plans;
        for (const RanStatement &s : ran)
            if (s.sql.contains(QLatin1String("tbPhysicalExamination")))
                plans << planOf(db, s);
        ASSERT_EQ(plans.size(), 1) << c.what;
        // Its tables and indexes by name: SQLite's "SCAN A USING INDEX
        // ixPhysicalExamNames", PostgreSQL's "Seq Scan on tbphysicalexamination a".
        const QRegularExpression table(QStringLiteral("PhysicalExam|VestrelRequest"), QRegularExpression::CaseInsensitiveOption);
        EXPECT_EQ(table.match(plans.first()).captured().toLower().toStdString(), c.readFirst.toLower().toStdString())
            << c.what << "\n" << plans.first().toStdString();
        ASSERT_EQ(rs.recordCount(), c.rows) << c.what;
        auto key = [&](int r) { return rs.at(r, 4).toString() + QLatin1Char('/') + rs.at(r, 3).toString(); };
        EXPECT_EQ(key(0), c.first) << c.what;
        EXPECT_EQ(key(rs.recordCount() - 1), c.last) << c.what;
        for (int r = 1; r < rs.recordCount(); ++r)
            ASSERT_LT(rs.at(r - 1, 1).toString(), rs.at(r, 1).toString()) << c.what << ", row " << r;
        // Row for row the examinations of the company's registrations that
        // are not cancelled, by name.
        const Recordset expected = db.query(
            QStringLiteral("SELECT A.HospNum, MAX(R.ControlNum) FROM REGISTER.tbPhysicalExamination A "
                           "JOIN Vestrel.tbVestrelRequest R ON R.IDNum = UPPER(A.idnum) AND R.HospNum = A.HospNum "
                           "WHERE R.AccountNum = COALESCE((SELECT AccountNum FROM BUILD_FILE.tbCoCompany WHERE CompanyID = ?), ?) "
                           "AND COALESCE(R.Status, '') <> 'C' GROUP BY A.Lastname, A.Firstname, A.Middlename, A.HospNum "
                           "ORDER BY UPPER(A.Lastname), UPPER(A.Firstname), A.Middlename, A.HospNum LIMIT %1")
                .arg(kCut),
            {c.account, c.account});
        ASSERT_EQ(expected.recordCount(), c.rows) << c.what;
        for (int r = 0; r < c.rows; ++r)
            ASSERT_EQ(key(r), expected.at(r, 0).toString() + QLatin1Char('/') + expected.at(r, 1).toString())
                << c.what << ", row " << r;
    }
}

// A common name's registrations are walked newest first on the date index
// instead of read by name and sorted: both list the newest first, the later
// slip first on the same day, and stop at the list's length.
TEST_P(SearchCapsTest, CancellationPerPackageListsTheNewestAtEveryNameSize)
{
    auto expectNewestFirst = [&](const char *what) {
        const Recordset rs = call("Vestrel..spVes_SearchRequestForCancellation", {"listed"});
        const Recordset all = db.query(QStringLiteral("SELECT RefNum FROM Vestrel.tbVestrelRequest WHERE LastName = 'LISTED' "
                                                      "ORDER BY TransDate DESC, RefNum DESC"));
        ASSERT_EQ(rs.recordCount(), kCut) << what;
        for (int r = 0; r < kCut; ++r)
            ASSERT_EQ(rs.at(r, 4).toString(), all.at(r, 0).toString()) << what << ", row " << r;
    };
    expectNewestFirst("read by name");
    // Registrations of three days, one of them newer than the fixture's.
    const QDateTime day = QDateTime(TestDatabase::kDemoDay, QTime(8, 0));
    const QDateTime days[] = {day, day.addDays(-10), day.addDays(-3).addSecs(3600)};
    for (int d = 0; d < 3; ++d)
        db.exec(numbered(QStringLiteral("Vestrel.tbVestrelRequest (IDNum, HospNum, ControlNum, LastName, FirstName, AccountNum, "
                                        "Category, RefNum, Status, TransDate)"),
                         1700,
                         QStringLiteral("SELECT 'W%1-' || i || 'B', 'W%1-' || i, 'WC-' || i, 'LISTED', 'W', 'AR-LISTED', "
                                        "'PKG-LISTED', 'WR%1-' || i, CASE WHEN i % 5 = 0 THEN 'C' ELSE '' END, ?")
                             .arg(d)),
                {days[d]});
    expectNewestFirst("walked by date");
}

// A name's charge lines are read on their keys: the one last name a text
// begins as its own range, a prefix of more read by name and sorted, or
// walked newest first when common. Every way lists each line of the name
// once, newest first, the later slip first on the same day and a slip's
// items in order, and stops at the list's length.
TEST_P(SearchCapsTest, CancellationPerExamListsTheNewestLinesAtEveryNameSize)
{
    auto expectNewestFirst = [&](const char *typed, const char *what) {
        const Recordset rs = call("Vestrel..spVes_SearchRequestCancellationPerExam", {typed});
        const Recordset all = db.query(QStringLiteral(
            "SELECT X.ChargeID FROM Vestrel.tbVestrelCharges X WHERE EXISTS (SELECT 1 FROM Vestrel.tbVestrelRequest R "
            "WHERE R.IDNum = X.IDNum AND R.HospNum = X.HospNum AND UPPER(R.LastName) LIKE ?) "
            "ORDER BY X.TransDate DESC, X.RefNum DESC, X.ItemID"),
            {QString::fromLatin1(typed).toUpper() + QLatin1Char('%')});
        ASSERT_EQ(rs.recordCount(), kCut) << what;
        for (int r = 0; r < kCut; ++r)
            ASSERT_EQ(rs.textAt(r, "ChargeID"), all.at(r, 0).toString()) << what << ", row " << r;
    };
    // The newest admission of the fixture registered a second time under
    // another name a prefix also finds: its line is listed once.
    db.exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, LastName, RefNum, Status) "
                           "VALUES ('L101200B', 'L101200', 'LISTA', 'LR-1200', '')"));
    // Other last names beginning LIST, a newer line each.
    const QString other = QStringLiteral("'Z' || i || 'B', 'Z' || i");
    db.exec(numbered(QStringLiteral("Vestrel.tbVestrelRequest (IDNum, HospNum, LastName, RefNum, Status)"), 21,
                     QStringLiteral("SELECT %1, 'LISTZ' || i, 'ZR-' || i, ''").arg(other)));
    db.exec(numbered(QStringLiteral("Vestrel.tbVestrelCharges (IDNum, HospNum, RefNum, ItemID, Amount, TransDate, Status)"),
                     21, QStringLiteral("SELECT %1, 'ZR-' || i, 'ECG', 100, ?, ''").arg(other)),
            {QDateTime(TestDatabase::kDemoDay.addDays(-2), QTime(9, 0))});
    expectNewestFirst("listed", "one last name");
    expectNewestFirst("list", "read by name");
    // Registrations of three days, one of them newer than the fixture's,
    // two lines each on the slip (XRAY after CBC).
    const int perDay = server::kPerExamNameThreshold / 6 + 1;
    const QDateTime day = QDateTime(TestDatabase::kDemoDay, QTime(8, 0));
    const QDateTime days[] = {day, day.addDays(-10), day.addDays(-3).addSecs(3600)};
    for (int d = 0; d < 3; ++d) {
        const QString admission = QStringLiteral("'W%1-' || i || 'B', 'W%1-' || i").arg(d);
        db.exec(numbered(QStringLiteral("Vestrel.tbVestrelRequest (IDNum, HospNum, LastName, RefNum, Status, TransDate)"), perDay,
                         QStringLiteral("SELECT %1, 'LISTED', 'WR%2-' || i, '', ?").arg(admission).arg(d)),
                {days[d]});
        for (const char *item : {"XRAY", "CBC"})
            db.exec(numbered(QStringLiteral("Vestrel.tbVestrelCharges (IDNum, HospNum, RefNum, ItemID, Amount, TransDate, Status)"),
                             perDay,
                             QStringLiteral("SELECT %1, 'WR%2-' || i, '%3', 100, ?, CASE WHEN i % 5 = 0 THEN 'C' ELSE '' END")
                                 .arg(admission)
                                 .arg(d)
                                 .arg(QLatin1String(item))),
                    {days[d]});
    }
    expectNewestFirst("listed", "one common last name");
    expectNewestFirst("list", "walked by date");
}

// A common middle name given alone is walked in name order instead of read
// by that name and sorted: both list by last and first name and stop at the
// list's length.
TEST_P(SearchCapsTest, TheMasterIndexListsAMiddleNameInNameOrderAtEverySize)
{
    auto expectByName = [&](const char *middle, const char *what) {
        const Recordset rs = call("Patient_Data..sp_AOPD_MasterPatientSearch", {"", "", middle});
        const Recordset all = db.query(QStringLiteral("SELECT HospNum FROM Patient_Data.tbMaster WHERE MiddleName LIKE ? "
                                                      "ORDER BY LastName, FirstName, HospNum"),
                                       {QString::fromLatin1(middle) + QLatin1Char('%')});
        ASSERT_EQ(rs.recordCount(), std::min(kCut, all.recordCount())) << what;
        for (int r = 0; r < rs.recordCount(); ++r)
            ASSERT_EQ(rs.at(r, 3).toString(), all.at(r, 0).toString()) << what << ", row " << r;
    };
    expectByName("M", "read by the middle name");
    // As many more of a middle name beginning "MID", under last names
    // before and after the fixture's LISTED.
    db.exec(numbered(QStringLiteral("Patient_Data.tbMaster (HospNum, LastName, FirstName, MiddleName)"),
                     server::kMasterMiddleNameThreshold,
                     QStringLiteral("SELECT 'N' || (100000 + i), CASE WHEN i % 2 = 0 THEN 'ABAD' ELSE 'ZAMORA' END, "
                                    "'G' || (100000 + (i * 7) % 1000), 'MIDDLETON'")));
    expectByName("MID", "walked in name order");
    expectByName("M", "walked, the fixture's among them");
}

// A last name with a first name is read one last name at a time when the
// typed one begins few, as one range when it begins many: both list by last
// and first name and stop at the list's length.
TEST_P(SearchCapsTest, TheMasterIndexListsALastAndFirstNameInNameOrderHoweverManyLastNamesMatch)
{
    // Beside the fixture's LISTED (first names F100001 ...): LISTEDA and
    // LISTEDB, first names F2... and G...; LISTX1 ... LISTX25, more last
    // names than are read apart; two spelt in small letters.
    db.exec(numbered(QStringLiteral("Patient_Data.tbMaster (HospNum, LastName, FirstName, MiddleName)"), 600,
                     QStringLiteral("SELECT 'N' || (100000 + i), CASE WHEN i % 2 = 0 THEN 'LISTEDA' ELSE 'LISTEDB' END, "
                                    "CASE WHEN i % 3 = 0 THEN 'G' ELSE 'F2' END || (1000 - i % 50), ''")));
    db.exec(numbered(QStringLiteral("Patient_Data.tbMaster (HospNum, LastName, FirstName, MiddleName)"),
                     server::kLastNamesApart + 5,
                     QStringLiteral("SELECT 'X' || (100000 + i), 'LISTX' || i, 'F' || i, ''")));
    // Spelt as typed by hand, among the capitals.
    db.exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName, MiddleName) VALUES "
                           "('Y100001', 'Listeda', 'g5', ''), ('Y100002', 'listedc', 'G1', '')"));
    struct Case {
        const char *last, *first;
    };
    const Case cases[] = {{"LISTED", "F"}, {"listed", "f2"}, {"LISTED", "G"}, {"LISTEDB", "G9"}, {"LISTX", "F"},
                          {"LIST", "F1"}, {"LISTED", "Q"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.last) + " " + c.first);
        const Recordset rs = call("Patient_Data..sp_AOPD_MasterPatientSearch", {c.last, c.first, ""});
        const Recordset all = db.query(QStringLiteral("SELECT HospNum FROM Patient_Data.tbMaster WHERE UPPER(LastName) LIKE ? "
                                                      "AND UPPER(FirstName) LIKE ? ORDER BY UPPER(LastName), UPPER(FirstName), HospNum"),
                                       {QString::fromLatin1(c.last).toUpper() + QLatin1Char('%'),
                                        QString::fromLatin1(c.first).toUpper() + QLatin1Char('%')});
        ASSERT_EQ(rs.recordCount(), std::min(kCut, all.recordCount()));
        for (int r = 0; r < rs.recordCount(); ++r)
            ASSERT_EQ(rs.at(r, 3).toString(), all.at(r, 0).toString()) << "row " << r;
    }
}

// Each count that chooses a list's road stops at its threshold: where more
// rows match, it answers the threshold itself. A count that went on would
// choose the same road, and cost every match before the list.
TEST_P(SearchCapsTest, TheCountsBeforeAListStopAtTheirThreshold)
{
    // More patients than any threshold, named COUNTA and COUNTB, each with
    // a visit, a registration of LISTED COMPANY and a charge line.
    const int many = server::kPatientNameThreshold + 1;
    const QString hosp = QStringLiteral("'K' || (100000 + i)"), visit = QStringLiteral("'K' || (100000 + i) || 'B'"),
                  last = QStringLiteral("CASE WHEN i % 2 = 0 THEN 'COUNTA' ELSE 'COUNTB' END");
    const QVariantList when{QDateTime(TestDatabase::kDemoDay.addDays(-3), QTime(10, 0))};
    db.exec(numbered(QStringLiteral("Patient_Data.tbMaster (HospNum, LastName, FirstName, MiddleName)"), many,
                     QStringLiteral("SELECT %1, %2, 'F', ''").arg(hosp, last)));
    db.exec(numbered(QStringLiteral("Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate, CompanyID, AccountNum)"), many,
                     QStringLiteral("SELECT %1, %2, ?, 'LCO', 'AR-LISTED'").arg(visit, hosp)),
            when);
    db.exec(numbered(QStringLiteral("Vestrel.tbVestrelRequest (IDNum, HospNum, LastName, FirstName, AccountNum, RefNum, Status, "
                                    "TransDate)"),
                     many, QStringLiteral("SELECT %1, %2, %3, 'F', 'AR-LISTED', 'KR-' || i, '', ?").arg(visit, hosp, last)),
            when);
    db.exec(numbered(QStringLiteral("Vestrel.tbVestrelCharges (HospNum, IDNum, RefNum, ItemID, Amount, TransDate, Status)"), many,
                     QStringLiteral("SELECT %1, %2, 'KR-' || i, 'CBC', 100, ?, ''").arg(hosp, visit)),
            when);
    // The company's count goes further on PostgreSQL (to the bound of its
    // hashed walk): as many more registrations of the company as that needs.
    if (server::companyExamineeCountBound(db) > many)
        db.exec(numbered(QStringLiteral("Vestrel.tbVestrelRequest (IDNum, HospNum, LastName, FirstName, AccountNum, RefNum, Status, "
                                        "TransDate)"),
                         server::companyExamineeCountBound(db) - many,
                         QStringLiteral("SELECT 'KX' || i || 'B', 'KX' || i, 'OTHER', 'F', 'AR-LISTED', 'KXR-' || i, '', ?")),
                when);
    struct Case {
        const char *what;
        std::function<void()> run;
        int threshold;
    };
    auto procedure = [this](const char *name, const QStringList &args) { return [this, name, args] { call(name, args); }; };
    auto patients = [this](const char *lastName, const char *firstName) {
        return [this, lastName, firstName] {
            server::searchPatientVisits(db, {QString::fromLatin1(lastName), QString::fromLatin1(firstName), QString()});
        };
    };
    const Case cases[] = {
        {"per-exam cancellation", procedure("Vestrel..spVes_SearchRequestCancellationPerExam", {"COUNT"}),
         server::kPerExamNameThreshold},
        {"per-package cancellation", procedure("Vestrel..spVes_SearchRequestForCancellation", {"COUNT"}),
         server::kPerPackageNameThreshold},
        {"patient search, last name", patients("COUNT", ""), server::kPatientNameThreshold},
        {"patient search, first name", patients("", "F"), server::kPatientNameThreshold},
        {"worklist", [this] { server::searchWorklist(db, TestDatabase::kDemoDay.addDays(-5), QString(), QStringLiteral("POSTENTRY")); },
         server::kWorklistVisitThreshold},
        {"company inquiry", procedure("VESTREL..spVes_SearchResult", {"3", "", "", "", "", "AR-LISTED"}),
         server::companyExamineeCountBound(db)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<RanStatement> counts = countsRun(c.run);
        ASSERT_EQ(counts.size(), 1);
        EXPECT_EQ(db.scalar(counts.first().sql, counts.first().params).toInt(), c.threshold) << counts.first().sql.toStdString();
    }
}

// A company of more registrations than the inquiry walks through (between
// the threshold and PostgreSQL's bound of its hashed walk) lists the same
// examinees as before its other registrations came: every registration
// counts, those that come first by number too.
TEST_P(SearchCapsTest, ACompanyOfManyRegistrationsListsEveryExamineeOfThem)
{
    const QStringList args{"3", "", "", "", "", "AR-LISTED"};
    const Recordset before = call("VESTREL..spVes_SearchResult", args);
    ASSERT_EQ(before.recordCount(), kCut);
    // Registrations without examinations, numbered before the examinees'.
    const int others = server::kCompanyExamineeThreshold + 2000;
    ASSERT_LT(kListed + others, server::kCompanyHashedWalkUpTo);
    {
        platform::Transaction tx(db);
        db.exec(numbered(QStringLiteral("Vestrel.tbVestrelRequest (IDNum, HospNum, LastName, FirstName, AccountNum, RefNum, Status, "
                                        "TransDate)"),
                         others, QStringLiteral("SELECT 'A' || (100000 + i) || 'B', 'A' || (100000 + i), 'OTHER', 'F', "
                                                "'AR-LISTED', 'AR-' || i, '', ?")),
                {QDateTime(TestDatabase::kDemoDay.addDays(-4), QTime(8, 0))});
        tx.commit();
    }
    const Recordset after = call("VESTREL..spVes_SearchResult", args);
    ASSERT_EQ(after.recordCount(), before.recordCount());
    for (int r = 0; r < after.recordCount(); ++r)
        for (int c = 0; c < after.fieldCount(); ++c)
            ASSERT_EQ(after.at(r, c).toString(), before.at(r, c).toString()) << "row " << r << ", column " << c;
}

INSTANTIATE_TEST_SUITE_P(Backends, SearchCapsTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_searchcaps
