/*
 * Tests, once for each database backend, the STATION section-exam lists and the VESTREL procedures
 * for the log book, consultations and the department's own patient records. Each test gets its own
 * TestDatabase object, and SetUp sets the session user before any procedure runs. Procedures are
 * reached through `call`, which passes strings as positional arguments. A save is checked by
 * reading its rows back, and a refusal by expecting DbError and then counting rows to show nothing
 * refused was stored.
 */
#include <gtest/gtest.h>

#include "platform/db/Database.h"
#include "support/TestDatabase.h"

namespace tst_station {

using platform::DbConfig;
using platform::DbError;
using platform::Recordset;

// The section-exam lists and log book, consultations and the department's
// own patient records.
class StationTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    // Procedures that record a user store this session user; the log-book test sends "SPOOFED" as
    // the user and still expects EMP02.
    void SetUp() override { db.setSessionUser(QStringLiteral("EMP02")); }

    TestDatabase t{GetParam()};
    // Bound to t's database when the fixture is built, so t must be declared first; after
    // t.close() and t.open() the upgrade test reads through t.db() rather than this reference.
    platform::Database &db = t.db();

    // Each string becomes one QVariant in the same order; with no arguments the procedure is
    // called with an empty list.
    Recordset call(const QString &procedure, const QStringList &args = {})
    {
        QVariantList values;
        for (const QString &a : args)
            values << a;
        return db.call(procedure, values);
    }
};

TEST_P(StationTest, EverySectionListsItsExamsWithDescriptionAndCode)
{
    for (const char *source : {"STATION..XrayExams", "STATION..LaboratoryExams", "STATION..UltraExams", "STATION..CTExams",
                               "STATION..AudioExams", "STATION..NuclearExams", "STATION..HSExams"}) {
        const Recordset rs = call(QString::fromLatin1(source));
        ASSERT_GT(rs.recordCount(), 0) << source;
        for (int r = 0; r < rs.recordCount(); ++r) {
            EXPECT_FALSE(rs.textAt(r, "Description").isEmpty()) << source;
            // Trimmed first, so trailing padding is not counted against the limit of four
            // characters.
            EXPECT_LE(rs.textAt(r, "code").trimmed().size(), 4) << source;  // the list entry has room for four
        }
    }
}

TEST_P(StationTest, AFileOfTheFirstVersionGetsTheListsOnUpgradeAndKeepsItsOwn)
{
    // A STATION file of version 1 had no lists; one a site filled itself keeps its rows.
    db.exec("DELETE FROM STATION.XrayExams");
    // XrayExams is left empty, and HSExams gets a single row of the site's own, so the upgrade
    // must tell an empty list from a filled one.
    db.exec("DELETE FROM STATION.HSExams");
    db.exec("INSERT INTO STATION.HSExams (code, Description) VALUES ('H9', 'OWN LIST')");
    db.exec("UPDATE STATION.tbSchemaVersion SET Version = 1");
    t.close();
    t.open();
    // The empty list is filled again, while the filled one keeps exactly its one row and gets no
    // seeded rows added.
    EXPECT_GT(t.db().scalar("SELECT COUNT(*) FROM STATION.XrayExams").toInt(), 0);
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM STATION.HSExams").toInt(), 1);
    EXPECT_EQ(t.db().scalar("SELECT MAX(Version) FROM STATION.tbSchemaVersion").toInt(), 2);
}

