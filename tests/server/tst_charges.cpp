/*
 * Exercises the stored procedures and functions behind package registration, charging, editing,
 * cancellation, control-number proposals and the charge-slip report. Each call is made by name
 * with text arguments, against the demo data, on each backend. The tests check both the results
 * and what ends up stored. Writes are attributed to the session user whatever user the caller
 * passes, refused writes leave the row counts unchanged, and the shared walk-in admission is told
 * apart by hospital number. Control numbers are compared after normalising case, blanks, invisible
 * characters and compatibility forms. One test runs two threads, each on its own connection from
 * openAnother, and checks that concurrent saves of one control number store only one row.
 */
#include <gtest/gtest.h>

#include <thread>

#include "app/ReportService.h"
#include "platform/db/Database.h"
#include "platform/report/Report.h"
#include "platform/Money.h"
#include "support/TestDatabase.h"

namespace tst_charges {

using platform::DbConfig;
using platform::DbError;
using platform::Money;
using platform::Recordset;

// Package registration and charges against the demo data: O'BRIEN 100002
// (visit 500002B, walk-in registration C-26007 on slip 107) and SANTOS
// 100003 (walk-in registration C-26006 on slip 106) are both walk-ins.
class ChargesTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    // Each test starts logged in as EMP02. The write checks below expect this user in UserID and
    // CancelledBy, whatever user id the call itself passes.
    void SetUp() override { db.setSessionUser(QStringLiteral("EMP02")); }

    TestDatabase t{GetParam()};
    // Declared after t, so t is already built when this reference binds to its database.
    platform::Database &db = t.db();

    Recordset call(const char *procedure, const QStringList &args = {})
    {
        // callWithTexts passes each string as a text argument, in order.
        return callWithTexts(db, procedure, args);
    }

    // The package registration as the window sends it: each line, then the request.
    void registerPackage(const QString &hosp, const QString &idNum, const QString &control, const QString &refNum,
                         const QString &package, const QStringList &names = {"O'BRIEN", "PATRICK", ""})
    {
        // First the package's lines are saved, each as a charge line with its item, its amount in
        // server notation and its revenue code; then one request ties them together under the slip
        // number refNum.
        const Recordset lines = call("VesTrel..spVes_SearchPackageDetails", {package});
        for (int r = 0; r < lines.recordCount(); ++r)
            call("VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster",
                 {hosp, idNum, "RQ-9", lines.textAt(r, "ItemID"), Money::fromValue(lines.at(r, "Amount")).serverText(), "D002",
                  "SPOOFED", refNum, "AR-1003", lines.textAt(r, "RevenueID"), package});
        // names.value() returns an empty string for a missing part, so a two-part list leaves the
        // middle name empty.
        call("VESTREL..spVes_SaveRequest_New",
             {hosp, idNum, control, names.value(0), names.value(1), names.value(2), "AR-1003", "D002", "A", "", package, refNum});
    }

    // Used for COUNT(*) queries; the scalar is converted to int.
    int count(const QString &sql, const QVariantList &params = {}) { return db.scalar(sql, params).toInt(); }
};

TEST_P(ChargesTest, PackageLookUpsFollowTheSexAndTheStoredTotal)
{
    struct Case {
        QStringList args;
        QStringList codes;
    };
    // Mode 1 takes a code, matched regardless of case ("pkg-sea" finds PKG-SEA), and a sex that
    // excludes packages meant for the other sex. An empty code or one no longer sold finds
    // nothing. Mode 2 is a broader search that can return several codes, compared in the order
    // returned.
    const QList<Case> cases = {
        {{"1", "PKG-PEF", "F"}, {"PKG-PEF"}},
        {{"1", "PKG-PEF", "M"}, {}},
        {{"1", "pkg-sea", "F"}, {"PKG-SEA"}},
        {{"1", "", "M"}, {}},
        {{"1", "PKG-OLD", "M"}, {}},  // no longer sold
        {{"2", "PRE-EMPLOYMENT", "M"}, {"PKG-BASIC", "PKG-PEM", "PKG-SEA"}},
        {{"2", "PKG-P", "F"}, {"PKG-PEF"}},
        {{"2", "67", "F"}, {"67"}},
    };
    for (const Case &c : cases) {
        const Recordset rs = call("Build_file.dbo.Help_SearchAdmPackage", c.args);
        QStringList codes;
        for (int r = 0; r < rs.recordCount(); ++r)
            codes << rs.textAt(r, "code");
        // The codes are joined with spaces, so both their order and their number are compared, and
        // the arguments are printed on failure.
        EXPECT_EQ(codes.join(' ').toStdString(), c.codes.join(' ').toStdString()) << c.args.join(',').toStdString();
    }
    // An unknown mode throws DbError instead of returning an empty list.
    EXPECT_THROW(call("Build_file.dbo.Help_SearchAdmPackage", {"3", "PKG-SEA", "M"}), DbError);

    const Recordset lines = call("VesTrel..spVes_SearchPackageDetails", {"PKG-SEA"});
    ASSERT_EQ(lines.recordCount(), 5);
    EXPECT_EQ(lines.columns().join(',').toLower(), "revenueid,itemid,description,amount");  // PostgreSQL lower-cases names
    EXPECT_EQ(lines.textAt(3, "Description"), "CHEST PA");
    // 35000 cents is 350.00.
    EXPECT_EQ(Money::fromValue(lines.at(3, "Amount")), Money::fromCents(35000));
    // The package's price is its own figure, not the sum of its lines.
    EXPECT_EQ(Money::fromValue(call("Vestrel..getTotalPAckageAmount", {"PKG-PEM"}).value("totalgross")), Money::fromCents(140000));
    // An unknown package gives an empty recordset, not a row with a null total.
    EXPECT_TRUE(call("Vestrel..getTotalPAckageAmount", {"NOPE"}).isEmpty());

    // Mode 7 matches a code regardless of case and finds nothing for a partial "X". Mode 8 matches
    // by name, so "LAB" gives LB and "NUC" gives NU.
    const QList<QPair<QStringList, QString>> revenue = {
        {{"7", "xr"}, "XR"}, {{"7", "X"}, ""}, {{"8", "LAB"}, "LB"}, {{"8", "NUC"}, "NU"}};
    for (const auto &[args, code] : revenue) {
        const Recordset rs = call("Build_file.dbo.Help_SearchRevenueCode", args);
        EXPECT_EQ(rs.isEmpty() ? QString() : rs.text("code"), code) << args.join(',').toStdString();
    }
    // An empty text in mode 8 lists many revenue codes, at least ten.
    EXPECT_GE(call("Build_file.dbo.Help_SearchRevenueCode", {"8", ""}).recordCount(), 10);
}

