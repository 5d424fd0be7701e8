#include "platform/db/SqlDialect.h"
#include "platform/db/SqlDialectEngines.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QDateTime>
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
#include <atomic>
#include <optional>
#include <sys/stat.h>

#include "platform/start/DataFolder.h"
#include "platform/db/Database.h"
#include "platform/start/PrivateFiles.h"
#include "platform/db/SqliteJournals.h"
#include "platform/ui/Messages.h"
#include "platform/db/StoredTable.h"
#include "platform/Money.h"

namespace platform {

using namespace engines;

QVariant SqlDialect::bindValue(const QVariant &value) const
{
    // A REAL money column stores the nearest double to the cents, which
    // Money::fromValue turns back into the same cents.
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toDouble();
    return value;
}

DbError SqlDialect::failure(const QString &engineText, const QString &nativeCode, const QString &sql) const
{
    using Kind = DbError::Kind;
    const Kind kind = failureKind(nativeCode);
    QString words;
    switch (kind) {
    case Kind::Busy:
        words = QStringLiteral("The database is busy at another workstation, which is saving: try again in a moment.");
        break;
    case Kind::Conflict:
        words = QStringLiteral("Another workstation was saving the same records at the same moment, and this step was "
                               "stopped so that the two could not clash; nothing of it was stored. Try again.");
        break;
    case Kind::ReadOnly:
        words = QStringLiteral("The database cannot be written: its files or their folder are read-only. "
                               "Nothing was stored; ask for write access to the data folder, then try again.");
        break;
    case Kind::Full:
        words = QStringLiteral("The disk that holds the database is full. Nothing was stored; "
                               "free some space, then try again.");
        break;
    case Kind::Unreadable:
        words = QStringLiteral("The database files could not be read or written (a failure of the disk or the network). "
                               "Nothing was stored; check the disk, then try again.");
        break;
    case Kind::BadValue:
        words = nativeCode == QLatin1String("22001")
                    ? QStringLiteral("A text entered is longer than its field can hold: shorten it and try again.")
                    : QStringLiteral("A text entered holds a control character that cannot be stored: "
                                     "remove it and try again.");
        break;
    default:
        words = engineText.trimmed().isEmpty() ? QStringLiteral("The database refused the step without giving a reason.")
                                               : engineText;
    }
    return DbError(words, sql, kind, engineText);
}

namespace {
std::atomic<int> g_lockWaitMs{SqlDialect::kSchemaLockWaitMs};
}  // namespace

int SqlDialect::lockWaitMs()
{
    return g_lockWaitMs.load();
}

void SqlDialect::setLockWaitMs(int ms)
{
    g_lockWaitMs = ms > 0 ? ms : kSchemaLockWaitMs;
}

void SqlDialect::lockSchema(Database &db) const
{
    if (!schemaLockSql().isEmpty())
        db.exec(schemaLockSql());
}

bool SqlDialect::nativeQuery(QSqlDatabase &, const QString &, const QVariantList &, Recordset &) const
{
    return false;
}

bool SqlDialect::needsClass(QChar c)
{
    return c.unicode() >= 0x80 && hasCases(c);
}

QString SqlDialect::caseClass(QChar c)
{
    return casesOf(c);
}

QString SqlDialect::likePattern(const QString &typed, TextMatch how)
{
    QString pattern;
    pattern.reserve(typed.size() + 2);
    if (how == TextMatch::Contains)
        pattern += QLatin1Char('%');
    for (const QChar c : typed) {
        if (needsClass(c)) {
            pattern += QLatin1Char('_');  // one character; the class condition says which
            continue;
        }
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

namespace {

// The typed text up to its first character outside ASCII, upper-cased, and
// the first text after every text that begins with it: the bounds of a
// prefix over upper-cased values in byte order. Empty when that head is.
std::optional<std::pair<QString, QString>> asciiHeadRange(const QString &typed)
{
    int head = 0;
    while (head < typed.size() && typed.at(head).unicode() < 0x80)
        ++head;
    if (head == 0)
        return std::nullopt;
    const QString low = typed.left(head).toUpper();
    QString high = low;
    high[high.size() - 1] = QChar(high.at(high.size() - 1).unicode() + 1);
    return std::pair{low, high};
}

SqlDialect::Condition rangeOf(const QString &key, const std::pair<QString, QString> &bounds)
{
    return {QStringLiteral("%1 >= ? AND %1 < ?").arg(key), {bounds.first, bounds.second}};
}

}  // namespace

SqlDialect::Condition SqlDialect::exactMatch(const QString &column, const QString &typed, TextMatch how) const
{
    Condition c{QStringLiteral("%1 %2 ? ESCAPE '\\'").arg(column, likeOperator()), {likePattern(typed, how)}};
    const QString classes = classPattern(typed, how);
    if (!classes.isEmpty()) {
        c.sql = QStringLiteral("(%1 AND %2 %3 ?)").arg(c.sql, column, classMatchOperator());
        c.params << classes;
    }
    return c;
}

SqlDialect::Condition SqlDialect::textMatch(const QString &column, const QString &typed, TextMatch how) const
{
    if (how == TextMatch::Prefix && !typed.isEmpty() && !likeUsesIndex())
        return prefixMatch(caselessKey(column), column, typed);
    return exactMatch(column, typed, how);
}

SqlDialect::Condition SqlDialect::keyPrefixMatch(const QString &keyColumn, const QString &typed) const
{
    if (typed.isEmpty())
        return {QStringLiteral("1 = 1"), {}};
    return prefixMatch(keyColumn, keyColumn, typed);
}

SqlDialect::Condition SqlDialect::prefixMatch(const QString &upperKey, const QString &column, const QString &typed) const
{
    // The range alone is exact while the text is ASCII: upper-casing folds
    // those letters alike on every engine.
    const auto bounds = asciiHeadRange(typed);
    Condition c = bounds ? rangeOf(upperKey, *bounds) : Condition{};
    if (!bounds || bounds->first.size() < typed.size()) {
        // Letters outside ASCII are upper-cased differently by the engines
        // (SQLite not at all), so from there on the text is matched as typed
        // text is, case ignored through classes.
        const Condition rest = exactMatch(column, typed, TextMatch::Prefix);
        c.sql = c.sql.isEmpty() ? rest.sql : c.sql + QStringLiteral(" AND ") + rest.sql;
        c.params << rest.params;
    }
    return c;
}

QString SqlDialect::columnSql(const ColumnDef &column) const
{
    QString sql = column.name + QLatin1Char(' ') + columnType(column);
    if (column.notNull)
        sql += QStringLiteral(" NOT NULL");
    if (!column.defaultSql.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + column.defaultSql;
    return sql;
}

QString SqlDialect::createTableSql(const QString &database, const TableDef &table) const
{
    QStringList parts;
    for (const ColumnDef &c : table.columns)
        parts << columnSql(c);
    bool serialKey = false;
    for (const ColumnDef &c : table.columns)
        serialKey = serialKey || (c.type == ColType::Serial);
    if (!table.primaryKey.isEmpty() && !serialKey)
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(table.primaryKey.join(QStringLiteral(", ")));
    return QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(database, table.name, parts.join(QStringLiteral(", ")));
}

void SqlDialect::renameRebuiltTable(Database &db, const QString &database, const QString &from, const QString &to) const
{
    db.exec(QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(database, from, to));
}

QString SqlDialect::addColumnSql(const QString &database, const QString &table, const ColumnDef &column) const
{
    return QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3").arg(database, table, columnSql(column));
}

QString SqlDialect::triggerEventSql(const TriggerDef &trigger)
{
    switch (trigger.event) {
    case TriggerDef::Event::Insert: return QStringLiteral("AFTER INSERT");
    case TriggerDef::Event::Delete: return QStringLiteral("AFTER DELETE");
    case TriggerDef::Event::Update:
        return trigger.updateOf.isEmpty() ? QStringLiteral("AFTER UPDATE")
                                          : QStringLiteral("AFTER UPDATE OF ") + trigger.updateOf.join(QStringLiteral(", "));
    }
    return {};
}

QString SqlDialect::lookUpJoin(const QString &table, const QString &alias, const QString &index, const QString &,
                               const QString &conditions) const
{
    return QStringLiteral(" CROSS JOIN %1 %2%3 ON %4").arg(table, alias, index.isEmpty() ? QString() : indexHint(index), conditions);
}

QString SqlDialect::countUpToSql(const QString &table, const QString &alias, const QString &index, const QString &,
                                 const QString &conditions, int bound) const
{
    return QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 AS one FROM %1 %2%3 WHERE %4 LIMIT %5) AS counted")
        .arg(table, alias, indexHint(index), conditions)
        .arg(bound);
}

QString SqlDialect::boundedListSql(Road, const QString &table, const QString &alias, const QString &index,
                                   const QString &columns, const QString &within, const QString &conditions,
                                   const QString &order, int limit) const
{
    return QStringLiteral("SELECT %1 FROM %2 %3%4 WHERE %5 ORDER BY %6 LIMIT %7")
        .arg(columns, table, alias, indexHint(index), bothConditions(within, conditions), order)
        .arg(limit);
}

QString SqlDialect::bothConditions(const QString &within, const QString &conditions)
{
    return within.isEmpty() ? conditions : QStringLiteral("%1 AND %2").arg(within, conditions);
}

QString SqlDialect::nextNumberSql() const
{
    // Both engines lock the counter row for the statement, so two
    // workstations drawing at once get consecutive, distinct values. A
    // counter at zero or below (set so by hand) gives 0, which no new
    // counter gives, so its caller tells it apart. A counter at the 64-bit
    // largest is left as it is and gives no row: adding one would fail on
    // PostgreSQL and turn into a fraction on SQLite. A counter holding no
    // whole number (SQLite keeps 12.5 or a text written by hand as they
    // are) is left as it is and gives no row either: counting on from 12.5
    // would hand out 14, 15, 16 and leave a fraction behind.
    return QStringLiteral(
        "INSERT INTO Patient_Data.tbCounter (Name, Value) VALUES (?, 1) "
        "ON CONFLICT (Name) DO UPDATE SET Value = CASE WHEN tbCounter.Value < 1 THEN 0 ELSE tbCounter.Value + 1 END "
        "WHERE tbCounter.Value < 9223372036854775807 AND tbCounter.Value = CAST(tbCounter.Value AS BIGINT) "
        "RETURNING Value");
}

QString SqlDialect::upsertSql(const QString &qualifiedTable, const QStringList &columns,
                              const QStringList &keyColumns) const
{
    QStringList marks, updates;
    for (const QString &c : columns) {
        marks << QStringLiteral("?");
        if (!keyColumns.contains(c, Qt::CaseInsensitive))
            updates << QStringLiteral("%1 = excluded.%1").arg(c);
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) ")
                      .arg(qualifiedTable, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                           keyColumns.join(QStringLiteral(", ")));
    sql += updates.isEmpty() ? QStringLiteral("DO NOTHING") : QStringLiteral("DO UPDATE SET ") + updates.join(QStringLiteral(", "));
    return sql;
}

namespace engines {

// The busy pointer while a statement waits for another workstation, when
// the program shows windows and the statement runs on their thread.
bool showWaiting()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return false;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    return true;
}

void endWaiting()
{
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace engines

QString createTableSql(const SqlDialect &dialect, const QString &database, const TableDef &table, const QStringList &extraColumns)
{
    QString sql = dialect.createTableSql(database, table);
    if (extraColumns.isEmpty())
        return sql;
    // After the columns, before the table's key (SQLite takes no column
    // after a table's constraint).
    const qsizetype key = sql.lastIndexOf(QLatin1String(", PRIMARY KEY ("));
    const qsizetype at = key >= 0 ? key : sql.size() - 1;
    return sql.insert(at, QStringLiteral(", ") + extraColumns.join(QStringLiteral(", ")));
}

std::unique_ptr<SqlDialect> SqlDialect::create(DbConfig::Backend backend)
{
    if (backend == DbConfig::Backend::Postgres)
        return makePostgresDialect();
    return makeSqliteDialect();
}

}  // namespace platform