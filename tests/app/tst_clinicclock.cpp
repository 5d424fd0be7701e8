#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtEndian>
#include <ctime>

#include "app/Globals.h"
#include "app/ModFunc.h"
#include "app/ReportService.h"
#include "platform/report/Report.h"
#include "platform/start/CommandLine.h"
#include "server/Server.h"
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

// What a report holds, without the minute it was printed in: two reports
// printed either side of a minute hold the same lines.
QString withoutPrintTime(QString text)
{
    static const QRegularExpression printed(QStringLiteral("Printed \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d [AP]M"));
    return text.replace(printed, QStringLiteral("Printed (time)"));
}

QString wallClock(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Two readings of a wall clock, seconds apart.
qint64 secondsApart(const QDateTime &a, const QDateTime &b)
{
    return qAbs(QDateTime(a.date(), a.time(), Qt::UTC).secsTo(QDateTime(b.date(), b.time(), Qt::UTC)));
}

// The wall clock the session reads an instant as: the server's session on
// PostgreSQL, the C library's local time on SQLite.
QString sessionWallClock(platform::Database &db, const QDateTime &instant)
{
    if (db.config().backend == DbConfig::Backend::Postgres)
        return db.scalar(QStringLiteral("SELECT to_char(CAST(? AS timestamptz), 'YYYY-MM-DD HH24:MI:SS')"), {instant}).toString();
    return db.scalar(QStringLiteral("SELECT datetime(?, 'unixepoch', 'localtime')"), {instant.toSecsSinceEpoch()}).toString();
}

// A winter and a summer instant of either hemisphere, and one of a year
// whose seasons were not today's (Santiago kept its summer time all
// through 2015).
const QDateTime kSeasons[] = {QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC),
                              QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC),
                              QDateTime(QDate(2015, 7, 15), QTime(12, 0), Qt::UTC)};

// The client's clock, the session's and the session's stamp of now read as
// `zone` does, in either season.
void expectClinicClock(platform::Database &db, const QTimeZone &zone, const std::string &what)
{
    for (const QDateTime &instant : kSeasons) {
        const QString expected = wallClock(instant.toTimeZone(zone));
        EXPECT_EQ(wallClock(instant.toLocalTime()), expected) << what << ": the client's clock";
        EXPECT_EQ(sessionWallClock(db, instant), expected) << what << ": the session's clock";
    }
    EXPECT_LT(secondsApart(db.serverNow(), QDateTime::currentDateTimeUtc().toTimeZone(zone)), 120)
        << what << ": the session's stamp " << wallClock(db.serverNow()).toStdString();
}