TEST_P(ChargesTest, RegistrationRoundTripRecordsTheLoggedInUser)
{
    // A three-part name, so the cancellation list below can show it as "last, first middle".
    registerPackage("100005", "500005X", "C-77001", "CS-9001", "PKG-SEA", {"NUÑEZ", "ANA", "CRUZ"});

    // Every line and the request are the logged-in user's, whatever the window sent.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE RefNum = ? AND UserID = ?", {"CS-9001", "EMP02"}), 5);
    const Recordset request = db.query("SELECT * FROM Vestrel.tbVestrelRequest WHERE RefNum = ?", {"CS-9001"});
    ASSERT_EQ(request.recordCount(), 1);
    EXPECT_EQ(request.text("UserID"), "EMP02");
    // The employer is filled from the account code's company; the call sends only the account
    // code.
    EXPECT_EQ(request.text("Employer"), "HARBOUR FOODS INC.");
    // An empty status marks an open request.
    EXPECT_EQ(request.text("Status"), "");
    EXPECT_EQ(request.text("Category"), "PKG-SEA");

    // Read back as the dispatch, the editing window and the additional-charges window do.
    EXPECT_EQ(call("Vestrel..spVes_CheckIFCharge", {"500005X"}).text("PackageID"), "PKG-SEA");
    EXPECT_EQ(call("Vestrel..spVes_GetDoctorName", {"500005X"}).text("Doctor"), "VILLANUEVA, CARMEN ORTIZ");
    EXPECT_EQ(call("Vestrel..spVes_GetPackage", {"500005X"}).text("Package"), "SEAFARER PRE-EMPLOYMENT PACKAGE");
    const Recordset loaded = call("Vestrel..spVes_LoadRegistration", {"500005X", "100005"});
    EXPECT_EQ(loaded.text("ControlNum"), "C-77001");
    EXPECT_EQ(loaded.text("CaseType"), "A");
    const Recordset doctor = call("VesTrel.dbo.spVes_GetRequestingDoctor", {"500005X"});
    EXPECT_EQ(doctor.text("RequestDoctor"), "D002");
    EXPECT_EQ(doctor.text("Company"), "HARBOUR FOODS INC.");
    // The charges list is searched by control number.
    const Recordset listed = call("VESTREL..spVestrel_ListofCharges", {"C-77001", "0"});
    ASSERT_EQ(listed.recordCount(), 1);
    // Read by position, because the grid takes its columns by index: at(0, 5) is the sixth column.
    EXPECT_EQ(listed.at(0, 5).toString(), "500005X");  // column 6 of the grid
    EXPECT_EQ(listed.at(0, 6).toString(), "F");

    // Edit: control number, case type and examiner change; the user is the logged-in one.
    db.setSessionUser("EMP03");
    // The sixth argument is a user that the procedure does not store; Updated reports one changed
    // registration.
    EXPECT_EQ(call("Vestrel..spVes_SaveEditedRegistration", {"500005X", "100005", "C-77002", "O", "D003", "SPOOFED"}).value("Updated").toInt(), 1);
    const Recordset edited = call("Vestrel..spVes_LoadRegistration", {"500005X", "100005"});
    EXPECT_EQ(edited.text("ControlNum"), "C-77002");
    EXPECT_EQ(edited.text("CaseType"), "O");
    EXPECT_EQ(call("Vestrel..spVes_GetDoctorName", {"500005X"}).text("DoctorID"), "D003");
    // EditedBy records the user logged in at the time of the edit.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vestrel.tbVestrelRequest WHERE EditedBy = ?", {"EMP03"}), 1);

    // The slip as the cancellation list shows it: its lines summed to the cent.
    const Recordset slip = call("Vestrel..spVes_SearchRequestForCancellation", {"CS-9001"});
    ASSERT_EQ(slip.recordCount(), 1);
    // The cancellation list has nine columns; column 5 is the slip's total and column 6 its
    // status, empty while open.
    EXPECT_EQ(slip.fieldCount(), 9);
    EXPECT_EQ(slip.at(0, 1).toString(), QString::fromUtf8("NUÑEZ, ANA CRUZ"));
    EXPECT_EQ(slip.at(0, 8).toString(), "100005");
    // 142000 cents is 1,420.00: the five lines added exactly, not any stored package price.
    EXPECT_EQ(Money::fromValue(slip.at(0, 5)), Money::fromCents(142000));
    EXPECT_EQ(slip.at(0, 6).toString(), "");
}

