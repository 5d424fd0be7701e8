/*
 * Database wraps one named Qt SQL connection whose SqlDialect supplies the driver, the connect
 * step, optional native queries and SQL fragments. run executes every statement and keeps prepared
 * ones per connection; query, exec and scalar read its result and call finish so the kept
 * statement can run again. begin, commit and rollback keep a nesting depth and a rollback-only
 * flag, and Transaction ties them to a scope. A process-wide current Database is set with
 * setCurrentDatabase and cleared by that object's destructor.
 */
#include "platform/Database.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/Procedures.h"

namespace platform {

namespace {
// Numbers the connections so each Database registers with QSqlDatabase under its own name.
QAtomicInt g_connectionCounter;
Database *g_current = nullptr;
}  // namespace

Database::Database(const DbConfig &config, std::unique_ptr<SqlDialect> dialect)
    : m_config(config), m_dialect(std::move(dialect))
{
    // The first Database gets the name ostrevanic-0, the next one ostrevanic-1, and so on.
    m_connection = QStringLiteral("ostrevanic-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
}

std::unique_ptr<Database> Database::open(const DbConfig &config, const QStringList &databases)
{
    std::unique_ptr<Database> db(new Database(config, SqlDialect::create(config.backend)));
    // addDatabase returns an invalid handle when the dialect's driver is not available.
    QSqlDatabase handle = QSqlDatabase::addDatabase(db->m_dialect->driverName(), db->m_connection);
    if (!handle.isValid())
        throw DbError(QStringLiteral("The database driver %1 is not installed.").arg(db->m_dialect->driverName()));
    // If connect throws, the unique_ptr destroys db, and its destructor removes the connection
    // registered above.
    db->m_dialect->connect(handle, config, databases);
    db->m_handle = handle;
    return db;
}

Database::~Database()
{
    if (g_current == this)
        g_current = nullptr;
    // Kept statements refer to the connection, so they are dropped before it closes.
    m_statements.clear();
    m_dialect->forgetNativeStatements();
    if (m_handle.isOpen()) {
        // An open outer transaction is rolled back here rather than left to the driver.
        if (m_depth > 0)
            QSqlQuery(m_handle).exec(QStringLiteral("ROLLBACK"));
        m_handle.close();
    }
    m_handle = QSqlDatabase();  // the last reference goes before the connection is removed
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlQuery &Database::run(const QString &sql, const QVariantList &params)
{
    // A statement without values runs as it stands: PostgreSQL cannot
    // prepare transaction control or schema statements.
    if (params.isEmpty()) {
        // All statements without values share the slot under the empty key, so each such call
        // replaces the previous query, and the returned reference holds only until the next such
        // call.
        QSqlQuery &q = m_statements[QString()];
        q = QSqlQuery(handle());
        q.setForwardOnly(true);
        if (!q.exec(sql))
            throw DbError(q.lastError().text(), sql);
        return q;
    }
    // Statements with values are prepared once per connection and kept:
    // the windows run the same few statements over and over.
    auto it = m_statements.find(sql);
    const bool kept = it != m_statements.end();
    if (!kept) {
        // Once more than 200 statements are kept, the whole cache is emptied at once rather than
        // one entry at a time.
        if (m_statements.size() > 200)
            m_statements.clear();
        QSqlQuery q(handle());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw DbError(q.lastError().text(), sql);
        it = m_statements.insert(sql, q);
    }
    QSqlQuery &q = it.value();
    // Values bind by position: the i-th value fills the i-th placeholder.
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, m_dialect->bindValue(params.at(i)));
    if (!q.exec()) {
        const QString error = q.lastError().text();
        // The failed statement is always erased, so the retry below prepares it anew with kept
        // false and can retry only once.
        m_statements.erase(it);
        // A kept statement may predate a change of its table made elsewhere:
        // prepare it afresh once before giving up.
        if (kept && !inTransaction())
            return run(sql, params);
        throw DbError(error, sql);
    }
    return q;
}

Recordset Database::query(const QString &sql, const QVariantList &params)
{
    Recordset native;
    // The dialect may answer the query itself by filling native; otherwise the generic path below
    // runs.
    if (m_dialect->nativeQuery(m_handle, sql, params, native))
        return native;
    QSqlQuery &q = run(sql, params);
    const QSqlRecord record = q.record();
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    Recordset rs(columns);
    // Values are added row by row in column order, so each row adds columns.size() values.
    while (q.next())
        for (int i = 0; i < columns.size(); ++i)
            rs.addValue(q.value(i));
    q.finish();
    return rs;
}

int Database::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery &q = run(sql, params);
    const int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery &q = run(sql, params);
    // A query that yields no row gives a null QVariant.
    const QVariant value = q.next() ? q.value(0) : QVariant();
    q.finish();
    return value;
}

Recordset Database::call(const QString &procedure, const QVariantList &args)
{
    const Procedures::Entry *entry = Procedures::instance().find(procedure);
    if (!entry)
        throw DbError(QStringLiteral("Could not find stored procedure '%1'.").arg(procedure));
    // Procedures that only read run without a transaction; a writing one commits only if its body
    // returns, and the Transaction destructor rolls it back if the body throws.
    if (!entry->writes)
        return entry->body(*this, args);
    Transaction tx(*this);
    Recordset result = entry->body(*this, args);
    tx.commit();
    return result;
}

qint64 Database::nextNumber(const QString &counter)
{
    // Inside an open transaction this only nests, and the counter's change commits or rolls back
    // with the outer transaction.
    Transaction tx(*this);
    const QVariant value = scalar(m_dialect->nextNumberSql(), {counter});
    tx.commit();
    return value.toLongLong();
}

QDateTime Database::serverNow()
{
    return toDateTime(scalar(QStringLiteral("SELECT ") + m_dialect->nowExpr()));
}

void Database::begin()
{
    // Only the outermost begin sends SQL and clears the flag. Example: begin, begin gives depth 2;
    // commit gives 1 with no SQL; a second commit gives 0 and sends COMMIT.
    if (m_depth == 0) {
        run(m_dialect->beginSql(), {});
        m_rollbackOnly = false;
    }
    ++m_depth;
}

void Database::commit()
{
    if (m_depth == 0)
        throw DbError(QStringLiteral("Commit without a transaction."));
    if (m_depth > 1) {
        --m_depth;
        return;
    }
    m_depth = 0;
    // An inner rollback has marked the whole transaction, so the outer commit rolls back and
    // throws instead of committing.
    if (m_rollbackOnly) {
        QSqlQuery(handle()).exec(QStringLiteral("ROLLBACK"));
        throw DbError(QStringLiteral("The transaction was rolled back by an inner failure."));
    }
    try {
        run(QStringLiteral("COMMIT"), {});
    } catch (...) {
        QSqlQuery(handle()).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void Database::rollback()
{
    if (m_depth == 0)
        return;
    if (m_depth == 1) {
        m_depth = 0;
        QSqlQuery(handle()).exec(QStringLiteral("ROLLBACK"));
        return;
    }
    // An inner rollback only marks the transaction; the outermost commit or rollback ends it.
    m_rollbackOnly = true;
    --m_depth;
}

Transaction::~Transaction()
{
    // A Transaction that was never committed rolls back when it is destroyed, including when an
    // exception unwinds past it.
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    // m_done is set first, so the destructor does not roll back again after a commit that throws.
    m_done = true;
    m_db.commit();
}

Database &currentDatabase()
{
    if (!g_current)
        throw DbError(QStringLiteral("No database connection is open."));
    return *g_current;
}

bool hasCurrentDatabase()
{
    return g_current != nullptr;
}

void setCurrentDatabase(Database *db)
{
    g_current = db;
}

QString Database::requireSessionUser() const
{
    // A name made only of blanks counts as nobody.
    if (m_sessionUser.trimmed().isEmpty())
        throw DbError(QStringLiteral("Nobody is logged in: the change was not stored."));
    return m_sessionUser;
}

}  // namespace platform
