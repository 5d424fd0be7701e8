#include <gtest/gtest.h>

#include <QFile>
#include <QDialog>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QTemporaryDir>
#include <QTimeZone>
#include <ctime>
#include <functional>
#include <sys/stat.h>
#include <thread>

#include "platform/start/CommandLine.h"
#include "platform/db/Database.h"
#include "platform/start/DbConfig.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "server/Server.h"
#include "support/LinkRelay.h"
#include "support/OwnServer.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace app {
void registerLookupForms();
}

namespace tst_serverlink {

using platform::DbConfig;
using platform::DbError;

namespace {

// The message Database::open refuses a configuration with; empty when it opens.
QString refusal(const DbConfig &config)
{
    try {
        platform::Database::open(config, {});
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

// Makes `folder` the home folder while it lives: a password file is read
// only where no other user could change it, in the home folder and not
// below /tmp, which every user may write.
struct HomeFolder {
    explicit HomeFolder(const QString &folder) : saved(qgetenv("HOME")) { qputenv("HOME", QFile::encodeName(folder)); }
    ~HomeFolder() { qputenv("HOME", saved); }
    HomeFolder(const HomeFolder &) = delete;
    HomeFolder &operator=(const HomeFolder &) = delete;
    QByteArray saved;
};

}  // namespace

TEST(ServerLink, APasswordFileOthersMayReadIsRefused)
{
    QTemporaryDir dir;
    const HomeFolder home(dir.path());
    const QString path = dir.filePath(QStringLiteral("db password"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("from-the-file\n");
    f.close();
    qunsetenv("OSTREVANIC_DB_PASSWORD");

    struct Case {
        QFile::Permissions permissions;
        bool read;
    };
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    const Case cases[] = {
        {owner, true},
        {QFile::ReadOwner, true},
        {owner | QFile::ReadGroup, false},
        {owner | QFile::ReadGroup | QFile::ReadOther, false},
        {owner | QFile::ReadOther, false},
        {owner | QFile::WriteGroup, false},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(QFile::setPermissions(path, c.permissions));
        DbConfig config = DbConfig::fromConnectionString(QStringLiteral("host=127.0.0.1 port=1 user=clinic dbname=x"));
        config.passwordFile = path;
        config.resolvePassword();
        SCOPED_TRACE(config.passwordFileProblem.toStdString());
        EXPECT_EQ(config.password, c.read ? QStringLiteral("from-the-file") : QString());
        EXPECT_EQ(config.passwordFileProblem.isEmpty(), c.read);
        if (!c.read) {
            EXPECT_TRUE(config.passwordFileProblem.contains(path));
            // Refused before any attempt to reach the server.
            EXPECT_EQ(refusal(config), config.passwordFileProblem);
        }
    }
}

// The password file holds one password on one line, of at most 1 KiB with
// its line end; anything else there is refused by name, without waiting on
// what is no plain file.
TEST(ServerLink, APasswordFileIsOnePasswordOnOneLineOfAtMostOneKibibyte)
{
    QTemporaryDir dir;
    const HomeFolder home(dir.path());
    qunsetenv("OSTREVANIC_DB_PASSWORD");
    const QByteArray longest(1023, 'x');
    struct Case {
        const char *what;
        std::function<void(const QString &path)> make;
        QString password;  // taken; empty: refused
        QString said;      // in the refusal, after the file's name
    };
    auto file = [](const QByteArray &content) {
        return [content](const QString &path) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
            f.close();
            ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        };
    };
    const Case cases[] = {
        {"1 KiB with its line end", file(longest + "\n"), QString::fromLatin1(longest), {}},
        {"1 KiB without a line end", file(longest + "y"), QString::fromLatin1(longest + "y"), {}},
        {"a Windows line end", file("secret\r\n"), QStringLiteral("secret"), {}},
        {"one byte over 1 KiB", file(longest + "yy"), {}, QStringLiteral(" is larger than any password: it holds 1025 bytes")},
        {"one byte over 1 KiB in its line end", file(longest + "y\n"), {}, QStringLiteral(" is larger than any password")},
        {"empty", file(""), {}, QStringLiteral(" is empty")},
        {"a line end alone", file("\n"), {}, QStringLiteral(" is empty")},
        {"two lines", file("secret\nmore\n"), {}, QStringLiteral(" holds more than one line")},
        {"a named pipe", [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         {}, QStringLiteral(" is not a plain file but a named pipe")},
        {"a folder", [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); }, {},
         QStringLiteral(" is not a plain file but a folder")},
        {"a link leading nowhere", [](const QString &path) { ASSERT_TRUE(QFile::link(path + QStringLiteral(".gone"), path)); },
         {}, QStringLiteral(" is a link to ")},
        {"a loop of links", [](const QString &path) { ASSERT_TRUE(QFile::link(path, path)); }, {},
         QStringLiteral(" is a link that leads back to itself")},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("password %1").arg(++n));
        c.make(path);
        DbConfig config = DbConfig::fromConnectionString(QStringLiteral("host=127.0.0.1 port=1 user=clinic dbname=x"));
        config.passwordFile = path;
        config.resolvePassword();
        EXPECT_EQ(config.password, c.password);
        if (c.password.isEmpty()) {
            EXPECT_TRUE(config.passwordFileProblem.startsWith(QStringLiteral("The password file ") + path + c.said))
                << config.passwordFileProblem.toStdString();
        } else {
            EXPECT_EQ(config.passwordFileProblem, QString());
        }
    }
}

// The settings file is read as written: a comment line begins with "#" or
// ";", a value in double quotes holds "," and ";" as text, a path from the
// home folder begins "~/", and only the user's own file is read.
TEST(ServerLink, TheSettingsFileIsReadAsWritten)
{
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));  // the tests' configuration folder is under it
    const auto restore = qScopeGuard([&] { qputenv("HOME", savedHome); });
    const QString settings = DbConfig::settingsFile();
    ASSERT_TRUE(settings.startsWith(home.path() + QLatin1Char('/'))) << settings.toStdString();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
    auto configWith = [&](const QByteArray &content) {
        QFile f(settings);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        return DbConfig::fromEnvironment(platform::CommandLine::parse({QStringLiteral("ostrevanic")}));
    };
    try {
        const DbConfig c = configWith("# the clinic's server\n[database]\n#port=5433\n; host=old.clinic.example\n"
                                      "backend = postgres\nhost=db.clinic.example\nname=\"ostre;vanic, \\\"main\\\" \\\\ 2\"\n"
                                      "passwordFile=~/db password\nsslrootcert=~/root.crt\n");
        EXPECT_EQ(c.backend, DbConfig::Backend::Postgres);
        EXPECT_EQ(c.host, QStringLiteral("db.clinic.example"));
        EXPECT_EQ(c.port, 5432);
        EXPECT_EQ(c.database, QStringLiteral("ostre;vanic, \"main\" \\ 2"));
        EXPECT_EQ(c.passwordFile, home.filePath(QStringLiteral("db password")));
        EXPECT_EQ(c.sslRootCert, home.filePath(QStringLiteral("root.crt")));
        EXPECT_TRUE(c.postgresOptions().endsWith(QStringLiteral("sslrootcert='%1/root.crt'").arg(home.path())));
    } catch (const DbError &e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    // The environment's path from the home folder too.
    qputenv("OSTREVANIC_DB_SSLROOTCERT", "~/certs/root.crt");
    const auto unset = qScopeGuard([] { qunsetenv("OSTREVANIC_DB_SSLROOTCERT"); });
    try {
        const DbConfig c = configWith("[database]\nbackend=postgres\nhost=db.clinic.example\n");
        EXPECT_EQ(c.sslRootCert, home.filePath(QStringLiteral("certs/root.crt")));
    } catch (const DbError &e) {
        ADD_FAILURE() << e.message().toStdString();
    }
}

TEST(ServerLink, EncryptionSettingsComeFromTheCommandLineAndAreQuotedForTheDriver)
{
    const DbConfig config = DbConfig::fromEnvironment(platform::CommandLine::parse(
        {QStringLiteral("ostrevanic"), QStringLiteral("--db-host"), QStringLiteral("db.clinic.example"),
         QStringLiteral("--db-sslmode"), QStringLiteral("verify-full"), QStringLiteral("--db-sslrootcert=/etc/clinic ca/it's.crt")}));
    EXPECT_EQ(config.backend, DbConfig::Backend::Postgres);
    EXPECT_EQ(config.sslMode, QStringLiteral("verify-full"));
    EXPECT_EQ(config.postgresOptions(),
              QStringLiteral("connect_timeout=10;options='-c plan_cache_mode=force_custom_plan -c jit=off -c max_parallel_workers_per_gather=0 -c client_min_messages=warning';sslmode=verify-full;sslrootcert='/etc/clinic ca/it\\'s.crt'"));
    EXPECT_TRUE(config.describe().contains(QLatin1String("sslmode=verify-full")));

    DbConfig wrong = config;
    wrong.sslMode = QStringLiteral("require host=evil");
    EXPECT_THROW(wrong.postgresOptions(), DbError);
    wrong = config;
    wrong.sslRootCert = QStringLiteral("/x.crt;sslmode=disable");
    EXPECT_THROW(wrong.postgresOptions(), DbError);
}

// The backend names earlier builds took stay good, in any case; a server
// named without a backend is the backend (the refusals are tried on the
// client's start).
TEST(ServerLink, EveryBackendNameEarlierBuildsTookStaysGood)
{
    struct Case {
        QStringList arguments;
        DbConfig::Backend backend;
    };
    const Case cases[] = {
        {{"--db-backend", "sqlite"}, DbConfig::Backend::Sqlite},
        {{"--db-backend=SQLite"}, DbConfig::Backend::Sqlite},
        {{"--db-backend", "postgres", "--db-host", "db"}, DbConfig::Backend::Postgres},
        {{"--db-backend", "Postgres", "--db-host", "db"}, DbConfig::Backend::Postgres},
        {{"--db-backend", "postgresql", "--db-host", "db"}, DbConfig::Backend::Postgres},
        {{"--db-backend", "PostgreSQL", "--db-port", "5433"}, DbConfig::Backend::Postgres},
        {{"--db-host", "db", "--db-port", "5433"}, DbConfig::Backend::Postgres},
        {{}, DbConfig::Backend::Sqlite},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        try {
            const DbConfig config =
                DbConfig::fromEnvironment(platform::CommandLine::parse(QStringList{QStringLiteral("ostrevanic")} + c.arguments));
            EXPECT_EQ(config.backend, c.backend);
            if (c.arguments.contains(QStringLiteral("5433")))
                EXPECT_EQ(config.port, 5433);
        } catch (const DbError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
}

TEST(ServerLink, RequiringEncryptionFromAServerWithoutItIsRefusedClearly)
{
    if (qEnvironmentVariableIsEmpty("OSTREVANIC_TEST_PG"))
        GTEST_SKIP() << "no PostgreSQL server named";
    DbConfig config = DbConfig::fromConnectionString(qEnvironmentVariable("OSTREVANIC_TEST_PG"));
    config.sslMode = QStringLiteral("require");
    const QString message = refusal(config);
    EXPECT_TRUE(message.contains(QLatin1String("an encrypted link (sslmode=require) was asked for"))) << message.toStdString();
    config.sslMode = QStringLiteral("disable");
    EXPECT_EQ(refusal(config), QString());
}

namespace {

// Counts the password exchanges the log records, passed or failed.
int authentications(const QString &log)
{
    return int(log.count(QLatin1String("connection authenticated")) + log.count(QLatin1String("password authentication failed")));
}

// A save as every window's makes it: a transaction of several writes.
void savePatient(platform::Database &db, const QString &hospNum)
{
    platform::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName) VALUES (?, ?, ?)"),
            {hospNum, QStringLiteral("RESTART"), QStringLiteral("SAVED")});
    db.exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET Occupation = ? WHERE HospNum = ?"), {QStringLiteral("NURSE"), hospNum});
    tx.commit();
}

}  // namespace

TEST(ServerLink, TheClientsConnectionRunsWithItsSessionSettingsAndKeepsThemWhenOpenedAgain)
{
    if (qEnvironmentVariableIsEmpty("OSTREVANIC_TEST_PG"))
        GTEST_SKIP() << "no PostgreSQL server named";
    TestDatabase t(DbConfig::Backend::Postgres);
    platform::Database &db = t.db();
    auto settings = [&db] {
        return db.scalar(QStringLiteral("SELECT current_setting('plan_cache_mode') || ' ' || current_setting('jit') || ' ' "
                                        "|| current_setting('max_parallel_workers_per_gather')"))
            .toString();
    };
    EXPECT_EQ(settings(), QStringLiteral("force_custom_plan off 0"));

    // The server ends the connection (as a restart does): the next search
    // opens it again, with the same settings, and the next save goes on.
    const auto other = t.openAnother();
    const QString search = QStringLiteral("SELECT LastName FROM Patient_Data.tbMaster WHERE HospNum = ?");
    EXPECT_EQ(db.query(search, {QStringLiteral("100002")}).textAt(0, QStringLiteral("LastName")), QStringLiteral("O'BRIEN"));
    const QVariant pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()"));
    other->scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
    // A search prepared on the ended session runs on the new one.
    EXPECT_EQ(db.query(search, {QStringLiteral("100002")}).textAt(0, QStringLiteral("LastName")), QStringLiteral("O'BRIEN"));
    EXPECT_EQ(settings(), QStringLiteral("force_custom_plan off 0"));
    EXPECT_NE(db.scalar(QStringLiteral("SELECT pg_backend_pid()")), pid);
    savePatient(db, QStringLiteral("900101"));

    // Broken in the middle of a save: that save is refused in words, nothing
    // of it is stored, and the same save made again is stored.
    const QVariant pid2 = db.scalar(QStringLiteral("SELECT pg_backend_pid()"));
    try {
        platform::Transaction tx(db);
        db.exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName) VALUES (?, ?)"),
                {QStringLiteral("900102"), QStringLiteral("HALF")});
        other->scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid2});
        db.exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET Occupation = ? WHERE HospNum = ?"),
                {QStringLiteral("NURSE"), QStringLiteral("900102")});
        tx.commit();
        ADD_FAILURE() << "a save on a broken connection was accepted";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbError::Kind::ConnectionLost);
        EXPECT_TRUE(e.canRetry());
        EXPECT_TRUE(e.message().contains(QLatin1String("Nothing of this step was stored: try again"))) << e.message().toStdString();
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbMaster WHERE HospNum = ?"), {QStringLiteral("900102")}).toInt(), 0);
    savePatient(db, QStringLiteral("900102"));
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbMaster WHERE HospNum IN (?, ?) AND Occupation = ?"),
                            {QStringLiteral("900101"), QStringLiteral("900102"), QStringLiteral("NURSE")})
                  .toInt(),
              2);
}

