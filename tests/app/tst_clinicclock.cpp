#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <ctime>

#include "app/Globals.h"
#include "app/ModFunc.h"
#include "app/ReportService.h"
#include "platform/report/Report.h"
#include "support/TestDatabase.h"

namespace tst_clinicclock {

using platform::DbConfig;
using testing::HasSubstr;
using testing::Not;

namespace {

const QString kHospital = QStringLiteral("OSTREVA GENERAL HOSPITAL");
const QString kAddress = QStringLiteral("1200 Harbour Road, Port Velmar");

// The process's zone for the test's life, then the one it had.
class ProcessZone {
public:
    explicit ProcessZone(const QByteArray &zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~ProcessZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        ::tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

QString wallClock(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

class ClinicClock : public testing::TestWithParam<DbConfig::Backend> {};

// The workstation is 26 hours ahead of the zone the server keeps (its days
// differ at every hour of the day): what the server stamps, its "today",
// the admissions of the day and a daily report of one day are the
// workstation's, as on SQLite.
TEST_P(ClinicClock, StampsTodayAndADaysReportKeepTheWorkstationsClockWhateverTheServersZone)
{
    const ProcessZone zone("Pacific/Kiritimati");
    TestDatabase t(GetParam());
    const bool pg = GetParam() == DbConfig::Backend::Postgres;
    if (pg) {
        t.db().exec(QStringLiteral("ALTER DATABASE %1 SET timezone = 'Etc/GMT+12'").arg(t.config().database));
        t.close();
        t.open();
        // The server's own day is not the workstation's.
        ASSERT_NE(t.db().scalar(QStringLiteral("SELECT CAST(now() AT TIME ZONE 'Etc/GMT+12' AS date)")).toDate(),
                  QDate::currentDate());
    }
    platform::Database &db = t.db();
    const QDate today = QDate::currentDate();

    // The server's clock, its day, and the date the windows take from it
    // (the registration's admission, the report dialogs).
    EXPECT_LT(qAbs(db.serverNow().secsTo(QDateTime::currentDateTime())), 120) << wallClock(db.serverNow()).toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ") + db.dialect().todayExpr()).toDate(), today);
    ModFunc_RefreshServerDate();
    EXPECT_EQ(gServerDate.date(), today);

    // Visits admitted at the first minutes of the day and the last of the
    // day before, stored as the registration stores them (a date and
    // time), read back as stored and found as "admitted today".
    const QDateTime early(today, QTime(0, 5)), late(today.addDays(-1), QTime(23, 55));
    for (const auto &[visit, when] : {std::pair{QStringLiteral("700801B"), early}, std::pair{QStringLiteral("700802B"), late}})
        db.exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate, HospPlan) VALUES (?, '100003', ?, 'P')"),
                {visit, when});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT AdmDate FROM Patient_Data.tbOutPatient WHERE IDNum = '700801B'")).toDateTime(), early);
    const platform::Recordset admitted =
        callWithTexts(db, "Patient_Data..sp_aopd_Check_if_admitted_today", {QStringLiteral("100003"), today.toString(QStringLiteral("MM/dd/yyyy"))});
    ASSERT_EQ(admitted.recordCount(), 1);
    EXPECT_EQ(admitted.text(QStringLiteral("IDNum")), QStringLiteral("700801B"));

    // The day's report: a line the server stamps now, lines of the day's
    // first minutes and of the last ones of the day before as the clinic's
    // clock wrote them.
    db.exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelCharges (HospNum, IDNum, ItemID, Amount, RefNum, RevenueID, Status, TransDate) "
                           "VALUES ('100003', 'WALKIN', 'LB01', 10, 'STAMPED-NOW', 'LB', '', %1)")
                .arg(db.dialect().nowExpr()));
    for (const auto &[refNum, when] : {std::pair{QStringLiteral("DAY-FIRST"), early}, std::pair{QStringLiteral("EVE-LAST"), late}})
        db.exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelCharges (HospNum, IDNum, ItemID, Amount, RefNum, RevenueID, Status, TransDate) "
                               "VALUES ('100003', 'WALKIN', 'LB01', 10, ?, 'LB', '', ?)"),
                {refNum, wallClock(when)});
    gCompanyName = kHospital;
    gCompanyAddress = kAddress;
    QString database = QStringLiteral("Patient_Data");
    const auto report = app::prepareReport(database, programFolder() + QStringLiteral("\\DailyTransactionReport.rpt"),
                                           {today.toString(QStringLiteral("MM/dd/yyyy")), kHospital, kAddress});
    const std::string text = report->document().toText().toStdString();
    EXPECT_THAT(text, HasSubstr("\nSTAMPED-NOW\t")) << text;
    EXPECT_THAT(text, HasSubstr("\nDAY-FIRST\t")) << text;
    EXPECT_THAT(text, Not(HasSubstr("EVE-LAST"))) << text;
}

// A zone the site names is the client's and the session's, whatever the
// workstation's and the server's; one the server does not know is refused
// in words at the start.
TEST_P(ClinicClock, AZoneTheSiteNamesIsTheClinicsClock)
{
    if (GetParam() != DbConfig::Backend::Postgres)
        GTEST_SKIP() << "the server's session";
    const ProcessZone zone("UTC");
    TestDatabase t(GetParam());
    DbConfig config = t.config();
    config.timeZone = QStringLiteral("Asia/Manila");
    {
        const auto db = platform::Database::open(config, {});
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT current_setting('TimeZone')")).toString(), QStringLiteral("Asia/Manila"));
        EXPECT_EQ(QDateTime::currentDateTime().offsetFromUtc(), 8 * 3600);
        EXPECT_LT(qAbs(db->serverNow().secsTo(QDateTime::currentDateTime())), 120);
    }
    config.timeZone = QStringLiteral("Atlantis/Poseidonia");
    try {
        platform::Database::open(config, {});
        ADD_FAILURE() << "a zone the server does not know was taken";
    } catch (const platform::DbError &e) {
        EXPECT_THAT(e.message().toStdString(), HasSubstr("does not know the time zone Atlantis/Poseidonia"));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ClinicClock, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_clinicclock
