#pragma once

// The PostgreSQL dialect, private to its files: PostgresSession.cpp (the
// session: opening it, the clinic's zone, what a cut commit became),
// PostgresReads.cpp (rows read straight from libpq, the statements kept
// prepared), PostgresUpgrade.cpp (the catalogue an upgrade reads, the
// site's settings and grants carried to a table made anew), PostgresLocks.cpp
// (the schemas' advisory lock, the tables an upgrade takes, the waits told
// through notices) and PostgresDialect.cpp (the statements' wording for the
// server, and the dialect's making).

#include "platform/db/SqlDialect.h"
#include "platform/db/StoredTable.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <libpq-fe.h>
#include <vector>

namespace platform {
namespace postgres {

// libpq's connection behind Qt's driver; null when there is none.
PGconn *connectionOf(const QSqlDatabase &handle);

// A libpq result, cleared when it goes.
class Result {
public:
    explicit Result(PGresult *result) : m_result(result) {}
    ~Result() { PQclear(m_result); }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;

    ExecStatusType status() const { return m_result ? PQresultStatus(m_result) : PGRES_FATAL_ERROR; }
    PGresult *get() const { return m_result; }
    QString sqlState() const
    {
        return m_result ? QString::fromLatin1(PQresultErrorField(m_result, PG_DIAG_SQLSTATE)) : QString();
    }
    bool failed(const SqlDialect &dialect, const QSqlDatabase &handle, const QString &sql) const;
    void read(Recordset &out) const;

private:
    void addValue(Recordset &out, int row, int column, Oid type) const;

    PGresult *m_result;
};

class PostgresDialect final : public SqlDialect {
    // The key of the schemas' advisory lock, and how the session holding
    // it names itself.
    static constexpr qint64 kSchemaLockKey = 74110015;
    static constexpr int kSchemaLockNoticeMs = 1000;
    static inline const QString kStartName = QStringLiteral("ostrevanic start on ");
    // How every session of the client names itself (application_name): the
    // program and its workstation, the name the login log records.
    static inline const QString kClientName = QStringLiteral("ostrevanic on ");

    // The session (PostgresSession.cpp).
    static QString applicationName(const QString &prefix);
    static QString clientNameOption();

    // Locks and the waits told (PostgresLocks.cpp).
    static QString sessionOwner(const QString &application);
    static QString schemaLockHolder(Database &db);
    static QString sessionDetails(const QString &role, const QString &address, const QString &process);
    static QString tableHolder(Database &db, const QString &table, const QDateTime &waitBegan);
    static void waitToTake(const std::function<QString()> &take, const std::function<QString(const QString &)> &waiting,
                           const std::function<DbError(const QString &)> &givingUp);

public:
    // The session (PostgresSession.cpp).
    QString driverName() const override;
    DbError::Kind failureKind(const QString &sqlState) const override;
    bool connectionLost(const QSqlDatabase &handle, const QString &sqlState) const override;
    QString transactionIdSql() const override;
    QString transactionStatusSql() const override;
    bool transactionFailed(const QSqlDatabase &handle) const override;
    void connect(QSqlDatabase &handle, const DbConfig &config, const QStringList &databases) const override;
    void sessionOpened(QSqlDatabase &handle, const DbConfig &config) const override;
    QString describeDatabase(const DbConfig &config, const QString &database) const override;

    // Rows read straight from libpq (PostgresReads.cpp).
    bool nativeQuery(QSqlDatabase &handle, const QString &sql, const QVariantList &params, Recordset &out) const override;
    void forgetNativeStatements(bool sessionGoesOn) const override;

    // Locks and the waits told (PostgresLocks.cpp).
    QString schemaLockSql() const override;
    void lockSchema(Database &db) const override;
    void lockTablesToChange(Database &db, const QStringList &tables) const override;