TEST_P(ChargesTest, WritesRefuseWhatTheyCannotGoWithoutAndStoreNothing)
{
    // Line arguments, in order: hospital, admission, request, item, amount, doctor, user, slip,
    // account, revenue, package. Request arguments: hospital, admission, control, last, first and
    // middle name, account, doctor, case type, one more, package, slip.
    const QStringList line = {"100002", "500002B", "RQ-1", "LB01", "180", "D001", "X", "CS-1", "AR-1001", "LB", ""};
    const QStringList request = {"100002", "500012B", "C-1", "O'BRIEN", "PATRICK", "", "AR-1001", "D001", "P", "", "PKG-SEA", "CS-1"};
    struct Case {
        const char *name;
        const char *procedure;
        QStringList args;
    };
    // Takes the list by value and overwrites one position, so the base lists stay intact across
    // cases.
    auto with = [](QStringList args, int i, const QString &value) {
        args[i] = value;
        return args;
    };
    // A blank hospital number counts as missing. Amounts with letters, or with a comma as the
    // decimal mark, are refused. A control number held by another examinee is refused even in
    // lower case. An 11-argument edit that changes the account of a non-walk-in admission is
    // refused.
    const QList<Case> cases = {
        {"line without hospital number", "VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster", with(line, 0, " ")},
        {"line without admission number", "VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster", with(line, 1, "")},
        {"line without charge slip", "VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster", with(line, 7, "")},
        {"amount that is no number", "VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster", with(line, 4, "12x")},
        {"amount in another notation", "VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster", with(line, 4, "1.500,00")},
        {"request without hospital number", "VESTREL..spVes_SaveRequest_New", with(request, 0, "")},
        {"request without admission number", "VESTREL..spVes_SaveRequest_New", with(request, 1, "")},
        {"request without charge slip", "VESTREL..spVes_SaveRequest_New", with(request, 11, "")},
        {"control number of DELA CRUZ", "VESTREL..spVes_SaveRequest_New", with(request, 2, "c-26001")},
        {"edit to the control number of DELA CRUZ", "Vestrel..spVes_SaveEditedRegistration",
         {"500002B", "100002", "C-26001", "P", "D001", "X"}},
        {"edit without hospital number", "Vestrel..spVes_SaveEditedRegistration", {"500002B", "", "C-26002", "P", "D001", "X"}},
        {"edit of the account of an admission (its visit's company's)", "Vestrel..spVes_SaveEditedRegistration",
         {"500002B", "100002", "C-26002", "P", "D001", "X", "C-26002", "P", "D001", "AR-1003", "AR-1001"}},
        {"cancel without charge slip", "VesTrel..spVes_CancelRequest", {"", "500002B", "X"}},
        {"cancel without admission number", "VesTrel..spVes_CancelRequest", {"102", "", "X"}},
        {"per-exam cancel without item", "VesTrel..spVes_CancelRequestPerExam", {"102", "500002B", "", "", "X"}},
    };
    // Counted before the failing calls, so the checks after them show that none of the refused
    // writes stored anything.
    const int lines = count("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges");
    const int requests = count("SELECT COUNT(*) FROM Vestrel.tbVestrelRequest WHERE COALESCE(Status, '') = '' AND ControlNum = 'C-26002'");
    for (const Case &c : cases)
        EXPECT_THROW(call(c.procedure, c.args), DbError) << c.name;
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges"), lines);
    // Only the demo's two cancelled lines; no refused cancel marked any more.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE Status = 'C'"), 2);  // the demo's own
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vestrel.tbVestrelRequest WHERE RefNum = 'CS-1'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vestrel.tbVestrelRequest WHERE COALESCE(Status, '') = '' AND ControlNum = 'C-26002'"), requests);

    // Nobody logged in: every write is refused.
    db.setSessionUser(QString());
    // With no session user, every write is refused, even with arguments that would otherwise pass.
    EXPECT_THROW(call("VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster", line), DbError);
    EXPECT_THROW(call("VESTREL..spVes_SaveRequest_New", request), DbError);
    EXPECT_THROW(call("VesTrel..spVes_CancelRequest", {"102", "500002B", "X"}), DbError);

    // The examinee's own control number, grouping commas and an empty amount pass.
    db.setSessionUser("EMP02");
    // The examinee's own control number is accepted.
    call("VESTREL..spVes_SaveRequest_New", with(request, 2, "C-26002"));
    // Grouping commas are accepted: "1,500.50" is stored as 150050 cents.
    call("VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster", with(line, 4, "1,500.50"));
    // A second item, so this is a separate line. The empty amount is stored as zero, which is the
    // default Money().
    call("VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster", with(with(line, 4, ""), 3, "LB02"));
    // Ordered by item, so LB01's amount comes first.
    const Recordset saved = db.query("SELECT ItemID, Amount FROM Vestrel.tbVestrelCharges WHERE RefNum = 'CS-1' ORDER BY ItemID");
    ASSERT_EQ(saved.recordCount(), 2);
    EXPECT_EQ(Money::fromValue(saved.at(0, 1)), Money::fromCents(150050));
    EXPECT_EQ(Money::fromValue(saved.at(1, 1)), Money());
}

TEST_P(ChargesTest, NoWalkInIsHandedAnotherWalkInsRegistration)
{
    struct Case {
        const char *procedure;
        QStringList args;
        const char *column;
        QString expected;
    };
    // Every walk-in shares the admission "WALKIN", so these procedures need the hospital number to
    // pick one walk-in. Without a hospital number, or with an empty one, they return nothing
    // rather than some walk-in's data, whatever the case of "walkin".
    const QList<Case> cases = {
        {"Vestrel..spVes_GetDoctorName", {"WALKIN", "100002"}, "DoctorID", "D003"},
        {"Vestrel..spVes_GetDoctorName", {"WALKIN", "100003"}, "DoctorID", "D001"},
        {"Vestrel..spVes_GetDoctorName", {"WALKIN"}, "DoctorID", ""},
        {"Vestrel..spVes_GetPackage", {"WALKIN", "100002"}, "PackageId", "PKG-BASIC"},
        {"Vestrel..spVes_GetPackage", {"WALKIN", "100003"}, "PackageId", "PKG-ANN"},
        {"Vestrel..spVes_GetPackage", {"walkin"}, "PackageId", ""},
        {"VesTrel.dbo.spVes_GetRequestingDoctor", {"WALKIN", "100002"}, "AccountNum", "AR-2019"},
        {"VesTrel.dbo.spVes_GetRequestingDoctor", {"WALKIN", "100003"}, "AccountNum", "AR-2002"},
        {"VesTrel.dbo.spVes_GetRequestingDoctor", {"WALKIN"}, "AccountNum", ""},
        {"Vestrel..spVes_LoadRegistration", {"WALKIN", "100003"}, "ControlNum", "C-26006"},
        {"Vestrel..spVes_LoadRegistration", {"WALKIN", ""}, "ControlNum", ""},
        {"Vestrel..spVes_GetDoctorName", {""}, "DoctorID", ""},
    };
    for (const Case &c : cases) {
        const Recordset rs = call(c.procedure, c.args);
        // An empty recordset is compared as an empty string.
        EXPECT_EQ(rs.isEmpty() ? QString() : rs.text(c.column), c.expected) << c.procedure << " " << c.args.join(',').toStdString();
    }

    // Editing one walk-in's registration leaves the other's alone.
    EXPECT_EQ(call("Vestrel..spVes_SaveEditedRegistration", {"WALKIN", "100003", "C-26066", "U", "D002", ""}).value("Updated").toInt(), 1);
    // The other walk-in's control number is unchanged.
    EXPECT_EQ(call("Vestrel..spVes_LoadRegistration", {"WALKIN", "100002"}).text("ControlNum"), "C-26007");
    EXPECT_EQ(call("Vestrel..spVes_LoadRegistration", {"WALKIN", "100003"}).text("ControlNum"), "C-26066");
    // Nor another's account: only the edited walk-in's request and slip 106 change.
    EXPECT_EQ(call("Vestrel..spVes_SaveEditedRegistration",
                   {"WALKIN", "100003", "C-26066", "U", "D002", "", "C-26066", "U", "D002", "AR-1003", "AR-2002"})
                  .value("Updated")
                  .toInt(),
              1);
    // The 11-argument edit moved walk-in 100003 from account AR-2002 to AR-1003, on its request
    // and on the lines of its slip 106. Walk-in 100002 keeps AR-2019.
    const Recordset edited = call("Vestrel..spVes_LoadRegistration", {"WALKIN", "100003"});
    EXPECT_EQ(edited.text("AccountNum"), "AR-1003");
    EXPECT_EQ(edited.text("Company"), "HARBOUR FOODS INC.");
    EXPECT_EQ(call("Vestrel..spVes_LoadRegistration", {"WALKIN", "100002"}).text("AccountNum"), "AR-2019");
    // All three lines of slip 106 moved; the two lines of slip 107 did not.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE RefNum = '106' AND AccountNum = 'AR-1003'"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE RefNum = '107' AND AccountNum = 'AR-2019'"), 2);
}

