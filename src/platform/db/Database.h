#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

#include "platform/db/BoundValues.h"
#include "platform/start/DbConfig.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlDialect.h"

namespace platform {

// The one connection of a workstation to every database of the system.
// Statements name their objects "Database.table" (Patient_Data.tbMaster)
// and always bind their values with "?".
class Database {
public:
    // Opens the connection and makes each named database reachable.
    static std::unique_ptr<Database> open(const DbConfig &config, const QStringList &databases);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const DbConfig &config() const { return m_config; }
    const SqlDialect &dialect() const { return *m_dialect; }
    QSqlDatabase handle() const { return m_handle; }

    // Runs a statement and keeps every row it returns.
    Recordset query(const QString &sql, const QVariantList &params = {});
    // Runs a statement that returns no rows; the number of rows it touched.
    int exec(const QString &sql, const QVariantList &params = {});
    // First column of the first row; an invalid QVariant when there is none.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    // Calls a server procedure by the name the windows write
    // ("VESTREL..spVes_SearchPatient_New", "Patient_Data.dbo.sp_X").
    Recordset call(const QString &procedure, const QVariantList &args = {});

    // Draws the next number of a named counter (hospital, visit, request,
    // charge-slip numbers); never the same number twice, across workstations.
    // A counter at zero or below gives 0 and stays there (its caller sets
    // it); one at the largest value it can hold (the 64-bit largest) is
    // refused in words naming it.
    qint64 nextNumber(const QString &counter);
    // The same draw, giving nothing, with the counter left as it is, where
    // the counter stands at the 64-bit largest.
    std::optional<qint64> advanceCounter(const QString &counter);

    // Drops the prepared statements; called after a schema change, since a
    // statement prepared before it may no longer fit the table.
    void forgetPreparedStatements()
    {
        m_statements.clear();
        m_dialect->forgetNativeStatements(true);
    }

    // The server's clock.
    QDateTime serverNow();

    // Who is logged in on this connection (set by the login, cleared at
    // log-out). Procedures that record a user store this one, never a code
    // the caller passes; requireSessionUser refuses a write with nobody in.
    void setSessionUser(const QString &employeeCode) { m_sessionUser = employeeCode; }
    QString sessionUser() const { return m_sessionUser; }
    QString requireSessionUser() const;

    // Transactions nest: only the outermost commit writes; a rollback at any
    // depth rolls the whole transaction back.
    //
    // A commit the server answers with a rollback (a step of the
    // transaction failed) is refused, nothing stored. On a server that keeps
    // the outcome of a transaction (SqlDialect::transactionStatusSql), a
    // COMMIT whose link breaks is learned, not guessed: the link is opened
    // again and the server asked, for at most commitOutcomeWaitMs() (a
    // notice says it waits). Stored: commit returns as after any commit.
    // Not stored: refused, ConnectionLost (save again). Not yet known:
    // refused, DbError::Kind::CommitUnknown, and the next begin asks first:
    // a save stored after all refuses that next transaction
    // (DbError::Kind::StoredBefore), nothing stored twice; one not stored
    // lets it go on; one still not known refuses it as not known.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }
    static constexpr int kCommitOutcomeWaitMs = 20000;
    // kCommitOutcomeWaitMs, or what setCommitOutcomeWaitMs set (a test's
    // fraction of a second; 0 sets kCommitOutcomeWaitMs again).
    static int commitOutcomeWaitMs();
    static void setCommitOutcomeWaitMs(int ms);

private:
    Database(const DbConfig &config, std::unique_ptr<SqlDialect> dialect);
    // Runs a statement on a prepared query kept for its text; the caller
    // reads it at once, before the next statement runs.
    QSqlQuery &run(const QString &sql, const QVariantList &params, bool again = false);
    // The failure of a statement: a lost connection is opened again (and
    // the statement run again when that cannot do it twice); any other is
    // said in words where the user can act on it.
    QSqlQuery &failed(const QSqlError &error, const QString &sql, const QVariantList &params, bool again);
    // Opens the connection anew after the server link broke, with every
    // setting of the first; a DbError saying the server cannot be reached
    // when it does not answer (while a commit the link cut is not yet
    // known, the words of commitUnknown). Never inside a transaction: one the link
    // broke in refuses each of its steps until it ends (refuseOnLostLink),
    // and its end closes the link (endLostTransaction).
    void reopen();
    // Closes the link with every statement kept on it.
    void closeLink();
    void refuseOnLostLink(const QString &sql) const;
    void endLostTransaction();
    // The refusal of a step as the broken link it met (`detail`: the
    // engine's words).
    DbError linkLost(const QString &sql, const QString &detail) const;

    enum class Outcome { Committed, Aborted, Unknown };
    // What became of the transaction `id` whose COMMIT the link lost, asked
    // on a link opened again until the server says, for at most `waitMs`.
    Outcome commitOutcome(const QVariant &id, int waitMs);
    // The server's word on `id`; empty while it cannot be asked.
    QString askCommitStatus(const QVariant &id);
    // A commit the link lost, learned before the next transaction starts.
    void settlePendingCommit();
    DbError commitUnknown(const QString &detail) const;

    DbConfig m_config;
    std::unique_ptr<SqlDialect> m_dialect;
    QString m_connection;
    QSqlDatabase m_handle;  // kept: looking the connection up by name takes a lock on every statement
    int m_depth = 0;
    bool m_rollbackOnly = false;
    bool m_linkLost = false;  // the link broke inside the transaction under way
    QVariant m_pendingCommit;  // the id of a transaction whose COMMIT the link lost, its outcome not yet known
    QHash<QString, QSqlQuery> m_statements;
    BoundValues m_values;
    QString m_sessionUser;
};

// Rolls back unless committed: the scoped form of begin/commit.
class Transaction {
public:
    explicit Transaction(Database &db) : m_db(db) { m_db.begin(); }
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &m_db;
    bool m_done = false;
};

// Keeps the SQL drivers' own lines off standard error ("QPSQL: Unable to
// connect", "Unable to free statement: ..."): a failure reaches the user as
// the DbError's words, and a statement freed on a connection already gone
// is nothing to act on. Every other message goes where it went.
void quietenSqlDriverMessages();

// The connection the running client works on (set at start-up, and by tests).
Database &currentDatabase();
bool hasCurrentDatabase();
void setCurrentDatabase(Database *db);

}  // namespace platform
