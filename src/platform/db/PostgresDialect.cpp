#include "platform/db/PostgresDialect.h"

#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlDialectEngines.h"
#include "platform/Money.h"

namespace platform {

using namespace engines;

namespace postgres {

QStringList PostgresDialect::createDatabaseSql(const QString &database) const
{
    return {QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(database)};
}

QString PostgresDialect::columnType(const ColumnDef &column) const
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

QString PostgresDialect::beginSql() const { return QStringLiteral("BEGIN"); }

QString PostgresDialect::nowExpr() const { return QStringLiteral("LOCALTIMESTAMP(0)"); }

QString PostgresDialect::likeOperator() const { return QStringLiteral("ILIKE"); }

QString PostgresDialect::todayExpr() const { return QStringLiteral("CURRENT_DATE"); }

// In the "C" collation UPPER folds ASCII letters only, as SQLite's
// NOCASE does, whatever the server's locale; compared byte by byte, a
// prefix is then one range of an index on it.
QString PostgresDialect::caselessKey(const QString &column) const
{
    return QStringLiteral("UPPER(%1 COLLATE \"C\")").arg(column);
}

bool PostgresDialect::likeUsesIndex() const { return false; }

// A case-sensitive regular expression, whatever the server's locale:
// letters become classes of their cases, other ASCII signs are escaped.
QString PostgresDialect::classMatchOperator() const { return QStringLiteral("~"); }

QString PostgresDialect::classPattern(const QString &typed, TextMatch how) const
{
    return classPatternOf(typed, how == TextMatch::Prefix ? QStringLiteral("^") : QString(), QString(), [](QChar c) {
        return c.unicode() < 0x80 && !c.isDigit() ? QLatin1Char('\\') + QString(c) : QString(c);
    });
}

QString PostgresDialect::createIndexSql(const QString &database, const TableDef &table, const IndexDef &index) const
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

// A primary key column is NOT NULL on PostgreSQL.
bool PostgresDialect::keyHoldsNull(const ColumnDef &) const { return false; }

// pg_trgm looks a LIKE pattern up by the trigrams of its words: a text
// without three letters or digits in a row has none.
bool PostgresDialect::findsContainedFirst(const QString &typed) const
{
    int run = 0;
    for (const QChar c : typed) {
        run = c.isLetterOrNumber() ? run + 1 : 0;
        if (run == 3)
            return true;
    }
    return false;
}

bool PostgresDialect::createContainsIndex(Database &db, const QString &database, const QString &table, const QString &column,
                                          const QString &name) const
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
QStringList PostgresDialect::createTriggerSql(const QString &database, const TriggerDef &trigger) const
{
    return {QStringLiteral("CREATE OR REPLACE FUNCTION %1.%2() RETURNS trigger LANGUAGE plpgsql "
                           "SET search_path = %1 AS $body$ BEGIN %3 RETURN NULL; END $body$")
                .arg(database, trigger.name, trigger.body),
            dropTriggerSql(database, trigger),
            QStringLiteral("CREATE TRIGGER %1 %2 ON %3.%4 FOR EACH ROW EXECUTE FUNCTION %3.%1()")
                .arg(trigger.name, triggerEventSql(trigger), database, trigger.table)};
}

QString PostgresDialect::dropTriggerSql(const QString &database, const TriggerDef &trigger) const
{
    return QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2.%3").arg(trigger.name, database, trigger.table);
}

QString PostgresDialect::indexHint(const QString &) const { return {}; }

QString PostgresDialect::lookUpJoin(const QString &table, const QString &alias, const QString &, const QString &columns,
                                    const QString &conditions) const
{
    return QStringLiteral(" CROSS JOIN LATERAL (SELECT %1 FROM %2 %3 WHERE %4 OFFSET 0) %3")
        .arg(columns, table, alias, conditions);
}

QString PostgresDialect::countUpToSql(const QString &table, const QString &alias, const QString &, const QString &order,
                                      const QString &conditions, int bound) const
{
    return QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 AS one FROM %1 %2 WHERE %3 ORDER BY %4 LIMIT %5) AS counted")
        .arg(table, alias, conditions, order)
        .arg(bound);
}

QString PostgresDialect::boundedListSql(Road road, const QString &table, const QString &alias, const QString &, const QString &columns,
                                        const QString &within, const QString &conditions, const QString &order, int limit) const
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

QString PostgresDialect::keptApart() const { return QStringLiteral(" OFFSET 0"); }

// NUMERIC adds exactly; bound as its decimal text, so no double ever
// stands between the amount and the column.
QVariant PostgresDialect::bindValue(const QVariant &value) const
{
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().serverText();
    return SqlDialect::bindValue(value);
}

QString PostgresDialect::moneySumSql(const QString &expression) const
{
    return QStringLiteral("COALESCE(SUM(%1), 0)").arg(expression);
}

}  // namespace postgres

namespace engines {

std::unique_ptr<SqlDialect> makePostgresDialect()
{
    return std::make_unique<postgres::PostgresDialect>();
}

}  // namespace engines
}  // namespace platform