TEST_P(ChargesTest, CancellingTouchesOnlyWhatIsOpenAndSaysSo)
{
    // O'BRIEN's earlier walk-in examination has its result: he may be registered again.
    db.exec("UPDATE Vestrel.tbVestrelRequest SET Status = 'R' WHERE RefNum = '107'");
    // Once the earlier walk-in request has status R, the same hospital number can register as a
    // walk-in again.
    registerPackage("100002", "WALKIN", "C-77010", "CS-9010", "PKG-ANN");
    // Per exam first: one line of the slip.
    Recordset exams = call("Vestrel..spVes_SearchRequestCancellationPerExam", {"CS-9010"});
    // PKG-ANN has three lines; this list has ten columns, and column 1 holds "last, first" as one
    // text.
    ASSERT_EQ(exams.recordCount(), 3);
    EXPECT_EQ(exams.fieldCount(), 10);
    EXPECT_EQ(exams.at(0, 1).toString(), "O'BRIEN, PATRICK");
    // Cancels one line, picked by slip, admission, item and transaction date; Cancelled reports 1.
    EXPECT_EQ(call("VesTrel..spVes_CancelRequestPerExam", {"CS-9010", "WALKIN", "XR01", exams.textAt(0, "TransDate"), "X"})
                  .value("Cancelled").toInt(), 1);
    // The same item with an empty date cancels nothing, because that line is already cancelled.
    EXPECT_EQ(call("VesTrel..spVes_CancelRequestPerExam", {"CS-9010", "WALKIN", "XR01", "", "X"}).value("Cancelled").toInt(), 0);
    exams = call("Vestrel..spVes_SearchRequestCancellationPerExam", {"CS-9010"});
    int cancelled = 0;
    for (int r = 0; r < exams.recordCount(); ++r)
        cancelled += exams.textAt(r, "Status") == "CANCELLED";
    EXPECT_EQ(cancelled, 1);

    // The package: the request and the slip's lines still open; only once.
    Recordset cancel = call("VesTrel..spVes_CancelRequest", {"CS-9010", "WALKIN", "SPOOFED"});
    // The request is cancelled once, together with the two lines still open; the line cancelled
    // per exam is not counted again.
    EXPECT_EQ(cancel.value("Cancelled").toInt(), 1);
    EXPECT_EQ(cancel.value("Lines").toInt(), 2);
    // Cancelling again changes nothing and reports zero for both.
    cancel = call("VesTrel..spVes_CancelRequest", {"CS-9010", "WALKIN", "X"});
    EXPECT_EQ(cancel.value("Cancelled").toInt(), 0);
    EXPECT_EQ(cancel.value("Lines").toInt(), 0);
    // All three lines are cancelled by the session user, not by the user named in either call.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE RefNum = 'CS-9010' AND Status = 'C' AND CancelledBy = 'EMP02'"), 3);
    EXPECT_EQ(call("Vestrel..spVes_SearchRequestForCancellation", {"CS-9010"}).text("Status"), "CANCELLED");
    // O'BRIEN's earlier walk-in registration on another slip keeps its status.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vestrel.tbVestrelRequest WHERE RefNum = '107' AND Status = 'R'"), 1);

    // A registration with a result is not cancelled, nor are its lines.
    db.exec("UPDATE Vestrel.tbVestrelRequest SET Status = 'R' WHERE RefNum = '103'");
    // A request with a result (status R) is not cancelled, and neither are its lines.
    cancel = call("VesTrel..spVes_CancelRequest", {"103", "500003B", "X"});
    EXPECT_EQ(cancel.value("Cancelled").toInt(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE RefNum = '103' AND Status = 'C'"), 0);
    EXPECT_EQ(call("Vestrel..spVes_SearchRequestForCancellation", {"103"}).text("Status"), "WITH RESULT");

    // Searches by name, admission and slip; an empty text finds nothing.
    EXPECT_EQ(call("Vestrel..spVes_SearchRequestForCancellation", {"O'BRIEN"}).recordCount(), 4);
    // An empty search text returns no rows instead of every slip.
    EXPECT_EQ(call("Vestrel..spVes_SearchRequestForCancellation", {""}).recordCount(), 0);
    EXPECT_EQ(call("Vestrel..spVes_SearchRequestCancellationPerExam", {"00012345"}).recordCount(), 2);
}

TEST_P(ChargesTest, ControlNumbersAreProposedCheckedAndHeldByOneHospitalNumber)
{
    // Three requests for one hospital number in different years, with three shapes of control
    // number: a prefix with digits, plain digits, and letters only.
    db.exec("INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, ControlNum, TransDate) VALUES (?, ?, ?, ?)",
            {"1B", "100001", "A-0099", QDateTime(QDate(2031, 3, 1), QTime(8, 0))});
    db.exec("INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, ControlNum, TransDate) VALUES (?, ?, ?, ?)",
            {"2B", "100001", "99", QDateTime(QDate(2032, 3, 1), QTime(8, 0))});
    db.exec("INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, ControlNum, TransDate) VALUES (?, ?, ?, ?)",
            {"3B", "100001", "ABC", QDateTime(QDate(2033, 3, 1), QTime(8, 0))});
    // Each year's latest number is incremented and keeps its width ("A-0099" gives "A-0100");
    // plain "99" gives "100"; letters without digits get "00001" appended. A year with no request
    // gets the number after the highest plain one: 99 gives 100.
    const QList<QPair<QDate, QString>> proposals = {{QDate(2031, 6, 1), "A-0100"},
                                                    {QDate(2032, 6, 1), "100"},
                                                    {QDate(2033, 6, 1), "ABC00001"},
                                                    // no request that year: after the highest plain number
                                                    {QDate(2030, 6, 1), "100"}};
    for (const auto &[day, expected] : proposals)
        EXPECT_EQ(db.call("Vestrel.dbo.fn_GetLastControlNum", {day}).text("CtrlNum"), expected) << day.toString().toStdString();

    // The newest request dated after now and below the highest, a cancelled
    // request holding the highest, a consultation and a gap: the proposal is
    // the one after the highest, and nobody refuses it.
    const QDateTime now = db.serverNow();
    const struct {
        const char *control;
        const char *status;
        int minutes;
    } used[] = {{"Q-0012", "", -60}, {"Q-0015", "C", -120}, {"Q-0009", "", 120}, {"q-0013 ", "", -30}};
    // "q-0013 " is stored in lower case with a trailing blank. Its admission number comes from the
    // trimmed text plus "B".
    for (const auto &u : used)
        db.exec("INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, ControlNum, Status, TransDate) VALUES (?, ?, ?, ?, ?)",
                {QString::fromLatin1(u.control).trimmed() + "B", "100002", u.control, u.status, now.addSecs(u.minutes * 60)});
    db.exec("INSERT INTO Vestrel.tbVestrelConsultation (HospNum, ControlNum, TransDate) VALUES ('100003', 'Q-0014', ?)", {now});
    // The highest number in the series is 15, held by a cancelled request, which still counts; the
    // consultation's 14 and the future-dated Q-0009 are lower. 15 + 1 gives Q-0016.
    const QString proposed = call("Vestrel.dbo.fn_GetLastControlNum").text("CtrlNum");
    EXPECT_EQ(proposed, "Q-0016");
    // No request holds the proposed number.
    EXPECT_TRUE(call("VESTREL..spVes_DuplicateControlNo", {proposed}).isEmpty());
    db.setSessionUser("EMP01");
    // Saving the proposal moves the next proposal on by one.
    EXPECT_NO_THROW(db.call("VESTREL..spVes_SaveRequest_New", {"100005", "700001B", proposed, "NUÑEZ", "ANA", "CRUZ", "AR-1003",
                                                              "D002", "E", "", "PKG-FOOD", "CS-Q1"}));
    EXPECT_EQ(call("Vestrel.dbo.fn_GetLastControlNum").text("CtrlNum"), "Q-0017");

    // The holder is found after trimming and regardless of case. A cancelled request holds
    // nothing, and an empty or unknown number finds no one.
    const QList<QPair<QString, QString>> holders = {{"C-26001", "100001"}, {" c-26001 ", "100001"}, {"C-26008", ""},  // cancelled
                                                    {"", ""}, {"NONE", ""}};
    for (const auto &[control, hosp] : holders) {
        const Recordset rs = call("VESTREL..spVes_DuplicateControlNo", {control});
        EXPECT_EQ(rs.isEmpty() ? QString() : rs.text("HospNum"), hosp) << control.toStdString();
    }
    EXPECT_EQ(call("VESTREL..spVes_DuplicateControlNo", {"C-26001"}).text("LastName"), "DELA CRUZ");

    // Two workstations saving one proposal for two examinees at once: one of them is refused.
    std::vector<std::string> errors(2);
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&, i] {
            try {
                auto workstation = t.openAnother();
                workstation->setSessionUser("EMP0" + QString::number(i));
                workstation->call("VESTREL..spVes_SaveRequest_New",
                                  {i ? "100004" : "100005", "50000" + QString::number(4 + i) + "B", "C-88888", "X", "Y", "", "",
                                   "D001", "P", "", "PKG-BASIC", "CS-R" + QString::number(i)});
            } catch (const DbError &e) {
                // A refused save records its message, so the checks after the join can tell which
                // thread failed.
                errors[i] = e.message().toStdString();
            }
        });
    for (auto &th : threads)
        th.join();
    // Exactly one row holds the number and exactly one thread was refused; either of them may win.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vestrel.tbVestrelRequest WHERE ControlNum = 'C-88888'"), 1);
    EXPECT_EQ(int(errors[0].empty()) + int(errors[1].empty()), 1) << errors[0] << " / " << errors[1];
}

