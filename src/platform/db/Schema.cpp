#include "platform/db/Schema.h"

#include <QHash>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/db/Database.h"
#include "platform/db/StoredTable.h"

namespace platform {

const ColumnDef *TableDef::column(const QString &name) const
{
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

QString quotedIdentifier(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

static void requireIdentifier(const QString &name)
{
    if (!isIdentifier(name))
        throw DbError(QStringLiteral("Not a valid name for a database object: '%1'").arg(name));
}

static const TableDef kVersionTable{QStringLiteral("tbSchemaVersion"),
                                    {{QStringLiteral("Version"), ColType::Int, 0, true, QStringLiteral("0")}},
                                    {},
                                    {}};

static int storedVersion(Database &db, const QString &database)
{
    if (!db.dialect().tableExists(db, database, kVersionTable.name))
        return 0;
    return db.scalar(QStringLiteral("SELECT MAX(Version) FROM %1.tbSchemaVersion").arg(database)).toInt();
}

void addColumn(Database &db, const QString &database, const QString &table, const ColumnDef &column)
{
    requireIdentifier(database);
    requireIdentifier(table);
    requireIdentifier(column.name);
    if (db.dialect().columnNames(db, database, table).contains(column.name.toLower()))
        return;
    db.exec(db.dialect().addColumnSql(database, table, column));
    db.forgetPreparedStatements();
}

static QStringList &notes()
{
    static QStringList kept;
    return kept;
}

QStringList upgradeNotes()
{
    return notes();
}

static void noteUpgrade(const QString &database, const QString &table, const QString &text)
{
    const QString note = QStringLiteral("upgrade of %1.%2: %3").arg(database, table, text);
    std::fprintf(stderr, "ostrevanic: %s\n", qPrintable(note));
    notes() << note;
}

// The engine's own reason in the text of a refused statement: without
// PostgreSQL's severity and the lines pointing into the statement, and
// without the driver's words Qt adds after it.
static QString engineReason(const QString &text)
{
    QString reason = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (reason.startsWith(QLatin1String("ERROR:")))
        reason = reason.mid(6).trimmed();
    const int driver = reason.indexOf(QLatin1String(" Unable to "));
    if (driver > 0)
        reason.truncate(driver);
    return reason;
}

// Runs the statements inside one savepoint: empty when they ran, else the
// engine's reason for refusing one, none of them left done and the rest of
// the transaction still usable (PostgreSQL would refuse every statement
// after a failed one). Only a statement's own refusal is answered so: a
// lost link, a full disk or a lock fail the upgrade as any step does.
static QString refusalInSavepoint(Database &db, const QStringList &statements)
{
    db.exec(QStringLiteral("SAVEPOINT upgrade_try"));
    try {
        for (const QString &sql : statements)
            db.exec(sql);
        db.exec(QStringLiteral("RELEASE SAVEPOINT upgrade_try"));
        return {};
    } catch (const DbError &e) {
        if (e.kind() != DbError::Kind::Statement)
            throw;
        db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT upgrade_try"));
        db.exec(QStringLiteral("RELEASE SAVEPOINT upgrade_try"));
        return engineReason(e.message());
    }
}

// Makes an index, trigger or constraint again from its statement (and
// sets it as it was with `stateSql`): why it could not be, or nothing once
// it is made.
static QString whyNotMadeAgain(Database &db, const QString &createSql, const QStringList &stateSql = {})
{
    if (createSql.isEmpty())
        return QStringLiteral("the database's catalogue holds it in a form the program cannot read");
    const QString refused = refusalInSavepoint(db, QStringList{createSql} + stateSql);
    return refused.isEmpty() ? QString() : QStringLiteral("the database refused it: %1").arg(refused);
}

// What stands in the way of making the tables of an upgrade anew (a view
// on one, a restriction the new table cannot take, a value too long for
// it): gathered over the whole start, so that one start names everything
// the site must change, and refused at its end, the set's one transaction
// rolled back. Outside a start (a migration step run alone) the first one
// is refused at once.
static QStringList &refusals()
{
    static QStringList kept;
    return kept;
}

static bool &gatheringRefusals()
{
    static bool on = false;
    return on;
}

static DbError refusalOfTheUpgrade(const QStringList &reasons)
{
    return DbError(reasons.join(QStringLiteral("\n\n")) + QStringLiteral("\n\nNothing was changed."));
}

static void refuseRebuild(const QString &reason)
{
    if (!gatheringRefusals())
        throw refusalOfTheUpgrade({reason});
    refusals() << reason;
}

// Makes again on a table made anew the indexes the old one had that its
// definition does not make. One it cannot take is left out with a note:
// its columns and condition were the site's, and the table is the one the
// program needs; the rest of the upgrade goes on.
static void makeIndexesAgain(Database &db, const QString &database, const QString &table,
                             const QList<SqlDialect::StoredIndex> &indexes)
{
    const QStringList columns = db.dialect().columnNames(db, database, table);
    for (const SqlDialect::StoredIndex &index : indexes) {
        QStringList gone;
        for (const QString &column : index.columns)
            if (!columns.contains(column.toLower()))
                gone << column;
        QString why;
        if (!gone.isEmpty()) {
            why = QStringLiteral("it names %1 %2, which the new table does not have")
                      .arg(gone.size() == 1 ? QStringLiteral("the column") : QStringLiteral("the columns"),
                           gone.join(QStringLiteral(", ")));
        } else {
            why = whyNotMadeAgain(db, index.createSql);
            if (why.isEmpty())
                continue;
        }
        noteUpgrade(database, table,
                    QStringLiteral("the index %1 was not made again on the table made anew, since %2; the upgrade went on "
                                   "without it. Make it again in a form the new table takes, if it is still needed.%3")
                        .arg(index.name, why,
                             index.createSql.isEmpty() ? QString() : QStringLiteral(" It was: ") + index.createSql));
    }
    db.forgetPreparedStatements();
}

// Makes again on a table made anew its triggers, the constraints and the
// settings the site gave it; one the new table cannot take is left out
// with a note that gives its definition, or, when the table may not lose
// it, refuses the upgrade.
static void makeObjectsAgain(Database &db, const QString &database, const QString &table,
                             const QList<StoredObject> &objects)
{
    for (const StoredObject &object : objects) {
        const QString why = whyNotMadeAgain(db, object.createSql, object.stateSql);
        if (why.isEmpty())
            continue;
        if (object.required) {
            const QString remedy = !object.remedy.isEmpty()
                                       ? object.remedy
                                       : QStringLiteral("Drop it before the upgrade (keep its definition, given here), start the "
                                                        "program again, and make it again, in a form the new table takes, after "
                                                        "the upgrade.");
            refuseRebuild(QStringLiteral("The upgrade must make the table %1.%2 anew, and could not give it again the %3 %4, "
                                         "since %5. It was: %6\n%7")
                              .arg(database, table, object.kind, object.name, why, object.definition, remedy));
            continue;
        }
        noteUpgrade(database, table,
                    QStringLiteral("the %1 %2 was not made again on the table made anew, since %3; the upgrade went on "
                                   "without it. It was: %4")
                        .arg(object.kind, object.name, why, object.definition));
    }
    db.forgetPreparedStatements();
}

// Creates `fresh`, the table `table` is made anew as, with the site's
// columns after its own, partitioned as `table` is. A site column it
// cannot take (a computing expression over a column whose type the
// definition changed) is left out with a note giving its definition, and
// taken from `site`.
static void makeWithSiteColumns(Database &db, const QString &database, const QString &table, const TableDef &fresh,
                                QList<StoredColumn> &site)
{
    const QString partitioning = db.dialect().partitioning(db, database, table);
    // The engine's reason for refusing the table with these columns, or
    // nothing once it is made.
    auto make = [&](const QList<StoredColumn> &columns) -> QString {
        QStringList definitions;
        for (const StoredColumn &column : columns)
            definitions << column.definitionSql;
        const QString sql = createTableSql(db.dialect(), database, fresh, definitions);
        return refusalInSavepoint(db, {partitioning.isEmpty() ? sql : sql + QLatin1Char(' ') + partitioning});
    };
    const QString refused = make(site);
    if (refused.isEmpty())
        return;
    if (site.isEmpty())
        throw DbError(QStringLiteral("The upgrade could not make the table %1.%2 anew: %3").arg(database, table, refused));
    // Which it refuses: each tried alone, on a table dropped again at once.
    QList<StoredColumn> taken;
    for (const StoredColumn &column : std::as_const(site)) {
        const QString why = make({column});
        if (why.isEmpty()) {
            db.exec(QStringLiteral("DROP TABLE %1.%2").arg(database, fresh.name));
            taken << column;
            continue;
        }
        noteUpgrade(database, table,
                    QStringLiteral("the column %1 was not made again on the table made anew, since the database refused it: %2; "
                                   "the upgrade went on without it and its values. It was: %3")
                        .arg(column.name, why, column.definitionSql));
    }
    site = taken;
    const QString why = make(taken);
    if (!why.isEmpty())
        throw DbError(QStringLiteral("The upgrade could not make the table %1.%2 anew with the site's columns: %3").arg(database, table, why));
}

void rebuildTable(Database &db, const QString &database, const TableDef &table, RebuiltRows rows)
{
    const bool keepRows = rows == RebuiltRows::Kept;
    requireIdentifier(database);
    requireIdentifier(table.name);
    const SqlDialect &dialect = db.dialect();
    // A view, another table's key or a function that depends on the table
    // would be lost or broken with it: the site drops it first and makes it
    // again after the upgrade. The whole upgrade is one transaction, so
    // nothing is changed by the refusal.
    const QStringList dependingOn = dialect.dependents(db, database, table.name);
    const QList<StoredColumn> stored = dialect.storedColumns(db, database, table.name);
    QStringList refused;
    if (!dependingOn.isEmpty())
        refused << QStringLiteral("The upgrade must make the table %1.%2 anew, and %3 %4 on it, which the upgrade cannot "
                                  "keep.\nDrop %5 before the upgrade (keep %6, given here), start the program again, and "
                                  "make %5 again after the upgrade.")
                       .arg(database, table.name, dependingOn.join(QStringLiteral("; and ")),
                            dependingOn.size() == 1 ? QStringLiteral("depends") : QStringLiteral("depend"),
                            dependingOn.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"),
                            dependingOn.size() == 1 ? QStringLiteral("its definition") : QStringLiteral("their definitions"));
    // A table inheriting from it, or a partition of it, holds rows of its
    // own: detached for the upgrade, it keeps them.
    for (const SqlDialect::Inheritor &heir : dialect.inheritors(db, database, table.name))
        if (!heir.bound.isEmpty())
            refused << QStringLiteral("The upgrade must make the table %1.%2 anew, and the table %3 is a partition of it, which "
                                      "the upgrade cannot keep so. It is: %4\nTo keep its rows, detach it before the upgrade "
                                      "(ALTER TABLE %1.%2 DETACH PARTITION %3;), start the program again, and attach it again "
                                      "after the upgrade (ALTER TABLE %1.%2 ATTACH PARTITION %3 %5;), once its columns are "
                                      "those of the table made anew, which is partitioned as before.")
                           .arg(database, table.name, heir.table, heir.definition, heir.bound);
        else
            refused << QStringLiteral("The upgrade must make the table %1.%2 anew, and the table %3 inherits from it, which "
                                      "the upgrade cannot keep so. It is: %4\nTo keep its rows, detach it before the upgrade "
                                      "(ALTER TABLE %3 NO INHERIT %1.%2;), start the program again, and inherit again after "
                                      "the upgrade (ALTER TABLE %3 INHERIT %1.%2;), once it has every column the table made "
                                      "anew has.")
                           .arg(database, table.name, heir.table, heir.definition);
    // What else the site gave the table, read before anything is changed.
    // The schema's own triggers were dropped before the migrations: those
    // found are the site's.
    const QList<StoredObject> objects = dialect.storedTriggersAndConstraints(db, database, table.name);
    const QList<StoredObject> settings = dialect.storedSettings(db, database, table.name);
    const StoredPrivileges privileges = dialect.storedPrivileges(db, database, table.name);
    // The table made anew is given to the old one's owner, which the
    // database allows only where that owner may create tables.
    if (!privileges.ownerMayNotCreateIn.isEmpty())
        refused << QStringLiteral("The upgrade must make the table %1.%2 anew and give it to its owner %3, which may not create "
                                  "tables in the schema %4, so the database refuses it the new table.\nGrant it that "
                                  "before the upgrade (GRANT CREATE ON SCHEMA %4 TO %3;) and start the program again; it may "
                                  "be taken back after the upgrade (REVOKE CREATE ON SCHEMA %4 FROM %3;).")
                       .arg(database, table.name, privileges.owner, privileges.ownerMayNotCreateIn);
    // Every read of the old table below (the count of keys without a value,
    // the length check, the copy and its count) sees every row whatever a
    // site's policies say. Where the table is kept after all, what that
    // changed is set back.
    const SqlDialect::EveryRowRead everyRow = dialect.readEveryRow(db, database, table.name);
    auto keepAsItWas = [&] {
        for (const QString &sql : everyRow.table + everyRow.session)
            db.exec(sql);
        db.forgetPreparedStatements();
    };
    // A column of the definition the site made hold longer texts: the
    // table made anew holds it to the definition's size again, which the
    // texts stored must fit.
    QStringList narrowed;
    for (const StoredColumn &column : stored) {
        const ColumnDef *c = column.quoted ? nullptr : table.column(column.name);
        if (!keepRows || !c || c->type != ColType::Text || c->size <= 0 || column.textLimit < 0
            || (column.textLimit > 0 && column.textLimit <= c->size))
            continue;
        auto characters = [](int n) { return n == 1 ? QStringLiteral("1 character") : QStringLiteral("%1 characters").arg(n); };
        const QString held = (column.textLimit == 0 ? QStringLiteral("texts of any length") : QStringLiteral("up to ") + characters(column.textLimit))
                             + QStringLiteral(", as %1").arg(column.type);
        const QString longer = QStringLiteral("FROM %1.%2 WHERE LENGTH(%3) > ?").arg(database, table.name, c->name);
        const int count = db.scalar(QStringLiteral("SELECT COUNT(*) ") + longer, {c->size}).toInt();
        if (count == 0) {
            narrowed << QStringLiteral("the column %1 held %2; the table made anew holds up to %3 there, as the program "
                                       "defines it, and every text stored fits")
                            .arg(c->name, held, characters(c->size));
            continue;
        }
        QStringList keys;
        for (const QString &key : table.primaryKey)
            for (const StoredColumn &other : stored)
                if (!other.quoted && other.name.compare(key, Qt::CaseInsensitive) == 0 && table.column(key)->type != ColType::Serial)
                    keys << table.column(key)->name;
        QStringList selected;
        for (const QString &key : keys)
            selected << QStringLiteral("CAST(%1 AS TEXT)").arg(key);
        const int shown = 10;
        const Recordset rows = db.query(QStringLiteral("SELECT %1 %2 ORDER BY %3 LIMIT %4")
                                            .arg((selected + QStringList{c->name}).join(QStringLiteral(", ")), longer,
                                                 keys.isEmpty() ? c->name : keys.join(QStringLiteral(", ")))
                                            .arg(shown),
                                        {c->size});
        QStringList named;
        for (int i = 0; i < rows.recordCount(); ++i) {
            QStringList row;
            for (int k = 0; k < keys.size(); ++k)
                row << QStringLiteral("%1 '%2'").arg(keys.at(k), rows.at(i, k).toString());
            const QString value = QStringLiteral("'%1'").arg(rows.at(i, keys.size()).toString());
            named << (row.isEmpty() ? value : row.join(QStringLiteral(", ")) + QStringLiteral(" (") + value + QLatin1Char(')'));
        }
        if (count > shown)
            named << QStringLiteral("%1 more").arg(count - shown);
        refused << QStringLiteral("The upgrade must make the table %1.%2 anew, whose column %3 then holds up to %4, as the "
                                  "program defines it (it held %5), and %6 there: %7.\nShorten %8 to at most %4, start "
                                  "the program again, and the upgrade goes on.")
                       .arg(database, table.name, c->name, characters(c->size), held,
                            count == 1 ? QStringLiteral("1 row holds a longer text")
                                       : QStringLiteral("%1 rows hold longer texts").arg(count),
                            named.join(QStringLiteral("; ")), count == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    }
    if (!refused.isEmpty()) {
        keepAsItWas();
        for (const QString &reason : std::as_const(refused))
            refuseRebuild(reason);
        return;
    }
    // The indexes the definition does not make: a site's own, and one a
    // migration made of the engine's kind. Those an earlier version made
    // and this one gave up stay gone.
    QStringList programs = table.retiredIndexes;
    for (const IndexDef &index : table.indexes)
        programs << index.name;
    QList<SqlDialect::StoredIndex> kept;
    for (const SqlDialect::StoredIndex &index : dialect.storedIndexes(db, database, table.name))
        if (!programs.contains(index.name, Qt::CaseInsensitive))
            kept << index;
    TableDef fresh = table;
    fresh.name = table.name + QStringLiteral("_rebuilt");
    // A column the definition does not name (the site's, or one a save
    // added) keeps its type, default or computing expression as the
    // catalogue holds them, and its name as written.
    QStringList existing, emptied;
    QList<StoredColumn> site;
    for (const StoredColumn &column : stored) {
        if (!column.quoted && table.column(column.name))
            existing << column.name.toLower();
        else
            site << column;
    }
    db.forgetPreparedStatements();
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(database, fresh.name));
    makeWithSiteColumns(db, database, table.name, fresh, site);
    QStringList names;
    QString overriding;
    for (const StoredColumn &column : site) {
        // A computed column is computed again, not copied.
        if (!column.generated)
            names << quotedIdentifier(column.name);
        // An identity column's values are copied too.
        if (column.identity == QLatin1String("ALWAYS"))
            overriding = QStringLiteral(" OVERRIDING SYSTEM VALUE");
    }
    QStringList values = names;
    for (const ColumnDef &c : fresh.columns) {
        requireIdentifier(c.name);
        if (!existing.contains(c.name.toLower()))
            continue;
        names << c.name;
        const bool key = table.primaryKey.contains(c.name, Qt::CaseInsensitive);
        // Only a text has an empty value to stand for none (a counter's
        // key is never null).
        if (!keepRows || !key || dialect.keyHoldsNull(c) || c.type != ColType::Text) {
            values << c.name;
            continue;
        }
        values << QStringLiteral("COALESCE(%1, '')").arg(c.name);
        const int nulls =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1.%2 WHERE %3 IS NULL").arg(database, table.name, c.name)).toInt();
        if (nulls > 0)
            emptied << QStringLiteral("%1 row(s) without %2 were kept with an empty %2").arg(nulls).arg(c.name);
    }
    if (keepRows)
        db.exec(QStringLiteral("INSERT INTO %1.%2 (%3)%4 SELECT %5 FROM %1.%6")
                    .arg(database, fresh.name, names.join(QStringLiteral(", ")), overriding, values.join(QStringLiteral(", ")),
                         table.name));
    // Every row the old table holds is in the new one before the old one
    // goes: where not, it is kept as it was and the start refused.
    const qint64 copied = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1.%2").arg(database, fresh.name)).toLongLong();
    const qint64 held =
        keepRows ? db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1.%2").arg(database, table.name)).toLongLong() : 0;
    if (copied != held) {
        db.exec(QStringLiteral("DROP TABLE %1.%2").arg(database, fresh.name));
        keepAsItWas();
        refuseRebuild(QStringLiteral("The upgrade must make the table %1.%2 anew, and the copy of its rows into the new table "
                                     "took %3 of the %4 rows it holds; the table was kept as it was, so that no row is lost.")
                          .arg(database, table.name)
                          .arg(copied)
                          .arg(held));
        return;
    }
    // Where an identity column's counter stood: the new one goes on from
    // there.
    QList<QPair<QString, QVariantList>> positions;
    for (const StoredColumn &column : site)
        if (!column.identity.isEmpty()) {
            const Recordset at = db.query(QStringLiteral("SELECT last_value, is_called FROM %1")
                                              .arg(db.scalar(QStringLiteral("SELECT pg_get_serial_sequence(?, ?)"),
                                                             {QStringLiteral("%1.%2").arg(database, table.name), column.name})
                                                       .toString()));
            positions << qMakePair(column.name, QVariantList{at.at(0, 0), at.at(0, 1)});
        }
    // A site's serial column's counter would go with the old table: the
    // new column, which draws from it, takes it over.
    for (const StoredColumn &column : site)
        if (!column.ownedCounter.isEmpty())
            db.exec(QStringLiteral("ALTER SEQUENCE %1 OWNED BY NONE").arg(column.ownedCounter));
    db.exec(QStringLiteral("DROP TABLE %1.%2").arg(database, table.name));
    for (const QString &sql : everyRow.session)
        db.exec(sql);
    dialect.renameRebuiltTable(db, database, fresh.name, table.name);
    // The new table is given to the old one's owner before a counter of the
    // old one's is linked to it, which the database allows only between
    // one owner's table and counter (a member of the owning role made the
    // new table its own).
    dialect.restorePrivileges(db, database, table.name, privileges);
    for (const StoredColumn &column : site)
        if (!column.ownedCounter.isEmpty())
            db.exec(QStringLiteral("ALTER SEQUENCE %1 OWNED BY %2.%3.%4")
                        .arg(column.ownedCounter, database, table.name, quotedIdentifier(column.name)));
    // The new identity's counter, of the old one's options, goes on where
    // the old one was; where a value copied lies at or past that (set over
    // it), after that value, within its bounds.
    for (const auto &position : std::as_const(positions)) {
        const QVariantList named{QStringLiteral("%1.%2").arg(database, table.name), position.first};
        const qint64 last = position.second.at(0).toLongLong();
        const bool called = position.second.at(1).toBool();
        db.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), CAST(? AS bigint), CAST(? AS boolean))"),
                  named + QVariantList{last, called ? QStringLiteral("true") : QStringLiteral("false")});
        const Recordset counter = db.query(
            QStringLiteral("SELECT s.seqincrement, s.seqmin, s.seqmax, (SELECT MAX(%1) FROM %2.%3), (SELECT MIN(%1) FROM %2.%3) "
                           "FROM pg_sequence s WHERE s.seqrelid = CAST(pg_get_serial_sequence(?, ?) AS regclass)")
                .arg(quotedIdentifier(position.first), database, table.name),
            named);
        if (counter.recordCount() != 1)
            continue;
        const qint64 step = counter.at(0, 0).toLongLong();
        const QVariant stored = counter.at(0, step > 0 ? 3 : 4);
        if (stored.isNull())
            continue;
        const qint64 value = stored.toLongLong();
        // The next value it hands out (none past its bound when called).
        const bool beyond = called && (step > 0 ? last > std::numeric_limits<qint64>::max() - step
                                                : last < std::numeric_limits<qint64>::min() - step);
        const qint64 next = beyond ? last : called ? last + step : last;
        const bool reached = beyond ? false : step > 0 ? value >= next : value <= next;
        if (reached && value >= counter.at(0, 1).toLongLong() && value <= counter.at(0, 2).toLongLong())
            db.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), CAST(? AS bigint), true)"), named + QVariantList{value});
    }
    // A collation or NOT NULL the site gave a column of the definition
    // stays, set before the policies, rules and indexes that may name the
    // column (a column's type is not changed under them).
    QList<StoredObject> columnSettings;
    const QList<StoredColumn> made = dialect.storedColumns(db, database, table.name);
    for (const StoredColumn &column : stored) {
        const ColumnDef *c = column.quoted ? nullptr : table.column(column.name);
        if (!c || c->type == ColType::Serial)
            continue;
        for (const StoredColumn &now : made) {
            if (now.quoted || now.name.compare(c->name, Qt::CaseInsensitive) != 0)
                continue;
            const QString alter = QStringLiteral("ALTER TABLE %1.%2 ALTER COLUMN %3 ").arg(database, table.name, c->name);
            if (!column.collation.isEmpty() && now.collation != column.collation) {
                const QString sql = alter + QStringLiteral("TYPE %1 COLLATE %2").arg(now.type, column.collation);
                columnSettings << StoredObject{QStringLiteral("collation"), QStringLiteral("of the column ") + c->name, sql, sql};
            }
            if (column.notNull && !now.notNull) {
                const QString sql = alter + QStringLiteral("SET NOT NULL");
                columnSettings << StoredObject{QStringLiteral("NOT NULL"), QStringLiteral("of the column ") + c->name, sql, sql};
            }
        }
    }
    makeObjectsAgain(db, database, table.name, columnSettings);
    if (!emptied.isEmpty())
        noteUpgrade(database, table.name, emptied.join(QStringLiteral("; ")) + QStringLiteral(", since its key cannot hold none."));
    for (const IndexDef &index : table.indexes)
        db.exec(dialect.createIndexSql(database, table, index));
    makeIndexesAgain(db, database, table.name, kept);
    makeObjectsAgain(db, database, table.name, objects);
    makeObjectsAgain(db, database, table.name, settings);
    // A default the site set on a column of the definition stays (one of
    // the program's counters is its own, made anew with the table).
    QList<StoredObject> defaults;
    for (const StoredColumn &column : stored) {
        const ColumnDef *c = column.quoted ? nullptr : table.column(column.name);
        if (!c || c->type == ColType::Serial || column.defaultSql.isEmpty())
            continue;
        for (const StoredColumn &now : made)
            if (!now.quoted && now.name.compare(c->name, Qt::CaseInsensitive) == 0 && now.defaultSql != column.defaultSql) {
                const QString sql = QStringLiteral("ALTER TABLE %1.%2 ALTER COLUMN %3 SET DEFAULT %4")
                                        .arg(database, table.name, c->name, column.defaultSql);
                defaults << StoredObject{QStringLiteral("default"), QStringLiteral("of the column ") + c->name, sql, sql};
            }
    }
    makeObjectsAgain(db, database, table.name, defaults);
    for (const QString &note : std::as_const(narrowed))
        noteUpgrade(database, table.name, note + QLatin1Char('.'));
}