// The session ended by the server inside a save, whatever the save's next
// step: that step is refused as the lost link it met, nothing of the save is
// stored, the save made again is. A read finding the link gone is no more
// run on a link opened again inside the transaction than a write is.
TEST(ServerLink, ALinkEndedInsideASaveRefusesItsNextStepReadOrWriteAndTheSaveMadeAgainIsStored)
{
    if (qEnvironmentVariableIsEmpty("OSTREVANIC_TEST_PG"))
        GTEST_SKIP() << "no PostgreSQL server named";
    TestDatabase t(DbConfig::Backend::Postgres);
    platform::Database &db = t.db();
    const auto other = t.openAnother();
    const QString kept = QStringLiteral("SELECT LastName FROM Patient_Data.tbMaster WHERE HospNum = ?");
    struct Step {
        const char *what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"a kept read", [&] { db.query(kept, {QStringLiteral("100002")}); }},
        {"a read without values", [&] { db.query(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbMaster")); }},
        {"a read of one value", [&] { db.scalar(QStringLiteral("SELECT MAX(HospNum) FROM Patient_Data.tbMaster")); }},
        // Reads libpq hands to Qt's driver.
        {"a read of several statements",
         [&] { db.query(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbMaster; SELECT 1")); }},
        {"a read with a fraction bound to a whole number",
         [&] { db.query(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbMaster WHERE 1 = CAST(? AS INTEGER)"), {1.5}); }},
        {"a write", [&] {
             db.exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET Occupation = ? WHERE HospNum = ?"),
                     {QStringLiteral("NURSE"), QStringLiteral("100002")});
         }},
    };
    int n = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const QString hospNum = QStringLiteral("90030%1").arg(++n);
        // The read is kept on the session before the save, as a window's is.
        EXPECT_EQ(db.query(kept, {QStringLiteral("100002")}).textAt(0, QStringLiteral("LastName")), QStringLiteral("O'BRIEN"));
        auto save = [&](bool endTheSession, bool commitAtOnce) {
            platform::Transaction tx(db);
            db.exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName) VALUES (?, ?, ?)"),
                    {hospNum, QStringLiteral("LINK"), QStringLiteral("ENDED")});
            if (endTheSession)
                other->scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {db.scalar(QStringLiteral("SELECT pg_backend_pid()"))});
            // What a window does with its read, even one that gives up on
            // a failed read and goes on, to its next write or to the commit.
            try {
                step.run();
            } catch (const DbError &e) {
                EXPECT_EQ(e.kind(), DbError::Kind::ConnectionLost) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QLatin1String("Nothing of this step was stored: try again"))) << e.message().toStdString();
            }
            if (!commitAtOnce)
                db.exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET Occupation = ? WHERE HospNum = ?"),
                        {QStringLiteral("CLERK"), hospNum});
            tx.commit();
        };
        for (const bool commitAtOnce : {false, true}) {
            SCOPED_TRACE(commitAtOnce ? "the commit next" : "a write next");
            try {
                save(true, commitAtOnce);
                ADD_FAILURE() << "a save over an ended session was accepted";
            } catch (const DbError &e) {
                EXPECT_EQ(e.kind(), DbError::Kind::ConnectionLost) << e.message().toStdString();
                EXPECT_TRUE(e.canRetry());
                EXPECT_TRUE(e.message().contains(QLatin1String("Nothing of this step was stored: try again")))
                    << e.message().toStdString();
            }
            EXPECT_FALSE(db.inTransaction());
            EXPECT_EQ(other->scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbMaster WHERE HospNum = ?"), {hospNum}).toInt(),
                      0);
        }
        save(false, false);
        EXPECT_EQ(other->scalar(QStringLiteral("SELECT Occupation FROM Patient_Data.tbMaster WHERE HospNum = ?"), {hospNum}).toString(),
                  QStringLiteral("CLERK"));
    }
}

