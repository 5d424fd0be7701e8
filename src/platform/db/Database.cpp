#include "platform/db/Database.h"

#include "platform/start/CommandLine.h"

#include <cstdio>
#include <limits>

#include <QAtomicInt>
#include <QScopeGuard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <ctime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/db/Procedures.h"
#include "platform/db/StatementObserver.h"
#include "platform/ui/Messages.h"

namespace platform {

namespace {
QAtomicInt g_connectionCounter;
Database *g_current = nullptr;
int g_commitOutcomeWaitMs = 0;
}  // namespace

Database::Database(const DbConfig &config, std::unique_ptr<SqlDialect> dialect)
    : m_config(config), m_dialect(std::move(dialect))
{
    m_connection = QStringLiteral("ostrevanic-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
}

namespace {

// Dates and times read from the server are turned into local time one by
// one; while TZ is unset, the C library looks at the zone file again for
// every value. Naming the system's own zone once keeps it read once. A zone
// the site names is the client's own from its start on.
void pinTimeZone(const QString &named)
{
    if (!named.isEmpty()) {
        if (qgetenv("TZ") != named.toUtf8()) {
            qputenv("TZ", named.toUtf8());
            ::tzset();
        }
        return;
    }
    static const bool pinned = [] {
        if (qEnvironmentVariableIsSet("TZ"))
            return false;
        qputenv("TZ", ":/etc/localtime");
        ::tzset();
        return true;
    }();
    Q_UNUSED(pinned)
}

// Ends the sign of waiting for a lock when the statement is done.
struct WaitEnd {
    const SqlDialect &dialect;
    ~WaitEnd() { dialect.endWait(); }
};

}  // namespace

std::unique_ptr<Database> Database::open(const DbConfig &config, const QStringList &databases)
{
    pinTimeZone(config.timeZone);
    std::unique_ptr<Database> db(new Database(config, SqlDialect::create(config.backend)));
    QSqlDatabase handle = QSqlDatabase::addDatabase(db->m_dialect->driverName(), db->m_connection);
    if (!handle.isValid())
        throw DbError(QStringLiteral("The database driver %1 is not installed.").arg(db->m_dialect->driverName()));
    db->m_dialect->connect(handle, config, databases);
    db->m_dialect->sessionOpened(handle, config);
    db->m_handle = handle;
    return db;
}

Database::~Database()
{
    if (g_current == this)
        g_current = nullptr;
    m_statements.clear();
    m_dialect->forgetNativeStatements();
    if (m_handle.isOpen()) {
        if (m_depth > 0)
            QSqlQuery(m_handle).exec(QStringLiteral("ROLLBACK"));
        m_handle.close();
    }
    m_handle = QSqlDatabase();  // the last reference goes before the connection is removed
    QSqlDatabase::removeDatabase(m_connection);
}

DbError Database::linkLost(const QString &sql, const QString &detail) const
{
    return DbError(QStringLiteral("The connection to the database server broke (the server may have been restarted); "
                                  "it is opened again at the next search or save. Nothing of this step was stored: "
                                  "try again."),
                   sql, DbError::Kind::ConnectionLost, detail);
}

void Database::refuseOnLostLink(const QString &sql) const
{
    // The transaction the link broke in is gone on the server: no step of
    // it runs on a link opened again, read or write, until it has ended.
    if (m_linkLost && inTransaction())
        throw linkLost(sql, {});
}

QSqlQuery &Database::run(const QString &sql, const QVariantList &params, bool again)
{
    refuseOnLostLink(sql);
    if (!m_handle.isOpen()) {
        // Closed when the link broke or could not be opened again: opened
        // only outside a transaction, whose start the server has lost.
        if (inTransaction()) {
            m_linkLost = true;
            throw linkLost(sql, {});
        }
        reopen();
    }
    m_values.check(sql, params);
    // A statement without values runs as it stands: PostgreSQL cannot
    // prepare transaction control or schema statements.
    if (params.isEmpty()) {
        QSqlQuery &q = m_statements[QString()];
        q = QSqlQuery(handle());
        q.setForwardOnly(true);
        if (!q.exec(sql))
            return failed(q.lastError(), sql, params, again);
        return q;
    }
    // Statements with values are prepared once per connection and kept:
    // the windows run the same few statements over and over.
    auto it = m_statements.find(sql);
    const bool kept = it != m_statements.end();
    if (!kept) {
        if (m_statements.size() > 200)
            m_statements.clear();
        QSqlQuery q(handle());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            return failed(q.lastError(), sql, params, again);
        it = m_statements.insert(sql, q);
    }
    QSqlQuery &q = it.value();
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, m_dialect->bindValue(params.at(i)));
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        m_statements.erase(it);
        // A kept statement may predate a change of its table made elsewhere:
        // prepare it afresh once before giving up.
        if (kept && !inTransaction() && !m_dialect->connectionLost(m_handle, error.nativeErrorCode()))
            return run(sql, params);
        return failed(error, sql, params, again);
    }
    return q;
}