void deriveRows(Database &db, const QString &database, const QString &table, const QStringList &columns,
                const QString &selectSql)
{
    requireIdentifier(database);
    requireIdentifier(table);
    for (const QString &column : columns)
        requireIdentifier(column);
    const qint64 before = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1.%2").arg(database, table)).toLongLong();
    db.exec(QStringLiteral("INSERT INTO %1.%2 (%3) ").arg(database, table, columns.join(QStringLiteral(", "))) + selectSql);
    const qint64 derived = db.scalar(QStringLiteral("SELECT COUNT(*) FROM (%1) derived").arg(selectSql)).toLongLong();
    const qint64 stored = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1.%2").arg(database, table)).toLongLong() - before;
    if (stored == derived)
        return;
    refuseRebuild(QStringLiteral("The upgrade must fill the table %1.%2 again from the rows it is made of, and %3 of the %4 "
                                 "rows made were stored in it: something the site set on the table (a trigger, a rule or a "
                                 "row-level security policy) keeps rows out of it or adds others.\nDrop or change it before "
                                 "the upgrade (keep its definition), start the program again, and make it again after the "
                                 "upgrade.")
                      .arg(database, table)
                      .arg(stored)
                      .arg(derived));
}

static void applyTable(Database &db, const QString &database, const TableDef &table)
{
    db.forgetPreparedStatements();
    requireIdentifier(table.name);
    for (const ColumnDef &c : table.columns)
        requireIdentifier(c.name);
    const SqlDialect &dialect = db.dialect();
    if (!dialect.tableExists(db, database, table.name)) {
        db.exec(dialect.createTableSql(database, table));
    } else {
        const QStringList existing = dialect.columnNames(db, database, table.name);
        // A new key column (Serial) needs the table made anew: a migration
        // does that with rebuildTable.
        for (const ColumnDef &c : table.columns)
            if (!existing.contains(c.name.toLower()) && c.type != ColType::Serial)
                db.exec(dialect.addColumnSql(database, table.name, c));
    }
    bool madeAnew = false;
    for (const IndexDef &index : table.indexes) {
        requireIdentifier(index.name);
        for (const QString &c : index.columns)
            requireIdentifier(c);
        for (const QString &c : index.caseless)
            if (!index.columns.contains(c, Qt::CaseInsensitive))
                throw DbError(QStringLiteral("Index %1 has no column %2").arg(index.name, c));
        for (const QString &c : index.included)
            if (!index.caseless.contains(c, Qt::CaseInsensitive))
                throw DbError(QStringLiteral("Index %1 includes %2, which is no caseless column of it").arg(index.name, c));
        madeAnew = dialect.dropIndexOfOtherForm(db, database, index) || madeAnew;
        db.exec(dialect.createIndexSql(database, table, index));
    }
    if (madeAnew)
        dialect.analyzeTable(db, database, table.name);
    // An index an earlier version defined and this one does not goes; any
    // other index on the table is the site's own and stays.
    if (table.retiredIndexes.isEmpty())
        return;
    QStringList defined = table.engineIndexes;
    for (const IndexDef &index : table.indexes)
        defined << index.name;
    const QStringList found = dialect.indexNames(db, database, table.name);
    for (const QString &index : table.retiredIndexes) {
        requireIdentifier(index);
        if (defined.contains(index, Qt::CaseInsensitive))
            throw DbError(QStringLiteral("Index %1 of %2 is both defined and retired").arg(index, table.name));
        if (found.contains(index, Qt::CaseInsensitive))
            db.exec(dialect.dropIndexSql(database, index));
    }
}

