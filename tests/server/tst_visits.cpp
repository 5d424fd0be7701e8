/*
 * Tests the out-patient visit procedures the way the registration window and the master patient
 * index call them: arguments by position, results read by column name. masterArgs and visitArgs
 * fill every position with its own placeholder ("M7", "V12") and override only the fields the
 * procedures check, so a value landing in the wrong column shows up as the wrong placeholder.
 * registerNew draws a hospital number and a visit number from the counters, then saves the master
 * record and the visit in one transaction. The tests then follow a visit through reads, the
 * same-day lookup, editing, revoke and restore, the pending-bill check, refused writes, searches
 * and the daily census report.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QMap>

#include "app/ReportService.h"
#include "platform/db/Database.h"
#include "support/TestDatabase.h"

namespace tst_visits {

using platform::DbConfig;
using platform::DbError;
using platform::Recordset;

// The out-patient visit procedures as the registration window and the
// master patient index call them: arguments by position, columns by name.

namespace {

// Procedure names are written with the database and the object separated by "..", as the windows
// pass them.
const QString kMaster = QStringLiteral("Patient_Data..sp_Ostrevanic_Update_TbMaster");
const QString kVisit = QStringLiteral("Patient_Data..sp_Ostrevanic_Update_tbOutpatient");
const QString kLoadMaster = QStringLiteral("Patient_Data..sp_aopd_Load_TbMaster");
const QString kLoadVisit = QStringLiteral("VesTrel..spVes_LoadOutPatient");
const QString kToday = QStringLiteral("Patient_Data..sp_aopd_Check_if_admitted_today");
const QString kRevoke = QStringLiteral("Patient_Data..sp_Ostrevanic_RevokeOutPatient");
const QString kRestore = QStringLiteral("Patient_Data..sp_Ostrevanic_RestoreOutPatient");
const QString kBill = QStringLiteral("billing..sp_OPD_ComputeHospitalBill");
const QString kSearch = QStringLiteral("Patient_Data..sp_AOPD_MasterPatientSearch");
const QString kSearchByHospNum = QStringLiteral("Patient_Data..sp_AOPD_MasterPatientSearch_ByHospNum");

// For example, February 29, 1988 becomes "02/29/1988", the date form both saves and the same-day
// lookup take.
QString mmddyyyy(const QDate &d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }

// The 28 values of the master-record save, numbered from 1 as the window
// sends them; every value distinct so that two swapped places show.
QVariantList masterArgs(const QString &hospNum, const QString &idNum, const QMap<int, QString> &changes = {})
{
    QVariantList args;
    for (int n = 1; n <= 28; ++n)
        args << QStringLiteral("M%1").arg(n);
    // Indexes are zero-based, one below the window's numbering: position 1 is the hospital number
    // and position 15 (args[14]) the visit number.
    args[0] = hospNum;
    args[6] = QStringLiteral("4100");   // zip code
    args[7] = QStringLiteral("F");      // sex
    // A leap day, read back at the end as 1988-02-29, so a day/month mix-up or a rejected leap day
    // would fail the test.
    args[8] = QStringLiteral("02/29/1988");
    args[10] = QStringLiteral("38");    // age
    args[14] = idNum;
    args[23] = QStringLiteral("2");     // civil status
    // Positions 26 to 28 are sent empty.
    args[25] = args[26] = args[27] = QString();
    // Keys are 1-based positions from 1 to 28; for example, {2, "O'BRIEN"} replaces args[1], the
    // last name.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        args[it.key() - 1] = it.value();
    return args;
}

// The 20 values of the visit save, numbered from 1.
QVariantList visitArgs(const QString &hospNum, const QString &idNum, const QMap<int, QString> &changes = {})
{
    QVariantList args;
    for (int n = 1; n <= 20; ++n)
        args << QStringLiteral("V%1").arg(n);
    // Position 1 is the hospital number and position 2 the visit number; both must match what
    // masterArgs was given for the same patient.
    args[0] = hospNum;
    args[1] = idNum;
    args[2] = QStringLiteral("AR-1002");   // account of NORTHSTAR MARINE
    args[10] = QStringLiteral("D002 ");    // the second doctor arrives with a blank behind
    args[11] = QStringLiteral("C");
    args[12] = QStringLiteral("W");
    // Position 17, the patient type, is read back from the visit row as PatientType "N".
    args[16] = QStringLiteral("N");
    // Never stored: the visit row keeps the session user, which the tests check as EMP07 or EMP09.
    args[17] = QStringLiteral("SOMEONE-ELSE");  // the user the client claims
    // Today's date at 02:05 PM; it is read back as AdmDate at 14:05, with TimeIn "14:05".
    args[18] = mmddyyyy(QDate::currentDate()) + QStringLiteral(" 02:05 PM");
    for (auto it = changes.begin(); it != changes.end(); ++it)
        args[it.key() - 1] = it.value();
    return args;
}

}  // namespace

class VisitsTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    // The user every save records, unless a test changes it.
    void SetUp() override { db().setSessionUser(QStringLiteral("EMP07")); }
    platform::Database &db() { return t.db(); }

    // Registers a new patient's visit as the window does: the numbers are
    // drawn first, then both writes go in one transaction.
    std::pair<QString, QString> registerNew(const QMap<int, QString> &master = {}, const QMap<int, QString> &visit = {})
    {
        // The hospital number comes from its own counter, and the visit number is the other
        // counter's value with "B" appended.
        const QString hospNum = db().call(QStringLiteral("Patient_Data..sp_adm_GetNewHospNum")).text(QStringLiteral("HospNum"));
        const QString idNum = db().call(QStringLiteral("Patient_Data..sp_aopd_GetNewOPDID")).text(QStringLiteral("IdNum"))
                              + QStringLiteral("B");
        // Both saves run inside the transaction, and it is committed only after both calls return.
        platform::Transaction tx(db());
        db().call(kMaster, masterArgs(hospNum, idNum, master));
        db().call(kVisit, visitArgs(hospNum, idNum, visit));
        tx.commit();
        return {hospNum, idNum};
    }
    // The table text is appended after FROM as is, so a caller may add a WHERE clause, as the edit
    // test does.
    int count(const QString &table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    // Reads OPDStatus straight from the table rather than through a load procedure, so revoke and
    // restore can be checked directly.
    QString status(const QString &idNum)
    {
        return db().query(QStringLiteral("SELECT OPDStatus FROM Patient_Data.tbOutPatient WHERE IDNum = ?"), {idNum})
            .text(QStringLiteral("OPDStatus"));
    }

    TestDatabase t{GetParam()};
};

TEST_P(VisitsTest, EachArgumentComesBackInTheColumnTheWindowReads)
{
    const auto [hospNum, idNum] = registerNew({{2, QStringLiteral("O'BRIEN")}});
    const Recordset master = db().call(kLoadMaster, {hospNum});
    const Recordset visit = db().call(kLoadVisit, {idNum});
    ASSERT_EQ(master.recordCount(), 1);
    ASSERT_EQ(visit.recordCount(), 1);

    struct Case { const Recordset *rs; const char *column; const char *expected; };
    // Master positions 16 to 23 and 25 (guarantor and informant) come back on the visit load
    // rather than the master load. Province is not any argument's value, Company follows from
    // account AR-1002, DoctorID2 comes back without its trailing blank, and OPDStatus and
    // BloodType are empty on a new visit.
    const Case cases[] = {
        {&master, "LastName", "O'BRIEN"}, {&master, "FirstName", "M3"}, {&master, "MiddleName", "M4"},
        {&master, "HouseStreet", "M5"}, {&master, "Barangay", "M6"}, {&master, "ZipCode", "4100"},
        {&master, "Province", "VELMAR CITY, VELMAR"}, {&master, "Sex", "F"}, {&master, "telnum", "M10"},
        {&master, "Age", "38"}, {&master, "Employer", "M12"}, {&master, "EmployerAddress", "M13"},
        {&master, "EmployerTelNum", "M14"}, {&master, "CivilStatus", "2"},
        {&visit, "GuarantorName", "M16"}, {&visit, "GuarantorAddress", "M17"}, {&visit, "GuarantorTelnum", "M18"},
        {&visit, "GuarantorEmployer", "M19"}, {&visit, "InformantName", "M20"}, {&visit, "InformantAddress", "M21"},
        {&visit, "InformantRelation", "M22"}, {&visit, "InformantTelNum", "M23"},
        {&visit, "GuarantorEmployerAddress", "M25"},
        {&visit, "AccountNum", "AR-1002"}, {&visit, "Company", "NORTHSTAR MARINE"}, {&visit, "Remarks", "V4"},
        {&visit, "ServiceID1", "V5"}, {&visit, "ServiceID2", "V6"}, {&visit, "ServiceID3", "V7"},
        {&visit, "ServiceID4", "V8"}, {&visit, "ServiceID5", "V9"}, {&visit, "DoctorID1", "V10"},
        {&visit, "DoctorID2", "D002"}, {&visit, "HospPlan", "C"}, {&visit, "Consultationtype", "W"},
        {&visit, "Weight", "V14"}, {&visit, "Temperature", "V15"}, {&visit, "BloodPressure", "V16"},
        {&visit, "PackageId", "V20"}, {&visit, "OPDStatus", ""}, {&visit, "BloodType", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.rs->text(QString::fromLatin1(c.column)), QString::fromLatin1(c.expected)) << c.column;
    EXPECT_EQ(platform::toDateTime(master.value(QStringLiteral("Birthdate"))).date(), QDate(1988, 2, 29));
    EXPECT_EQ(platform::toDateTime(visit.value(QStringLiteral("AdmDate"))),
              QDateTime(QDate::currentDate(), QTime(14, 5)));
    // Only the date is compared.
    EXPECT_EQ(platform::toDateTime(visit.value(QStringLiteral("CurrentDate"))).date(), QDate::currentDate());

    // What only the visit row keeps: who registered it and the patient type.
    const Recordset row = db().query(QStringLiteral("SELECT UserID, PatientType, CompanyID, TimeIn FROM Patient_Data.tbOutPatient WHERE IDNum = ?"), {idNum});
    EXPECT_EQ(row.text(QStringLiteral("UserID")), "EMP07");
    EXPECT_EQ(row.text(QStringLiteral("PatientType")), "N");
    // CompanyID is not sent: with account AR-1002 the row gets "NSM".
    EXPECT_EQ(row.text(QStringLiteral("CompanyID")), "NSM");  // the census groups visits by it
    EXPECT_EQ(row.text(QStringLiteral("TimeIn")), "14:05");

    // The worklist's key follows the visit and its patient's name.
    const Recordset key = db().query(QStringLiteral("SELECT LastName, HasName, AdmDate FROM Patient_Data.tbWorklistKey WHERE IDNum = ?"), {idNum});
    ASSERT_EQ(key.recordCount(), 1);
    EXPECT_EQ(key.text(QStringLiteral("LastName")), "O'BRIEN");
    EXPECT_EQ(platform::toDateTime(key.value(QStringLiteral("AdmDate"))), QDateTime(QDate::currentDate(), QTime(14, 5)));
}

TEST_P(VisitsTest, TodaysVisitIsFoundEditedAndKeepsWhatOnlyRegistrationSets)
{
    const auto [hospNum, idNum] = registerNew();
    const Recordset today = db().call(kToday, {hospNum, mmddyyyy(QDate::currentDate())});
    ASSERT_EQ(today.recordCount(), 1);
    EXPECT_EQ(today.text(QStringLiteral("IDNum")), idNum);
    // Built as "last, first middle" from positions 2, 3 and 4, which here still hold their
    // placeholders.
    EXPECT_EQ(today.text(QStringLiteral("PatientsName")), "M2, M3 M4");
    // The day before finds nothing, so the lookup is limited to the day asked for.
    EXPECT_TRUE(db().call(kToday, {hospNum, mmddyyyy(QDate::currentDate().addDays(-1))}).isEmpty());

    // The edit comes from another clerk, whose window still holds a stale
    // patient type; the visit keeps the type it was registered with.
    db().setSessionUser(QStringLiteral("EMP09"));
    platform::Transaction tx(db());
    // The first name (position 3) and the guarantor (position 16) are changed.
    db().call(kMaster, masterArgs(hospNum, idNum, {{3, QStringLiteral("MARIE")}, {16, QStringLiteral("NEW GUARANTOR")}}));
    // The account is cleared, the remarks changed, the second doctor sent as one blank and the
    // patient type left empty; the blank doctor is read back as empty.
    db().call(kVisit, visitArgs(hospNum, idNum, {{3, QString()}, {4, QStringLiteral("EDITED")}, {11, QStringLiteral(" ")}, {17, QString()}}));
    tx.commit();

    // Still one visit for this patient: the second save updated the existing row instead of adding
    // one.
    EXPECT_EQ(count(QStringLiteral("Patient_Data.tbOutPatient WHERE HospNum = '") + hospNum + QLatin1Char('\'')), 1);
    const Recordset visit = db().call(kLoadVisit, {idNum});
    EXPECT_EQ(visit.text(QStringLiteral("Remarks")), "EDITED");
    EXPECT_EQ(visit.text(QStringLiteral("GuarantorName")), "NEW GUARANTOR");
    EXPECT_EQ(visit.text(QStringLiteral("DoctorID2")), "");
    EXPECT_EQ(visit.text(QStringLiteral("AccountNum")), "");
    EXPECT_EQ(visit.text(QStringLiteral("Company")), "");
    EXPECT_EQ(db().call(kLoadMaster, {hospNum}).text(QStringLiteral("FirstName")), "MARIE");
    const Recordset row = db().query(QStringLiteral("SELECT UserID, PatientType FROM Patient_Data.tbOutPatient WHERE IDNum = ?"), {idNum});
    EXPECT_EQ(row.text(QStringLiteral("UserID")), "EMP09");
    // The empty patient type did not overwrite the "N" set at registration, while UserID became
    // the editing clerk EMP09.
    EXPECT_EQ(row.text(QStringLiteral("PatientType")), "N");
}

// A day runs from its midnight up to, not including, the next one: a visit
// a second before midnight and one at midnight each belong to their own day.
TEST_P(VisitsTest, TheVisitOfTheDayIsLookedForFromMidnightToMidnight)
{
    const QDate day(2026, 12, 16);
    const QString hospNum = QStringLiteral("100003");
    // One visit is at 23:59:59 on the day and the other exactly at midnight the next day, both for
    // patient 100003.
    db().exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate) VALUES (?, ?, ?), (?, ?, ?)"),
              {QStringLiteral("610001B"), hospNum, QDateTime(day, QTime(23, 59, 59)), QStringLiteral("610002B"), hospNum,
               QDateTime(day.addDays(1), QTime(0, 0))});
    struct Case { QDate asked; QStringList found; };
    // Each asked day must find exactly its own visit; the day before and two days after find none.
    const Case cases[] = {
        {day.addDays(-1), {}},
        {day, {QStringLiteral("610001B")}},
        {day.addDays(1), {QStringLiteral("610002B")}},
        {day.addDays(2), {}},
    };
    for (const Case &c : cases) {
        const Recordset rs = db().call(kToday, {hospNum, mmddyyyy(c.asked)});
        QStringList found;
        for (int i = 0; i < rs.recordCount(); ++i)
            found << rs.textAt(i, QStringLiteral("IDNum"));
        EXPECT_EQ(found, c.found) << mmddyyyy(c.asked).toStdString();
    }
}

TEST_P(VisitsTest, RevokeAndRestoreTouchOnlyWhatIsStillInThatState)
{
    const auto [hospNum, idNum] = registerNew();
    struct Step { const QString *proc; QString written; int changed; const char *status; };
    // Each step gives the number of rows changed and the status afterwards: a second revoke or
    // restore changes nothing, and a visit number that does not exist changes nothing and leaves
    // the status empty.
    const Step steps[] = {
        {&kRevoke, idNum.toLower(), 1, "R"},   // the window upper-cases the number; any case finds it
        {&kRevoke, idNum, 0, "R"},
        {&kRestore, idNum, 1, ""},
        {&kRestore, idNum, 0, ""},
        {&kRevoke, QStringLiteral("999999B"), 0, ""},  // no such visit
    };
    for (const Step &s : steps) {
        const Recordset r = db().call(*s.proc, {s.written});
        EXPECT_EQ(r.value(QStringLiteral("Changed")).toInt(), s.changed) << s.proc->toStdString() << " " << s.written.toStdString();
        EXPECT_EQ(status(idNum), QString::fromLatin1(s.status));
    }
    // After the restore, the load procedure also reports an empty status.
    EXPECT_EQ(db().call(kLoadVisit, {idNum}).text(QStringLiteral("OPDStatus")), "");
}

TEST_P(VisitsTest, APendingBillStopsTheRevoke)
{
    struct Case { const char *idNum; int rows; double bill; };
    // HospitalBill is what remains to pay: 680.00 charged minus 200.00 paid gives 480.00. An empty
    // or walk-in number gives no row at all.
    const Case cases[] = {
        {"500031B", 1, 480.00},  // the seeded visit: 680.00 charged, 200.00 paid
        {"500001B", 1, 0.0},     // nothing billed
        {"", 0, 0.0},
        {"WALKIN", 0, 0.0},
    };
    for (const Case &c : cases) {
        const Recordset bill = db().call(kBill, {QString::fromLatin1(c.idNum)});
        ASSERT_EQ(bill.recordCount(), c.rows) << c.idNum;
        if (c.rows)
            EXPECT_DOUBLE_EQ(bill.value(QStringLiteral("HospitalBill")).toDouble(), c.bill) << c.idNum;
    }
    // A balance of 480.00 refuses the revoke, and the status stays empty.
    EXPECT_THROW(db().call(kRevoke, {QStringLiteral("500031B")}), DbError);
    EXPECT_EQ(status(QStringLiteral("500031B")), "");

    // Paid in full, it may be revoked.
    db().exec(QStringLiteral("INSERT INTO BILLING.tbBillPayments (IDNum, HospNum, ORNum, Amount) VALUES ('500031B', '100001', 'OR-9', 480.00)"));
    EXPECT_EQ(db().call(kRevoke, {QStringLiteral("500031B")}).value(QStringLiteral("Changed")).toInt(), 1);
}

TEST_P(VisitsTest, WritesWithoutAKeyOrALoggedInUserStoreNothing)
{
    const QString idNum = QStringLiteral("777001B");
    const QString hospNum = QStringLiteral("100001");
    struct Case { const char *name; QString proc; QVariantList args; bool loggedIn; };
    // Each case has one fault: a blank or "NEW" hospital number, a visit number with no digits
    // ("B") or a walk-in one, a birth date or age that does not parse ("3O" has a letter O), visit
    // 500001B sent under 100002 although it belongs to 100001, or nobody logged in.
    const Case cases[] = {
        {"master, empty hospital number", kMaster, masterArgs(QStringLiteral("  "), idNum), true},
        {"master, placeholder hospital number", kMaster, masterArgs(QStringLiteral("NEW"), idNum), true},
        {"master, empty visit number", kMaster, masterArgs(hospNum, QStringLiteral("B")), true},
        {"master, walk-in visit number", kMaster, masterArgs(hospNum, QStringLiteral("WALKIN")), true},
        {"master, birth date no date", kMaster, masterArgs(hospNum, idNum, {{9, QStringLiteral("13/45/1990")}}), true},
        {"master, age no number", kMaster, masterArgs(hospNum, idNum, {{11, QStringLiteral("3O")}}), true},
        {"master, nobody logged in", kMaster, masterArgs(hospNum, idNum), false},
        {"visit, empty hospital number", kVisit, visitArgs(QString(), idNum), true},
        {"visit, empty visit number", kVisit, visitArgs(hospNum, QString()), true},
        {"visit, walk-in visit number", kVisit, visitArgs(hospNum, QStringLiteral("walkin")), true},
        {"visit, another patient's visit", kVisit, visitArgs(QStringLiteral("100002"), QStringLiteral("500001B")), true},
        {"visit, admission date no date", kVisit, visitArgs(hospNum, idNum, {{19, QStringLiteral("soon")}}), true},
        {"visit, nobody logged in", kVisit, visitArgs(hospNum, idNum), false},
        {"revoke, walk-in", kRevoke, {QStringLiteral("WALKIN")}, true},
        {"revoke, empty", kRevoke, {QString()}, true},
        {"revoke, nobody logged in", kRevoke, {QStringLiteral("500001B")}, false},
        {"restore, nobody logged in", kRestore, {QStringLiteral("500001B")}, false},
    };
    // Snapshots taken before the loop; after every refused call the counts must still match them.
    const QString before = db().call(kLoadMaster, {hospNum}).text(QStringLiteral("FirstName"));
    const int visits = count(QStringLiteral("Patient_Data.tbOutPatient"));
    const int patients = count(QStringLiteral("Patient_Data.tbMaster"));
    for (const Case &c : cases) {
        // Cases marked loggedIn run as EMP07; the others clear the session user.
        db().setSessionUser(c.loggedIn ? QStringLiteral("EMP07") : QString());
        EXPECT_THROW(db().call(c.proc, c.args), DbError) << c.name;
        EXPECT_EQ(count(QStringLiteral("Patient_Data.tbOutPatient")), visits) << c.name;
        EXPECT_EQ(count(QStringLiteral("Patient_Data.tbMaster")), patients) << c.name;
    }
    // Patient 100001 keeps its first name, and visit 500001B keeps its empty status and its
    // patient.
    EXPECT_EQ(db().call(kLoadMaster, {hospNum}).text(QStringLiteral("FirstName")), before);
    EXPECT_EQ(status(QStringLiteral("500001B")), "");
    EXPECT_EQ(db().call(kLoadVisit, {QStringLiteral("500001B")}).text(QStringLiteral("HospNum")), "100001");
}

TEST_P(VisitsTest, ReadsWithAnEmptyKeyFindNothing)
{
    struct Case { QString proc; QVariantList args; };
    // Empty keys, "B" alone, "WALKIN", a blank hospital number, and name searches of only blanks
    // or "-" must each return no rows rather than every patient.
    const Case cases[] = {
        {kLoadMaster, {QString()}},
        {kLoadVisit, {QString()}},
        {kLoadVisit, {QStringLiteral("B")}},
        {kLoadVisit, {QStringLiteral("WALKIN")}},
        {kToday, {QString(), mmddyyyy(QDate(2026, 12, 1))}},
        {kSearchByHospNum, {QStringLiteral("   ")}},
        {kSearch, {QString(), QString(), QString()}},
        {kSearch, {QStringLiteral("-"), QStringLiteral(" "), QStringLiteral("-")}},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(db().call(c.proc, c.args).isEmpty()) << c.proc.toStdString() << " " << c.args.value(0).toString().toStdString();
}

TEST_P(VisitsTest, MasterIndexFindsPatientsByNameBeginningsOrNumber)
{
    struct Case { QVariantList args; QStringList hospNums; };
    // Names are matched by their beginning and without regard to case; "-" in the last-name place
    // searches by first name alone, and a third value that matches nothing ("X") empties an
    // otherwise matching search.
    const Case cases[] = {
        {{QStringLiteral("O'BR"), QString(), QString()}, {QStringLiteral("100002")}},
        {{QStringLiteral("o'brien"), QStringLiteral("pat"), QStringLiteral("-")}, {QStringLiteral("100002")}},
        {{QStringLiteral("-"), QStringLiteral("JUAN"), QString()}, {QStringLiteral("100001")}},
        {{QStringLiteral("DELA CRUZ"), QString(), QStringLiteral("SAN")}, {QStringLiteral("100001")}},
        {{QStringLiteral("DELA CRUZ"), QString(), QStringLiteral("X")}, {}},
        {{QStringLiteral("%"), QString(), QString()}, {}},  // matched as typed, not as a wildcard
    };
    for (const Case &c : cases) {
        const Recordset rs = db().call(kSearch, c.args);
        QStringList found;
        for (int i = 0; i < rs.recordCount(); ++i)
            found << rs.at(i, 3).toString();
        EXPECT_EQ(found, c.hospNums) << c.args.value(0).toString().toStdString();
        EXPECT_EQ(rs.fieldName(3), "Hospital #");
    }
    // The padded number " 100002 " still finds its patient.
    const Recordset one = db().call(kSearchByHospNum, {QStringLiteral(" 100002 ")});
    ASSERT_EQ(one.recordCount(), 1);
    EXPECT_EQ(one.fieldName(3), "Hospital #");
    EXPECT_EQ(one.at(0, 0).toString(), "O'BRIEN");
}

TEST_P(VisitsTest, NewNumbersAreDrawnFromTheirOwnCounters)
{
    const auto first = registerNew();
    const auto second = registerNew();
    EXPECT_EQ(second.first.toLongLong(), first.first.toLongLong() + 1);
    // The visit counter also advances by one; for example, if the first number is "500032B",
    // chopping off the B gives 500032, so the second must be "500033B".
    EXPECT_EQ(second.second, QString::number(first.second.chopped(1).toLongLong() + 1) + QLatin1Char('B'));
    // Above every seeded number.
    EXPECT_GT(first.first.toLongLong(), 100005);
    EXPECT_GT(first.second.chopped(1).toLongLong(), 500031);
}

TEST_P(VisitsTest, TheDaysCensusListsARegisteredVisitUnderItsCompanyUntilItIsRevoked)
{
    const auto [hospNum, idNum] = registerNew({{2, QStringLiteral("O'BRIEN")}, {3, QStringLiteral("SEAN")}});
    // Prepares the daily registration report for a range from today to today and returns its text.
    auto census = [&] {
        QString database = QStringLiteral("Patient_Data");
        const QVariantList day{QDate::currentDate(), QDate::currentDate()};
        return app::prepareReport(database, programFolder() + QStringLiteral("\\DailyOstrevanicRegistration.rpt"), day)
            ->document()
            .toText();
    };
    const QString listed = census();
    EXPECT_TRUE(listed.contains(QStringLiteral("NORTHSTAR MARINE"))) << listed.toStdString();
    // A listed visit appears as its visit number, its hospital number and "LAST, FIRST", separated
    // by tabs.
    EXPECT_TRUE(listed.contains(idNum + QLatin1Char('\t') + hospNum + QStringLiteral("\tO'BRIEN, SEAN"))) << listed.toStdString();

    db().call(kRevoke, {idNum});
    // Once revoked, the visit is left out of the census.
    EXPECT_FALSE(census().contains(idNum));
}

// One instance of every test for each backend that testBackends() returns, named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, VisitsTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_visits
