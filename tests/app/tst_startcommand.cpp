#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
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
    QStringList homeFiles;  // what the user's folder holds afterwards
};

// `settings`, when given, is the user's settings file (ZORVIK/ostrevanic.ini).
ClientRun startClient(const QString &dataDir, const QStringList &arguments, const QByteArray &input,
                      const QHash<QString, QString> &environment = {}, const QByteArray &settings = {})
{
    QTemporaryDir home;  // the user's settings of the run, not the developer's
    if (!settings.isEmpty()) {
        EXPECT_TRUE(QDir(home.path()).mkpath(QStringLiteral("ZORVIK")));
        QFile file(home.filePath(QStringLiteral("ZORVIK/ostrevanic.ini")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settings);
    }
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
    QStringList homeFiles;
    QDirIterator files(home.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        homeFiles << QDir(home.path()).relativeFilePath(files.next());
    homeFiles.sort();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError()),
            QString::fromLocal8Bit(p.readAllStandardOutput()), homeFiles};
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

// A mistyped or contradictory database setting, wherever it is given, ends
// the start in words that name the setting, its value and what it may be:
// nothing is opened or made, and the workstation never works alone on an
// embedded database of its own while the clinic's server was meant.
TEST(StartCommand, AMistypedDatabaseSettingIsRefusedAndNothingIsMade)
{
    QTemporaryDir dir;
    const QString dataDir = dir.filePath(QStringLiteral("data"));
    const QString passwordFile = dir.filePath(QStringLiteral("db password"));
    QFile password(passwordFile);
    ASSERT_TRUE(password.open(QIODevice::WriteOnly));
    password.write("secret\n");
    password.close();
    ASSERT_TRUE(password.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    const QString missingFile = dir.filePath(QStringLiteral("no such password"));
    const QByteArray server = "host=db.clinic.example\nport=5432\nname=ostrevanic\nuser=clerk\npasswordFile="
                              + passwordFile.toUtf8() + "\n";

    struct Case {
        const char *what;
        QByteArray settings;  // the [database] group's lines
        QStringList arguments;
        QHash<QString, QString> environment;
        QStringList said;  // each in the message
    };
    const Case cases[] = {
        {"a mistyped backend with the server's settings", "backend=postgress\n" + server, {}, {},
         {"backend=postgress in the [database] group of", "ZORVIK/ostrevanic.ini", "use sqlite", "or postgres"}},
        {"an unknown backend in the environment", {}, {}, {{"OSTREVANIC_DB_BACKEND", "pgsql"}},
         {"OSTREVANIC_DB_BACKEND=pgsql", "use sqlite", "or postgres"}},
        {"an unknown backend on the command line", {}, {"--db-backend", "SQLight"}, {},
         {"--db-backend SQLight", "use sqlite", "or postgres"}},
        {"the server's host with the embedded backend", "backend=sqlite\n" + server, {}, {},
         {"host=db.clinic.example", "user=clerk", "backend is sqlite (set by backend=sqlite", "use backend postgres"}},
        {"a server's user on the command line, no backend set", {}, {"--db-user", "clerk"}, {},
         {"--db-user clerk on the command line", "backend is sqlite (as none was set)", "use backend postgres"}},
        {"the command line choosing the embedded backend over the file's server", "backend=postgres\n" + server,
         {"--db-backend", "sqlite"}, {},
         {"host=db.clinic.example in the [database] group", "set by --db-backend sqlite on the command line"}},
        {"a port that is not a number", {}, {"--db-host", "db.clinic.example", "--db-port", "abc"}, {},
         {"--db-port abc on the command line", "is not a port number", "1 to 65535"}},
        {"a port out of range in the environment", {}, {"--db-host=db.clinic.example"}, {{"OSTREVANIC_DB_PORT", "70000"}},
         {"OSTREVANIC_DB_PORT=70000", "1 to 65535"}},
        {"a password file that does not exist", "backend=PostgreSQL\nhost=127.0.0.1\nport=1\npasswordFile="
                                                    + missingFile.toUtf8() + "\n",
         {}, {}, {"The password file " + missingFile + " does not exist."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QHash<QString, QString> environment = c.environment;
        environment.insert(QStringLiteral("OSTREVANIC_DB_PASSWORD"), QString());
        const ClientRun run = startClient(dataDir, c.arguments + QStringList{QStringLiteral("--list-users")}, "",
                                          environment, c.settings.isEmpty() ? QByteArray() : "[database]\n" + c.settings);
        EXPECT_EQ(run.exitCode, 1);
        for (const QString &said : c.said)
            EXPECT_TRUE(run.errors.contains(said)) << said.toStdString() << "\n" << run.errors.toStdString();
        for (const char *driver : {"QPSQL", "fe_sendauth", "(no users)"})
            EXPECT_FALSE(run.errors.contains(QLatin1String(driver)) || run.output.contains(QLatin1String(driver)))
                << driver << "\n" << run.errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dataDir)) << "no data folder is made";
        const QStringList settingsFile{QStringLiteral("ZORVIK"), QStringLiteral("ZORVIK/ostrevanic.ini")};
        EXPECT_EQ(run.homeFiles, c.settings.isEmpty() ? QStringList() : settingsFile)
            << "nothing is made in the user's folder";
    }

}