// The reads kept on a session are not taken for kept on the session that
// replaces it, whichever address its link comes back at: after the session
// was ended again and again, a kept read inside a save prepares itself anew.
TEST(ServerLink, ReadsKeptOnAnEndedSessionArePreparedAgainInsideTheNextSave)
{
    if (qEnvironmentVariableIsEmpty("OSTREVANIC_TEST_PG"))
        GTEST_SKIP() << "no PostgreSQL server named";
    TestDatabase t(DbConfig::Backend::Postgres);
    platform::Database &db = t.db();
    const auto other = t.openAnother();
    const QString kept = QStringLiteral("SELECT LastName FROM Patient_Data.tbMaster WHERE HospNum = ?");
    for (int ended = 0; ended < 3; ++ended) {
        SCOPED_TRACE(ended);
        EXPECT_EQ(db.query(kept, {QStringLiteral("100002")}).textAt(0, QStringLiteral("LastName")), QStringLiteral("O'BRIEN"));
        other->scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {db.scalar(QStringLiteral("SELECT pg_backend_pid()"))});
        // The next search opens the link again.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbMaster WHERE HospNum = '100002'")).toInt(), 1);
        platform::Transaction tx(db);
        EXPECT_EQ(db.query(kept, {QStringLiteral("100002")}).textAt(0, QStringLiteral("LastName")), QStringLiteral("O'BRIEN"));
        db.exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET Occupation = ? WHERE HospNum = ?"),
                {QStringLiteral("ROUND %1").arg(ended), QStringLiteral("100002")});
        tx.commit();
        EXPECT_EQ(other->scalar(QStringLiteral("SELECT Occupation FROM Patient_Data.tbMaster WHERE HospNum = ?"), {QStringLiteral("100002")})
                      .toString(),
                  QStringLiteral("ROUND %1").arg(ended));
    }
}

