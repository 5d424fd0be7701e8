#pragma once

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

#include "platform/db/Database.h"
#include "platform/start/DbConfig.h"

// A PostgreSQL server of the test's own, offering TLS and logging every
// connection, that the test may restart and stop: the shared test server
// is in use by other tests at the same time. None when no server is named
// (OSTREVANIC_TEST_PG empty). Header only: the cluster script's path is the
// test program's (OSTREVANIC_PG_CLUSTER_SCRIPT).
class OwnServer {
public:
    OwnServer()
    {
        if (qEnvironmentVariableIsEmpty("OSTREVANIC_TEST_PG"))
            return;
        // The server may run as another user, who must reach its folder.
        QFile::setPermissions(m_parent.path(), QFile::Permissions(0x7755));
        m_dir = m_parent.filePath(QStringLiteral("pg"));
        QProcess start;
        start.start(QStringLiteral(OSTREVANIC_PG_CLUSTER_SCRIPT), {QStringLiteral("start"), m_dir, QStringLiteral("--ssl")});
        if (start.waitForFinished(60000) && start.exitCode() == 0)
            m_server = QString::fromUtf8(start.readAllStandardOutput()).trimmed();
        else
            ADD_FAILURE() << start.readAllStandardError().toStdString();
    }
    ~OwnServer()
    {
        if (!m_dir.isEmpty())
            control(QStringLiteral("stop"));
    }
    OwnServer(const OwnServer &) = delete;
    OwnServer &operator=(const OwnServer &) = delete;
    bool running() const { return !m_server.isEmpty(); }
    // The server as OSTREVANIC_TEST_PG names one.
    QString connection() const { return m_server; }
    platform::DbConfig config() const { return platform::DbConfig::fromConnectionString(m_server); }
    QString certificate() const { return m_dir + QStringLiteral("/server.crt"); }
    QString log() const
    {
        QFile f(m_dir + QStringLiteral("/server.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The cluster script's restart, halt, resume or stop.
    void control(const QString &action) const
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral(OSTREVANIC_PG_CLUSTER_SCRIPT), {action, m_dir}), 0) << action.toStdString();
    }

    // Every COMMIT of the server then waits, once written, for a standby
    // that never comes (as one whose standby is away does).
    static void holdCommits(platform::Database &db)
    {
        db.exec(QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = 'nosuch'"));
        db.scalar(QStringLiteral("SELECT pg_reload_conf()"));
        QThread::msleep(1000);  // the server takes the setting up at its own pace
    }
    // Ends the wait as the server's end does: once a commit waits, sets the
    // setting back and runs `action` (restart, halt). Join the thread.
    std::thread cutWhileHeld(const QString &action) const
    {
        return std::thread([this, action] {
            {
                auto watcher = platform::Database::open(config(), {});
                bool held = false;
                for (int i = 0; i < 200 && !held; ++i) {
                    held = watcher->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event = 'SyncRep'"))
                               .toInt()
                           > 0;
                    if (!held)
                        QThread::msleep(50);
                }
                EXPECT_TRUE(held) << "no commit waited";
                watcher->exec(QStringLiteral("ALTER SYSTEM RESET synchronous_standby_names"));
            }
            control(action);
        });
    }

private:
    QTemporaryDir m_parent;
    QString m_dir;
    QString m_server;
};

// A server of the test's own that comes first, as a fixture's first base:
// the test databases the fixture makes after it are made on it, and the
// test may hold its commits, restart and stop it. OSTREVANIC_TEST_PG names
// the shared server again once the fixture is gone.
struct OnOwnServer {
    OwnServer server;
    const QByteArray shared = qgetenv("OSTREVANIC_TEST_PG");
    OnOwnServer()
    {
        if (server.running())
            qputenv("OSTREVANIC_TEST_PG", server.connection().toUtf8());
    }
    ~OnOwnServer()
    {
        qputenv("OSTREVANIC_TEST_PG", shared);
        platform::Database::setCommitOutcomeWaitMs(0);
    }
    // The engine the fixture's databases are made on.
    platform::DbConfig::Backend backend() const
    {
        return server.running() ? platform::DbConfig::Backend::Postgres : platform::DbConfig::Backend::Sqlite;
    }
};