// Makes the indexes of the definition the database lacks, where the
// connection may change its tables. True when it made any.
static bool makeMissingIndexes(Database &db, const DatabaseDef &def)
{
    const SqlDialect &dialect = db.dialect();
    const QStringList found = dialect.indexNamesOf(db, def.name);
    QList<QPair<const TableDef *, const IndexDef *>> missing;
    for (const TableDef &table : def.tables)
        for (const IndexDef &index : table.indexes)
            if (!found.contains(index.name, Qt::CaseInsensitive))
                missing << qMakePair(&table, &index);
    if (missing.isEmpty() || !dialect.ownership(db, def.name).mayChange)
        return false;
    for (const auto &[table, index] : std::as_const(missing))
        db.exec(dialect.createIndexSql(def.name, *table, *index));
    db.forgetPreparedStatements();
    return true;
}

// A step after a table that could not be made anew may fail on its old
// form: what stands in the way is the start's answer then.
static void applyMigration(Database &db, const Migration &migration)
{
    try {
        migration.apply(db);
    } catch (const DbError &e) {
        if (refusals().isEmpty() || (e.kind() != DbError::Kind::Statement && e.kind() != DbError::Kind::BadValue))
            throw;
        throw refusalOfTheUpgrade(refusals());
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

// Which installation a database belongs to: one identity, made when the
// installation's databases are created, kept in each of them.
static const TableDef kInstallationTable{QStringLiteral("tbInstallation"),
                                         {{QStringLiteral("InstallationID"), ColType::Text, 40, true, {}}},
                                         {},
                                         {}};

// The notes of the upgrades (upgradeNotes()), in the set's first database,
// made with it or by the first upgrade after it.
static const TableDef kUpgradeNoteTable{QStringLiteral("tbUpgradeNote"),
                                        {{QStringLiteral("NoteDate"), ColType::DateTime},
                                         {QStringLiteral("Note"), ColType::Text}},
                                        {},
                                        {}};

static QString storedInstallation(Database &db, const QString &database)
{
    if (!db.dialect().tableExists(db, database, kInstallationTable.name))
        return {};
    return db.scalar(QStringLiteral("SELECT MAX(InstallationID) FROM %1.tbInstallation").arg(database)).toString().trimmed();
}

// Refuses a set of databases of which some were lost (missing, emptied) or
// belong to another installation: starting on them would create empty ones
// in their place, or mix two clinics' data. Returns the installation's
// identity; empty for a wholly new set.
static QString checkInstallation(Database &db, const QList<DatabaseDef> &defs, const QList<int> &versions,
                                 const QStringList &identities)
{
    if (std::all_of(versions.begin(), versions.end(), [](int v) { return v == 0; }))
        return {};
    const QString restore = QStringLiteral("\nRestore it from a backup; nothing was created or changed.");
    QStringList lost;
    for (int i = 0; i < defs.size(); ++i)
        if (versions.at(i) == 0)
            lost << db.dialect().describeDatabase(db.config(), defs.at(i).name);
    if (!lost.isEmpty())
        throw DbError(QStringLiteral("Some of the system's databases were found, but %1 is missing or empty.").arg(lost.join(QStringLiteral(", ")))
                      + restore);
    // The identity most databases carry is this installation's; an older
    // database without one (made before identities were kept) takes it.
    QHash<QString, int> counts;
    for (const QString &id : identities)
        if (!id.isEmpty())
            ++counts[id];
    QString installation;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (installation.isEmpty() || it.value() > counts.value(installation))
            installation = it.key();
    QStringList foreign;
    for (int i = 0; i < defs.size(); ++i)
        if (!identities.at(i).isEmpty() && identities.at(i) != installation)
            foreign << db.dialect().describeDatabase(db.config(), defs.at(i).name);
    if (!foreign.isEmpty())
        throw DbError(QStringLiteral("%1 belongs to another installation than the other databases beside it.")
                          .arg(foreign.join(QStringLiteral(", ")))
                      + restore);
    return installation.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : installation;
}

// An upgrade changes tables only their owner may change: a workstation whose
// role may not is told, before anything is changed, who must start first.
// (The message names no database: the start takes one naming "password" for
// a request of the connection's password.)
static void requireOwner(Database &db, const QList<DatabaseDef> &defs)
{
    for (const DatabaseDef &def : defs) {
        const SqlDialect::Ownership ownership = db.dialect().ownership(db, def.name);
        if (ownership.mayChange)
            continue;
        const QString owner = ownership.owner.isEmpty() ? QStringLiteral("the database user that owns them")
                                                        : QStringLiteral("the database user %1, which owns them").arg(ownership.owner);
        throw DbError(QStringLiteral("The databases were made by an earlier version of the program and must be upgraded before "
                                     "this workstation can use them; the database user %1 may not upgrade them.\nStart the "
                                     "program once as %2: that start upgrades them. Then start it here again.")
                          .arg(ownership.self, owner));
    }
}

QStringList applySchema(Database &db, const QList<DatabaseDef> &defs,
                        const std::function<void(Database &, const QString &)> &seed)
{
    for (const DatabaseDef &def : defs)
        requireIdentifier(def.name);
    BoundValues::knowTables(defs);
    notes().clear();
    refusals().clear();
    struct Gathering {
        Gathering() { gatheringRefusals() = true; }
        ~Gathering() { gatheringRefusals() = false; }
    } gathering;
    // One transaction for the check and every creation or upgrade: two
    // workstations starting at once do it one after the other, and a start
    // that fails leaves nothing half made.
    Transaction tx(db);
    db.dialect().lockSchema(db);
    // What acts on the rows of the version and installation tables, which
    // only the owner's start writes, goes before it reads or writes them,
    // named in the notes.
    bool tookAway = false;
    QStringList databases;
    for (const DatabaseDef &def : defs)
        databases << def.name;
    for (const SqlDialect::DroppedObject &o : db.dialect().dropOthersOnOwnersTables(db, databases)) {
        const QString was = QStringLiteral(" It was: ") + o.definition;
        QString table = o.table;
        for (const TableDef *t : {&kVersionTable, &kInstallationTable})
            if (t->name.compare(table, Qt::CaseInsensitive) == 0)
                table = t->name;
        noteUpgrade(o.database, table,
                    o.name.isEmpty()
                        ? QStringLiteral("the %1 on it, which the program does not use, was turned off: every "
                                         "workstation's start reads its rows.%2")
                              .arg(o.kind, was)
                        : QStringLiteral("the %1 %2 on it, which the program did not make, was dropped: only the owner's "
                                         "start writes its rows, and the %1 would act on them (one could stop every "
                                         "upgrade).%3")
                              .arg(o.kind, o.name, was));
        tookAway = true;
    }
    QList<int> versions;
    QStringList identities;
    for (const DatabaseDef &def : defs) {
        const int version = storedVersion(db, def.name);
        if (version > def.version)
            throw DbError(QStringLiteral("The database %1 is of version %2, newer than this program knows (%3). "
                                         "Please install the newer program.")
                              .arg(def.name)
                              .arg(version)
                              .arg(def.version));
        versions << version;
        identities << storedInstallation(db, def.name);
    }
    QString installation = checkInstallation(db, defs, versions, identities);
    const bool fresh = installation.isEmpty();
    if (fresh)
        installation = QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool upgrade = false;
    for (int i = 0; i < defs.size(); ++i)
        upgrade = upgrade || (!fresh && (versions.at(i) != defs.at(i).version || identities.at(i).isEmpty()));
    if (upgrade)
        requireOwner(db, defs);
    // The tables of each database to upgrade are taken before anything is
    // changed: a session that holds one (a long report, one left idle in a
    // transaction) is named while the start waits, and the start gives up
    // after a while with nothing changed, rather than wait unseen in the
    // middle of the upgrade.
    QStringList changed;
    if (upgrade) {
        for (int i = 0; i < defs.size(); ++i)
            if (versions.at(i) != defs.at(i).version)
                for (const TableDef &table : defs.at(i).tables)
                    changed << defs.at(i).name + QLatin1Char('.') + table.name;
        db.dialect().lockTablesToChange(db, changed);
    }
    // Every read of every step sees every row of those tables whatever a
    // site's row-level security says: the owner held to the policies is
    // freed of them for this transaction, and held again once the steps
    // are done.
    const SqlDialect::EveryRowRead everyRow = upgrade ? db.dialect().readEveryRowOf(db, changed) : SqlDialect::EveryRowRead{};

    QStringList created;
    bool wrote = tookAway;
    for (int i = 0; i < defs.size(); ++i) {
        const DatabaseDef &def = defs.at(i);
        const int version = versions.at(i);
        wrote = wrote || fresh || identities.at(i).isEmpty() || version != def.version;
        if (fresh)
            for (const QString &sql : db.dialect().createDatabaseSql(def.name))
                db.exec(sql);
        if (identities.at(i).isEmpty()) {
            applyTable(db, def.name, kInstallationTable);
            db.exec(QStringLiteral("INSERT INTO %1.tbInstallation (InstallationID) VALUES (?)").arg(def.name), {installation});
        }
        if (version == def.version)
            continue;
        applyTable(db, def.name, kVersionTable);
        for (const TableDef &table : def.tables)
            applyTable(db, def.name, table);
        // The triggers are made after the migrations, which may make anew
        // the tables they name (and fill what they keep from what is
        // stored); the earlier ones stand aside meanwhile.
        for (const TriggerDef &trigger : def.triggers)
            db.exec(db.dialect().dropTriggerSql(def.name, trigger));
        for (const Migration &m : def.migrations)
            if (m.version > version && m.version <= def.version)
                applyMigration(db, m);
        for (const TriggerDef &trigger : def.triggers)
            applyTrigger(db, def.name, trigger);
        db.exec(QStringLiteral("DELETE FROM %1.tbSchemaVersion").arg(def.name));
        db.exec(QStringLiteral("INSERT INTO %1.tbSchemaVersion (Version) VALUES (?)").arg(def.name), {def.version});
        if (version == 0 && seed)
            seed(db, def.name);
        if (version == 0)
            created << def.name;
    }
    if (!refusals().isEmpty())
        throw refusalOfTheUpgrade(refusals());
    const QStringList restored = everyRow.table + everyRow.session;
    for (const QString &sql : restored)
        db.exec(sql);
    if (!restored.isEmpty())
        db.forgetPreparedStatements();
    // A program's index found missing (dropped by hand) is made again at
    // any start that may: a search or a draw would otherwise read the
    // whole table.
    for (int i = 0; i < defs.size(); ++i)
        if (versions.at(i) == defs.at(i).version && makeMissingIndexes(db, defs.at(i)))
            wrote = true;
    // What the upgrade could not keep as it was stays readable where the
    // site finds it after this start, in the same commit as the upgrade.
    // Every set written has the table, so a new installation's is as an
    // upgraded one's.
    const QString first = defs.first().name;
    if (wrote)
        applyTable(db, first, kUpgradeNoteTable);
    for (const QString &note : notes())
        db.exec(QStringLiteral("INSERT INTO %1.tbUpgradeNote (NoteDate, Note) VALUES (%2, ?)").arg(first, db.dialect().nowExpr()),
                {note});
    // Keys and counters an earlier build named otherwise (a table it made
    // anew kept its passing name's) take a new installation's names, in
    // every database, whichever was upgraded.
    if (upgrade)
        for (const DatabaseDef &def : defs)
            db.dialect().nameAsNew(db, def.name);
    // Whatever grants were given since, the owner's start leaves only to
    // itself the writing of the version and installation rows and the
    // setting of counters.
    if (db.dialect().keepOwnersWrites(db, databases))
        wrote = true;
    // A start that found every database up to date changed nothing: its
    // transaction ends without a commit, which would sync every file.
    if (wrote)
        tx.commit();
    return created;
}

}  // namespace platform
