#include "platform/db/Database.h"

#include "platform/start/CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUrl>
#include <atomic>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <ctime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/db/Procedures.h"
#include "platform/db/StatementObserver.h"
#include "platform/start/PrivateFiles.h"
#include "platform/ui/Messages.h"

namespace platform {

namespace {
QAtomicInt g_connectionCounter;
Database *g_current = nullptr;
int g_commitOutcomeWaitMs = 0;
std::atomic<quint64> g_saveOwners{0};
}  // namespace

SaveOwner::SaveOwner() : m_id(++g_saveOwners) {}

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
    db->loadRemembered();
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
        const QStringList unknown = unsettledSaves();
        if (!unknown.isEmpty())
            throw commitUnknown(m_handle.lastError().text(), unknown.join(QStringLiteral("; ")));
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

bool Database::writesAlone(const QString &sql) const
{
    if (inTransaction() || m_dialect->transactionStatusSql().isEmpty())
        return false;
    int start = 0;
    while (start < sql.size() && sql.at(start).isSpace())
        ++start;
    int end = start;
    while (end < sql.size() && sql.at(end).isLetter())
        ++end;
    const QString head = sql.mid(start, end - start).toUpper();
    return head == QLatin1String("INSERT") || head == QLatin1String("UPDATE") || head == QLatin1String("DELETE")
           || head == QLatin1String("MERGE");
}

Recordset Database::query(const QString &sql, const QVariantList &params)
{
    if (writesAlone(sql)) {
        Transaction tx(*this);
        Recordset rs = query(sql, params);
        tx.commit();
        return rs;
    }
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
    if (writesAlone(sql)) {
        Transaction tx(*this);
        const int affected = exec(sql, params);
        tx.commit();
        return affected;
    }
    const WaitEnd waitEnd{*m_dialect};
    observe(sql, params);
    QSqlQuery &q = run(sql, params);
    const int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    if (writesAlone(sql)) {
        Transaction tx(*this);
        const QVariant value = scalar(sql, params);
        tx.commit();
        return value;
    }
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
        settleUnnamedCommits();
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

namespace {

// The words of a save the server refused a step of (it answers the
// COMMIT with ROLLBACK).
DbError refusedStep()
{
    return DbError(QStringLiteral("The save was not stored: the database server refused one of its steps and so "
                                  "undid all of it. Nothing was stored."),
                   QStringLiteral("COMMIT"));
}

// The SQLSTATE of a statement run in a transaction the server has already
// given up (a step of it failed).
const QLatin1String kTransactionAborted("25P02");

}  // namespace

void Database::commit()
{
    if (m_depth == 0)
        throw DbError(QStringLiteral("Commit without a transaction."));
    if (m_depth > 1) {
        --m_depth;
        return;
    }
    // The save's name holds for this transaction alone.
    const SaveName name = std::exchange(m_saveName, SaveName());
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
        throw refusedStep();
    }
    // The id the server knows the transaction's outcome by, should the link
    // break on the COMMIT; null while it has written nothing. Asked as it
    // stands, so that a transaction the server gave up (a step run without
    // values failed, which the driver's state may not show yet) is told by
    // the server's answer and refused in the layer's words.
    QVariant id;
    if (!m_dialect->transactionIdSql().isEmpty()) {
        try {
            const WaitEnd waitEnd{*m_dialect};
            refuseOnLostLink(m_dialect->transactionIdSql());
            QSqlQuery &q = m_statements[QString()];
            q = QSqlQuery(handle());
            q.setForwardOnly(true);
            if (!q.exec(m_dialect->transactionIdSql())) {
                const QSqlError error = q.lastError();
                if (error.nativeErrorCode() == kTransactionAborted) {
                    m_depth = 0;
                    QSqlQuery(handle()).exec(QStringLiteral("ROLLBACK"));
                    throw refusedStep();
                }
                failed(error, m_dialect->transactionIdSql(), {}, false);
            }
            if (q.next())
                id = q.value(0);
            q.finish();
        } catch (...) {
            rollback();
            throw;
        }
    }
    // A named save is remembered by the workstation before its COMMIT goes
    // out: should the client end before its outcome is known, the next
    // start learns it.
    Unsettled save{id, name};
    if (!id.isNull() && name.named()) {
        QString error;
        remember(save, &error);
        if (!error.isEmpty()) {
            rollback();
            throw DbError(QStringLiteral("The save was not stored: the workstation could not write its note of the save "
                                         "(%1), which it keeps until the save is known to be stored. Nothing was stored.")
                              .arg(error));
        }
    }
    auto forgotten = qScopeGuard([&] { forget(save); });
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
    case Outcome::Unknown:
    case Outcome::Forgotten: break;
    }
    forgotten.dismiss();
    m_unsettled.append(save);
    throw commitUnknown(error.text(), name.description);
}