TEST(ServerLink, AVerifiedLinkToAServerWithAnotherCertificateIsRefusedBeforeAnyPasswordIsSent)
{
    OwnServer server;
    if (!server.running())
        GTEST_SKIP() << "no PostgreSQL server wanted";
    // A root certificate that did not sign the server's.
    QTemporaryDir dir;
    const QString wrongRoot = dir.filePath(QStringLiteral("other-root.crt"));
    QProcess openssl;
    openssl.setStandardErrorFile(QProcess::nullDevice());
    openssl.start(QStringLiteral("openssl"),
                                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                                 QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                                 QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), dir.filePath(QStringLiteral("k")),
                                 QStringLiteral("-out"), wrongRoot});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0);

    DbConfig config = server.config();
    config.sslMode = QStringLiteral("verify-full");
    config.sslRootCert = wrongRoot;
    const int before = authentications(server.log());
    const QString message = refusal(config);
    EXPECT_TRUE(message.contains(QLatin1String("an encrypted link (sslmode=verify-full) was asked for"))) << message.toStdString();
    EXPECT_FALSE(message.contains(config.password));
    EXPECT_EQ(authentications(server.log()), before) << server.log().toStdString();

    // With the server's own certificate the link opens, encrypted, and the
    // log shows the authentication it did not show above.
    config.sslRootCert = server.certificate();
    auto db = platform::Database::open(config, {});
    EXPECT_TRUE(db->scalar(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")).toBool());
    EXPECT_EQ(authentications(server.log()), before + 1);
}

TEST(ServerLink, ASaveAfterTheServerRestartedIsStoredAndWhileItIsDownTheMessageSaysSo)
{
    OwnServer server;
    if (!server.running())
        GTEST_SKIP() << "no PostgreSQL server wanted";
    auto db = server::openDatabase(server.config());
    savePatient(*db, QStringLiteral("900201"));

    server.control(QStringLiteral("restart"));
    savePatient(*db, QStringLiteral("900202"));

    server.control(QStringLiteral("halt"));
    for (int attempt = 0; attempt < 2; ++attempt) {  // the first finds the link broken, the next the server still away
        try {
            savePatient(*db, QStringLiteral("900203"));
            ADD_FAILURE() << "saved to a stopped server";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), DbError::Kind::Unreachable);
            EXPECT_TRUE(e.message().startsWith(QLatin1String("The database server cannot be reached"))) << e.message().toStdString();
        }
    }
    server.control(QStringLiteral("resume"));
    savePatient(*db, QStringLiteral("900203"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbMaster WHERE LastName = ? AND Occupation = ?"),
                         {QStringLiteral("RESTART"), QStringLiteral("NURSE")})
                  .toInt(),
              3);
}