// A control number is compared and stored as it reads: one that shows as
// DELA ROSA's C-26004, whatever invisible character, blank or compatibility
// form it holds, is DELA ROSA's to the duplicate check and to every save of
// another examinee; a letter that only looks Latin is refused in words.
TEST_P(ChargesTest, ALookAlikeControlNumberIsTheNumberItReadsAs)
{
    // Full-width forms of the letters, digits and hyphen, a mix of both widths, and lower case.
    QStringList lookAlikes = {"Ｃ－２６００４", "C-２６００4", "c-26004"};
    // Each invisible or blank character is tried before, inside and after the number, three
    // variants per character.
    for (const char16_t invisible : {u'\u200B', u'\u200D', u'\u2060', u'\uFEFF', u'\u00AD', u'\u200E', u'\a', u' ', u'\u00A0',
                                     u'\u202F', u'\u3000', u'\t'}) {
        const QString c(QChar{invisible});
        lookAlikes << c + "C-26004" << "C-26" + c + "004" << "C-26004" + c;
    }
    const int requests = count("SELECT COUNT(*) FROM Vestrel.tbVestrelRequest");
    for (const QString &control : lookAlikes) {
        SCOPED_TRACE(control.toStdString());
        // Every variant reads as C-26004, which hospital number 100004 holds.
        EXPECT_EQ(call("VESTREL..spVes_DuplicateControlNo", {control}).text("HospNum"), "100004");
        // NUÑEZ (100005) registered anew, her registration edited, a consultation of hers.
        try {
            call("VESTREL..spVes_SaveRequest_New", {"100005", "700005B", control, "NUÑEZ", "ANA", "CRUZ", "AR-1003", "D002",
                                                     "E", "", "PKG-FOOD", "CS-LOOK"});
            ADD_FAILURE() << "registered";
        } catch (const DbError &e) {
            // The error message names the number in its normal form and the holder, last name
            // first.
            EXPECT_TRUE(e.message().contains("Control number C-26004 is already used by DELA ROSA, PEDRO")) << e.message().toStdString();
        }
        EXPECT_THROW(call("Vestrel..spVes_SaveEditedRegistration", {"500005B", "100005", control, "E", "D002", ""}), DbError);
        EXPECT_THROW(call("VESTREL..spVes_SaveConsultation", {"100005", control, "NUÑEZ", "ANA", "", "", "", "", "", "", "", "", "D002"}),
                     DbError);
    }
    // None of the attempts stored a request, and the examinee's own registration kept its control
    // number.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vestrel.tbVestrelRequest"), requests);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vestrel.tbVestrelRequest WHERE HospNum = '100005' AND ControlNum = 'C-26005'"), 1);
    // The lists searched by a control number find it written alike too.
    EXPECT_EQ(call("VESTREL..spVestrel_ListofCharges", {"Ｃ－２６００４", ""}).text("HospNum"), "100004");
    EXPECT_EQ(call("Vestrel..spVes_SearchRequestForCancellation", {"C-26004\u200B"}).text("IDNum"), "500004B");
    // No consultation was saved by any attempt.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vestrel.tbVestrelConsultation"), 0);

    // A free number is stored as it reads, and then holds its look-alikes off.
    call("VESTREL..spVes_SaveRequest_New", {"100005", "700005B", QString::fromUtf8("\u200Bｃ－７７００１\uFEFF"), "NUÑEZ", "ANA",
                                             "CRUZ", "AR-1003", "D002", "E", "", "PKG-FOOD", "CS-LOOK"});
    // The full-width edit is stored as C-77002.
    call("Vestrel..spVes_SaveEditedRegistration", {"500005B", "100005", "Ｃ－７７００２", "E", "D002", ""});
    // The word joiner inside the number is dropped, so the consultation is stored as C-77003.
    call("VESTREL..spVes_SaveConsultation", {"100005", "C-77\u2060003", "NUÑEZ", "ANA", "", "", "", "", "", "", "", "", "D002"});
    // Both numbers were stored in their normal form.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vestrel.tbVestrelRequest WHERE HospNum = '100005' AND ControlNum IN ('C-77001', 'C-77002')"),
              2);
    EXPECT_EQ(db.scalar("SELECT ControlNum FROM Vestrel.tbVestrelConsultation").toString(), "C-77003");
    // Look-alikes of the newly stored numbers, including one held only by a consultation, are
    // found as held by 100005.
    for (const QString &control : {QString("C-7700１"), QString("C-77002\u200B"), QString("c-77003")})
        EXPECT_EQ(call("VESTREL..spVes_DuplicateControlNo", {control}).text("HospNum"), "100005") << control.toStdString();
    // Another examinee cannot save a consultation with a look-alike of one of them.
    EXPECT_THROW(call("VESTREL..spVes_SaveConsultation", {"100004", "C-7700３", "DELA ROSA", "", "", "", "", "", "", "", "", "", ""}),
                 DbError);

    // A Cyrillic capital es for the C: refused in words by the check and every save, nothing stored.
    const QString cyrillic = QString::fromUtf8("\u0421-26004");
    // Each of the four calls must throw and name the code point U+0421 in its message; a call that
    // returns is recorded as a failure.
    for (const auto &[procedure, args] : QList<QPair<const char *, QStringList>>{
             {"VESTREL..spVes_DuplicateControlNo", {cyrillic}},
             {"VESTREL..spVes_SaveRequest_New",
              {"100004", "700004B", cyrillic, "DELA ROSA", "", "", "", "D003", "O", "", "PKG-SEA", "CS-CYR"}},
             {"Vestrel..spVes_SaveEditedRegistration", {"500004B", "100004", cyrillic, "O", "D003", ""}},
             {"VESTREL..spVes_SaveConsultation", {"100004", cyrillic, "DELA ROSA", "", "", "", "", "", "", "", "", "", ""}}}) {
        try {
            call(procedure, args);
            ADD_FAILURE() << procedure;
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains("U+0421")) << procedure << ": " << e.message().toStdString();
        }
    }
    // The refused saves left no request and no new consultation.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vestrel.tbVestrelRequest WHERE RefNum = 'CS-CYR'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vestrel.tbVestrelConsultation"), 1);
    // The edit was refused, so the registration of 500004B keeps C-26004.
    EXPECT_EQ(db.scalar("SELECT ControlNum FROM Vestrel.tbVestrelRequest WHERE IDNum = '500004B'").toString(), "C-26004");
}