DbError Database::commitUnknown(const QString &detail, const QString &description) const
{
    return DbError(QStringLiteral("The connection to the database server broke while a save was being committed, and the "
                                  "server could not yet be asked whether it stored it: whether that save was stored is "
                                  "not known yet%1. The window keeps what was entered. Save again once the server is "
                                  "back: the save first asks the server about this one and never stores it twice.")
                       .arg(description.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(description)),
                   QStringLiteral("COMMIT"), DbError::Kind::CommitUnknown, detail);
}

DbError Database::storedBefore(const QString &description) const
{
    return DbError(QStringLiteral("The save whose commit the broken connection cut was stored after all%1: the database "
                                  "server confirmed it once it was back. So that it is not stored twice, nothing was "
                                  "stored now: look that save up before saving it again.")
                       .arg(description.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(description)),
                   QStringLiteral("BEGIN"), DbError::Kind::StoredBefore);
}

QStringList Database::unsettledSaves() const
{
    QStringList saves;
    for (const Unsettled &u : m_unsettled)
        if (u.outcome == Outcome::Unknown)
            saves << (u.name.description.isEmpty() ? QStringLiteral("a save") : u.name.description);
    return saves;
}

void Database::settleUnnamedCommits()
{
    for (int i = 0; i < m_unsettled.size();) {
        Unsettled &u = m_unsettled[i];
        if (u.name.named()) {
            ++i;
            continue;
        }
        switch (commitOutcome(u.id, commitOutcomeWaitMs())) {
        case Outcome::Committed:
            m_unsettled.removeAt(i);
            throw storedBefore({});
        case Outcome::Aborted:
        case Outcome::Forgotten: m_unsettled.removeAt(i); break;
        case Outcome::Unknown: throw commitUnknown({});
        }
    }
}

void Database::nameSave(const SaveName &save)
{
    m_saveName = save;
}

Database::EarlierSave Database::learnBeforeSave(const SaveName &save)
{
    if (m_unsettled.isEmpty())
        return EarlierSave::None;
    // A save of the same entry (or one that named none, which may be any)
    // is waited for; the others are asked once.
    // A server that cannot be reached is not tried again for each of the
    // others.
    const auto sameEntry = [&save](const Unsettled &u) { return !u.name.named() || (save.named() && u.name.entry == save.entry); };
    bool reached = true;
    for (Unsettled &u : m_unsettled) {
        if (u.outcome != Outcome::Unknown || (!reached && !sameEntry(u)))
            continue;
        u.outcome = commitOutcome(u.id, sameEntry(u) ? commitOutcomeWaitMs() : 0);
        if (u.outcome != Outcome::Unknown)
            forget(u);
        else if (!m_handle.isOpen())
            reached = false;
    }
    // Another entry's outcome is said in its own words (once the list is
    // as it stays, a box being a place where anything may run); this save
    // goes on.
    QList<Unsettled> toTell;
    for (int i = 0; i < m_unsettled.size();) {
        Unsettled &u = m_unsettled[i];
        if (sameEntry(u) || u.outcome == Outcome::Unknown || u.told) {
            ++i;
            continue;
        }
        toTell << u;
        if (u.outcome == Outcome::Committed) {
            // Kept: its window goes on as after it, a save of its entry is
            // refused once.
            u.told = true;
            ++i;
        } else {
            m_unsettled.removeAt(i);
        }
    }
    for (const Unsettled &u : toTell)
        tell(u);
    EarlierSave earlier = EarlierSave::None;
    for (int i = 0; i < m_unsettled.size();) {
        const Unsettled u = m_unsettled[i];
        if (!sameEntry(u)) {
            ++i;
            continue;
        }
        const bool own = u.name.named() && save.owner != 0 && u.name.owner == save.owner;
        switch (u.outcome) {
        case Outcome::Unknown: throw commitUnknown({}, u.name.description);
        case Outcome::Committed:
            m_unsettled.removeAt(i);
            if (!own)
                throw storedBefore(u.name.description);
            earlier = EarlierSave::Stored;
            break;
        case Outcome::Aborted:
        case Outcome::Forgotten:
            m_unsettled.removeAt(i);
            if (!own && u.name.named())
                tell(u);
            break;
        }
    }
    return earlier;
}

void Database::tellRememberedSaves()
{
    QList<Unsettled> toTell;
    bool reached = true;
    for (int i = 0; i < m_unsettled.size();) {
        Unsettled &u = m_unsettled[i];
        if (u.name.owner != 0 || u.told || u.outcome != Outcome::Unknown) {
            ++i;
            continue;
        }
        if (reached) {
            u.outcome = commitOutcome(u.id, 0);
            reached = u.outcome != Outcome::Unknown || m_handle.isOpen();
        }
        if (u.outcome != Outcome::Unknown)
            forget(u);
        toTell << u;
        if (u.outcome == Outcome::Aborted || u.outcome == Outcome::Forgotten) {
            m_unsettled.removeAt(i);
            continue;
        }
        // Stored: a save of its entry is refused once, naming it; not yet
        // known: a save of its entry is refused while it is.
        u.told = u.outcome == Outcome::Committed;
        ++i;
    }
    for (const Unsettled &u : toTell)
        tell(u);
}