// The link opened anew after the server restarted keeps the clinic's zone:
// a stamp the server makes then is the clinic's clock, not the zone the
// server gives a session of its own.
TEST(ServerLink, TheClinicsZoneIsTheSessionsAgainAfterTheServerRestarted)
{
    OwnServer server;
    if (!server.running())
        GTEST_SKIP() << "no PostgreSQL server wanted";
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray zone = qgetenv("TZ");
    const auto restore = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        ::tzset();
    });
    qputenv("TZ", "UTC");
    ::tzset();
    DbConfig config = server.config();
    config.timeZone = QStringLiteral("Asia/Manila");
    auto db = server::openDatabase(config);
    db->exec(QStringLiteral("ALTER ROLE CURRENT_USER SET timezone = 'Etc/GMT+12'"));

    server.control(QStringLiteral("restart"));
    savePatient(*db, QStringLiteral("900301"));
    db->exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelCharges (HospNum, IDNum, ItemID, Amount, RefNum, RevenueID, Status, "
                            "TransDate) VALUES ('900301', 'WALKIN', 'LB01', 10, 'AFTER-RESTART', 'LB', '', %1)")
                 .arg(db->dialect().nowExpr()));
    const QDateTime stamp =
        db->scalar(QStringLiteral("SELECT TransDate FROM Vestrel.tbVestrelCharges WHERE RefNum = 'AFTER-RESTART'")).toDateTime();
    const QDateTime manila = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Asia/Manila"));
    EXPECT_LT(qAbs(QDateTime(stamp.date(), stamp.time(), Qt::UTC).secsTo(QDateTime(manila.date(), manila.time(), Qt::UTC))), 120)
        << stamp.toString(Qt::ISODate).toStdString() << " stamped at Manila's " << manila.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT current_setting('TimeZone')")).toString(), QStringLiteral("Asia/Manila"));
}