// The settings as the client's start reads them, from the command line
// alone (no settings file, in a home folder of the test's own).
DbConfig settingsWith(const QStringList &arguments)
{
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const auto restore = qScopeGuard([&] { qputenv("HOME", savedHome); });
    return DbConfig::fromEnvironment(platform::CommandLine::parse(QStringList{QStringLiteral("ostrevanic")} + arguments));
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

// Each spelling of the clinic's zone, given at a workstation kept in UTC,
// makes the client's clock and the session's the zone it names in both
// seasons (the zone database's names and aliases), or is refused at the
// start in words naming the zone to write instead (an offset, which the
// client and the server read in opposite directions).
TEST_P(ClinicClock, AZoneIsTakenAsTheZoneDatabaseNamesItOrRefusedNamingTheOneToWrite)
{
    const ProcessZone workstation("UTC");
    TestDatabase t(GetParam());
    struct Case {
        QString spelling;
        QByteArray zone;  // the clock it gives; empty: refused
        QStringList refusal;
    };
    const QStringList offsetAdvice{QStringLiteral("is an offset from UTC"), QStringLiteral("Region/City (Asia/Manila"),
                                   QStringLiteral("Etc/GMT-8 for a fixed UTC+08:00")};
    const Case cases[] = {
        {QStringLiteral("Asia/Manila"), "Asia/Manila", {}},
        {QStringLiteral("Etc/GMT-8"), "Asia/Manila", {}},  // the zone database's fixed UTC+8
        {QStringLiteral("Asia/Calcutta"), "Asia/Kolkata", {}},
        {QStringLiteral("US/Pacific"), "America/Los_Angeles", {}},
        {QStringLiteral("EST5EDT"), "America/New_York", {}},
        {QStringLiteral("Etc/UTC"), "UTC", {}},
        {QStringLiteral("UTC"), "UTC", {}},
        {QStringLiteral("UTC+08:00"), {}, offsetAdvice},
        {QStringLiteral("+08:00"), {}, offsetAdvice},
        {QStringLiteral("UTC+8"), {}, offsetAdvice},  // Qt takes it as a zone 8 hours east
        {QStringLiteral("UTC-05"), {}, {QStringLiteral("Etc/GMT+5 for a fixed UTC-05:00")}},
        {QStringLiteral("GMT-5"), {}, {QStringLiteral("Etc/GMT+5 for a fixed UTC-05:00")}},
        {QStringLiteral("UTC+05:45"), {}, {QStringLiteral("Region/City"), QStringLiteral("no fixed zone for UTC+05:45")}},
        {QStringLiteral("right/Asia/Manila"), {}, {QStringLiteral("counts leap seconds")}},
        {QStringLiteral("asia/manila"), {}, {QStringLiteral("is not a time zone")}},
        {QStringLiteral("../zoneinfo/Asia/Manila"), {}, {QStringLiteral("is not a time zone")}},
    };
    for (const Case &c : cases) {
        const std::string what = c.spelling.toStdString();
        DbConfig config = t.config();
        try {
            config.timeZone = settingsWith({QStringLiteral("--db-timezone"), c.spelling}).timeZone;
        } catch (const platform::DbError &e) {
            EXPECT_TRUE(c.zone.isEmpty()) << what << " refused: " << e.message().toStdString();
            EXPECT_THAT(e.message().toStdString(), HasSubstr(what)) << what;
            for (const QString &words : c.refusal)
                EXPECT_THAT(e.message().toStdString(), HasSubstr(words.toStdString())) << what;
            continue;
        }
        ASSERT_FALSE(c.zone.isEmpty()) << what << " was taken";
        ASSERT_EQ(config.timeZone, c.spelling);
        const auto db = platform::Database::open(config, server::databaseNames());
        expectClinicClock(*db, QTimeZone(c.zone), what);
    }
}

// Where daylight saving begins at midnight, the day it begins has no
// midnight: it begins at 01:00. The daily report of that day and of the day
// before each list their own day's lines, from the day's first moment to
// the next day's, alike on both engines; so does the search for a
// patient's admission of that day.
TEST(ClinicClock, ADayWhoseMidnightDoesNotExistIsReportedFromItsFirstMoment)
{
    gCompanyName = kHospital;
    gCompanyAddress = kAddress;
    for (const QByteArray &zoneName : {QByteArray("America/Havana"), QByteArray("America/Santiago"), QByteArray("Asia/Beirut")}) {
        const ProcessZone zone(zoneName);
        // The day of 2026 whose first moment is not midnight.
        QDate day(2026, 1, 1);
        while (day.year() == 2026 && day.startOfDay().time() == QTime(0, 0))
            day = day.addDays(1);
        ASSERT_EQ(day.year(), 2026) << zoneName.constData() << " begins its daylight saving at midnight no more";
        const QDate eve = day.addDays(-1);
        QStringList reportsOfEngines;
        for (const DbConfig::Backend backend : testBackends()) {
            const std::string what = zoneName.toStdString() + " on " + (backend == DbConfig::Backend::Postgres ? "PostgreSQL" : "SQLite");
            TestDatabase t(backend);
            platform::Database &db = t.db();
            const std::pair<QString, QDateTime> lines[] = {
                {QStringLiteral("EVE-FIRST"), eve.startOfDay()},
                {QStringLiteral("EVE-LAST"), QDateTime(eve, QTime(23, 59))},
                {QStringLiteral("DAY-FIRST"), day.startOfDay()},
                {QStringLiteral("DAY-LAST"), QDateTime(day, QTime(23, 59))},
                {QStringLiteral("NEXT-FIRST"), day.addDays(1).startOfDay()},
            };
            for (const auto &[refNum, when] : lines)
                db.exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelCharges (HospNum, IDNum, ItemID, Amount, RefNum, RevenueID, Status, TransDate) "
                                       "VALUES ('100003', 'WALKIN', 'LB01', 10, ?, 'LB', '', ?)"),
                        {refNum, when});
            db.exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate, HospPlan) VALUES (?, '100003', ?, 'P')"),
                    {QStringLiteral("700901B"), day.startOfDay().addSecs(300)});
            db.exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate, HospPlan) VALUES (?, '100003', ?, 'P')"),
                    {QStringLiteral("700902B"), QDateTime(eve, QTime(23, 55))});
            const platform::Recordset admitted = callWithTexts(db, "Patient_Data..sp_aopd_Check_if_admitted_today",
                                                               {QStringLiteral("100003"), day.toString(QStringLiteral("MM/dd/yyyy"))});
            ASSERT_EQ(admitted.recordCount(), 1) << what;
            EXPECT_EQ(admitted.text(QStringLiteral("IDNum")), QStringLiteral("700901B")) << what;

            QString texts;
            for (const auto &[date, own, others] : {std::tuple{eve, QStringLiteral("EVE"), QStringLiteral("DAY")},
                                                    std::tuple{day, QStringLiteral("DAY"), QStringLiteral("EVE")}}) {
                QString database = QStringLiteral("Patient_Data");
                const auto report = app::prepareReport(database, programFolder() + QStringLiteral("\\DailyTransactionReport.rpt"),
                                                       {date.toString(QStringLiteral("MM/dd/yyyy")), kHospital, kAddress});
                const QString text = report->document().toText();
                const std::string shown = what + " " + date.toString(Qt::ISODate).toStdString() + ":\n" + text.toStdString();
                EXPECT_TRUE(text.contains(QStringLiteral("\n%1-FIRST\t").arg(own))) << shown;
                EXPECT_TRUE(text.contains(QStringLiteral("\n%1-LAST\t").arg(own))) << shown;
                EXPECT_FALSE(text.contains(others + QLatin1Char('-'))) << shown;
                EXPECT_FALSE(text.contains(QLatin1String("NEXT-FIRST"))) << shown;
                texts += withoutPrintTime(text);
            }
            reportsOfEngines << texts;
        }
        for (const QString &texts : reportsOfEngines)
            EXPECT_EQ(texts.toStdString(), reportsOfEngines.first().toStdString()) << zoneName.constData();
    }
}