// The proposal counts the series' digits up as text: a carry runs through
// every 9 and grows the number by a digit, the longer number is the higher
// whatever its text, leading zeros neither count nor go, and no length is
// too long (twenty digits are past any integer type).
TEST_P(ChargesTest, ControlNumbersCarryOverAndRunLong)
{
    // Trace of the cases: "R-0999" gives "R-1000" and keeps its width; "S-9999" grows to five
    // digits. "T-1000" is longer, so it beats the newer "T-999". For "U-100" and "U-0099", 100
    // beats 99 once the zeros are ignored; "V-00100" keeps its zeros. Only the trailing digits of
    // "Y2K-0009" count.
    struct Case {
        QStringList used;  // one year's requests, the newest last
        QString proposed;
    };
    const QList<Case> cases = {
        {{"R-0999"}, "R-1000"},
        {{"S-9999"}, "S-10000"},
        {{"T-1000", "T-999"}, "T-1001"},
        {{"U-100", "U-0099"}, "U-101"},
        {{"V-99", "V-00100"}, "V-00101"},
        {{"Y2K-0009"}, "Y2K-0010"},
        {{"W-99999999999999999"}, "W-100000000000000000"},
        {{"12345678901234567899"}, "12345678901234567900"},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases.at(i);
        SCOPED_TRACE(c.used.join(", ").toStdString());
        // Removes the previous case's rows, which all have admissions starting with "CN".
        db.exec("DELETE FROM Vestrel.tbVestrelRequest WHERE IDNum LIKE 'CN%'");
        // Each case gets its own year, so the proposal for that day sees only this case's
        // requests. The minute u dates the later entries later.
        const QDate day(2040 + i, 6, 1);
        for (int u = 0; u < c.used.size(); ++u)
            db.exec("INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, ControlNum, TransDate) VALUES (?, ?, ?, ?)",
                    {QString("CN%1B").arg(u), "100001", c.used.at(u), QDateTime(day, QTime(8, u))});
        EXPECT_EQ(db.call("Vestrel.dbo.fn_GetLastControlNum", {day}).text("CtrlNum").toStdString(), c.proposed.toStdString());
    }
}

