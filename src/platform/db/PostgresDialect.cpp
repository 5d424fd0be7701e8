#include "platform/db/SqlDialect.h"
#include "platform/db/SqlDialectEngines.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <QHash>
#include <QRegularExpression>
#include <QDateTime>
#include <QTimeZone>
#include <QDir>
#include <QElapsedTimer>
#include <QCursor>
#include <QGuiApplication>
#include <QSysInfo>
#include <QThread>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>
#include <functional>
#include <optional>
#include <libpq-fe.h>
#include <sys/stat.h>

#include "platform/start/DataFolder.h"
#include "platform/db/Database.h"
#include "platform/start/PrivateFiles.h"
#include "platform/db/SqliteJournals.h"
#include "platform/db/TimeZones.h"
#include "platform/ui/Messages.h"
#include "platform/db/StoredTable.h"
#include "platform/Money.h"

namespace platform {

using namespace engines;

QByteArray numberedParameters(const QByteArray &sql)
{
    QByteArray text;
    text.reserve(sql.size() + 16);
    char quote = 0;
    int n = 0;
    for (const char ch : sql) {
        if (quote) {
            if (ch == quote)
                quote = 0;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
        } else if (ch == '?') {
            text += '$' + QByteArray::number(++n);
            continue;
        }
        text += ch;
    }
    return text;
}

namespace {

// True when `sql` holds more than one statement: a ";" outside quotes with
// more than blanks after it.
bool severalStatements(const QByteArray &sql)
{
    char quote = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const char ch = sql.at(i);
        if (quote) {
            if (ch == quote)
                quote = 0;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
        } else if (ch == ';') {
            for (qsizetype j = i + 1; j < sql.size(); ++j)
                if (!std::isspace(static_cast<unsigned char>(sql.at(j))))
                    return true;
            return false;
        }
    }
    return false;
}

// libpq's connection behind Qt's driver; null when there is none.
PGconn *connectionOf(const QSqlDatabase &handle)
{
    if (!handle.isValid() || !handle.driver())
        return nullptr;
    // Qt names the type by libpq's struct behind the PGconn typedef.
    const QVariant native = handle.driver()->handle();
    if (qstrcmp(native.typeName(), "pg_conn*") != 0 && qstrcmp(native.typeName(), "PGconn*") != 0)
        return nullptr;
    return *static_cast<PGconn *const *>(native.constData());
}

// A value as the text the server reads for a parameter; false for a type
// whose text Qt's driver gives otherwise (time stamps, bytes, ...).
bool parameterText(const QVariant &value, QByteArray &text, bool &isNull)
{
    isNull = value.isNull() || !value.isValid();
    if (isNull)
        return true;
    switch (value.typeId()) {
    case QMetaType::QString: text = value.toString().toUtf8(); return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short: text = QByteArray::number(value.toLongLong()); return true;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort: text = QByteArray::number(value.toULongLong()); return true;
    case QMetaType::Bool: text = value.toBool() ? "true" : "false"; return true;
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return false;
        text = QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
        return true;
    }
    case QMetaType::QDate:
        if (!value.toDate().isValid())
            return false;
        text = value.toDate().toString(Qt::ISODate).toLatin1();
        return true;
    default: return false;
    }
}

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
    // A lost link is left to Qt's path, which opens it again (false);
    // anything else is the engine's refusal.
    bool failed(const SqlDialect &dialect, const QSqlDatabase &handle, const QString &sql) const
    {
        const QString state = sqlState();
        if (dialect.connectionLost(handle, state))
            return false;
        const QString text = QString::fromUtf8(m_result ? PQresultErrorMessage(m_result) : "").trimmed();
        throw dialect.failure(text, state, sql);
    }

    // The rows, each value of the type Qt's driver makes of its column's.
    void read(Recordset &out) const
    {
        const int columns = PQnfields(m_result), rows = PQntuples(m_result);
        QStringList names;
        std::vector<Oid> types(columns);
        for (int c = 0; c < columns; ++c) {
            names << QString::fromUtf8(PQfname(m_result, c));
            types[c] = PQftype(m_result, c);
        }
        out = Recordset(names);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                addValue(out, r, c, types[c]);
    }