void Database::tell(const Unsettled &save) const
{
    const QString what = save.name.description.isEmpty() ? QStringLiteral("A save of this workstation") : save.name.description;
    QString text;
    MsgIcon icon = MsgIcon::Information;
    switch (save.outcome) {
    case Outcome::Committed:
        text = QStringLiteral("%1: stored. The connection to the database server broke while this save was being "
                              "committed, and the server has since confirmed that it stored it. It is stored once: "
                              "do not make it again.");
        break;
    case Outcome::Aborted:
        text = QStringLiteral("%1: NOT stored. The connection to the database server broke while this save was being "
                              "committed, and the server did not store it. Make it again if it is still wanted.");
        icon = MsgIcon::Exclamation;
        break;
    case Outcome::Unknown:
        text = QStringLiteral("%1: whether it was stored is still not known. The connection to the database server broke "
                              "while this save was being committed, and the server cannot say yet. A save of the same "
                              "entry is refused until it is known; the server is asked again at the next save and the "
                              "next start.");
        icon = MsgIcon::Exclamation;
        break;
    case Outcome::Forgotten:
        text = QStringLiteral("%1: whether it was stored can no longer be learned of the database server (it keeps no "
                              "outcome for that save). Look it up before making it again.");
        icon = MsgIcon::Exclamation;
        break;
    }
    msgBox(text.arg(what), MsgButtons::OK, icon, QStringLiteral("Earlier save"));
}

QString Database::rememberedFolder() const
{
    if (m_dialect->transactionStatusSql().isEmpty())
        return {};
    // One folder per server and database, named so that any host, socket
    // path or database name makes a file name.
    const QString target = QStringLiteral("%1:%2/%3").arg(m_config.host).arg(m_config.port).arg(m_config.database);
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                           + QStringLiteral("/unsettled-saves/")
                           + QString::fromLatin1(QUrl::toPercentEncoding(target, " :@")));
}

namespace {
QString rememberedFile(const QString &folder, const QVariant &id)
{
    return folder + QLatin1Char('/') + id.toString() + QStringLiteral(".json");
}
}  // namespace

void Database::remember(const Unsettled &save, QString *error) const
{
    const QString folder = rememberedFolder();
    if (folder.isEmpty())
        return;
    if (!makePrivateFolder(folder)) {
        const QString problem = privateFolderProblem(folder);
        *error = problem.isEmpty() ? folder + QStringLiteral(" cannot be made") : folder + QLatin1Char(' ') + problem;
        return;
    }
    const QJsonObject note{
        {QStringLiteral("transaction"), save.id.toString()},
        {QStringLiteral("entry"), save.name.entry},
        {QStringLiteral("description"), save.name.description},
        {QStringLiteral("server"), m_config.describe()},
        {QStringLiteral("written"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
    };
    const QByteArray text = QJsonDocument(note).toJson();
    const QString file = rememberedFile(folder, save.id);
    QString why;
    if (!writePrivateFile(file, [&text](QIODevice &out, QString *) { return out.write(text) == text.size(); }, &why))
        *error = why.isEmpty() ? file + QStringLiteral(" could not be written") : why;
}

void Database::forget(const Unsettled &save)
{
    if (!save.name.named() || save.id.isNull())
        return;
    const QString folder = rememberedFolder();
    if (!folder.isEmpty())
        QFile::remove(rememberedFile(folder, save.id));
}

void Database::loadRemembered()
{
    const QString folder = rememberedFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &fileName : files) {
        QFile file(folder + QLatin1Char('/') + fileName);
        if (!othersFileProblem(file.fileName()).isEmpty() || !file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject note = QJsonDocument::fromJson(file.read(64 * 1024)).object();
        bool isNumber = false;
        const qlonglong id = note.value(QStringLiteral("transaction")).toString().toLongLong(&isNumber);
        if (!isNumber || note.value(QStringLiteral("entry")).toString().isEmpty())
            continue;
        const bool known = std::any_of(m_unsettled.cbegin(), m_unsettled.cend(),
                                       [id](const Unsettled &u) { return u.id.toLongLong() == id; });
        if (!known)
            m_unsettled.append({QVariant(id),
                                {0, note.value(QStringLiteral("entry")).toString(), note.value(QStringLiteral("description")).toString()}});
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
        if (status == QLatin1String("forgotten"))
            return Outcome::Forgotten;
        // Not asked, or "in progress": still not known.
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
    if (!q.exec()) {
        // A server that no longer knows the id (one of another cluster at
        // the same address: "in the future") will never say.
        if (!m_dialect->connectionLost(m_handle, q.lastError().nativeErrorCode())
            && q.lastError().nativeErrorCode() == QLatin1String("22023"))
            return QStringLiteral("forgotten");
        return {};
    }
    if (!q.next())
        return {};
    // Null: the id is older than the server keeps outcomes for.
    if (q.value(0).isNull())
        return QStringLiteral("forgotten");
    return q.value(0).toString();
}

void Database::rollback()
{
    if (m_depth == 0)
        return;
    if (m_depth == 1) {
        m_depth = 0;
        m_saveName = SaveName();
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