TEST_P(ChargesTest, ASlipReprintsItsOwnLinesWithCancelledOnesMarked)
{
    db.exec("UPDATE Vestrel.tbVestrelRequest SET Status = 'R' WHERE RefNum = '107'");  // examined: registered anew
    registerPackage("100002", "WALKIN", "C-77020", "CS-9020", "PKG-BASIC");
    // Cancels one line, identified by item, with an empty date and user.
    call("VesTrel..spVes_CancelRequestPerExam", {"CS-9020", "WALKIN", "LB01", "", ""});
    // Renders ChargeSlip.rpt with two heading texts, the slip, the admission and a kind, and
    // returns the document as plain text for searching.
    auto slip = [](const QString &refNum, const QString &idNum, const QString &kind) {
        QString database = QStringLiteral("VesTrel");
        return app::prepareReport(database, programFolder() + QStringLiteral("\\ChargeSlip.rpt"),
                                  {QStringLiteral("OSTREVA GENERAL HOSPITAL"), QStringLiteral("Port Velmar"), refNum, idNum, kind})
            ->document()
            .toText();
    };
    const QString text = slip("CS-9020", "WALKIN", "0");
    EXPECT_TRUE(text.contains("EXAMINATION PACKAGE")) << text.toStdString();
    EXPECT_TRUE(text.contains("O'BRIEN, PATRICK")) << text.toStdString();
    EXPECT_TRUE(text.contains("PHYSICAL EXAMINATION")) << text.toStdString();
    EXPECT_TRUE(text.contains("CANCELLED")) << text.toStdString();
    // The open line's amount appears on the slip.
    EXPECT_TRUE(text.contains("500.00")) << text.toStdString();
    // The total counts only the open lines.
    EXPECT_TRUE(text.contains("TOTAL: 1 item(s)")) << text.toStdString();  // the open lines
    // The cancelled line's amount does not appear anywhere on the slip.
    EXPECT_FALSE(text.contains("680.00")) << text.toStdString();  // the cancelled line is not summed
    // Another walk-in's slip is not printed under this one's number.
    EXPECT_FALSE(slip("106", "WALKIN", "1").contains("O'BRIEN"));
    // The heading follows what the slip holds, whatever kind the caller names.
    EXPECT_TRUE(slip("106", "WALKIN", "1").contains("EXAMINATION PACKAGE"));
}

// Charge lines stored before each line had its key get one when the file is
// opened, every line kept.
TEST_P(ChargesTest, OlderChargeLinesGainTheirKeysOnUpgrade)
{
    // Counted before the rebuild, so the upgrade can be shown to keep every line.
    const int lines = count("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges");
    // Derived key data is dropped before the table is rebuilt.
    dropDerivedData(db, "Vestrel", "tbVestrelChargeKey");
    // The copy lists every column except the key, so the table looks the way older files stored
    // it.
    db.exec("CREATE TABLE Vestrel.tbOldCharges AS SELECT HospNum, IDNum, RequestNum, ItemID, Amount, DoctorID, UserID, RefNum, "
            "AccountNum, RevenueID, PackageID, TransDate, Status, CancelledBy, CancelledDate FROM Vestrel.tbVestrelCharges");
    db.exec("DROP TABLE Vestrel.tbVestrelCharges");
    db.exec("ALTER TABLE Vestrel.tbOldCharges RENAME TO tbVestrelCharges");
    // Setting the version back to 17 makes the next open run the upgrades from there on.
    db.exec("UPDATE Vestrel.tbSchemaVersion SET Version = 17");
    // Closing and reopening runs the upgrade. The database is fetched again afterwards instead of
    // through the fixture's db reference.
    t.close();
    t.open();
    platform::Database &upgraded = t.db();
    EXPECT_EQ(upgraded.scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges").toInt(), lines);
    // Every line received a key of its own.
    EXPECT_EQ(upgraded.scalar("SELECT COUNT(DISTINCT ChargeID) FROM Vestrel.tbVestrelCharges").toInt(), lines);
    upgraded.setSessionUser("EMP02");
    const Recordset exams = upgraded.call("Vestrel..spVes_SearchRequestCancellationPerExam", {"103"});
    ASSERT_EQ(exams.recordCount(), 3);
    // Found by name as well: the lines gained their keys, and a line saved
    // after the upgrade has its own (the rebuilt table kept its triggers).
    const QString name = upgraded.scalar("SELECT LastName FROM Vestrel.tbVestrelRequest WHERE RefNum = '103'").toString();
    // byName is what the per-exam list finds by name; stored counts the lines whose admission has
    // a request with a last name starting with that text. The two must agree.
    auto byName = [&] { return upgraded.call("Vestrel..spVes_SearchRequestCancellationPerExam", {name}).recordCount(); };
    auto stored = [&] {
        return upgraded
            .scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges X WHERE EXISTS (SELECT 1 FROM Vestrel.tbVestrelRequest R "
                    "WHERE R.IDNum = X.IDNum AND R.HospNum = X.HospNum AND R.LastName LIKE ?)",
                    {name + QLatin1Char('%')})
            .toInt();
    };
    EXPECT_EQ(byName(), stored());
    // Inserted without a key, so a matching count afterwards shows that the key was assigned when
    // the line was stored.
    upgraded.exec("INSERT INTO Vestrel.tbVestrelCharges (HospNum, IDNum, RefNum, ItemID, Amount) "
                  "SELECT HospNum, IDNum, '103', 'ECG', 300 FROM Vestrel.tbVestrelRequest WHERE RefNum = '103'");
    EXPECT_EQ(byName(), stored());
    EXPECT_EQ(upgraded.call("Vestrel..spVes_SearchRequestCancellationPerExam", {"103"}).recordCount(), 4);
    // The sixth argument passes the line's ChargeID, which picks out exactly that line to cancel.
    EXPECT_EQ(upgraded.call("VesTrel..spVes_CancelRequestPerExam",
                            {"103", "500003B", exams.textAt(0, "ItemID"), "", "", exams.textAt(0, "ChargeID")})
                  .value("Cancelled").toInt(), 1);
}

// The per-exam list finds a line by every name its admission is registered
// under, whatever was changed last: the line, its registration, or another
// registration of the admission.
TEST_P(ChargesTest, ThePerExamListFollowsEveryChangeOfLinesAndRegistrations)
{
    // Registers the package under a name no other row has, so name searches count only these
    // lines.
    registerPackage("100003", "KT-1B", "C-77021", "CS-9021", "PKG-ANN", {"KEYTEST", "ANA", ""});
    // The package must have more than one line for the counts below to tell lines apart.
    const int package = count("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE RefNum = 'CS-9021'");
    ASSERT_GT(package, 1);
    auto listed = [&](const char *name) {
        return call("Vestrel..spVes_SearchRequestCancellationPerExam", {name}).recordCount();
    };
    // Builds an UPDATE that moves every line of the slip at once.
    auto admission = [](const char *set) {
        return QStringLiteral("UPDATE Vestrel.tbVestrelCharges SET %1 WHERE RefNum = 'CS-9021'").arg(QLatin1String(set));
    };
    struct Step {
        const char *what;
        QString sql;
        QList<std::pair<const char *, int>> expected;  // name searched, lines listed
    };
    // The steps run in order, each starting from the state the one before left. In "both names
    // found by one prefix", "RENAMED" matches both RENAMED and RENAMEDTOO, yet each line is listed
    // once, so the count stays package + 1.
    const Step steps[] = {
        {"registered, lines first", {}, {{"KEYTEST", package}, {"KEYTESTX", 0}}},
        {"an additional charge after the registration",
         "INSERT INTO Vestrel.tbVestrelCharges (HospNum, IDNum, RefNum, ItemID, Amount, TransDate) "
         "VALUES ('100003', 'KT-1B', 'CS-9022', 'ECG', 300, '2026-12-01 10:00:00')",
         {{"KEYTEST", package + 1}}},
        {"the registration renamed", "UPDATE Vestrel.tbVestrelRequest SET LastName = 'RENAMED' WHERE IDNum = 'KT-1B'",
         {{"KEYTEST", 0}, {"RENAMED", package + 1}}},
        {"a second registration of the admission",
         "INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, LastName, RefNum, Status) "
         "VALUES ('KT-1B', '100003', 'SECONDNAME', 'CS-9023', '')",
         {{"RENAMED", package + 1}, {"SECONDNAME", package + 1}}},
        {"both names found by one prefix, each line once",
         "UPDATE Vestrel.tbVestrelRequest SET LastName = 'RENAMEDTOO' WHERE RefNum = 'CS-9023'",
         {{"RENAMED", package + 1}, {"SECONDNAME", 0}}},
        {"a line gone", "DELETE FROM Vestrel.tbVestrelCharges WHERE RefNum = 'CS-9022'", {{"RENAMED", package}}},
        {"the second registration gone, the first keeps its name",
         "DELETE FROM Vestrel.tbVestrelRequest WHERE RefNum = 'CS-9023'", {{"RENAMEDTOO", 0}, {"RENAMED", package}}},
        {"the lines moved to O'BRIEN's admission", admission("HospNum = '100002', IDNum = '500002B'"),
         {{"RENAMED", 0}}},
        {"and back", admission("HospNum = '100003', IDNum = 'KT-1B'"), {{"RENAMED", package}}},
        {"the registration moved to another admission",
         "UPDATE Vestrel.tbVestrelRequest SET IDNum = 'KT-2B' WHERE IDNum = 'KT-1B'", {{"RENAMED", 0}}},
    };
    // The baseline for the other admission, compared after its lines were moved there and back.
    const int obrien = listed("O'BRIEN");
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        // The first step has no SQL; it only checks the state after registration.
        if (!step.sql.isEmpty())
            db.exec(step.sql);
        for (const auto &[name, lines] : step.expected)
            EXPECT_EQ(listed(name), lines) << name;
    }
    EXPECT_EQ(listed("O'BRIEN"), obrien) << "the lines moved there and back";
}