QSqlQuery &Database::failed(const QSqlError &error, const QString &sql, const QVariantList &params, bool again)
{
    if (!m_dialect->connectionLost(m_handle, error.nativeErrorCode()))
        throw m_dialect->failure(error.text(), error.nativeErrorCode(), sql);
    // The server went away (restarted, stopped, the network broke). Inside
    // a transaction the link is left as it is: every later step of that
    // transaction is refused as lost, and it is opened again once the
    // transaction has ended.
    if (inTransaction()) {
        m_linkLost = true;
        throw linkLost(sql, error.text());
    }
    reopen();
    // Outside a transaction, a statement that starts one or only reads has
    // done nothing yet, and runs on the new connection; the next save or
    // search then goes on as if the link had never broken.
    const QString head = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    const bool harmless = head == QLatin1String("SELECT") || head == QLatin1String("BEGIN");
    if (harmless && !again)
        return run(sql, params, true);
    if (head == QLatin1String("COMMIT"))
        throw DbError(QStringLiteral("The connection to the database server broke while the save was being committed; "
                                     "it has been opened again. Whether the save was stored is not known: "
                                     "look it up, and save again when it is missing."),
                      sql, DbError::Kind::ConnectionLost, error.text());
    throw linkLost(sql, error.text());
}

void Database::closeLink()
{
    m_statements.clear();
    m_dialect->forgetNativeStatements();
    m_handle.close();
}

void Database::reopen()
{
    closeLink();
    if (!m_handle.open()) {
        // Nothing of a save whose commit the link cut may be said unstored.
        if (m_pendingCommit.isValid())
            throw commitUnknown(m_handle.lastError().text());
        throw DbError(QStringLiteral("The database server cannot be reached (%1): it may be stopped or restarting, "
                                     "or the network is down. Nothing was stored; the window keeps what was entered. "
                                     "Try again in a moment.")
                          .arg(m_config.describe()),
                      {}, DbError::Kind::Unreachable, m_handle.lastError().text());
    }
    m_dialect->sessionOpened(m_handle, m_config);
}

// A transaction ended whose link broke: the link is closed, and opened
// again by the next statement, outside any transaction.
void Database::endLostTransaction()
{
    m_linkLost = false;
    m_rollbackOnly = false;
    closeLink();
}

namespace {
QtMessageHandler g_previousHandler = nullptr;

void withoutDriverLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QLatin1String driverLines[] = {QLatin1String("QPSQL"), QLatin1String("QSQLITE"),
                                                QLatin1String("Unable to free statement")};
    if (type != QtFatalMsg && type != QtCriticalMsg)
        for (const QLatin1String &start : driverLines)
            if (message.startsWith(start))
                return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(shownText(qFormatLogMessage(type, context, message))));
}
}  // namespace

void quietenSqlDriverMessages()
{
    static const bool installed = [] {
        g_previousHandler = qInstallMessageHandler(withoutDriverLines);
        return true;
    }();
    Q_UNUSED(installed)
}

namespace {
StatementObserver &statementObserver()
{
    static StatementObserver observer;
    return observer;
}
void observe(const QString &sql, const QVariantList &params)
{
    if (statementObserver())
        statementObserver()(sql, params);
}
}  // namespace

void setStatementObserver(StatementObserver observer)
{
    statementObserver() = std::move(observer);
}

Recordset Database::query(const QString &sql, const QVariantList &params)
{
    const WaitEnd waitEnd{*m_dialect};
    m_values.check(sql, params);
    observe(sql, params);
    refuseOnLostLink(sql);
    Recordset native;
    if (m_dialect->nativeQuery(m_handle, sql, params, native))
        return native;
    QSqlQuery &q = run(sql, params);
    const QSqlRecord record = q.record();
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    Recordset rs(columns);
    while (q.next())
        for (int i = 0; i < columns.size(); ++i)
            rs.addValue(q.value(i));
    q.finish();
    return rs;
}

int Database::exec(const QString &sql, const QVariantList &params)
{
    const WaitEnd waitEnd{*m_dialect};
    observe(sql, params);
    QSqlQuery &q = run(sql, params);
    const int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    const WaitEnd waitEnd{*m_dialect};
    observe(sql, params);
    QSqlQuery &q = run(sql, params);
    const QVariant value = q.next() ? q.value(0) : QVariant();
    q.finish();
    return value;
}

