#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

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

ClientRun startClient(const QString &dataDir, const QStringList &arguments, const QByteArray &input)
{
    QTemporaryDir home;  // the user's settings of the run, not the developer's
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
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
