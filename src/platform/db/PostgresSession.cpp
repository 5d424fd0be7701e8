#include "platform/db/PostgresDialect.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSysInfo>
#include <QTimeZone>
#include <libpq-fe.h>

#include "platform/db/TimeZones.h"
#include "platform/start/DbConfig.h"

namespace platform {
namespace postgres {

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

// The application name of a session of this workstation, within the
// server's 63 bytes: the program's words and the workstation's name, or,
// where the two do not fit, the name alone as far as it fits, so that
// desks whose long names differ only at their end are told apart as
// the login log tells them.
QString PostgresDialect::applicationName(const QString &prefix)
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
QString PostgresDialect::clientNameOption()
{
    QString name = applicationName(kClientName);
    name.remove(QLatin1Char(';')).replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QStringLiteral("application_name='%1'").arg(name);
}

QString PostgresDialect::driverName() const { return QStringLiteral("QPSQL"); }

DbError::Kind PostgresDialect::failureKind(const QString &sqlState) const
{
    static const QHash<QString, DbError::Kind> kinds{
        {QStringLiteral("40P01"), DbError::Kind::Conflict}, {QStringLiteral("40001"), DbError::Kind::Conflict},
        {QStringLiteral("55P03"), DbError::Kind::Busy},     {QStringLiteral("25006"), DbError::Kind::ReadOnly},
        {QStringLiteral("53100"), DbError::Kind::Full},     {QStringLiteral("22001"), DbError::Kind::BadValue},
        {QStringLiteral("22021"), DbError::Kind::BadValue}, {QStringLiteral("22P05"), DbError::Kind::BadValue},
    };
    return kinds.value(sqlState, DbError::Kind::Statement);
}

bool PostgresDialect::connectionLost(const QSqlDatabase &handle, const QString &sqlState) const
{
    // The server ending the session (a shutdown or restart, an
    // administrator) or the link failing; libpq may not know it yet.
    if (!handle.isOpen() || sqlState.startsWith(QLatin1String("08")) || sqlState.startsWith(QLatin1String("57P")))
        return true;
    PGconn *connection = connectionOf(handle);
    return connection && PQstatus(connection) == CONNECTION_BAD;
}

QString PostgresDialect::transactionIdSql() const { return QStringLiteral("SELECT txid_current_if_assigned()"); }

QString PostgresDialect::transactionStatusSql() const { return QStringLiteral("SELECT txid_status(?)"); }

bool PostgresDialect::transactionFailed(const QSqlDatabase &handle) const
{
    PGconn *connection = connectionOf(handle);
    return connection && PQtransactionStatus(connection) == PQTRANS_INERROR;
}

void PostgresDialect::connect(QSqlDatabase &handle, const DbConfig &config, const QStringList &databases) const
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
// reads the POSIX way as the C library does, only where that rule is the
// whole zone (one offset, no history): the server reads every date by the
// rule alone, so a zone whose earlier years differ from today's rule
// would have dates of those years read, and stored again, off by the
// difference. Such a zone is refused, naming the setting that names it.
void PostgresDialect::sessionOpened(QSqlDatabase &handle, const DbConfig &config) const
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
    if (!rule.isEmpty() && !zones::ruleIsWholeZone(file))
        throw DbError(QStringLiteral("The database server does not know the workstation's time zone %1 by name, and "
                                     "given the rule of the zone's file (%2) it would read every past year by today's "
                                     "rule, while the zone's earlier years kept other seasons or offsets: dates of "
                                     "those years would be read and stored off by the difference. Name the clinic's "
                                     "zone as Region/City, one the server lists in pg_timezone_names, in the setting "
                                     "timezone (the [database] group of the settings file, OSTREVANIC_DB_TIMEZONE or "
                                     "--db-timezone).")
                          .arg(QString::fromUtf8(zone), QString::fromLatin1(rule)));
    if (rule.isEmpty() || !setZone(rule))
        throw DbError(QStringLiteral("The database server does not know the workstation's time zone %1, and the "
                                     "zone's file gives no rule the server takes: name the clinic's zone as "
                                     "Region/City, one the server lists in pg_timezone_names, in the setting "
                                     "timezone (the [database] group of the settings file, OSTREVANIC_DB_TIMEZONE "
                                     "or --db-timezone).")
                          .arg(QString::fromUtf8(zone)));
}

QString PostgresDialect::describeDatabase(const DbConfig &config, const QString &database) const
{
    return QStringLiteral("the schema %1 of the %2").arg(database.toLower(), config.describe());
}

}  // namespace postgres
}  // namespace platform