    // The upgrade's catalogue and the site's settings carried (PostgresUpgrade.cpp).
    QList<DroppedObject> dropOthersOnOwnersTables(Database &db, const QStringList &databases) const override;
    bool tableExists(Database &db, const QString &database, const QString &table) const override;
    QStringList columnNames(Database &db, const QString &database, const QString &table) const override;
    QStringList indexNames(Database &db, const QString &database, const QString &table) const override;
    QStringList indexNamesOf(Database &db, const QString &database) const override;
    QList<StoredIndex> storedIndexes(Database &db, const QString &database, const QString &table) const override;
    static QString tableOid();
    QList<StoredColumn> storedColumns(Database &db, const QString &database, const QString &table) const override;
    QList<StoredObject> storedTriggersAndConstraints(Database &db, const QString &database, const QString &table) const override;
    QStringList dependents(Database &db, const QString &database, const QString &table) const override;
    QList<Inheritor> inheritors(Database &db, const QString &database, const QString &table) const override;
    QString partitioning(Database &db, const QString &database, const QString &table) const override;
    EveryRowRead readEveryRow(Database &db, const QString &database, const QString &table) const override;
    EveryRowRead readEveryRowOf(Database &db, const QStringList &tables) const override;
    QList<StoredObject> storedSettings(Database &db, const QString &database, const QString &table) const override;
    static QString granteeName(const QString &a);
    StoredPrivileges storedPrivileges(Database &db, const QString &database, const QString &table) const override;
    static QString counterOid();
    void restorePrivileges(Database &db, const QString &database, const QString &table,
                           const StoredPrivileges &privileges) const override;

    // A counter of a table's column (a BIGSERIAL's sequence, an identity
    // column's).
    struct Counter {
        QString table, sequence, column;
        // An identity column's, of options of its own (a serial's has none).
        bool identity = false;
    };
    static QList<Counter> counters(Database &db, const QString &database, const QString &table);
    static QString tableOrAll(const QString &table);
    static bool fitsName(const QString &name);
    void renameRebuiltTable(Database &db, const QString &database, const QString &from, const QString &to) const override;
    void nameAsNew(Database &db, const QString &database, const QString &table) const override;
    bool keepOwnersWrites(Database &db, const QStringList &databases) const override;
    Ownership ownership(Database &db, const QString &database) const override;
    bool dropIndexOfOtherForm(Database &db, const QString &database, const IndexDef &index) const override;
    void analyzeTable(Database &db, const QString &database, const QString &table) const override;

    // The statements' wording (PostgresDialect.cpp).
    QStringList createDatabaseSql(const QString &database) const override;
    QString columnType(const ColumnDef &column) const override;
    QString beginSql() const override;
    QString nowExpr() const override;
    QString likeOperator() const override;
    QString todayExpr() const override;
    QString caselessKey(const QString &column) const override;
    bool likeUsesIndex() const override;
    QString classMatchOperator() const override;
    QString classPattern(const QString &typed, TextMatch how) const override;
    QString createIndexSql(const QString &database, const TableDef &table, const IndexDef &index) const override;
    bool keyHoldsNull(const ColumnDef &) const override;
    bool findsContainedFirst(const QString &typed) const override;
    bool createContainsIndex(Database &db, const QString &database, const QString &table, const QString &column,
                             const QString &name) const override;
    QStringList createTriggerSql(const QString &database, const TriggerDef &trigger) const override;
    QString dropTriggerSql(const QString &database, const TriggerDef &trigger) const override;
    QString indexHint(const QString &) const override;
    QString lookUpJoin(const QString &table, const QString &alias, const QString &, const QString &columns,
                       const QString &conditions) const override;
    QString countUpToSql(const QString &table, const QString &alias, const QString &, const QString &order,
                         const QString &conditions, int bound) const override;
    QString boundedListSql(Road road, const QString &table, const QString &alias, const QString &, const QString &columns,
                           const QString &within, const QString &conditions, const QString &order, int limit) const override;
    QString keptApart() const override;
    QVariant bindValue(const QVariant &value) const override;
    QString moneySumSql(const QString &expression) const override;

private:
    // The statements nativeQuery prepared on the session `m_statementsOf`,
    // by their text; at most kKeptStatements, then all dropped at once.
    static constexpr int kKeptStatements = 200;
    mutable QHash<QString, QByteArray> m_statements;
    mutable PGconn *m_statementsOf = nullptr;
    // The types of the values of the kept statements asked for, by name.
    mutable QHash<QByteArray, std::vector<Oid>> m_valueTypes;
    mutable quint64 m_statementCount = 0;

    bool fractionBoundToWholeNumber(PGconn *conn, const QByteArray &name, const QList<qsizetype> &fractions) const;
    void dropNativeStatements(PGconn *conn) const;
};

}  // namespace postgres
}  // namespace platform