TEST(ServerLink, AWindowWhoseSaveFindsTheServerAwayKeepsItsEntriesAndSavesThemWhenItIsBack)
{
    OwnServer server;
    if (!server.running())
        GTEST_SKIP() << "no PostgreSQL server wanted";
    auto db = server::openDatabase(server.config());
    platform::setCurrentDatabase(db.get());
    platform::Forms::instance().reset();
    app::registerLookupForms();
    namespace controls = platform::controls;

    ScriptedMessages script;
    script
        .onModal(QStringLiteral("frmAddVessel"),
                 [&server](QDialog *d) {
                     controls::setText(d, QStringLiteral("txtVesselCode"), QStringLiteral("V77"));
                     controls::setText(d, QStringLiteral("txtVesselName"), QStringLiteral("MV RESTARTED"));
                     server.control(QStringLiteral("halt"));
                     controls::click(d, QStringLiteral("cmdSave"));
                     EXPECT_TRUE(d->isVisible());
                     EXPECT_EQ(controls::text(d, QStringLiteral("txtVesselCode")), QStringLiteral("V77"));
                     EXPECT_EQ(controls::text(d, QStringLiteral("txtVesselName")), QStringLiteral("MV RESTARTED"));
                     server.control(QStringLiteral("resume"));
                     controls::click(d, QStringLiteral("cmdSave"));
                 })
        .expect(QStringLiteral("ERROR : The database server cannot be reached (%1): it may be stopped or restarting, "
                               "or the network is down. Nothing was stored; the window keeps what was entered. "
                               "Try again in a moment.")
                    .arg(server.config().describe()),
                QStringLiteral("Error"), platform::MsgResult::OK)
        .expect(QStringLiteral("Data successfully saved."), QStringLiteral("Message"), platform::MsgResult::OK);
    platform::Forms::instance().form(QStringLiteral("frmAddVessel"))->showModal();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT VesselName FROM BUILD_FILE.tbCoVessel WHERE VesselCode = ?"), {"V77"}).toString(),
              QStringLiteral("MV RESTARTED"));
    platform::Forms::instance().reset();
    platform::setCurrentDatabase(nullptr);
}

namespace {

int patientsSaved(platform::Database &db, const QString &hospNum)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbMaster WHERE HospNum = ?"), {hospNum}).toInt();
}

}  // namespace

// A COMMIT the server wrote, whose link then broke: never said to be
// unstored. Back within the wait, the server says it stored it and the save
// stands. Away longer, whether it was stored is not known; every later save
// asks first, and once the server is back the one stored after all refuses
// the next save, so that saving again never stores it twice.
TEST(ServerLink, ACommitTheLinkLostIsLearnedOfTheServerAndNeverStoredTwice)
{
    OwnServer server;
    if (!server.running())
        GTEST_SKIP() << "no PostgreSQL server wanted";
    auto db = server::openDatabase(server.config());
    ScriptedMessages messages;
    const auto waitSetBack = qScopeGuard([] { platform::Database::setCommitOutcomeWaitMs(0); });

    // Restarted while the commit waits: the save stands, said as waited for.
    platform::Database::setCommitOutcomeWaitMs(30000);
    OwnServer::holdCommits(*db);
    std::thread restart = server.cutWhileHeld(QStringLiteral("restart"));
    try {
        savePatient(*db, QStringLiteral("900401"));
    } catch (const DbError &e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    restart.join();
    EXPECT_EQ(patientsSaved(*db, QStringLiteral("900401")), 1);
    ASSERT_FALSE(messages.notices().isEmpty());
    EXPECT_TRUE(messages.notices().first().startsWith(
        QLatin1String("The connection to the database server broke while a save was being committed. Waiting up to 30 seconds")))
        << messages.notices().first().toStdString();
    EXPECT_EQ(messages.notices().last(), QString());

    // Stopped past the wait: not known, and asked again at every save.
    platform::Database::setCommitOutcomeWaitMs(500);
    OwnServer::holdCommits(*db);
    std::thread halt = server.cutWhileHeld(QStringLiteral("halt"));
    QString unknown;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            savePatient(*db, QStringLiteral("900402"));
            ADD_FAILURE() << "a save whose commit is not known was said to be stored";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), DbError::Kind::CommitUnknown) << e.message().toStdString();
            EXPECT_TRUE(e.mayHaveStored());
            EXPECT_FALSE(e.message().contains(QLatin1String("Nothing was stored"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String("whether that save was stored is not known yet")))
                << e.message().toStdString();
            if (attempt == 0)
                unknown = e.message();
            else
                EXPECT_EQ(e.message(), unknown);
        }
        if (attempt == 0)
            halt.join();
    }
    EXPECT_FALSE(db->inTransaction());
    // A read while the server is away says the save not known, not unstored.
    try {
        db->scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbMaster"));
        ADD_FAILURE() << "a read reached a server that is stopped";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbError::Kind::CommitUnknown) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QLatin1String("Nothing was stored"))) << e.message().toStdString();
    }
    server.control(QStringLiteral("resume"));
    try {
        savePatient(*db, QStringLiteral("900402"));
        ADD_FAILURE() << "the save stored after all was stored again";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbError::Kind::StoredBefore) << e.message().toStdString();
        EXPECT_TRUE(e.message().startsWith(QLatin1String("The save whose commit the broken connection cut was stored after all")))
            << e.message().toStdString();
    }
    EXPECT_EQ(patientsSaved(*db, QStringLiteral("900402")), 1);
    // Learned once: the saves after it go on.
    savePatient(*db, QStringLiteral("900403"));
    EXPECT_EQ(patientsSaved(*db, QStringLiteral("900403")), 1);
}

