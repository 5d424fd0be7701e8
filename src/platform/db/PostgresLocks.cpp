#include "platform/db/PostgresDialect.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include "platform/db/Database.h"
#include "platform/db/SqlDialectEngines.h"
#include "platform/ui/Messages.h"

namespace platform {

using namespace engines;

namespace postgres {

// Who a session is, by its application name: the workstation, for a
// start or a window of this program; else the program it names.
QString PostgresDialect::sessionOwner(const QString &application)
{
    for (const QString &prefix : {kStartName, kClientName})
        if (application.startsWith(prefix))
            return QStringLiteral("the workstation %1").arg(application.mid(prefix.size()));
    return application.isEmpty() ? QStringLiteral("a session") : QStringLiteral("a session of %1").arg(application);
}

// The session that holds the schemas' lock, in words: its workstation
// when it is a start of this program, its role and server process.
QString PostgresDialect::schemaLockHolder(Database &db)
{
    const Recordset rs = db.query(QStringLiteral(
        "SELECT a.application_name, a.usename, l.pid, host(a.client_addr) FROM pg_locks l "
        "LEFT JOIN pg_stat_activity a ON a.pid = l.pid "
        "WHERE l.locktype = 'advisory' AND l.granted AND l.classid = 0 AND l.objid = %1 AND l.objsubid = 1 "
        "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) LIMIT 1").arg(kSchemaLockKey));
    if (rs.recordCount() == 0)
        return QStringLiteral("a session that has ended since");
    const QString application = rs.at(0, 0).toString(), role = rs.at(0, 1).toString(), address = rs.at(0, 3).toString();
    return sessionOwner(application) + sessionDetails(role, address, rs.at(0, 2).toString());
}

// " (database user U, from A, server process P)", the user and address
// where the server shows them.
QString PostgresDialect::sessionDetails(const QString &role, const QString &address, const QString &process)
{
    QStringList details;
    if (!role.isEmpty())
        details << QStringLiteral("database user %1").arg(role);
    if (!address.isEmpty())
        details << QStringLiteral("from %1").arg(address);
    details << QStringLiteral("server process %1").arg(process);
    return QStringLiteral(" (") + details.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The sessions but this one that hold `table` ("Database.table"), in
// words, the one whose transaction began first named: its program, user
// and address, its server process, since when it holds the table (its
// transaction's start; where the server shows that only to its
// administrators, since before `waitBegan`) and whether it is at work.
QString PostgresDialect::tableHolder(Database &db, const QString &table, const QDateTime &waitBegan)
{
    const Recordset rs = db.query(QStringLiteral(
        "SELECT a.application_name, a.usename, a.pid, host(a.client_addr), a.xact_start, a.state FROM pg_stat_activity a "
        "WHERE a.pid IN (SELECT l.pid FROM pg_locks l WHERE l.locktype = 'relation' AND l.granted "
        "AND l.pid <> pg_backend_pid() AND l.relation = to_regclass(?) "
        "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())) "
        "ORDER BY a.xact_start NULLS LAST, a.pid"),
        {table});
    if (rs.recordCount() == 0)
        return QStringLiteral("a session that has ended since");
    const QString application = rs.at(0, 0).toString(), role = rs.at(0, 1).toString(), address = rs.at(0, 3).toString(),
                  state = rs.at(0, 5).toString();
    QString who = sessionOwner(application) + sessionDetails(role, address, rs.at(0, 2).toString());
    const QDateTime since = rs.at(0, 4).toDateTime().toLocalTime();
    auto when = [](const QDateTime &t) {
        return t.toString(t.date() == QDate::currentDate() ? QStringLiteral("HH:mm:ss") : QStringLiteral("MM/dd/yyyy HH:mm:ss"));
    };
    who += since.isValid() ? QStringLiteral(", which has held it since %1").arg(when(since))
                           : QStringLiteral(", which has held it since before %1").arg(when(waitBegan));
    if (state.startsWith(QLatin1String("idle in transaction")))
        who += QStringLiteral(" and is idle in its transaction");
    else if (state == QLatin1String("active"))
        who += QStringLiteral(" and is running a statement");
    if (rs.recordCount() > 1)
        who += QStringLiteral("; and %1 other session(s)").arg(rs.recordCount() - 1);
    return who;
}

// Tries `take` (what it still waits for; empty once it holds all)
// every tenth of a second. After a second it says through notice()
// what it waits for (`waiting`, asked again when that changes), the
// windows kept painted and the busy pointer shown; after lockWaitMs()
// it throws `givingUp`'s error. The notice goes when the wait ends.
void PostgresDialect::waitToTake(const std::function<QString()> &take, const std::function<QString(const QString &)> &waiting,
                                 const std::function<DbError(const QString &)> &givingUp)
{
    QString awaited = take();
    if (awaited.isEmpty())
        return;
    QElapsedTimer waited;
    waited.start();
    QString told;
    struct NoticeEnd {
        QString &told;
        ~NoticeEnd()
        {
            if (!told.isEmpty())
                notice({});
        }
    } noticeEnd{told};
    const bool onWindowsThread = showWaiting();
    struct PointerEnd {
        bool shown;
        ~PointerEnd()
        {
            if (shown)
                endWaiting();
        }
    } pointerEnd{onWindowsThread};
    for (;;) {
        if (awaited != told && waited.elapsed() >= kSchemaLockNoticeMs) {
            told = awaited;
            notice(waiting(awaited));
        }
        if (waited.elapsed() >= lockWaitMs())
            throw givingUp(awaited);
        QThread::msleep(100);
        if (onWindowsThread)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        awaited = take();
        if (awaited.isEmpty())
            return;
    }
}

QString PostgresDialect::schemaLockSql() const { return QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kSchemaLockKey); }

// Tried again every tenth of a second rather than waited for inside the
// server, so that the wait can be told and ended. The session holding
// the lock names its workstation in its application name meanwhile
// (for that transaction only), which every role may read.
void PostgresDialect::lockSchema(Database &db) const
{
    db.scalar(QStringLiteral("SELECT set_config('application_name', ?, true)"),
              {applicationName(kStartName)});
    const QString take = QStringLiteral("SELECT pg_try_advisory_xact_lock(%1)").arg(kSchemaLockKey);
    const QString schemas = QStringLiteral("the schemas");
    waitToTake(
        [&] { return db.scalar(take).toBool() ? QString() : schemas; },
        [&](const QString &) {
            return QStringLiteral("Waiting for another workstation's start to finish with the databases: %1. "
                                  "This start goes on by itself once it has; it gives up after %2 seconds.")
                .arg(schemaLockHolder(db))
                .arg(lockWaitMs() / 1000);
        },
        [&](const QString &) {
            return DbError(QStringLiteral("Another workstation's start has held the databases for over %1 seconds, and this "
                                          "start gave up waiting for it: %2.\nNothing was opened or changed here. Start "
                                          "the program again in a moment; an upgrade of a large clinic's databases can "
                                          "take some minutes.")
                               .arg(lockWaitMs() / 1000)
                               .arg(schemaLockHolder(db)),
                           {}, DbError::Kind::Busy);
        });
}

// Each table is taken without waiting in the server, inside a savepoint
// that a refusal rolls back to (keeping the tables taken before it):
// all at once first, then those still held elsewhere one by one.
void PostgresDialect::lockTablesToChange(Database &db, const QStringList &tables) const
{
    QStringList left;
    for (const QString &table : tables) {
        const QString database = table.section(QLatin1Char('.'), 0, 0), name = table.section(QLatin1Char('.'), 1);
        if (!isIdentifier(database) || !isIdentifier(name))
            throw DbError(QStringLiteral("Not a table's name: %1").arg(table));
        if (db.scalar(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"), {table}).toBool())
            left << table;
    }
    if (left.isEmpty())
        return;
    // True once `which` is taken; false while another session holds one.
    auto tryLock = [&db](const QStringList &which) {
        db.exec(QStringLiteral("SAVEPOINT upgrade_lock"));
        try {
            db.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE NOWAIT").arg(which.join(QStringLiteral(", "))));
        } catch (const DbError &e) {
            if (e.kind() != DbError::Kind::Busy)
                throw;
            db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT upgrade_lock"));
            db.exec(QStringLiteral("RELEASE SAVEPOINT upgrade_lock"));
            return false;
        }
        db.exec(QStringLiteral("RELEASE SAVEPOINT upgrade_lock"));
        return true;
    };
    if (tryLock(left))
        return;
    const QDateTime began = QDateTime::currentDateTime();
    waitToTake(
        [&] {
            left.removeIf([&](const QString &table) { return tryLock({table}); });
            return left.isEmpty() ? QString() : left.first();
        },
        [&](const QString &table) {
            return QStringLiteral("The upgrade of the databases waits for another session to let go of the table %1: %2. "
                                  "This start goes on by itself once that session has ended; it gives up after %3 "
                                  "seconds, changing nothing.")
                .arg(table, tableHolder(db, table, began))
                .arg(lockWaitMs() / 1000);
        },
        [&](const QString &table) {
            return DbError(QStringLiteral("The upgrade of the databases waited over %1 seconds for another session to let "
                                          "go of the table %2, and gave up: %3.\nNothing was changed. Start the program "
                                          "again once that session has ended (its user closes what holds the table, or "
                                          "the server's administrator ends the session).")
                               .arg(lockWaitMs() / 1000)
                               .arg(table, tableHolder(db, table, began)),
                           {}, DbError::Kind::Busy);
        });
}

}  // namespace postgres
}  // namespace platform