TEST_P(ChargesTest, ThePerExamListShowsEachLineOnce)
{
    // O'BRIEN's visit 500002B has two registrations already; a third on
    // slip CS-9011 adds its lines and the first of them once more, alike in
    // every listed value. Each stored line is one row of the list, found by
    // name as by number; the admission without a registration is found by
    // number only.
    // An admission has one registration that is not cancelled: the earlier
    // two stand aside while the third is registered.
    db.exec("UPDATE Vestrel.tbVestrelRequest SET IDNum = '500002B-ASIDE' WHERE IDNum = '500002B'");
    // Registering under the visit shows in the per-exam list of this slip; the earlier two
    // registrations are restored right after.
    registerPackage("100002", "500002B", "C-77011", "CS-9011", "PKG-ANN");
    db.exec("UPDATE Vestrel.tbVestrelRequest SET IDNum = '500002B' WHERE IDNum = '500002B-ASIDE'");
    const Recordset package = call("VesTrel..spVes_SearchPackageDetails", {"PKG-ANN"});
    ASSERT_GT(package.recordCount(), 0);
    // A second copy of the package's first line on the same slip, alike in every listed value.
    call("VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster",
         {"100002", "500002B", "RQ-9", package.textAt(0, "ItemID"), Money::fromValue(package.at(0, "Amount")).serverText(),
          "D002", "X", "CS-9011", "AR-1003", package.textAt(0, "RevenueID"), "PKG-ANN"});

    // By name, the list finds the lines of both the visit and the walk-in registrations of
    // hospital number 100002.
    const QString registered = QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE HospNum = '100002' "
                                              "AND IDNum IN ('500002B', 'WALKIN')");
    struct Case {
        const char *text;
        QString expected;  // the count of the stored lines listed
    };
    const Case cases[] = {
        {"O'BRIEN", registered},
        {"o'b", registered},
        {"100002", QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE HospNum = '100002'")},
        {"CS-9011", QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE RefNum = 'CS-9011'")},
        {"500002b", QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE IDNum = '500002B'")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Recordset rs = call("Vestrel..spVes_SearchRequestCancellationPerExam", {c.text});
        // Every stored line is listed once: the list's row count equals the number of stored
        // lines.
        EXPECT_EQ(rs.recordCount(), count(c.expected));
        int repeated = 0;
        // The two identical lines must stay two rows, not be merged into one.
        for (int r = 0; r < rs.recordCount(); ++r)
            repeated += rs.textAt(r, "RefNum") == "CS-9011" && rs.textAt(r, "ItemID") == package.textAt(0, "ItemID");
        EXPECT_EQ(repeated, 2) << "two lines alike stay two";
    }
}

// One instantiation per backend, each named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, ChargesTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_charges