// A statement of a save the server refused makes it answer the COMMIT with
// ROLLBACK: the commit is refused, nothing stored. A step undone to a
// savepoint leaves the save good.
TEST(ServerLink, ACommitTheServerAnswersWithARollbackIsRefused)
{
    if (qEnvironmentVariableIsEmpty("OSTREVANIC_TEST_PG"))
        GTEST_SKIP() << "no PostgreSQL server named";
    TestDatabase t(DbConfig::Backend::Postgres);
    platform::Database &db = t.db();
    const QString insert = QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName) VALUES (?, ?)");
    try {
        platform::Transaction tx(db);
        db.exec(insert, {QStringLiteral("900601"), QStringLiteral("FIRST")});
        EXPECT_THROW(db.exec(insert, {QStringLiteral("100002"), QStringLiteral("DUPLICATE")}), DbError);
        tx.commit();
        ADD_FAILURE() << "a commit answered with a rollback was taken for stored";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("The save was not stored: the database server refused one of its steps and so "
                                              "undid all of it. Nothing was stored."));
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(patientsSaved(db, QStringLiteral("900601")), 0);

    // A step refused that ran without values (the driver's own road, whose
    // state may not show the transaction given up) is said the same way.
    try {
        platform::Transaction tx(db);
        db.exec(insert, {QStringLiteral("900601"), QStringLiteral("FIRST")});
        EXPECT_THROW(db.scalar(QStringLiteral("SELECT 1 / (SELECT COUNT(*) - COUNT(*) FROM Patient_Data.tbMaster)")), DbError);
        tx.commit();
        ADD_FAILURE() << "a commit answered with a rollback was taken for stored";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("The save was not stored: the database server refused one of its steps and so "
                                              "undid all of it. Nothing was stored."));
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(patientsSaved(db, QStringLiteral("900601")), 0);

    platform::Transaction tx(db);
    db.exec(insert, {QStringLiteral("900601"), QStringLiteral("FIRST")});
    db.exec(QStringLiteral("SAVEPOINT step"));
    EXPECT_THROW(db.exec(insert, {QStringLiteral("100002"), QStringLiteral("DUPLICATE")}), DbError);
    db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT step"));
    tx.commit();
    EXPECT_EQ(patientsSaved(db, QStringLiteral("900601")), 1);
}

namespace {

// The relay taking connections again once it has cut the link, as a
// network that comes back. Join the thread.
std::thread backOnceCut(LinkRelay &relay)
{
    return std::thread([&relay] {
        for (int i = 0; i < 400 && !relay.isCut(); ++i)
            QThread::msleep(25);
        EXPECT_TRUE(relay.isCut()) << "the link was never cut";
        relay.resume();
    });
}

// A save of a patient as a window makes it, named to the layer: false when
// it went on as the window's own earlier save, stored after all.
bool saveNamed(platform::Database &db, const QString &hospNum, const platform::SaveOwner &window)
{
    const platform::SaveName name = window.name(QStringLiteral("patient|") + hospNum, QStringLiteral("The patient ") + hospNum);
    if (db.learnBeforeSave(name) == platform::Database::EarlierSave::Stored)
        return false;
    platform::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName) VALUES (?, ?, ?)"),
            {hospNum, QStringLiteral("CUT"), QStringLiteral("LINK")});
    db.nameSave(name);
    tx.commit();
    return true;
}

}  // namespace