Recordset Database::call(const QString &procedure, const QVariantList &args)
{
    const Procedures::Entry *entry = Procedures::instance().find(procedure);
    if (!entry)
        throw DbError(QStringLiteral("Could not find stored procedure '%1'.").arg(procedure));
    if (!entry->writes)
        return entry->body(*this, args);
    Transaction tx(*this);
    Recordset result = entry->body(*this, args);
    tx.commit();
    return result;
}

qint64 Database::nextNumber(const QString &counter)
{
    const std::optional<qint64> number = advanceCounter(counter);
    if (!number)
        throw DbError(QStringLiteral("The counter \"%1\" stands at %2, the largest number it can hold: no further number "
                                     "can be drawn from it. The database's owner sets it back (Patient_Data.tbCounter). "
                                     "Nothing was stored.")
                          .arg(counter)
                          .arg(std::numeric_limits<qint64>::max()));
    return *number;
}

std::optional<qint64> Database::advanceCounter(const QString &counter)
{
    Transaction tx(*this);
    const QVariant value = scalar(m_dialect->nextNumberSql(), {counter});
    // No row: the counter stands at the largest number it can hold, or
    // (set so by hand, where the engine stores anything) holds no whole
    // number, which no draw can go on from.
    const QString held = value.isNull() ? scalar(QStringLiteral("SELECT CAST(Value AS TEXT) FROM Patient_Data.tbCounter WHERE Name = ?"),
                                                 {counter})
                                              .toString()
                                        : QString();
    tx.commit();
    if (!value.isNull())
        return value.toLongLong();
    if (held != QString::number(std::numeric_limits<qint64>::max()))
        throw DbError(QStringLiteral("No new number can be drawn from the counter \"%1\": it holds '%2', which is no whole "
                                     "number. The database's owner sets it to the highest number stored, or to 0 for the "
                                     "next draw to go on above it (Patient_Data.tbCounter, the row \"%1\"). Nothing was stored.")
                          .arg(counter, held));
    return std::nullopt;
}

QDateTime Database::serverNow()
{
    return toDateTime(scalar(QStringLiteral("SELECT ") + m_dialect->nowExpr()));
}

void Database::begin()
{
    if (m_depth == 0) {
        if (m_pendingCommit.isValid())
            settlePendingCommit();
        const WaitEnd waitEnd{*m_dialect};
        run(m_dialect->beginSql(), {});
        m_rollbackOnly = false;
    }
    ++m_depth;
}

int Database::commitOutcomeWaitMs()
{
    return g_commitOutcomeWaitMs > 0 ? g_commitOutcomeWaitMs : kCommitOutcomeWaitMs;
}

void Database::setCommitOutcomeWaitMs(int ms)
{
    g_commitOutcomeWaitMs = ms;
}

void Database::commit()
{
    if (m_depth == 0)
        throw DbError(QStringLiteral("Commit without a transaction."));
    if (m_depth > 1) {
        --m_depth;
        return;
    }
    if (m_linkLost) {
        m_depth = 0;
        endLostTransaction();
        throw linkLost(QStringLiteral("COMMIT"), {});
    }
    if (m_rollbackOnly) {
        m_depth = 0;
        QSqlQuery(handle()).exec(QStringLiteral("ROLLBACK"));
        throw DbError(QStringLiteral("The transaction was rolled back by an inner failure."));
    }
    if (m_dialect->transactionFailed(m_handle)) {
        // The server would answer COMMIT with ROLLBACK and call it done.
        m_depth = 0;
        QSqlQuery(handle()).exec(QStringLiteral("ROLLBACK"));
        throw DbError(QStringLiteral("The save was not stored: the database server refused one of its steps and so "
                                     "undid all of it. Nothing was stored."),
                      QStringLiteral("COMMIT"));
    }
    // The id the server knows the transaction's outcome by, should the link
    // break on the COMMIT; null while it has written nothing.
    QVariant id;
    if (!m_dialect->transactionIdSql().isEmpty()) {
        try {
            const WaitEnd waitEnd{*m_dialect};
            QSqlQuery &q = run(m_dialect->transactionIdSql(), {});
            if (q.next())
                id = q.value(0);
            q.finish();
        } catch (...) {
            rollback();
            throw;
        }
    }
    m_depth = 0;
    const WaitEnd waitEnd{*m_dialect};
    QSqlQuery &q = m_statements[QString()];
    q = QSqlQuery(handle());
    if (q.exec(QStringLiteral("COMMIT")))
        return;
    const QSqlError error = q.lastError();
    if (!m_dialect->connectionLost(m_handle, error.nativeErrorCode())) {
        QSqlQuery(handle()).exec(QStringLiteral("ROLLBACK"));
        throw m_dialect->failure(error.text(), error.nativeErrorCode(), QStringLiteral("COMMIT"));
    }
    if (m_dialect->transactionStatusSql().isEmpty()) {
        reopen();
        throw DbError(QStringLiteral("The connection to the database server broke while the save was being committed; "
                                     "it has been opened again. Whether the save was stored is not known: "
                                     "look it up, and save again when it is missing."),
                      QStringLiteral("COMMIT"), DbError::Kind::ConnectionLost, error.text());
    }
    if (id.isNull()) {
        // It wrote nothing: nothing was lost with it.
        closeLink();
        throw linkLost(QStringLiteral("COMMIT"), error.text());
    }
    switch (commitOutcome(id, commitOutcomeWaitMs())) {
    case Outcome::Committed: return;
    case Outcome::Aborted:
        throw DbError(QStringLiteral("The connection to the database server broke while the save was being committed, "
                                     "and the server did not store it. Nothing was stored: save again."),
                      QStringLiteral("COMMIT"), DbError::Kind::ConnectionLost, error.text());
    case Outcome::Unknown: break;
    }
    m_pendingCommit = id;
    throw commitUnknown(error.text());
}

