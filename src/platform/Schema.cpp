/*
 * Creates and upgrades databases from their definitions on an open connection. applySchema handles
 * each DatabaseDef in its own transaction: it takes the dialect's lock, reads the stored version,
 * refuses a newer file, and otherwise brings the version table, tables, indexes and triggers up to
 * date. It then runs the migrations in range, rewrites the version and seeds a new database. Every
 * name that goes into generated SQL passes requireIdentifier first, and prepared statements are
 * dropped around changes to a table's shape.
 */
#include "platform/Schema.h"

#include <QRegularExpression>

#include "platform/Database.h"

namespace platform {

const ColumnDef *TableDef::column(const QString &name) const
{
    // The first name that matches without regard to case wins; nullptr when none does.
    for (const ColumnDef &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const TableDef *DatabaseDef::table(const QString &name) const
{
    for (const TableDef &t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

bool isIdentifier(const QString &name)
{
    // Anchored at both ends of the whole text: "$" alone would let a
    // trailing newline through.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*")));
    return pattern.match(name).hasMatch();
}

static void requireIdentifier(const QString &name)
{
    if (!isIdentifier(name))
        throw DbError(QStringLiteral("Not a valid name for a database object: '%1'").arg(name));
}

// A single NOT NULL integer column defaulting to 0, with no key and no indexes.
static const TableDef kVersionTable{QStringLiteral("tbSchemaVersion"),
                                    {{QStringLiteral("Version"), ColType::Int, 0, true, QStringLiteral("0")}},
                                    {},
                                    {}};

static int storedVersion(Database &db, const QString &database)
{
    // A database without the version table reads as version 0 and is treated as new.
    if (!db.dialect().tableExists(db, database, kVersionTable.name))
        return 0;
    return db.scalar(QStringLiteral("SELECT MAX(Version) FROM %1.tbSchemaVersion").arg(database)).toInt();
}

void addColumn(Database &db, const QString &database, const QString &table, const ColumnDef &column)
{
    requireIdentifier(database);
    requireIdentifier(table);
    requireIdentifier(column.name);
    // The lower-cased name is looked up among the existing column names, so a column already
    // present is left alone.
    if (db.dialect().columnNames(db, database, table).contains(column.name.toLower()))
        return;
    db.exec(db.dialect().addColumnSql(database, table, column));
    db.forgetPreparedStatements();
}

static void applyTable(Database &db, const QString &database, const TableDef &table)
{
    db.forgetPreparedStatements();
    requireIdentifier(table.name);
    for (const ColumnDef &c : table.columns)
        requireIdentifier(c.name);
    const SqlDialect &dialect = db.dialect();
    // An existing table only gains its missing columns; no column is dropped or retyped.
    if (!dialect.tableExists(db, database, table.name)) {
        db.exec(dialect.createTableSql(database, table));
    } else {
        const QStringList existing = dialect.columnNames(db, database, table.name);
        for (const ColumnDef &c : table.columns)
            if (!existing.contains(c.name.toLower()))
                db.exec(dialect.addColumnSql(database, table.name, c));
    }
    for (const IndexDef &index : table.indexes) {
        requireIdentifier(index.name);
        for (const QString &c : index.columns)
            requireIdentifier(c);
        // The index SQL runs for every index each time the table is applied.
        db.exec(dialect.createIndexSql(database, table, index));
    }
}

static void applyTrigger(Database &db, const QString &database, const TriggerDef &trigger)
{
    requireIdentifier(trigger.name);
    requireIdentifier(trigger.table);
    for (const QString &c : trigger.updateOf)
        requireIdentifier(c);
    for (const QString &sql : db.dialect().createTriggerSql(database, trigger))
        db.exec(sql);
    db.forgetPreparedStatements();
}

QStringList applySchema(Database &db, const QList<DatabaseDef> &defs,
                        const std::function<void(Database &, const QString &)> &seed)
{
    QStringList created;
    for (const DatabaseDef &def : defs) {
        requireIdentifier(def.name);
        Transaction tx(db);
        // The lock is taken inside the transaction before the version is read, so the read and the
        // changes happen under it.
        if (!db.dialect().schemaLockSql().isEmpty())
            db.exec(db.dialect().schemaLockSql());
        const int version = storedVersion(db, def.name);
        if (version > def.version)
            throw DbError(QStringLiteral("The database %1 is of version %2, newer than this program knows (%3). "
                                         "Please install the newer program.")
                              .arg(def.name)
                              .arg(version)
                              .arg(def.version));
        // A file already at this version is committed unchanged and skipped.
        if (version == def.version) {
            tx.commit();
            continue;
        }
        applyTable(db, def.name, kVersionTable);
        for (const TableDef &table : def.tables)
            applyTable(db, def.name, table);
        for (const TriggerDef &trigger : def.triggers)
            applyTrigger(db, def.name, trigger);
        for (const Migration &m : def.migrations)
            if (m.version > version && m.version <= def.version)
                m.apply(db);
        // Deleting before inserting keeps exactly one version row.
        db.exec(QStringLiteral("DELETE FROM %1.tbSchemaVersion").arg(def.name));
        db.exec(QStringLiteral("INSERT INTO %1.tbSchemaVersion (Version) VALUES (?)").arg(def.name), {def.version});
        // Only a database found at version 0 is seeded, inside the same transaction as its
        // creation.
        if (version == 0 && seed)
            seed(db, def.name);
        tx.commit();
        // A name is recorded only after its transaction commits.
        if (version == 0)
            created << def.name;
    }
    return created;
}

}  // namespace platform