// A zone file of one offset and no history, as a site may make for its
// clinic: the header and data block of the format's first version, the
// same with 64-bit times, then the rule.
QByteArray fixedZoneFile(qint32 east, const QByteArray &abbreviation, const QByteArray &rule)
{
    auto bigEndian = [](quint32 v) {
        QByteArray b(4, '\0');
        qToBigEndian(v, b.data());
        return b;
    };
    QByteArray header = QByteArray("TZif2") + QByteArray(15, '\0');
    for (const quint32 n : {0u, 0u, 0u, 0u, 1u, quint32(abbreviation.size() + 1)})  // one type, its abbreviation
        header += bigEndian(n);
    const QByteArray block = bigEndian(quint32(east)) + QByteArray(2, '\0') + abbreviation + '\0';
    return header + block + header + block + '\n' + rule + '\n';
}

// A workstation whose zone the server does not know by name, a zone file of
// its own of one offset and no history, gives the session the zone's rule,
// which the server reads the POSIX way (its sign reversed: "PST-8" is 8
// hours east of UTC): the session reads dates of every season and year as
// the workstation does.
TEST_P(ClinicClock, AWorkstationZoneOfOneOffsetTheServerDoesNotKnowIsGivenAsItsRule)
{
    if (GetParam() != DbConfig::Backend::Postgres)
        GTEST_SKIP() << "the server's session";
    QTemporaryDir folder;
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("Clinic"))));
    struct Case {
        const char *file, *zone;
        qint32 east;
        QByteArray abbreviation, rule;
    };
    const Case cases[] = {
        {"Clinic/Manila", "Asia/Manila", 8 * 3600, "PST", "PST-8"},
        {"Clinic/Kathmandu", "Asia/Kathmandu", 5 * 3600 + 45 * 60, "+0545", "<+0545>-5:45"},
        {"Clinic/Lima", "America/Lima", -5 * 3600, "-05", "<-05>5"},
    };
    for (const Case &c : cases) {
        const std::string what = c.file;
        const QString path = folder.filePath(QString::fromLatin1(c.file));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fixedZoneFile(c.east, c.abbreviation, c.rule));
        file.close();
        const ProcessZone zone(":" + QFile::encodeName(path));
        TestDatabase t(GetParam());
        EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT current_setting('TimeZone')")).toString(), QString::fromLatin1(c.rule)) << what;
        expectClinicClock(t.db(), QTimeZone(c.zone), what);
    }
}

// A workstation zone the server does not know by name whose file has a
// history (here Santiago's, copied) is refused: sent as its rule, the
// server would read past years by today's seasons (15 July 2015 an hour
// off, a visit of that day saved again an hour earlier each time). The
// refusal names the setting that mends it, and that setting, the same
// zone by name, reads 2015 as the workstation does. A zone file without
// a rule is refused alike.
TEST_P(ClinicClock, AWorkstationZoneWithAHistoryTheServerDoesNotKnowIsRefusedNamingTheSetting)
{
    if (GetParam() != DbConfig::Backend::Postgres)
        GTEST_SKIP() << "the server's session";
    QTemporaryDir folder;
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("Clinic"))));
    const QString ownZone = folder.filePath(QStringLiteral("Clinic/Santiago"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/zoneinfo/America/Santiago"), ownZone));
    const QString noRule = folder.filePath(QStringLiteral("Clinic/Nowhere"));
    QFile empty(noRule);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    TestDatabase t(GetParam());
    for (const QString &file : {ownZone, noRule}) {
        const std::string what = file.toStdString();
        const ProcessZone zone(":" + QFile::encodeName(file));
        try {
            platform::Database::open(t.config(), {});
            ADD_FAILURE() << what << ": a zone the server could not be given was taken";
        } catch (const platform::DbError &e) {
            const std::string message = e.message().toStdString();
            EXPECT_THAT(message, HasSubstr("does not know the workstation's time zone")) << what;
            EXPECT_THAT(message, HasSubstr("in the setting timezone (the [database] group of the settings file, "
                                           "OSTREVANIC_DB_TIMEZONE or --db-timezone)")) << what;
            if (file == ownZone) {
                EXPECT_THAT(message, HasSubstr("read every past year by today's rule")) << message;
            }
        }
    }
    const ProcessZone zone(":" + QFile::encodeName(ownZone));
    DbConfig config = t.config();
    config.timeZone = QStringLiteral("America/Santiago");
    const auto db = platform::Database::open(config, {});
    expectClinicClock(*db, QTimeZone("America/Santiago"), "the setting America/Santiago");
}

INSTANTIATE_TEST_SUITE_P(Backends, ClinicClock, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_clinicclock