private:
    void addValue(Recordset &out, int row, int column, Oid type) const
    {
        if (PQgetisnull(m_result, row, column)) {
            out.addNull();
            return;
        }
        const char *text = PQgetvalue(m_result, row, column);
        const int size = PQgetlength(m_result, row, column);
        // The types' numbers, as the server's catalogue gives them.
        enum : Oid {
            Bool = 16, Bytea = 17, Int8 = 20, Int2 = 21, Int4 = 23, RegProc = 24, Xid = 28, Cid = 29, Float4 = 700, Float8 = 701,
            Numeric = 1700, Date = 1082, Time = 1083, Timestamp = 1114, TimestampTz = 1184, TimeTz = 1266
        };
        switch (type) {
        case Bool: out.addValue(QVariant(text[0] == 't')); return;
        case Int2:
        case Int4:
        case Int8: out.addInt(std::strtoll(text, nullptr, 10)); return;
        // Read by Qt's driver as a 32-bit number of the text's leading
        // digits (an oid as text).
        case RegProc:
        case Xid:
        case Cid: out.addInt(qint64(qint32(std::strtoll(text, nullptr, 10)))); return;
        case Float4:
        case Float8:
        case Numeric: {
            // The server writes the values that are no numbers as words.
            bool ok = false;
            double number = QByteArray::fromRawData(text, size).toDouble(&ok);
            if (!ok) {
                if (qstricmp(text, "NaN") == 0)
                    number = qQNaN();
                else if (qstricmp(text, "Infinity") == 0)
                    number = qInf();
                else if (qstricmp(text, "-Infinity") == 0)
                    number = -qInf();
            }
            out.addReal(number);
            return;
        }
        case Date: out.addValue(QDate::fromString(QLatin1StringView(text, size), Qt::ISODate)); return;
        case Time:
        case TimeTz: out.addValue(QTime::fromString(QLatin1StringView(text, size), Qt::ISODate)); return;
        case Timestamp: out.addValue(QDateTime::fromString(QLatin1StringView(text, size), Qt::ISODate)); return;
        // In the workstation's local time, whatever the session's zone.
        case TimestampTz:
            out.addValue(QDateTime::fromString(QLatin1StringView(text, size), Qt::ISODate).toLocalTime());
            return;
        case Bytea: {
            size_t length = 0;
            unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
            out.addValue(QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(length)));
            PQfreemem(bytes);
            return;
        }
        default: out.addText(text, size);
        }
    }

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

    // The application name of a session of this workstation, within the
    // server's 63 bytes: the program's words and the workstation's name, or,
    // where the two do not fit, the name alone as far as it fits, so that
    // desks whose long names differ only at their end are told apart as
    // the login log tells them.
    static QString applicationName(const QString &prefix)
    {
        constexpr int kLargest = 63;
        const QString host = QSysInfo::machineHostName();
        const QString whole = prefix + host;
        if (whole.toUtf8().size() <= kLargest)
            return whole;
        QString name;
        for (const QChar c : host) {
            if ((name + c).toUtf8().size() > kLargest)
                break;
            name += c;
        }
        return name;
    }

    // The session's application name as libpq takes it among the driver's
    // options: quoted, ";" (the driver's separator) left out.
    static QString clientNameOption()
    {
        QString name = applicationName(kClientName);
        name.remove(QLatin1Char(';')).replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
        return QStringLiteral("application_name='%1'").arg(name);
    }

    // Who a session is, by its application name: the workstation, for a
    // start or a window of this program; else the program it names.
    static QString sessionOwner(const QString &application)
    {
        for (const QString &prefix : {kStartName, kClientName})
            if (application.startsWith(prefix))
                return QStringLiteral("the workstation %1").arg(application.mid(prefix.size()));
        return application.isEmpty() ? QStringLiteral("a session") : QStringLiteral("a session of %1").arg(application);
    }

    // The session that holds the schemas' lock, in words: its workstation
    // when it is a start of this program, its role and server process.
    static QString schemaLockHolder(Database &db)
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
    static QString sessionDetails(const QString &role, const QString &address, const QString &process)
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
    static QString tableHolder(Database &db, const QString &table, const QDateTime &waitBegan)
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
    static void waitToTake(const std::function<QString()> &take, const std::function<QString(const QString &)> &waiting,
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

public:
    // Reads rows straight from libpq behind Qt's driver, on the same
    // session (its transaction, its settings): each statement is prepared
    // once on the server and its rows come whole, as values of the types
    // Qt's driver gives, without the driver's row-by-row reading and its
    // conversions. Values of other types than text, numbers, truth and
    // dates, and a link that is gone, are left to Qt's driver (false), which
    // also opens the link again.
    bool nativeQuery(QSqlDatabase &handle, const QString &sql, const QVariantList &params, Recordset &out) const override
    {
        PGconn *conn = connectionOf(handle);
        if (!conn || PQstatus(conn) != CONNECTION_OK)
            return false;
        std::vector<QByteArray> texts(params.size());
        std::vector<const char *> values(params.size(), nullptr);
        QList<qsizetype> fractions;
        for (qsizetype i = 0; i < params.size(); ++i) {
            bool isNull = false;
            const QVariant value = bindValue(params.at(i));
            if (!parameterText(value, texts[i], isNull))
                return false;
            if (!isNull)
                values[i] = texts[i].constData();
            if (value.typeId() == QMetaType::Double && value.toDouble() != std::trunc(value.toDouble()))
                fractions << i;
        }
        if (params.isEmpty()) {
            // Run as it stands, as Qt's road runs it: the server prepares
            // neither its settings nor plans asked for. Of several
            // statements libpq gives the last one's rows, Qt's road the first's.
            const QByteArray text = sql.toUtf8();
            if (severalStatements(text))
                return false;
            const Result result(PQexec(conn, text.constData()));
            if (result.status() != PGRES_TUPLES_OK && result.status() != PGRES_COMMAND_OK)
                return result.failed(*this, handle, sql);
            result.read(out);
            return true;
        }
        if (conn != m_statementsOf) {
            // A new session (the link opened again) has none of them.
            m_statements.clear();
            m_valueTypes.clear();
            m_statementsOf = conn;
        }
        QByteArray name = m_statements.value(sql);
        const bool kept = !name.isEmpty();
        if (!kept) {
            if (m_statements.size() >= kKeptStatements)
                dropNativeStatements(conn);
            name = "ost_" + QByteArray::number(++m_statementCount);
            const Result prepared(PQprepare(conn, name.constData(), numberedParameters(sql.toUtf8()).constData(), 0, nullptr));
            if (prepared.status() != PGRES_COMMAND_OK)
                return prepared.failed(*this, handle, sql);
            m_statements.insert(sql, name);
        }
        if (!fractions.isEmpty() && fractionBoundToWholeNumber(conn, name, fractions))
            return false;
        const Result result(PQexecPrepared(conn, name.constData(), int(values.size()), values.data(), nullptr, nullptr, 0));
        if (result.status() != PGRES_TUPLES_OK && result.status() != PGRES_COMMAND_OK) {
            m_statements.remove(sql);
            if (connectionLost(handle, result.sqlState()))
                return false;
            // A kept statement may predate a change of its table made
            // elsewhere ("cached plan must not change result type"):
            // prepared afresh once before giving up, as Qt's path does.
            if (PQtransactionStatus(conn) == PQTRANS_IDLE) {
                PQclear(PQexec(conn, ("DEALLOCATE " + name).constData()));
                if (kept)
                    return nativeQuery(handle, sql, params, out);
            }
            return result.failed(*this, handle, sql);
        }
        result.read(out);
        return true;
    }

    // Called as the session closes or is opened again, which ends its
    // statements on the server: nothing is sent over a link that may be
    // gone.
    void forgetNativeStatements(bool sessionGoesOn) const override
    {
        // Only forgotten, they would stay prepared on a session that goes on
        // (after a schema change): dropped there while it can take it.
        if (sessionGoesOn && m_statementsOf && !m_statements.isEmpty() && PQstatus(m_statementsOf) == CONNECTION_OK
            && PQtransactionStatus(m_statementsOf) != PQTRANS_INERROR)
            dropNativeStatements(m_statementsOf);
        m_statements.clear();
        m_valueTypes.clear();
        m_statementsOf = nullptr;
    }

    QString driverName() const override { return QStringLiteral("QPSQL"); }

    DbError::Kind failureKind(const QString &sqlState) const override
    {
        static const QHash<QString, DbError::Kind> kinds{
            {QStringLiteral("40P01"), DbError::Kind::Conflict}, {QStringLiteral("40001"), DbError::Kind::Conflict},
            {QStringLiteral("55P03"), DbError::Kind::Busy},     {QStringLiteral("25006"), DbError::Kind::ReadOnly},
            {QStringLiteral("53100"), DbError::Kind::Full},     {QStringLiteral("22001"), DbError::Kind::BadValue},
            {QStringLiteral("22021"), DbError::Kind::BadValue}, {QStringLiteral("22P05"), DbError::Kind::BadValue},
        };
        return kinds.value(sqlState, DbError::Kind::Statement);
    }

    bool connectionLost(const QSqlDatabase &handle, const QString &sqlState) const override
    {
        // The server ending the session (a shutdown or restart, an
        // administrator) or the link failing; libpq may not know it yet.
        if (!handle.isOpen() || sqlState.startsWith(QLatin1String("08")) || sqlState.startsWith(QLatin1String("57P")))
            return true;
        PGconn *connection = connectionOf(handle);
        return connection && PQstatus(connection) == CONNECTION_BAD;
    }

    QString transactionIdSql() const override { return QStringLiteral("SELECT txid_current_if_assigned()"); }
    QString transactionStatusSql() const override { return QStringLiteral("SELECT txid_status(?)"); }

    bool transactionFailed(const QSqlDatabase &handle) const override
    {
        PGconn *connection = connectionOf(handle);
        return connection && PQtransactionStatus(connection) == PQTRANS_INERROR;
    }

    void connect(QSqlDatabase &handle, const DbConfig &config, const QStringList &databases) const override
    {
        handle.setHostName(config.host);
        handle.setPort(config.port);
        handle.setDatabaseName(config.database);
        handle.setUserName(config.user);
        if (!config.passwordFileProblem.isEmpty())
            throw DbError(config.passwordFileProblem);
        handle.setPassword(config.password);
        // One connection with every setting: the password goes only over
        // the link the configured sslmode has checked.
        handle.setConnectOptions(config.postgresOptions() + QLatin1Char(';') + clientNameOption());
        if (!handle.open()) {
            // libpq's own words; the driver's "QPSQL: Unable to connect" says nothing more.
            QString error = handle.lastError().databaseText().trimmed();
            if (error.isEmpty())
                error = handle.lastError().text();
            const bool sslRequired = config.sslMode == QLatin1String("require") || config.sslMode.startsWith(QLatin1String("verify"));
            if (sslRequired && (error.contains(QLatin1String("SSL"), Qt::CaseInsensitive)
                                || error.contains(QLatin1String("certificate"), Qt::CaseInsensitive)))
                throw DbError(QStringLiteral("Cannot connect to the %1: an encrypted link (sslmode=%2) was asked for, "
                                             "and the server did not offer one that could be verified: %3")
                                  .arg(config.describe(), config.sslMode, error));
            // libpq's "fe_sendauth: no password supplied" says nothing of
            // where the client takes a password from.
            if (config.password.isEmpty() && error.contains(QLatin1String("no password supplied")))
                throw DbError(QStringLiteral("Cannot connect to the %1: the server asks for a password, and none was "
                                             "given. Give it in the variable OSTREVANIC_DB_PASSWORD, or name a file that "
                                             "holds it, readable by its owner alone (passwordFile= in the [database] "
                                             "group of the settings file, OSTREVANIC_DB_PASSWORD_FILE or "
                                             "--db-password-file); the window asks for it.")
                                  .arg(config.describe()));
            throw DbError(QStringLiteral("Cannot connect to the %1: %2").arg(config.describe(), error));
        }
        // The schemas are made by the schema's first creation, under its
        // lock (createDatabaseSql); a lost one is not made anew here.
        for (const QString &name : databases)
            if (!isIdentifier(name))
                throw DbError(QStringLiteral("Not a database name: %1").arg(name));
    }

    // The session keeps the clinic's clock, not the server's: every stamp
    // the server makes (LOCALTIMESTAMP, CURRENT_DATE) and every date and
    // time bound with its offset reads in the zone the site names, else in
    // the workstation's own. A zone of the workstation the server does not
    // know by name is given as the rule its file holds, which the server
    // reads the POSIX way as the C library does, seasons and all.
    void sessionOpened(QSqlDatabase &handle, const DbConfig &config) const override
    {
        PGconn *conn = connectionOf(handle);
        if (!conn)
            return;
        const QByteArray zone = config.timeZone.isEmpty() ? QTimeZone::systemTimeZoneId() : config.timeZone.toUtf8();
        auto setZone = [conn](const QByteArray &name) {
            const char *values[] = {name.constData()};
            const Result result(PQexecParams(conn, "SELECT set_config('TimeZone', $1, false)", 1, nullptr, values, nullptr,
                                             nullptr, 0));
            return result.status() == PGRES_TUPLES_OK;
        };
        if (!zone.isEmpty() && setZone(zone))
            return;
        if (!config.timeZone.isEmpty())
            throw DbError(QStringLiteral("The database server does not know the time zone %1 that the settings name "
                                         "(timezone): name a zone the server lists in pg_timezone_names, or leave the "
                                         "setting out to take the workstation's own.")
                              .arg(config.timeZone));
        const QString file = zones::workstationZoneFile();
        const QByteArray rule = file.isEmpty() ? QByteArray() : zones::posixRule(file);
        if (rule.isEmpty() || !setZone(rule))
            throw DbError(QStringLiteral("The database server does not know the workstation's time zone %1, and the "
                                         "zone's file gives no rule the server takes: name the clinic's zone as "
                                         "Region/City, one the server lists in pg_timezone_names, in the setting "
                                         "timezone (the [database] group of the settings file, OSTREVANIC_DB_TIMEZONE "
                                         "or --db-timezone).")
                              .arg(QString::fromUtf8(zone)));
    }

    QString describeDatabase(const DbConfig &config, const QString &database) const override
    {
        return QStringLiteral("the schema %1 of the %2").arg(database.toLower(), config.describe());
    }

    QStringList createDatabaseSql(const QString &database) const override
    {
        return {QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(database)};
    }

    QString columnType(const ColumnDef &column) const override
    {
        switch (column.type) {
        case ColType::Text: {
            const QString type = column.size > 0 ? QStringLiteral("VARCHAR(%1)").arg(column.size) : QStringLiteral("TEXT");
            // Byte order, as SQLite compares: a prefix is then a range of the index.
            return column.searchKey ? type + QStringLiteral(" COLLATE \"C\"") : type;
        }
        case ColType::Int: return QStringLiteral("INTEGER");
        case ColType::BigInt: return QStringLiteral("BIGINT");
        case ColType::Real: return QStringLiteral("DOUBLE PRECISION");
        case ColType::Money: return QStringLiteral("NUMERIC(14,2)");
        case ColType::Date: return QStringLiteral("DATE");
        case ColType::DateTime: return QStringLiteral("TIMESTAMP");
        case ColType::Blob: return QStringLiteral("BYTEA");
        case ColType::Serial: return QStringLiteral("BIGSERIAL PRIMARY KEY");
        }
        return QStringLiteral("TEXT");
    }

    QString beginSql() const override { return QStringLiteral("BEGIN"); }
    QString schemaLockSql() const override { return QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kSchemaLockKey); }

    // Tried again every tenth of a second rather than waited for inside the
    // server, so that the wait can be told and ended. The session holding
    // the lock names its workstation in its application name meanwhile
    // (for that transaction only), which every role may read.
    void lockSchema(Database &db) const override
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
    void lockTablesToChange(Database &db, const QStringList &tables) const override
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

    QList<DroppedObject> dropOthersOnOwnersTables(Database &db, const QStringList &databases) const override
    {
        // Only on the tables this connection owns (or acts as the owner
        // of); every name quoted by the server.
        const Recordset found = db.query(QStringLiteral(R"(
WITH owned AS (
    SELECT c.oid, c.relname, n.nspname, c.relrowsecurity, c.relforcerowsecurity
    FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
    WHERE n.nspname = ANY (string_to_array(lower(?), ',')) AND pg_has_role(c.relowner, 'USAGE')
      AND c.relkind IN ('r', 'p') AND c.relname IN ('tbschemaversion', 'tbinstallation'))
SELECT o.nspname, o.relname, 'trigger', CAST(t.tgname AS text), pg_get_triggerdef(t.oid),
       format('DROP TRIGGER %I ON %I.%I', t.tgname, o.nspname, o.relname), 1
FROM owned o JOIN pg_trigger t ON t.tgrelid = o.oid AND NOT t.tgisinternal
UNION ALL
SELECT o.nspname, o.relname, 'rule', CAST(r.rulename AS text), pg_get_ruledef(r.oid),
       format('DROP RULE %I ON %I.%I', r.rulename, o.nspname, o.relname), 2
FROM owned o JOIN pg_rewrite r ON r.ev_class = o.oid AND r.rulename <> '_RETURN'
UNION ALL
SELECT o.nspname, o.relname, 'policy', CAST(p.policyname AS text),
       format('CREATE POLICY %I ON %I.%I AS %s FOR %s TO %s', p.policyname, o.nspname, o.relname, p.permissive, p.cmd,
              array_to_string(p.roles, ', ')) || COALESCE(' USING (' || p.qual || ')', '')
           || COALESCE(' WITH CHECK (' || p.with_check || ')', ''),
       format('DROP POLICY %I ON %I.%I', p.policyname, o.nspname, o.relname), 3
FROM owned o JOIN pg_policies p ON p.schemaname = o.nspname AND p.tablename = o.relname
UNION ALL
SELECT o.nspname, o.relname, 'row-level security', '',
       format('ALTER TABLE %I.%I ', o.nspname, o.relname)
           || concat_ws(', ', CASE WHEN o.relrowsecurity THEN 'ENABLE ROW LEVEL SECURITY' END,
                        CASE WHEN o.relforcerowsecurity THEN 'FORCE ROW LEVEL SECURITY' END),
       format('ALTER TABLE %I.%I DISABLE ROW LEVEL SECURITY, NO FORCE ROW LEVEL SECURITY', o.nspname, o.relname), 4
FROM owned o WHERE o.relrowsecurity OR o.relforcerowsecurity
ORDER BY 1, 2, 7, 4
)"),
                                         {databases.join(QLatin1Char(','))});
        QList<DroppedObject> dropped;
        if (found.recordCount() == 0)
            return dropped;
        // The tables are taken first, so no drop waits unseen.
        QStringList tables;
        for (int i = 0; i < found.recordCount(); ++i) {
            const QString table = found.at(i, 0).toString() + QLatin1Char('.') + found.at(i, 1).toString();
            if (!tables.contains(table))
                tables << table;
        }
        lockTablesToChange(db, tables);
        for (int i = 0; i < found.recordCount(); ++i) {
            db.exec(found.at(i, 5).toString());
            QString database = found.at(i, 0).toString();
            for (const QString &name : databases)
                if (name.compare(database, Qt::CaseInsensitive) == 0)
                    database = name;
            dropped.append({database, found.at(i, 1).toString(), found.at(i, 2).toString(), found.at(i, 3).toString(),
                            found.at(i, 4).toString()});
        }
        db.forgetPreparedStatements();
        return dropped;
    }

    QString nowExpr() const override { return QStringLiteral("LOCALTIMESTAMP(0)"); }
    QString likeOperator() const override { return QStringLiteral("ILIKE"); }
    QString todayExpr() const override { return QStringLiteral("CURRENT_DATE"); }
    // In the "C" collation UPPER folds ASCII letters only, as SQLite's
    // NOCASE does, whatever the server's locale; compared byte by byte, a
    // prefix is then one range of an index on it.
    QString caselessKey(const QString &column) const override
    {
        return QStringLiteral("UPPER(%1 COLLATE \"C\")").arg(column);
    }
    bool likeUsesIndex() const override { return false; }

    // A case-sensitive regular expression, whatever the server's locale:
    // letters become classes of their cases, other ASCII signs are escaped.
    QString classMatchOperator() const override { return QStringLiteral("~"); }
    QString classPattern(const QString &typed, TextMatch how) const override
    {
        return classPatternOf(typed, how == TextMatch::Prefix ? QStringLiteral("^") : QString(), QString(), [](QChar c) {
            return c.unicode() < 0x80 && !c.isDigit() ? QLatin1Char('\\') + QString(c) : QString(c);
        });
    }

    // From the catalogue, which shows a table to every role: the
    // information schema shows only those the role has a privilege on, and
    // a role given none would take a database for missing.
    bool tableExists(Database &db, const QString &database, const QString &table) const override
    {
        return db.query(QStringLiteral("SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                       "WHERE n.nspname = lower(?) AND c.relname = lower(?) AND c.relkind IN ('r', 'p')"),
                        {database, table})
                   .recordCount()
               > 0;
    }

    QStringList columnNames(Database &db, const QString &database, const QString &table) const override
    {
        QStringList names;
        Recordset rs = db.query(QStringLiteral("SELECT column_name FROM information_schema.columns "
                                               "WHERE table_schema = lower(?) AND table_name = lower(?)"),
                                {database, table});
        for (int i = 0; i < rs.recordCount(); ++i)
            names << rs.at(i, 0).toString().toLower();
        return names;
    }

    QString createIndexSql(const QString &database, const TableDef &table, const IndexDef &index) const override
    {
        QStringList columns;
        for (const QString &c : index.columns)
            columns << (index.caseless.contains(c, Qt::CaseInsensitive) ? QLatin1Char('(') + caselessKey(c) + QLatin1Char(')') : c);
        if (index.byLength && !index.columns.isEmpty())
            columns.prepend(QStringLiteral("(LENGTH(%1))").arg(index.columns.first()));
        const QString included =
            index.included.isEmpty() ? QString() : QStringLiteral(" INCLUDE (%1)").arg(index.included.join(QStringLiteral(", ")));
        return QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3.%4 (%5)%6")
            .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), index.name, database, table.name,
                 columns.join(QStringLiteral(", ")), included);
    }

    QStringList indexNames(Database &db, const QString &database, const QString &table) const override
    {
        QStringList names;
        const Recordset rs = db.query(
            QStringLiteral("SELECT i.relname FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
                           "JOIN pg_class t ON t.oid = x.indrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
                           "WHERE n.nspname = lower(?) AND t.relname = lower(?) "
                           "AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = x.indexrelid) ORDER BY 1"),
            {database, table});
        for (int i = 0; i < rs.recordCount(); ++i)
            names << rs.at(i, 0).toString();
        return names;
    }

    // The server writes an index's statement (pg_get_indexdef) with its
    // name as quote_ident writes it and its table with the schema.
    QStringList indexNamesOf(Database &db, const QString &database) const override
    {
        QStringList names;
        const Recordset rs = db.query(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = lower(?)"), {database});
        for (int i = 0; i < rs.recordCount(); ++i)
            names << rs.at(i, 0).toString();
        return names;
    }

    QList<StoredIndex> storedIndexes(Database &db, const QString &database, const QString &table) const override
    {
        const QString from = QStringLiteral(
            "FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_class t ON t.oid = x.indrelid "
            "JOIN pg_namespace n ON n.oid = t.relnamespace ");
        const QString where = QStringLiteral(
            "WHERE n.nspname = lower(?) AND t.relname = lower(?) "
            "AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = x.indexrelid) ");
        const Recordset rs = db.query(QStringLiteral("SELECT i.relname, x.indisunique, quote_ident(i.relname), "
                                                     "pg_get_indexdef(i.oid) ")
                                          + from + where + QStringLiteral("ORDER BY 1"),
                                      {database, table});
        const Recordset columns = db.query(
            QStringLiteral("SELECT i.relname, a.attname ") + from
                + QStringLiteral("JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = ANY (x.indkey) AND a.attnum > 0 ")
                + where + QStringLiteral("ORDER BY 1, 2"),
            {database, table});
        QList<StoredIndex> out;
        for (int i = 0; i < rs.recordCount(); ++i) {
            StoredIndex index{rs.at(i, 0).toString(), {}, {}};
            for (int c = 0; c < columns.recordCount(); ++c)
                if (columns.at(c, 0).toString() == index.name)
                    index.columns << columns.at(c, 1).toString();
            const QString kind = rs.at(i, 1).toBool() ? QStringLiteral("CREATE UNIQUE INDEX ") : QStringLiteral("CREATE INDEX ");
            const QString head = kind + rs.at(i, 2).toString() + QStringLiteral(" ON ");
            const QString sql = rs.at(i, 3).toString();
            if (sql.startsWith(head))
                index.createSql = kind + quotedIdentifier(index.name) + QStringLiteral(" ON ") + sql.mid(head.size());
            out << index;
        }
        return out;
    }

    // The table's oid in a catalogue query, from its schema and name bound.
    static QString tableOid()
    {
        return QStringLiteral("(SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                              "WHERE n.nspname = lower(?) AND c.relname = lower(?) AND c.relkind IN ('r', 'p'))");
    }

    // Each column's type as the server writes it (with its length), its
    // collation where it is not its type's, its computing expression,
    // default or identity, NOT NULL.
    QList<StoredColumn> storedColumns(Database &db, const QString &database, const QString &table) const override
    {
        const Recordset rs = db.query(
            QStringLiteral("SELECT a.attname, quote_ident(a.attname), format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                           "a.attgenerated = 's', pg_get_expr(d.adbin, d.adrelid), "
                           "CASE WHEN a.attcollation <> 0 AND a.attcollation <> t.typcollation "
                           "THEN quote_ident(cn.nspname) || '.' || quote_ident(co.collname) END, "
                           "a.attname <> lower(a.attname), "
                           "CASE WHEN a.attidentity = '' THEN pg_get_serial_sequence(CAST(CAST(a.attrelid AS regclass) AS text), "
                           "a.attname) END, "
                           "CASE a.attidentity WHEN 'a' THEN 'ALWAYS' WHEN 'd' THEN 'BY DEFAULT' END, "
                           "CASE WHEN t.typcategory <> 'S' THEN -1 WHEN a.atttypmod >= 4 THEN a.atttypmod - 4 ELSE 0 END, "
                           "(SELECT format('START WITH %s INCREMENT BY %s MINVALUE %s MAXVALUE %s CACHE %s %s', s.seqstart, "
                           "s.seqincrement, s.seqmin, s.seqmax, s.seqcache, CASE WHEN s.seqcycle THEN 'CYCLE' ELSE 'NO CYCLE' END) "
                           "FROM pg_depend ds JOIN pg_sequence s ON s.seqrelid = ds.objid "
                           "WHERE a.attidentity <> '' AND ds.classid = CAST('pg_class' AS regclass) AND ds.deptype = 'i' "
                           "AND ds.refobjid = a.attrelid AND ds.refobjsubid = a.attnum) "
                           "FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
                           "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                           "LEFT JOIN pg_collation co ON co.oid = a.attcollation "
                           "LEFT JOIN pg_namespace cn ON cn.oid = co.collnamespace "
                           "WHERE a.attrelid = %1 AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum")
                .arg(tableOid()),
            {database, table});
        QList<StoredColumn> out;
        for (int i = 0; i < rs.recordCount(); ++i) {
            StoredColumn column{rs.at(i, 0).toString(), rs.at(i, 1).toString() + QLatin1Char(' ') + rs.at(i, 2).toString(),
                                rs.at(i, 4).toBool(), rs.at(i, 7).toBool(), rs.at(i, 8).toString(), rs.at(i, 9).toString()};
            column.type = rs.at(i, 2).toString();
            column.textLimit = rs.at(i, 10).toInt();
            if (!column.generated)
                column.defaultSql = rs.at(i, 5).toString();
            column.notNull = rs.at(i, 3).toBool();
            column.collation = rs.at(i, 6).toString();
            if (!column.collation.isEmpty())
                column.definitionSql += QStringLiteral(" COLLATE ") + column.collation;
            if (!rs.at(i, 5).isNull())
                column.definitionSql += (column.generated ? QStringLiteral(" GENERATED ALWAYS AS (%1) STORED")
                                                          : QStringLiteral(" DEFAULT %1"))
                                            .arg(rs.at(i, 5).toString());
            if (!column.identity.isEmpty())
                column.definitionSql += QStringLiteral(" GENERATED %1 AS IDENTITY").arg(column.identity)
                                        + (rs.at(i, 11).isNull() ? QString() : QStringLiteral(" (%1)").arg(rs.at(i, 11).toString()));
            if (rs.at(i, 3).toBool())
                column.definitionSql += QStringLiteral(" NOT NULL");
            out << column;
        }
        return out;
    }

    // The site's triggers and its constraints as the server writes them:
    // every one but the key, a NOT NULL (the column's definition holds it)
    // and a constraint trigger's (the trigger is made again).
    QList<StoredObject> storedTriggersAndConstraints(Database &db, const QString &database, const QString &table) const override
    {
        QList<StoredObject> out;
        // One the site disabled (or set to fire on a replica only, or
        // always) is set so again: a trigger is made enabled.
        const Recordset triggers = db.query(
            QStringLiteral("SELECT tgname, pg_get_triggerdef(oid), quote_ident(tgname), "
                           "CASE tgenabled WHEN 'D' THEN 'DISABLE' WHEN 'R' THEN 'ENABLE REPLICA' WHEN 'A' THEN 'ENABLE ALWAYS' END "
                           "FROM pg_trigger WHERE tgrelid = %1 AND NOT tgisinternal ORDER BY 1")
                .arg(tableOid()),
            {database, table});
        for (int i = 0; i < triggers.recordCount(); ++i) {
            StoredObject trigger{QStringLiteral("trigger"), triggers.at(i, 0).toString(), triggers.at(i, 1).toString(),
                                 triggers.at(i, 1).toString()};
            const QString state = triggers.at(i, 3).toString();
            if (!state.isEmpty()) {
                trigger.stateSql << QStringLiteral("ALTER TABLE %1.%2 %3 TRIGGER %4").arg(database, table, state, triggers.at(i, 2).toString());
                trigger.definition += QStringLiteral("; ") + trigger.stateSql.last();
            }
            out << trigger;
        }
        const Recordset constraints = db.query(
            QStringLiteral("SELECT conname, quote_ident(conname), pg_get_constraintdef(oid) FROM pg_constraint "
                           "WHERE conrelid = %1 AND contype NOT IN ('p', 'n', 't') ORDER BY 1")
                .arg(tableOid()),
            {database, table});
        for (int i = 0; i < constraints.recordCount(); ++i)
            out << StoredObject{QStringLiteral("constraint"), constraints.at(i, 0).toString(),
                                QStringLiteral("ALTER TABLE %1.%2 ADD CONSTRAINT %3 %4")
                                    .arg(database, table, constraints.at(i, 1).toString(), constraints.at(i, 2).toString()),
                                constraints.at(i, 2).toString()};
        return out;
    }

    // What DROP TABLE refuses to drop with the table: every object
    // outside it that depends on it or on its row type (an ordinary
    // dependency, of an object the table does not own). Each is named with
    // its schema and its definition: a view (or materialized view), a rule
    // of another table, another table's foreign key, a function or
    // procedure that reads the table or takes or returns its rows; any
    // other (another table's column of the row type) as the server
    // describes it.
    QStringList dependents(Database &db, const QString &database, const QString &table) const override
    {
        const Recordset rs = db.query(QStringLiteral(R"(
WITH t AS (
    SELECT c.oid, c.reltype, ty.typarray FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
    JOIN pg_type ty ON ty.oid = c.reltype
    WHERE n.nspname = lower(?) AND c.relname = lower(?) AND c.relkind IN ('r', 'p')),
dep AS (
    SELECT DISTINCT d.classid, d.objid, d.objsubid FROM pg_depend d CROSS JOIN t
    WHERE d.deptype = 'n'
      AND ((d.refclassid = CAST('pg_class' AS regclass) AND d.refobjid = t.oid)
           OR (d.refclassid = CAST('pg_type' AS regclass) AND d.refobjid IN (t.reltype, t.typarray)))
      AND NOT (d.classid = CAST('pg_class' AS regclass) AND d.objid = t.oid)
      AND NOT (d.classid = CAST('pg_class' AS regclass)
               AND EXISTS (SELECT 1 FROM pg_inherits i WHERE i.inhrelid = d.objid AND i.inhparent = t.oid))
      AND NOT EXISTS (SELECT 1 FROM pg_depend o WHERE o.classid = d.classid AND o.objid = d.objid
                      AND o.refclassid = CAST('pg_class' AS regclass) AND o.refobjid = t.oid AND o.deptype IN ('a', 'i')))
SELECT CASE WHEN r.rulename = '_RETURN' THEN 0 WHEN r.oid IS NOT NULL THEN 1 WHEN k.oid IS NOT NULL THEN 2
            WHEN p.oid IS NOT NULL THEN 3 ELSE 4 END AS rank,
       CASE WHEN r.rulename = '_RETURN' THEN CASE v.relkind WHEN 'm' THEN 'the materialized view ' ELSE 'the view ' END
                || format('%I.%I', vn.nspname, v.relname)
            WHEN r.oid IS NOT NULL THEN format('the rule %I of the table %I.%I', r.rulename, vn.nspname, v.relname)
            WHEN k.oid IS NOT NULL THEN format('the %s %I of the table %I.%I',
                                               CASE k.contype WHEN 'f' THEN 'foreign key' ELSE 'constraint' END,
                                               k.conname, kn.nspname, kt.relname)
            WHEN p.oid IS NOT NULL THEN format('the %s %I.%I(%s)',
                                               CASE p.prokind WHEN 'p' THEN 'procedure' WHEN 'a' THEN 'aggregate'
                                                              ELSE 'function' END,
                                               pn.nspname, p.proname, pg_get_function_identity_arguments(p.oid))
            ELSE 'the ' || pg_describe_object(dep.classid, dep.objid, dep.objsubid) END AS name,
       CASE WHEN r.rulename = '_RETURN' THEN pg_get_viewdef(v.oid)
            WHEN r.oid IS NOT NULL THEN pg_get_ruledef(r.oid)
            WHEN k.oid IS NOT NULL THEN pg_get_constraintdef(k.oid)
            WHEN p.prokind IN ('f', 'p') THEN pg_get_functiondef(p.oid) END AS definition
FROM dep
LEFT JOIN pg_rewrite r ON dep.classid = CAST('pg_rewrite' AS regclass) AND r.oid = dep.objid
LEFT JOIN pg_class v ON v.oid = r.ev_class LEFT JOIN pg_namespace vn ON vn.oid = v.relnamespace
LEFT JOIN pg_constraint k ON dep.classid = CAST('pg_constraint' AS regclass) AND k.oid = dep.objid
LEFT JOIN pg_class kt ON kt.oid = k.conrelid LEFT JOIN pg_namespace kn ON kn.oid = kt.relnamespace
LEFT JOIN pg_proc p ON dep.classid = CAST('pg_proc' AS regclass) AND p.oid = dep.objid
LEFT JOIN pg_namespace pn ON pn.oid = p.pronamespace
ORDER BY 1, 2
)"),
                                      {database, table});
        QStringList out;
        for (int i = 0; i < rs.recordCount(); ++i) {
            // A view's text in one line; a function's kept as written,
            // since a line of it may end in a comment.
            QString definition = rs.at(i, 2).toString().trimmed();
            if (rs.at(i, 0).toInt() == 0)
                definition = definition.simplified();
            out << rs.at(i, 1).toString() + (definition.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(definition));
        }
        return out;
    }

    // Each table inheriting from the table, its definition written from
    // the catalogue: the columns and constraints of its own, and every
    // table it inherits from in their order.
    QList<Inheritor> inheritors(Database &db, const QString &database, const QString &table) const override
    {
        const Recordset rs = db.query(
            QStringLiteral(
                "SELECT format('%I.%I', n.nspname, c.relname), format('CREATE TABLE %I.%I (%s) INHERITS (%s)', n.nspname, "
                "c.relname, concat_ws(', ', "
                "(SELECT string_agg(format('%I %s', a.attname, format_type(a.atttypid, a.atttypmod)) "
                "|| COALESCE(' DEFAULT ' || pg_get_expr(d.adbin, d.adrelid), '') "
                "|| CASE WHEN a.attnotnull THEN ' NOT NULL' ELSE '' END, ', ' ORDER BY a.attnum) "
                "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                "WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped AND a.attislocal), "
                "(SELECT string_agg(format('CONSTRAINT %I %s', k.conname, pg_get_constraintdef(k.oid)), ', ' ORDER BY k.conname) "
                "FROM pg_constraint k WHERE k.conrelid = c.oid AND k.conislocal AND k.contype NOT IN ('n', 't'))), "
                "(SELECT string_agg(format('%I.%I', pn.nspname, p.relname), ', ' ORDER BY h.inhseqno) FROM pg_inherits h "
                "JOIN pg_class p ON p.oid = h.inhparent JOIN pg_namespace pn ON pn.oid = p.relnamespace "
                "WHERE h.inhrelid = c.oid)) "
                "FROM pg_inherits i JOIN pg_class c ON c.oid = i.inhrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                "WHERE i.inhparent = %1 ORDER BY 1")
                .arg(tableOid()),
            {database, table});
        QList<Inheritor> out;
        for (int i = 0; i < rs.recordCount(); ++i)
            out << Inheritor{rs.at(i, 0).toString(), rs.at(i, 1).toString()};
        return out;
    }

    // The owner is held to the policies only where they are forced on it:
    // freed of that on the old table (dropped once copied; the new one is
    // forced again with the rest of its settings), it reads every row. A
    // role that still would not (neither the owner nor one that bypasses
    // row-level security) has its read refused by row_security off.
    EveryRowRead readEveryRow(Database &db, const QString &database, const QString &table) const override
    {
        const Recordset rs = db.query(
            QStringLiteral("SELECT relforcerowsecurity, current_setting('row_security') FROM pg_class WHERE oid = %1").arg(tableOid()),
            {database, table});
        EveryRowRead out;
        if (rs.recordCount() != 1)
            return out;
        db.exec(QStringLiteral("SET LOCAL row_security = off"));
        out.session << QStringLiteral("SET LOCAL row_security = %1")
                           .arg(rs.at(0, 1).toString() == QLatin1String("off") ? QStringLiteral("off") : QStringLiteral("on"));
        if (rs.at(0, 0).toBool()) {
            db.exec(QStringLiteral("ALTER TABLE %1.%2 NO FORCE ROW LEVEL SECURITY").arg(database, table));
            out.table << QStringLiteral("ALTER TABLE %1.%2 FORCE ROW LEVEL SECURITY").arg(database, table);
        }
        db.forgetPreparedStatements();
        return out;
    }

    EveryRowRead readEveryRowOf(Database &db, const QStringList &tables) const override
    {
        EveryRowRead out;
        out.session << QStringLiteral("SET LOCAL row_security = %1")
                           .arg(db.scalar(QStringLiteral("SELECT current_setting('row_security')")).toString() == QLatin1String("off")
                                    ? QStringLiteral("off")
                                    : QStringLiteral("on"));
        db.exec(QStringLiteral("SET LOCAL row_security = off"));
        const Recordset forced = db.query(
            QStringLiteral("SELECT format('%I.%I', n.nspname, c.relname) FROM pg_class c JOIN pg_namespace n "
                           "ON n.oid = c.relnamespace WHERE n.nspname || '.' || c.relname = ANY (string_to_array(lower(?), ',')) "
                           "AND c.relkind IN ('r', 'p') AND c.relforcerowsecurity AND pg_has_role(c.relowner, 'USAGE') "
                           "ORDER BY 1"),
            {tables.join(QLatin1Char(','))});
        for (int i = 0; i < forced.recordCount(); ++i) {
            const QString table = forced.at(i, 0).toString();
            db.exec(QStringLiteral("ALTER TABLE %1 NO FORCE ROW LEVEL SECURITY").arg(table));
            out.table << QStringLiteral("ALTER TABLE IF EXISTS %1 FORCE ROW LEVEL SECURITY").arg(table);
        }
        db.forgetPreparedStatements();
        return out;
    }

    // The rest of what the site set on the table, read before it is
    // dropped, each written as the statement that sets it on the table
    // of the same name: names as identifiers, texts as literals, by the
    // server. Row-level security, a policy, a rule and a publication's
    // membership are required: without them the new table would let the
    // clerks read or change what the site kept from them, or keep changes
    // from where the site sends them.
    QList<StoredObject> storedSettings(Database &db, const QString &database, const QString &table) const override
    {
        const QString on = QStringLiteral("%1.%2").arg(database, table);
        QList<StoredObject> out;
        auto add = [&](const QString &kind, const QString &name, const QString &sql, bool required) {
            out << StoredObject{kind, name, sql, sql, {}, required};
        };
        // Each row of a statement on the table's catalogue: a name, the
        // statement that makes it, and where it has one the statement that
        // sets its state again (null where it has none). %1 takes the fixed
        // look-up of the table's oid (tableOid()); its schema and name are
        // bound, last in `values`.
        auto addEach = [&](const QString &kind, const QString &catalogue, const QVariantList &values, bool required) {
            const Recordset rows = db.query(catalogue.arg(tableOid()), values);
            for (int i = 0; i < rows.recordCount(); ++i) {
                add(kind, rows.at(i, 0).toString(), rows.at(i, 1).toString(), required);
                if (rows.fieldCount() > 2 && !rows.at(i, 2).isNull()) {
                    out.last().stateSql << rows.at(i, 2).toString();
                    out.last().definition += QStringLiteral("; ") + out.last().stateSql.last();
                }
            }
        };
        const Recordset security = db.query(
            QStringLiteral("SELECT relrowsecurity, relforcerowsecurity FROM pg_class WHERE oid = %1").arg(tableOid()),
            {database, table});
        if (security.recordCount() == 1 && security.at(0, 0).toBool())
            add(QStringLiteral("row-level security"), table, QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(on), true);
        if (security.recordCount() == 1 && security.at(0, 1).toBool())
            add(QStringLiteral("row-level security"), table, QStringLiteral("ALTER TABLE %1 FORCE ROW LEVEL SECURITY").arg(on), true);

        // The replica identity other than the key's: a publication's row
        // filter or columns may need it for every update and delete of the
        // table to go through. An index it names is made again before.
        addEach(QStringLiteral("replica identity"),
            QStringLiteral("SELECT relname, format('ALTER TABLE %s REPLICA IDENTITY %s', CAST(? AS text), "
                           "CASE relreplident WHEN 'f' THEN 'FULL' WHEN 'n' THEN 'NOTHING' "
                           "ELSE (SELECT format('USING INDEX %I', i.relname) FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
                           "WHERE x.indrelid = c.oid AND x.indisreplident) END) "
                           "FROM pg_class c WHERE c.oid = %1 AND relreplident <> 'd'"),
            {on, database, table}, true);

        addEach(QStringLiteral("policy"),
            QStringLiteral(
                "SELECT p.polname, format('CREATE POLICY %I ON %s AS %s FOR %s TO %s', p.polname, CAST(? AS text), "
                "CASE WHEN p.polpermissive THEN 'PERMISSIVE' ELSE 'RESTRICTIVE' END, "
                "CASE p.polcmd WHEN 'r' THEN 'SELECT' WHEN 'a' THEN 'INSERT' WHEN 'w' THEN 'UPDATE' WHEN 'd' THEN 'DELETE' "
                "ELSE 'ALL' END, "
                "(SELECT string_agg(CASE WHEN r.role = 0 THEN 'PUBLIC' ELSE quote_ident(pg_get_userbyid(r.role)) END, ', ' "
                "ORDER BY r.n) FROM unnest(p.polroles) WITH ORDINALITY AS r(role, n))) "
                "|| COALESCE(' USING (' || pg_get_expr(p.polqual, p.polrelid) || ')', '') "
                "|| COALESCE(' WITH CHECK (' || pg_get_expr(p.polwithcheck, p.polrelid) || ')', '') "
                "FROM pg_policy p WHERE p.polrelid = %1 ORDER BY 1"),
            {on, database, table}, true);

        // A rule the site disabled (or set to apply on a replica only, or
        // always) is set so again.
        addEach(QStringLiteral("rule"),
            QStringLiteral("SELECT rulename, regexp_replace(btrim(pg_get_ruledef(oid)), ';$', ''), "
                           "CASE WHEN ev_enabled <> 'O' THEN format('ALTER TABLE %s %s RULE %I', CAST(? AS text), "
                           "CASE ev_enabled WHEN 'D' THEN 'DISABLE' WHEN 'R' THEN 'ENABLE REPLICA' ELSE 'ENABLE ALWAYS' END, "
                           "rulename) END FROM pg_rewrite WHERE ev_class = %1 AND rulename <> '_RETURN' ORDER BY 1"),
            {on, database, table}, true);

        // A publication naming the table itself, with the columns and the
        // condition it publishes (one of all tables, or of the schema,
        // takes the new table by itself).
        addEach(QStringLiteral("membership in the publication"),
            QStringLiteral(
                "SELECT p.pubname, format('ALTER PUBLICATION %I ADD TABLE %s', p.pubname, CAST(? AS text)) "
                "|| COALESCE(' (' || (SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY k.n) "
                "FROM unnest(CAST(r.prattrs AS int2[])) WITH ORDINALITY AS k(attnum, n) "
                "JOIN pg_attribute a ON a.attrelid = r.prrelid AND a.attnum = k.attnum) || ')', '') "
                "|| COALESCE(' WHERE (' || pg_get_expr(r.prqual, r.prrelid) || ')', '') "
                "FROM pg_publication_rel r JOIN pg_publication p ON p.oid = r.prpubid WHERE r.prrelid = %1 ORDER BY 1"),
            {on, database, table}, true);
        // Only a publication's owner adds a table to it: one of another
        // role's is to be given to the table's owner first.
        for (StoredObject &object : out) {
            if (object.kind != QLatin1String("membership in the publication"))
                continue;
            const Recordset owner = db.query(
                QStringLiteral("SELECT quote_ident(p.pubname), quote_ident(pg_get_userbyid(p.pubowner)), "
                               "(SELECT quote_ident(pg_get_userbyid(relowner)) FROM pg_class WHERE oid = %1) "
                               "FROM pg_publication p WHERE p.pubname = ? AND NOT pg_has_role(p.pubowner, 'USAGE')")
                    .arg(tableOid()),
                {database, table, object.name});
            if (owner.recordCount() == 1)
                object.remedy = QStringLiteral("The publication %1 belongs to %2, and only its owner may add a table to it. Give it "
                                               "to the role that owns the table before the upgrade (ALTER PUBLICATION %1 OWNER "
                                               "TO %3;) and start the program again.")
                                    .arg(owner.at(0, 0).toString(), owner.at(0, 1).toString(), owner.at(0, 2).toString());
        }

        // Comments on the table and its columns.
        addEach(QStringLiteral("comment"),
            QStringLiteral("SELECT CASE WHEN d.objsubid = 0 THEN 'on the table' ELSE 'on the column ' || a.attname END, "
                           "CASE WHEN d.objsubid = 0 THEN format('COMMENT ON TABLE %s IS %L', CAST(? AS text), d.description) "
                           "ELSE format('COMMENT ON COLUMN %s.%I IS %L', CAST(? AS text), a.attname, d.description) END "
                           "FROM pg_description d "
                           "LEFT JOIN pg_attribute a ON a.attrelid = d.objoid AND a.attnum = d.objsubid AND d.objsubid > 0 "
                           "WHERE d.classoid = CAST('pg_class' AS regclass) AND d.objoid = %1 "
                           "AND (d.objsubid = 0 OR NOT a.attisdropped) ORDER BY d.objsubid"),
            {on, on, database, table}, false);

        // Comments on its constraints, rules, triggers and policies, once
        // those are made again.
        addEach(QStringLiteral("comment"),
            QStringLiteral("SELECT 'on the ' || o.kind || ' ' || o.name, format('COMMENT ON %s %I ON %s IS %L', upper(o.kind), "
                           "o.name, CAST(? AS text), d.description) FROM ("
                           "SELECT 'constraint' AS kind, conname AS name, CAST('pg_constraint' AS regclass) AS catalogue, oid "
                           "FROM pg_constraint WHERE conrelid = %1 "
                           "UNION ALL SELECT 'rule', rulename, CAST('pg_rewrite' AS regclass), oid FROM pg_rewrite "
                           "WHERE ev_class = %1 AND rulename <> '_RETURN' "
                           "UNION ALL SELECT 'trigger', tgname, CAST('pg_trigger' AS regclass), oid FROM pg_trigger "
                           "WHERE tgrelid = %1 AND NOT tgisinternal "
                           "UNION ALL SELECT 'policy', polname, CAST('pg_policy' AS regclass), oid FROM pg_policy WHERE polrelid = %1"
                           ") o JOIN pg_description d ON d.classoid = o.catalogue AND d.objoid = o.oid AND d.objsubid = 0 "
                           "ORDER BY 1"),
            {on, database, table, database, table, database, table, database, table}, false);

        // Storage options of the table and of its TOAST table.
        const QString storage =
            db.scalar(QStringLiteral("SELECT string_agg(o.name || '=' || quote_literal(o.value), ', ' ORDER BY o.n) FROM ("
                                     "SELECT x.option_name AS name, x.option_value AS value, 1 AS n FROM pg_class c "
                                     "CROSS JOIN LATERAL pg_options_to_table(c.reloptions) x WHERE c.oid = %1 "
                                     "UNION ALL SELECT 'toast.' || x.option_name, x.option_value, 2 FROM pg_class c "
                                     "JOIN pg_class s ON s.oid = c.reltoastrelid "
                                     "CROSS JOIN LATERAL pg_options_to_table(s.reloptions) x WHERE c.oid = %1) o")
                          .arg(tableOid()),
                      {database, table, database, table})
                .toString();
        if (!storage.isEmpty())
            add(QStringLiteral("storage options"), table, QStringLiteral("ALTER TABLE %1 SET (%2)").arg(on, storage), false);

        // The statistics a column gathers beyond the server's default.
        addEach(QStringLiteral("statistics target"),
            QStringLiteral("SELECT 'of the column ' || attname, format('ALTER TABLE %s ALTER COLUMN %I SET STATISTICS %s', "
                           "CAST(? AS text), attname, attstattarget) FROM pg_attribute WHERE attrelid = %1 AND attnum > 0 "
                           "AND NOT attisdropped AND COALESCE(attstattarget, -1) >= 0 ORDER BY attnum"),
            {on, database, table}, false);

        // A column's storage other than its type's, and its options
        // (n_distinct and the like).
        addEach(QStringLiteral("storage"),
            QStringLiteral("SELECT 'of the column ' || a.attname, format('ALTER TABLE %s ALTER COLUMN %I SET STORAGE %s', "
                           "CAST(? AS text), a.attname, CASE a.attstorage WHEN 'p' THEN 'PLAIN' WHEN 'e' THEN 'EXTERNAL' "
                           "WHEN 'm' THEN 'MAIN' ELSE 'EXTENDED' END) FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
                           "WHERE a.attrelid = %1 AND a.attnum > 0 AND NOT a.attisdropped AND a.attstorage <> t.typstorage "
                           "ORDER BY a.attnum"),
            {on, database, table}, false);
        addEach(QStringLiteral("options"),
            QStringLiteral("SELECT 'of the column ' || a.attname, format('ALTER TABLE %s ALTER COLUMN %I SET (%s)', "
                           "CAST(? AS text), a.attname, (SELECT string_agg(o.option_name || '=' || quote_literal(o.option_value), "
                           "', ') FROM pg_options_to_table(a.attoptions) o)) FROM pg_attribute a "
                           "WHERE a.attrelid = %1 AND a.attnum > 0 AND NOT a.attisdropped AND a.attoptions IS NOT NULL "
                           "ORDER BY a.attnum"),
            {on, database, table}, false);

        // The index the table is clustered on, for the next CLUSTER.
        addEach(QStringLiteral("clustering"),
            QStringLiteral("SELECT 'on the index ' || i.relname, format('ALTER TABLE %s CLUSTER ON %I', CAST(? AS text), i.relname) "
                           "FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid WHERE x.indrelid = %1 AND x.indisclustered"),
            {on, database, table}, false);

        // Extended statistics, with a target of their own where they have one.
        addEach(QStringLiteral("extended statistics"),
            QStringLiteral("SELECT s.stxname, pg_get_statisticsobjdef(s.oid), "
                           "CASE WHEN COALESCE(s.stxstattarget, -1) >= 0 THEN format('ALTER STATISTICS %I.%I SET STATISTICS %s', "
                           "n.nspname, s.stxname, s.stxstattarget) END "
                           "FROM pg_statistic_ext s JOIN pg_namespace n ON n.oid = s.stxnamespace WHERE s.stxrelid = %1 ORDER BY 1"),
            {database, table}, false);
        // Comments on extended statistics and on indexes (the site's are
        // made again before), and where the site put the indexes.
        addEach(QStringLiteral("comment"),
            QStringLiteral("SELECT 'on the extended statistics ' || s.stxname, format('COMMENT ON STATISTICS %I.%I IS %L', "
                           "n.nspname, s.stxname, d.description) FROM pg_statistic_ext s JOIN pg_namespace n "
                           "ON n.oid = s.stxnamespace JOIN pg_description d ON d.classoid = CAST('pg_statistic_ext' AS regclass) "
                           "AND d.objoid = s.oid WHERE s.stxrelid = %1 ORDER BY 1"),
            {database, table}, false);
        addEach(QStringLiteral("comment"),
            QStringLiteral("SELECT 'on the index ' || i.relname, format('COMMENT ON INDEX %I.%I IS %L', n.nspname, i.relname, "
                           "d.description) FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
                           "JOIN pg_namespace n ON n.oid = i.relnamespace JOIN pg_description d "
                           "ON d.classoid = CAST('pg_class' AS regclass) AND d.objoid = i.oid AND d.objsubid = 0 "
                           "WHERE x.indrelid = %1 ORDER BY 1"),
            {database, table}, false);
        addEach(QStringLiteral("tablespace"),
            QStringLiteral("SELECT 'of the index ' || i.relname, format('ALTER INDEX %I.%I SET TABLESPACE %I', n.nspname, "
                           "i.relname, t.spcname) FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
                           "JOIN pg_namespace n ON n.oid = i.relnamespace JOIN pg_tablespace t ON t.oid = i.reltablespace "
                           "WHERE x.indrelid = %1 ORDER BY 1"),
            {database, table}, false);
        // Its own tablespace, whether changes are logged, and the
        // compression of a column's values.
        addEach(QStringLiteral("tablespace"),
            QStringLiteral("SELECT 'of the table', format('ALTER TABLE %s SET TABLESPACE %I', CAST(? AS text), t.spcname) "
                           "FROM pg_class c JOIN pg_tablespace t ON t.oid = c.reltablespace WHERE c.oid = %1"),
            {on, database, table}, false);
        addEach(QStringLiteral("persistence"),
            QStringLiteral("SELECT 'of the table', format('ALTER TABLE %s SET UNLOGGED', CAST(? AS text)) FROM pg_class c "
                           "WHERE c.oid = %1 AND c.relpersistence = 'u'"),
            {on, database, table}, false);
        addEach(QStringLiteral("compression"),
            QStringLiteral("SELECT 'of the column ' || attname, format('ALTER TABLE %s ALTER COLUMN %I SET COMPRESSION %s', "
                           "CAST(? AS text), attname, CASE attcompression WHEN 'p' THEN 'pglz' ELSE 'lz4' END) "
                           "FROM pg_attribute WHERE attrelid = %1 AND attnum > 0 AND NOT attisdropped "
                           "AND attcompression IN ('p', 'l') ORDER BY attnum"),
            {on, database, table}, false);
        return out;
    }

    // The role a grant of aclexplode() (as `a`) is to, as an identifier, or PUBLIC.
    static QString granteeName(const QString &a)
    {
        return QStringLiteral("CASE WHEN %1.grantee = 0 THEN 'PUBLIC' ELSE quote_ident(pg_get_userbyid(%1.grantee)) END").arg(a);
    }

    // The grants of every role (PUBLIC too) on the table, its columns and
    // its counters.
    StoredPrivileges storedPrivileges(Database &db, const QString &database, const QString &table) const override
    {
        const QString grantee = granteeName(QStringLiteral("a")) + QStringLiteral(", a.privilege_type, a.is_grantable");
        auto grants = [](const Recordset &rs) {
            QList<StoredGrant> out;
            for (int i = 0; i < rs.recordCount(); ++i) {
                const QString columns = rs.at(i, 3).toString();
                out << StoredGrant{rs.at(i, 1).toString() + (columns.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(columns)),
                                   rs.at(i, 0).toString() + (rs.at(i, 2).toBool() ? QStringLiteral(" WITH GRANT OPTION") : QString())};
            }
            return out;
        };
        StoredPrivileges out;
        out.owner = db.scalar(QStringLiteral("SELECT quote_ident(pg_get_userbyid(relowner)) FROM pg_class WHERE oid = %1").arg(tableOid()),
                              {database, table})
                        .toString();
        out.ownerMayNotCreateIn =
            db.scalar(QStringLiteral("SELECT quote_ident(n.nspname) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                     "WHERE c.oid = %1 AND pg_get_userbyid(c.relowner) <> current_user "
                                     "AND NOT has_schema_privilege(c.relowner, n.oid, 'CREATE')")
                          .arg(tableOid()),
                      {database, table})
                .toString();
        out.grants = grants(
            db.query(QStringLiteral("SELECT %1, '' FROM pg_class c CROSS JOIN LATERAL aclexplode(c.relacl) a WHERE c.oid = %2 "
                                    "UNION ALL SELECT %1, quote_ident(t.attname) FROM pg_attribute t "
                                    "CROSS JOIN LATERAL aclexplode(t.attacl) a WHERE t.attrelid = %2 AND t.attnum > 0 "
                                    "AND NOT t.attisdropped")
                         .arg(grantee, tableOid()),
                     {database, table, database, table}));
        for (const Counter &counter : counters(db, database, table))
            out.counters << qMakePair(counter.column,
                                      grants(db.query(QStringLiteral("SELECT %1, '' FROM pg_class c CROSS JOIN LATERAL aclexplode(c.relacl) a "
                                                                     "WHERE c.oid = %2")
                                                          .arg(grantee, counterOid()),
                                                      {database, counter.sequence})));
        return out;
    }

    // A counter's oid in a catalogue query, from its schema and name bound.
    static QString counterOid()
    {
        return QStringLiteral("(SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                              "WHERE n.nspname = lower(?) AND c.relname = ? AND c.relkind = 'S')");
    }

    // The table made anew belongs to the old one's owner (the upgrading role
    // may be a member of it), holds what default privileges gave it no
    // more, and gets the old grants again; so do its counters.
    void restorePrivileges(Database &db, const QString &database, const QString &table,
                           const StoredPrivileges &privileges) const override
    {
        if (privileges.owner.isEmpty())
            return;
        db.exec(QStringLiteral("ALTER TABLE %1.%2 OWNER TO %3").arg(database, table, privileges.owner));
        auto grantAgain = [&](const QString &on, const QString &oid, const QVariantList &params, const QList<StoredGrant> &grants) {
            const Recordset granted = db.query(
                QStringLiteral("SELECT DISTINCT %1 FROM pg_class c CROSS JOIN LATERAL aclexplode(c.relacl) a "
                               "WHERE c.oid = %2 AND a.grantee <> c.relowner")
                    .arg(granteeName(QStringLiteral("a")), oid),
                params);
            for (int i = 0; i < granted.recordCount(); ++i)
                db.exec(QStringLiteral("REVOKE ALL ON %1 FROM %2").arg(on, granted.at(i, 0).toString()));
            for (const StoredGrant &grant : grants)
                db.exec(QStringLiteral("GRANT ") + grant.what + QStringLiteral(" ON ") + on + QStringLiteral(" TO ") + grant.to);
        };
        grantAgain(QStringLiteral("TABLE %1.%2").arg(database, table), tableOid(), {database, table}, privileges.grants);
        for (const Counter &counter : counters(db, database, table)) {
            QList<StoredGrant> grants;
            for (const auto &kept : privileges.counters)
                if (kept.first == counter.column)
                    grants = kept.second;
            grantAgain(QStringLiteral("SEQUENCE %1.%2").arg(database, counter.sequence), counterOid(), {database, counter.sequence},
                       grants);
        }
        db.forgetPreparedStatements();
    }

    // A primary key column is NOT NULL on PostgreSQL.
    bool keyHoldsNull(const ColumnDef &) const override { return false; }

    // A counter of a table's column (a BIGSERIAL's sequence, an identity
    // column's).
    struct Counter {
        QString table, sequence, column;
        // An identity column's, of options of its own (a serial's has none).
        bool identity = false;
    };
    // The counters of the database's tables (of `table` alone when given),
    // every name a plain identifier.
    static QList<Counter> counters(Database &db, const QString &database, const QString &table)
    {
        const Recordset rs = db.query(
            QStringLiteral("SELECT t.relname, s.relname, a.attname, d.deptype = 'i' FROM pg_class s "
                           "JOIN pg_depend d ON d.objid = s.oid AND d.classid = CAST('pg_class' AS regclass) "
                           "AND d.deptype IN ('a', 'i') "
                           "JOIN pg_class t ON t.oid = d.refobjid JOIN pg_namespace n ON n.oid = t.relnamespace "
                           "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = d.refobjsubid "
                           "WHERE s.relkind = 'S' AND n.nspname = lower(?) AND (? = '*' OR t.relname = lower(?)) ORDER BY 1, 3"),
            {database, tableOrAll(table), table});
        QList<Counter> out;
        for (int i = 0; i < rs.recordCount(); ++i) {
            Counter c{rs.at(i, 0).toString(), rs.at(i, 1).toString(), rs.at(i, 2).toString(), rs.at(i, 3).toBool()};
            if (isIdentifier(c.table) && isIdentifier(c.sequence) && isIdentifier(c.column))
                out << c;
        }
        return out;
    }
    // A table's name bound to a catalogue query, or "*" for every table.
    static QString tableOrAll(const QString &table) { return table.isEmpty() ? QStringLiteral("*") : table; }
    // Longer names the server cuts, each kind in its own way.
    static bool fitsName(const QString &name) { return name.size() <= 63; }

    // The key and the counters of a table keep the names they were made
    // with; a new installation's are "<table>_pkey" and "<table>_<column>_seq".
    // A serial counter of a table made anew goes on after the largest value
    // copied (an identity column's goes on where the old one was: the
    // upgrade sets it).
    void renameRebuiltTable(Database &db, const QString &database, const QString &from, const QString &to) const override
    {
        SqlDialect::renameRebuiltTable(db, database, from, to);
        const QString table = to.toLower();
        nameAsNew(db, database, table);
        for (const Counter &counter : counters(db, database, table))
            if (!counter.identity)
                db.scalar(QStringLiteral("SELECT setval('%1.%2', COALESCE((SELECT MAX(%3) FROM %1.%4), 0) + 1, false)")
                              .arg(database, counter.sequence, counter.column, table));
    }

    void nameAsNew(Database &db, const QString &database, const QString &table) const override
    {
        const Recordset keys = db.query(
            QStringLiteral("SELECT t.relname, c.conname FROM pg_constraint c JOIN pg_class t ON t.oid = c.conrelid "
                           "JOIN pg_namespace n ON n.oid = t.relnamespace "
                           "WHERE n.nspname = lower(?) AND (? = '*' OR t.relname = lower(?)) AND c.contype = 'p' "
                           "AND c.conname <> t.relname || '_pkey'"),
            {database, tableOrAll(table), table});
        for (int i = 0; i < keys.recordCount(); ++i) {
            const QString owner = keys.at(i, 0).toString(), key = keys.at(i, 1).toString();
            if (isIdentifier(owner) && isIdentifier(key) && fitsName(owner + QStringLiteral("_pkey")))
                db.exec(QStringLiteral("ALTER TABLE %1.%2 RENAME CONSTRAINT %3 TO %2_pkey").arg(database, owner, key));
        }
        for (const Counter &counter : counters(db, database, table)) {
            const QString wanted = QStringLiteral("%1_%2_seq").arg(counter.table, counter.column);
            if (counter.sequence != wanted && fitsName(wanted))
                db.exec(QStringLiteral("ALTER SEQUENCE %1.%2 RENAME TO %3").arg(database, counter.sequence, wanted));
        }
        db.forgetPreparedStatements();
    }

    bool keepOwnersWrites(Database &db, const QStringList &databases) const override
    {
        // Written by the server from its catalogue, each name quoted there;
        // only for the objects this connection owns (or acts as the owner of).
        const Recordset revokes = db.query(QStringLiteral(R"(
WITH owned AS (
    SELECT c.oid, c.relname, c.relkind, c.relowner, c.relacl, n.nspname
    FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
    WHERE n.nspname = ANY (string_to_array(lower(?), ',')) AND pg_has_role(c.relowner, 'USAGE')
      AND (c.relkind = 'S' OR (c.relkind IN ('r', 'p') AND c.relname IN ('tbschemaversion', 'tbinstallation')))),
granted AS (
    SELECT o.nspname, o.relname, o.relkind, a.grantee, a.privilege_type, CAST(NULL AS name) AS attname
    FROM owned o CROSS JOIN LATERAL aclexplode(o.relacl) a WHERE a.grantee <> o.relowner
    UNION ALL
    SELECT o.nspname, o.relname, o.relkind, a.grantee, a.privilege_type, t.attname
    FROM owned o JOIN pg_attribute t ON t.attrelid = o.oid AND t.attacl IS NOT NULL
    CROSS JOIN LATERAL aclexplode(t.attacl) a WHERE a.grantee <> o.relowner)
SELECT DISTINCT format('REVOKE %s%s ON %s %I.%I FROM %s CASCADE', g.privilege_type,
                       COALESCE(' (' || quote_ident(g.attname) || ')', ''),
                       CASE WHEN g.relkind = 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, g.nspname, g.relname,
                       %1)
FROM granted g
WHERE (g.relkind = 'S' AND g.privilege_type = 'UPDATE')
   OR (g.relkind <> 'S' AND g.privilege_type IN ('INSERT', 'UPDATE', 'DELETE', 'TRUNCATE', 'TRIGGER'))
ORDER BY 1
)").arg(granteeName(QStringLiteral("g"))),
                                           {databases.join(QLatin1Char(','))});
        for (int i = 0; i < revokes.recordCount(); ++i)
            db.exec(revokes.at(i, 0).toString());
        return revokes.recordCount() > 0;
    }

    Ownership ownership(Database &db, const QString &database) const override
    {
        // The schema's owner first, then any other owner of its tables and counters.
        const Recordset owners = db.query(
            QStringLiteral("SELECT pg_get_userbyid(o.owner), CAST(current_user AS text) FROM ("
                           "SELECT nspowner AS owner, 0 AS rank FROM pg_namespace WHERE nspname = lower(?) "
                           "UNION SELECT c.relowner, 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE n.nspname = lower(?) AND c.relkind IN ('r', 'p', 'S')) o "
                           "WHERE NOT pg_has_role(o.owner, 'USAGE') ORDER BY o.rank LIMIT 1"),
            {database, database});
        if (owners.recordCount() == 0)
            return {};
        return {false, owners.at(0, 0).toString(), owners.at(0, 1).toString()};
    }

    bool dropIndexOfOtherForm(Database &db, const QString &database, const IndexDef &index) const override
    {
        if (index.caseless.isEmpty())
            return false;
        const QString made = db.scalar(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = lower(?) "
                                                      "AND indexname = lower(?)"),
                                       {database, index.name})
                                 .toString();
        if (made.isEmpty())
            return false;
        const bool included = made.contains(QLatin1String(" INCLUDE ("), Qt::CaseInsensitive);
        if (made.contains(QLatin1String("upper("), Qt::CaseInsensitive) && included == !index.included.isEmpty())
            return false;
        db.exec(QStringLiteral("DROP INDEX %1.%2").arg(database, index.name));
        return true;
    }
    void analyzeTable(Database &db, const QString &database, const QString &table) const override
    {
        db.exec(QStringLiteral("ANALYZE %1.%2").arg(database, table));
    }

    // pg_trgm looks a LIKE pattern up by the trigrams of its words: a text
    // without three letters or digits in a row has none.
    bool findsContainedFirst(const QString &typed) const override
    {
        int run = 0;
        for (const QChar c : typed) {
            run = c.isLetterOrNumber() ? run + 1 : 0;
            if (run == 3)
                return true;
        }
        return false;
    }

    bool createContainsIndex(Database &db, const QString &database, const QString &table, const QString &column,
                             const QString &name) const override
    {
        for (const QString &identifier : {database, table, column, name})
            if (!isIdentifier(identifier))
                throw DbError(QStringLiteral("Not an identifier: %1").arg(identifier));
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_available_extensions WHERE name = 'pg_trgm'")).toInt() == 0)
            return false;
        // A user who may not install the extension leaves the search to read the table.
        db.exec(QStringLiteral("SAVEPOINT contains_index"));
        try {
            db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"));
            db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2.%3 USING gin (%4 gin_trgm_ops)")
                        .arg(name, database, table, column));
            db.exec(QStringLiteral("RELEASE SAVEPOINT contains_index"));
            return true;
        } catch (const DbError &) {
            db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT contains_index"));
            return false;
        }
    }

    // The body runs in a function whose search path is the trigger's own
    // schema, so its plain table names mean what they mean on SQLite.
    QStringList createTriggerSql(const QString &database, const TriggerDef &trigger) const override
    {
        return {QStringLiteral("CREATE OR REPLACE FUNCTION %1.%2() RETURNS trigger LANGUAGE plpgsql "
                               "SET search_path = %1 AS $body$ BEGIN %3 RETURN NULL; END $body$")
                    .arg(database, trigger.name, trigger.body),
                dropTriggerSql(database, trigger),
                QStringLiteral("CREATE TRIGGER %1 %2 ON %3.%4 FOR EACH ROW EXECUTE FUNCTION %3.%1()")
                    .arg(trigger.name, triggerEventSql(trigger), database, trigger.table)};
    }
    QString dropTriggerSql(const QString &database, const TriggerDef &trigger) const override
    {
        return QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2.%3").arg(trigger.name, database, trigger.table);
    }

    QString indexHint(const QString &) const override { return {}; }
    QString lookUpJoin(const QString &table, const QString &alias, const QString &, const QString &columns,
                       const QString &conditions) const override
    {
        return QStringLiteral(" CROSS JOIN LATERAL (SELECT %1 FROM %2 %3 WHERE %4 OFFSET 0) %3")
            .arg(columns, table, alias, conditions);
    }
    QString countUpToSql(const QString &table, const QString &alias, const QString &, const QString &order,
                         const QString &conditions, int bound) const override
    {
        return QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 AS one FROM %1 %2 WHERE %3 ORDER BY %4 LIMIT %5) AS counted")
            .arg(table, alias, conditions, order)
            .arg(bound);
    }

    QString boundedListSql(Road road, const QString &table, const QString &alias, const QString &, const QString &columns,
                           const QString &within, const QString &conditions, const QString &order, int limit) const override
    {
        // The conditions are asked as a value of no statistics (a CASE
        // tested for null, which the server takes to hold for nearly every
        // row): so the walk is planned to stop after about the list's rows,
        // whatever the server thinks of the name, and the conditions serve
        // no index of another road.
        if (road == Road::InOrder)
            return QStringLiteral("SELECT %1 FROM %2 %3 WHERE %4(CASE WHEN %5 THEN 1 END) IS NOT NULL ORDER BY %6 LIMIT %7")
                .arg(columns, table, alias, within.isEmpty() ? QString() : within + QStringLiteral(" AND "), conditions,
                     order)
                .arg(limit);
        return QStringLiteral("SELECT * FROM (SELECT %1 FROM %2 %3 WHERE %4 OFFSET 0) %3 ORDER BY %5 LIMIT %6")
            .arg(columns, table, alias, bothConditions(within, conditions), order)
            .arg(limit);
    }
    QString keptApart() const override { return QStringLiteral(" OFFSET 0"); }

    // NUMERIC adds exactly; bound as its decimal text, so no double ever
    // stands between the amount and the column.
    QVariant bindValue(const QVariant &value) const override
    {
        if (value.metaType() == QMetaType::fromType<Money>())
            return value.value<Money>().serverText();
        return SqlDialect::bindValue(value);
    }
    QString moneySumSql(const QString &expression) const override
    {
        return QStringLiteral("COALESCE(SUM(%1), 0)").arg(expression);
    }