TEST_P(StationTest, LogBookAndConsultationKeepWhatWasSentAndTheLoggedInUser)
{
    // The hospital number arrives padded and the doctor empty; the row stores "100002" trimmed and
    // an empty DoctorID, and the last argument is not used as the user.
    call("VESTREL..spVes_Save2LogBook", {" 100002 ", "LB01", "COMPLETE BLOOD COUNT", "LB", "", "SPOOFED"});
    call("VESTREL..spVes_Save2LogBook", {"100002", "LB01", "COMPLETE BLOOD COUNT", "LB", "D001", "SPOOFED"});
    const Recordset log = db.query("SELECT HospNum, ItemID, SectionID, DoctorID, UserID FROM Vestrel.tbVestrelLogBook ORDER BY LogID");
    ASSERT_EQ(log.recordCount(), 2);  // a repeated exam is a second row
    EXPECT_EQ(log.textAt(0, "HospNum"), "100002");
    EXPECT_EQ(log.textAt(0, "DoctorID"), "");
    EXPECT_EQ(log.textAt(1, "UserID"), "EMP02");

    // Positions used: 0 hospital number, 1 control number, 2 and 3 the names, 6 history, 12
    // doctor.
    QStringList consultation = {"100002", "K-500", "O'BRIEN", "PATRICK", "", "", "COUGH", "", "", "", "", "", "D001"};
    call("VESTREL..spVes_SaveConsultation", consultation);
    const Recordset saved = db.query("SELECT * FROM Vestrel.tbVestrelConsultation");
    ASSERT_EQ(saved.recordCount(), 1);
    EXPECT_EQ(saved.text("LastName"), "O'BRIEN");
    EXPECT_EQ(saved.text("History"), "COUGH");
    EXPECT_EQ(saved.text("DoctorID"), "D001");
    EXPECT_EQ(saved.text("UserID"), "EMP02");
    // Its control number is now held: the duplicate check names it, and another patient cannot take it.
    EXPECT_EQ(call("VESTREL..spVes_DuplicateControlNo", {"K-500"}).text("HospNum"), "100002");
    // Same control number K-500 for another patient: refused because K-500 is already held by
    // 100002.
    consultation[0] = "100003";
    EXPECT_THROW(call("VESTREL..spVes_SaveConsultation", consultation), DbError);
    consultation[1] = "C-26001";  // a package registration's number is held as well
    EXPECT_THROW(call("VESTREL..spVes_SaveConsultation", consultation), DbError);

    // A log-book entry with an empty hospital number and a consultation whose hospital number is a
    // single blank are both refused.
    const QList<QPair<QString, QStringList>> refused = {
        {"VESTREL..spVes_Save2LogBook", {"", "LB01", "CBC", "LB", "", ""}},
        {"VESTREL..spVes_SaveConsultation", {" ", "K-9", "X", "Y", "", "", "", "", "", "", "", "", "D001"}},
    };
    for (const auto &[procedure, args] : refused)
        EXPECT_THROW(call(procedure, args), DbError) << procedure.toStdString();
    // With no session user, even a complete log-book entry is refused.
    db.setSessionUser(QString());
    EXPECT_THROW(call("VESTREL..spVes_Save2LogBook", {"100002", "LB01", "CBC", "LB", "", ""}), DbError);
    // Still the 2 log rows and 1 consultation saved earlier: none of the refused calls wrote
    // anything.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelLogBook").toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelConsultation").toInt(), 1);
}

TEST_P(StationTest, NewDepartmentPatientGetsItsOwnNumber)
{
    // Index 0 is the last name, 8 the birth date as MM/dd/yyyy ("07/02/1990" is read back as July
    // 2, 1990) and 11 the age.
    QStringList record = {"O'BRIEN", "SEAN", "", "D2", "4 QUAY LANE", "HARBOUR", "4100", "M", "07/02/1990", "2",
                          "OILER", "36", "555", "SSS-1", "IRL", "", "", ""};
    const QString first = call("VESTREL..spVes_NewRecord", record).text("PatientID");
    // The date mask with no digits typed, together with an empty age, is stored as NULL in both
    // columns rather than refused.
    record[8] = "  /  /    ";  // no birth date typed
    record[11] = "";
    const QString second = call("VESTREL..spVes_NewRecord", record).text("PatientID");
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    const Recordset saved = db.query("SELECT * FROM Vestrel.tbVestrelPatient WHERE PatientID = ?", {first});
    EXPECT_EQ(saved.text("LastName"), "O'BRIEN");
    EXPECT_EQ(saved.value("BirthDate").toDate(), QDate(1990, 7, 2));
    EXPECT_EQ(saved.value("Age").toInt(), 36);
    EXPECT_EQ(saved.text("UserID"), "EMP02");
    const Recordset undated = db.query("SELECT BirthDate, Age FROM Vestrel.tbVestrelPatient WHERE PatientID = ?", {second});
    EXPECT_TRUE(undated.isNull("BirthDate"));
    EXPECT_TRUE(undated.isNull("Age"));

    // Each case changes one field: month 13 with day 45, a date without a year, the age "3x", and
    // a blank last name; every one must throw.
    for (const auto &[index, value] : QList<QPair<int, QString>>{{8, "13/45/1990"}, {8, "07/02"}, {11, "3x"}, {0, " "}}) {
        QStringList bad = record;
        bad[index] = value;
        EXPECT_THROW(call("VESTREL..spVes_NewRecord", bad), DbError) << value.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, StationTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_station
