#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "server/Schema.h"
#include "suite/Users.h"
#include "support/TestDatabase.h"

// The client started as a process, logged in from standard input, ending
// once its main window is up: what start-up measurements run.

namespace {

struct ClientRun {
    int exitCode = -1;
    QString errors;
    QString output;
};

ClientRun startClient(const QString &dataDir, const QStringList &arguments, const QByteArray &input,
                      const QHash<QString, QString> &environment = {})
{
    QTemporaryDir home;  // the user's settings of the run, not the developer's
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());  // as a desktop session has it
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(OSTREVANIC_CLIENT), QStringList{QStringLiteral("--data"), dataDir} + arguments);
    EXPECT_TRUE(p.waitForStarted());
    p.write(input);
    p.closeWriteChannel();
    const bool ended = p.waitForFinished(60000);
    EXPECT_TRUE(ended) << "the client did not end by itself";
    if (!ended)
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError()),
            QString::fromLocal8Bit(p.readAllStandardOutput())};
}

}  // namespace

TEST(StartCommand, LogsInFromStandardInputAndEndsOnceTheMainWindowIsShown)
{
    QString dataDir;
    TestDatabase t;
    suite::users::createUser(t.db(), {QStringLiteral("E77"), QStringLiteral("CRUZ"), QStringLiteral("ANA"), QString()},
                             QStringLiteral("secret-pass-1"), QStringLiteral("secret-pass-1"), QStringLiteral("VQ"));
    dataDir = t.config().dataDir;
    t.close();

    const QStringList args{QStringLiteral("--user"), QStringLiteral("e77"), QStringLiteral("--quit-when-shown")};
    EXPECT_EQ(startClient(dataDir, args, "secret-pass-1\n").exitCode, 0);

    const ClientRun refused = startClient(dataDir, args, "wrong-password\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.errors.contains(QStringLiteral("not correct"))) << refused.errors.toStdString();
    EXPECT_EQ(startClient(dataDir, {QStringLiteral("--user")}, "").exitCode, 1);
}

TEST(StartCommand, HelpPrintsTheOptionsAndStartsNothing)
{
    QTemporaryDir dataDir;
    const ClientRun help = startClient(dataDir.path(), {QStringLiteral("--user"), QStringLiteral("E77"), QStringLiteral("--help")}, "");
    EXPECT_EQ(help.exitCode, 0);
    for (const char *option : {"--add-user CODE", "--release-right", "--set-right CODE release on|off", "--report NAME.rpt",
                               "--data DIR", "--user CODE"})
        EXPECT_TRUE(help.output.contains(QLatin1String(option))) << option;
    EXPECT_TRUE(help.errors.isEmpty()) << help.errors.toStdString();
    EXPECT_TRUE(QDir(dataDir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << "no database is made and nobody is asked to log in";
}

// On the shared server a first start, an upgrade and a refused connection
// print what matters in words and nothing of the driver or the server's notices.
TEST(StartCommand, OnTheServerAFirstStartAndAnUpgradePrintNothingAndARefusalOnlyWords)
{
    if (testBackends().size() < 2)
        GTEST_SKIP() << "needs OSTREVANIC_TEST_PG";
    TestDatabase t{platform::DbConfig::Backend::Postgres};
    const platform::DbConfig config = t.config();
    for (const QString &schema : {"patient_data", "build_file", "vestrel", "register", "patient_files", "billing", "station",
                                  "password"})
        t.db().exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    auto run = [&](const QString &port) {
        return startClient(QString(),
                           {QStringLiteral("--db-backend"), QStringLiteral("postgres"), QStringLiteral("--db-host"), config.host,
                            QStringLiteral("--db-port"), port, QStringLiteral("--db-name"), config.database,
                            QStringLiteral("--db-user"), config.user, QStringLiteral("--list-users")},
                           "", {{QStringLiteral("OSTREVANIC_DB_PASSWORD"), config.password}});
    };
    const ClientRun first = run(QString::number(config.port));
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.errors, QString()) << "a first start";
    EXPECT_TRUE(first.output.contains(QLatin1String("(no users)"))) << first.output.toStdString();

    // An upgrade that rebuilds tables and makes the users' functions anew.
    t.db().exec("DROP TABLE password.tbLoginFailure");
    t.db().exec("UPDATE password.tbSchemaVersion SET Version = 1");
    t.db().exec("UPDATE vestrel.tbSchemaVersion SET Version = 19");
    t.db().exec("UPDATE register.tbSchemaVersion SET Version = 6");
    const ClientRun upgrade = run(QString::number(config.port));
    EXPECT_EQ(upgrade.exitCode, 0);
    EXPECT_EQ(upgrade.errors, QString()) << "an upgrade";
    EXPECT_EQ(t.db().scalar("SELECT Version FROM register.tbSchemaVersion").toInt(), server::schemas::registerDb().version);

    // Nothing listens on the port: the refusal in words, once.
    const ClientRun refused = run(QStringLiteral("1"));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.errors.startsWith(QLatin1String("The database could not be opened"))) << refused.errors.toStdString();
    EXPECT_TRUE(refused.errors.contains(QLatin1String("Cannot connect to the"))) << refused.errors.toStdString();
    EXPECT_FALSE(refused.errors.contains(QLatin1String("QPSQL"))) << refused.errors.toStdString();
    EXPECT_EQ(refused.errors.count(QLatin1String("Cannot connect")), 1) << refused.errors.toStdString();
}