// The outcomes a cut link leaves that a restarted server never does: the
// COMMIT lost on its way (the server rolls back: refused, nothing stored);
// the COMMIT the server took and the link lost just after (stored: no
// refusal, for a write outside any transaction too); the COMMIT held by a
// standby and the link cut while the server still runs it ("in progress":
// a save of the same entry refused as not known, of the window stored once
// the standby is let go, never twice).
TEST(ServerLink, ACommitCutOnItsWayIsLearnedAsTheServerSaysAndNeverStoredTwice)
{
    OwnServer server;
    if (!server.running())
        GTEST_SKIP() << "no PostgreSQL server wanted";
    server::openDatabase(server.config());
    LinkRelay relay(server.config().host, server.config().port);
    auto db = server::openDatabase(relay.through(server.config()));
    ScriptedMessages messages;
    const auto waitSetBack = qScopeGuard([] { platform::Database::setCommitOutcomeWaitMs(0); });
    platform::Database::setCommitOutcomeWaitMs(10000);
    const platform::SaveOwner window, other;

    relay.cutAt(QStringLiteral("COMMIT"));
    std::thread back = backOnceCut(relay);
    try {
        saveNamed(*db, QStringLiteral("900701"), window);
        ADD_FAILURE() << "a save whose COMMIT never reached the server was said to be stored";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbError::Kind::ConnectionLost) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QLatin1String("the server did not store it. Nothing was stored: save again.")))
            << e.message().toStdString();
    }
    back.join();
    EXPECT_EQ(patientsSaved(*db, QStringLiteral("900701")), 0);
    EXPECT_TRUE(db->unsettledSaves().isEmpty());
    EXPECT_TRUE(saveNamed(*db, QStringLiteral("900701"), window));
    EXPECT_EQ(patientsSaved(*db, QStringLiteral("900701")), 1);

    // A write outside any transaction whose link breaks once the server has
    // it: learned stored, said nothing of.
    relay.cutAt(QStringLiteral("COMMIT"), 1, true);
    back = backOnceCut(relay);
    db->exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET Occupation = ? WHERE HospNum = ?"),
             {QStringLiteral("PILOT"), QStringLiteral("900701")});
    back.join();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Occupation FROM Patient_Data.tbMaster WHERE HospNum = ?"), {QStringLiteral("900701")})
                  .toString(),
              QStringLiteral("PILOT"));

    // Held by a standby, the link cut while the server still runs it.
    platform::Database::setCommitOutcomeWaitMs(500);
    auto owner = server::openDatabase(server.config());
    OwnServer::holdCommits(*owner);
    std::thread cut([&] {
        auto watcher = platform::Database::open(server.config(), {});
        for (int i = 0; i < 200; ++i) {
            if (watcher->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event = 'SyncRep'")).toInt() > 0)
                break;
            QThread::msleep(50);
        }
        relay.cut();
        while (!relay.isCut())
            QThread::msleep(10);
        relay.resume();
    });
    try {
        saveNamed(*db, QStringLiteral("900702"), window);
        ADD_FAILURE() << "a save whose commit is in progress was said to be stored";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbError::Kind::CommitUnknown) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QLatin1String("(The patient 900702)"))) << e.message().toStdString();
    }
    cut.join();
    EXPECT_EQ(db->unsettledSaves(), QStringList{QStringLiteral("The patient 900702")});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT txid_status(CAST(? AS BIGINT))"), {owner->scalar(QStringLiteral(
                  "SELECT backend_xid FROM pg_stat_activity WHERE wait_event = 'SyncRep'"))}).toString(),
              QStringLiteral("in progress"));
    // Another window's save of the entry waits for it: refused, not known.
    for (const platform::SaveOwner *who : {&other, &window}) {
        try {
            saveNamed(*db, QStringLiteral("900702"), *who);
            ADD_FAILURE() << "a save of an entry whose commit is in progress went on";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), DbError::Kind::CommitUnknown) << e.message().toStdString();
        }
    }
    EXPECT_EQ(patientsSaved(*owner, QStringLiteral("900702")), 0);
    owner->exec(QStringLiteral("ALTER SYSTEM RESET synchronous_standby_names"));
    owner->scalar(QStringLiteral("SELECT pg_reload_conf()"));
    for (int i = 0; i < 100 && patientsSaved(*owner, QStringLiteral("900702")) == 0; ++i)
        QThread::msleep(50);
    // Another window's save of another entry goes on, told what became of
    // this one; the window's own, stored once the standby was let go, goes
    // on as stored: nothing stored twice.
    messages.expect(QStringLiteral("The patient 900702: stored. The connection to the database server broke while this save "
                                   "was being committed, and the server has since confirmed that it stored it. It is "
                                   "stored once: do not make it again."),
                    QStringLiteral("Earlier save"), platform::MsgResult::OK);
    EXPECT_TRUE(saveNamed(*db, QStringLiteral("900703"), other));
    EXPECT_TRUE(messages.done());
    EXPECT_EQ(patientsSaved(*db, QStringLiteral("900703")), 1);
    EXPECT_FALSE(saveNamed(*db, QStringLiteral("900702"), window));
    EXPECT_EQ(patientsSaved(*db, QStringLiteral("900702")), 1);
    EXPECT_TRUE(db->unsettledSaves().isEmpty());
}

}  // namespace tst_serverlink