private:
    // The statements nativeQuery prepared on the session `m_statementsOf`,
    // by their text; at most kKeptStatements, then all dropped at once.
    static constexpr int kKeptStatements = 200;
    mutable QHash<QString, QByteArray> m_statements;
    mutable PGconn *m_statementsOf = nullptr;
    // The types of the values of the kept statements asked for, by name.
    mutable QHash<QByteArray, std::vector<Oid>> m_valueTypes;
    mutable quint64 m_statementCount = 0;

    // True when one of the values `fractions` (their places) is bound where
    // the statement `name` wants a whole number: the server refuses a
    // fraction's text there, where Qt's road rounds it. The types of a
    // statement's values are asked once, the first time a fraction is bound.
    bool fractionBoundToWholeNumber(PGconn *conn, const QByteArray &name, const QList<qsizetype> &fractions) const
    {
        auto types = m_valueTypes.find(name);
        if (types == m_valueTypes.end()) {
            const Result described(PQdescribePrepared(conn, name.constData()));
            if (described.status() != PGRES_COMMAND_OK)
                return true;
            std::vector<Oid> oids(PQnparams(described.get()));
            for (int i = 0; i < int(oids.size()); ++i)
                oids[i] = PQparamtype(described.get(), i);
            types = m_valueTypes.insert(name, oids);
        }
        for (const qsizetype i : fractions) {
            const Oid type = i < qsizetype(types->size()) ? types->at(i) : 0;
            if (type == 20 || type == 21 || type == 23)  // int8, int2, int4
                return true;
        }
        return false;
    }

    // The kept statements dropped on the live session, in one round trip
    // (inside a failed transaction the server refuses it, and they stay
    // there unnamed until the session ends).
    void dropNativeStatements(PGconn *conn) const
    {
        QByteArray drop;
        for (const QByteArray &name : std::as_const(m_statements))
            drop += "DEALLOCATE " + name + ";";
        PQclear(PQexec(conn, drop.constData()));
        m_statements.clear();
        m_valueTypes.clear();
    }
};

}  // namespace

namespace engines {

std::unique_ptr<SqlDialect> makePostgresDialect()
{
    return std::make_unique<PostgresDialect>();
}

}  // namespace engines
}  // namespace platform
