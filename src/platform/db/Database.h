#pragma once

#include <QHash>
#include <QList>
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
#include "platform/db/SaveName.h"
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
    // refused, DbError::Kind::CommitUnknown, and the save is kept among the
    // unsettled saves (unsettledSaves) until its outcome is learned: by the
    // next save of the same entry or of the window that made it
    // (learnBeforeSave), or at the next start (tellRememberedSaves). A save
    // named to the layer (nameSave) is also written, before its COMMIT is
    // sent, to a private file of the workstation for the server it is made
    // on, so that a client ended while it is not known still learns it at
    // its next start. A transaction that named no save and whose outcome is
    // not known makes every later transaction ask first, as it may be any
    // entry: stored after all, that later one is refused
    // (DbError::Kind::StoredBefore); still not known, refused as not known.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }
    static constexpr int kCommitOutcomeWaitMs = 20000;
    // kCommitOutcomeWaitMs, or what setCommitOutcomeWaitMs set (a test's
    // fraction of a second; 0 sets kCommitOutcomeWaitMs again).
    static int commitOutcomeWaitMs();
    static void setCommitOutcomeWaitMs(int ms);

    // What became of this workstation's earlier saves whose commit the
    // link cut, learned before a save does anything its own save could have
    // changed (its checks of what is stored, a revision check included),
    // outside any transaction. For each unsettled save:
    //  - of the same entry and made by the same window (`save.owner`): its
    //    outcome is waited for as a commit's is. Stored: returns Stored, and
    //    the window goes on exactly as after that save was stored (its
    //    numbers shown, the slip offered, the entry closed), storing nothing
    //    again. Not stored: forgotten, and the save goes on.
    //  - of the same entry made by another window or before a restart:
    //    refused while not known or still in progress on the server
    //    (DbError::Kind::CommitUnknown, naming it); stored after all,
    //    refused once naming it (DbError::Kind::StoredBefore); not stored,
    //    forgotten, and the save goes on.
    //  - of another entry: asked once without waiting; what became of it is
    //    said in a message box naming it (stored after all, or not stored),
    //    and the save goes on; one still not known stays unsettled, unsaid.
    //  - one that named no save: as the same entry's (it may be any).
    // A link that cannot be opened is refused as it is at any step.
    enum class EarlierSave { None, Stored };
    EarlierSave learnBeforeSave(const SaveName &save);
    // Names the save of the transaction under way (call inside it, before
    // its commit, once the numbers it draws are known; the last naming
    // holds). Forgotten when the transaction ends.
    void nameSave(const SaveName &save);
    // At start, once the server answered the login and before any window
    // saves: learns what became of each save a former run of this
    // workstation left not known on this server, and says it in a message
    // box naming each (stored, not stored, still not known: those stay
    // remembered).
    void tellRememberedSaves();
    // The saves whose outcome is not yet known, by their descriptions.
    QStringList unsettledSaves() const;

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
    // A write run outside any transaction on a server that keeps the
    // outcome of transactions: run in a transaction of its own, so that a
    // link that breaks at its end is learned as a commit's is, never said
    // unstored while it was stored.
    bool writesAlone(const QString &sql) const;
    void refuseOnLostLink(const QString &sql) const;
    void endLostTransaction();
    // The refusal of a step as the broken link it met (`detail`: the
    // engine's words).
    DbError linkLost(const QString &sql, const QString &detail) const;

    enum class Outcome { Committed, Aborted, Unknown, Forgotten };
    // What became of the transaction `id` whose COMMIT the link lost, asked
    // on a link opened again until the server says, for at most `waitMs`.
    Outcome commitOutcome(const QVariant &id, int waitMs);
    // The server's word on `id`; empty while it cannot be asked.
    QString askCommitStatus(const QVariant &id);
    // A transaction that named no save and whose commit the link lost,
    // learned before the next transaction starts.
    void settleUnnamedCommits();
    DbError commitUnknown(const QString &detail, const QString &description = {}) const;
    DbError storedBefore(const QString &description) const;
    // One save whose commit the link cut: its transaction's id, its name
    // and what the server said of it so far (Committed: learned as stored,
    // kept for its window, which goes on as after it, or a save of its entry
    // refused once).
    struct Unsettled {
        QVariant id;
        SaveName name;
        Outcome outcome = Outcome::Unknown;
        bool told = false;
    };
    // The file that remembers the saves of this server not yet known;
    // empty on SQLite.
    QString rememberedFolder() const;
    void remember(const Unsettled &save, QString *error) const;
    void forget(const Unsettled &save);
    void loadRemembered();
    void tell(const Unsettled &save) const;

    DbConfig m_config;
    std::unique_ptr<SqlDialect> m_dialect;
    QString m_connection;
    QSqlDatabase m_handle;  // kept: looking the connection up by name takes a lock on every statement
    int m_depth = 0;
    bool m_rollbackOnly = false;
    bool m_linkLost = false;  // the link broke inside the transaction under way
    QList<Unsettled> m_unsettled;  // saves whose COMMIT the link cut, their outcome not yet said
    SaveName m_saveName;            // the save of the transaction under way, as nameSave named it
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