DbError Database::commitUnknown(const QString &detail) const
{
    return DbError(QStringLiteral("The connection to the database server broke while a save was being committed, and the "
                                  "server could not yet be asked whether it stored it: whether that save was stored is "
                                  "not known yet. The window keeps what was entered. Save again once the server is "
                                  "back: the save first asks the server about this one and never stores it twice."),
                   QStringLiteral("COMMIT"), DbError::Kind::CommitUnknown, detail);
}

void Database::settlePendingCommit()
{
    switch (commitOutcome(m_pendingCommit, commitOutcomeWaitMs())) {
    case Outcome::Committed:
        m_pendingCommit = QVariant();
        throw DbError(QStringLiteral("The save whose commit the broken connection cut was stored after all: the database "
                                     "server confirmed it once it was back. So that it is not stored twice, nothing was "
                                     "stored now: look that save up before saving it again."),
                      QStringLiteral("BEGIN"), DbError::Kind::StoredBefore);
    case Outcome::Aborted: m_pendingCommit = QVariant(); return;
    case Outcome::Unknown: throw commitUnknown({});
    }
}

Database::Outcome Database::commitOutcome(const QVariant &id, int waitMs)
{
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    const auto noticeEnd = qScopeGuard([&told] {
        if (told)
            notice({});
    });
    const bool onWindowsThread = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    for (;;) {
        const QString status = askCommitStatus(id);
        if (status == QLatin1String("committed"))
            return Outcome::Committed;
        if (status == QLatin1String("aborted"))
            return Outcome::Aborted;
        if (waited.elapsed() >= waitMs)
            return Outcome::Unknown;
        if (!told) {
            told = true;
            const int seconds = (waitMs + 999) / 1000;
            notice(QStringLiteral("The connection to the database server broke while a save was being committed. "
                                  "Waiting up to %1 %2 for the server to say whether it stored the save...")
                       .arg(seconds)
                       .arg(seconds == 1 ? QStringLiteral("second") : QStringLiteral("seconds")));
        }
        QThread::msleep(200);
        if (onWindowsThread)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

QString Database::askCommitStatus(const QVariant &id)
{
    if (!m_handle.isOpen() || m_dialect->connectionLost(m_handle, {})) {
        try {
            reopen();
        } catch (const DbError &) {
            closeLink();  // not yet: asked again on a link opened afresh
            return {};
        }
    }
    QSqlQuery q(m_handle);
    q.setForwardOnly(true);
    if (!q.prepare(m_dialect->transactionStatusSql()))
        return {};
    q.addBindValue(m_dialect->bindValue(id));
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString();
}

void Database::rollback()
{
    if (m_depth == 0)
        return;
    if (m_depth == 1) {
        m_depth = 0;
        if (m_linkLost)
            endLostTransaction();
        else
            QSqlQuery(handle()).exec(QStringLiteral("ROLLBACK"));
        return;
    }
    m_rollbackOnly = true;
    --m_depth;
}

Transaction::~Transaction()
{
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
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
    if (m_sessionUser.trimmed().isEmpty())
        throw DbError(QStringLiteral("Nobody is logged in: the change was not stored."));
    return m_sessionUser;
}

}  // namespace platform
