#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

class Database;

// Column types every engine can store; SqlDialect turns them into its own.
enum class ColType { Text, Int, BigInt, Real, Money, Date, DateTime, Blob, Serial };

struct ColumnDef {
    QString name;
    ColType type = ColType::Text;
    int size = 0;             // characters, for Text; 0 = unbounded
    bool notNull = false;
    QString defaultSql;       // a fixed SQL literal ("''", "0"), never user input
    // A search key kept upper-case: compared and sorted by character code on
    // every engine, whatever the server's locale, so that a typed prefix is
    // one range of its index (SqlDialect::keyPrefixMatch).
    bool searchKey = false;
};

struct IndexDef {
    QString name;
    QStringList columns;
    bool unique = false;
    // Those of `columns` that are names searched by typed prefixes: the
    // index holds them as SqlDialect::caselessKey compares them, so a
    // prefix (SqlDialect::textMatch) is a range of it and a list ordered by
    // caselessKey reads in its order, on every engine.
    QStringList caseless = {};
    // Caseless columns the index also keeps as stored, where the engine
    // indexes a caseless key as an expression (PostgreSQL: INCLUDE). Its
    // planner reads a table's rows from an index alone only when the index
    // holds every column a statement names as stored, and the condition on a
    // caseless key names the column: so that a count of a name's range
    // (SqlDialect::countUpToSql) reads the index alone. SQLite's index holds
    // the column itself already.
    QStringList included = {};
    // Keyed first by the length of its first column, then by the columns:
    // of texts that hold whole numbers the longest come last, and of one
    // length the highest, so an engine reads a column's highest number at
    // the index's end without reading the texts of other lengths between.
    bool byLength = false;
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey;
    QList<IndexDef> indexes;
    // Indexes a migration makes where the engine has their kind
    // (SqlDialect::createContainsIndex).
    QStringList engineIndexes = {};
    // Indexes an earlier version of the table defined and this one does
    // not: an upgrade drops them. Any other index found on the table (one a
    // site's administrator added) is left as it is.
    QStringList retiredIndexes = {};

    const ColumnDef *column(const QString &name) const;  // case-insensitive
};

// A row trigger that keeps data derived from a table in step with it, on
// every writer alike. Its body is one or more statements, each ending in
// ";", that name tables of the trigger's own database without the database
// part and the changed row as NEW / OLD; it fires after the change.
struct TriggerDef {
    enum class Event { Insert, Update, Delete };
    QString name;
    QString table;
    Event event = Event::Insert;
    QStringList updateOf;  // Update: the columns whose change fires it
    QString body;
};

// A step of an upgrade that adding tables, columns and indexes cannot do
// (moving data, for example); runs once, when the stored version is below.
struct Migration {
    int version;
    std::function<void(Database &)> apply;
};

// One database of the system (Patient_Data, REGISTER, ...): its tables and
// its schema version. Opening a file of an older version adds what is
// missing in place and keeps every row.
struct DatabaseDef {
    QString name;
    int version = 1;
    QList<TableDef> tables;
    QList<Migration> migrations;
    QList<TriggerDef> triggers;  // created after the tables, before migrations and seed rows

    const TableDef *table(const QString &name) const;  // case-insensitive
};

// True for a plain SQL identifier: letters, digits and underscores, not
// starting with a digit. Every name that reaches schema SQL is checked.
bool isIdentifier(const QString &name);

// A name as SQL writes an identifier whatever it holds (a site's column
// may be any): in double quotes, a double quote in it doubled.
QString quotedIdentifier(const QString &name);

// Creates or upgrades each database on an open connection, all in one
// transaction. A database created from nothing gets its first rows from
// `seed`. Only a wholly new set is created: when some of the databases exist
// and one is missing or empty, or carries the identity of another
// installation (kept in each database's tbInstallation), nothing is changed
// and DbError says which one to restore. Returns the names of the databases
// created.
QStringList applySchema(Database &db, const QList<DatabaseDef> &defs,
                        const std::function<void(Database &, const QString &)> &seed = {});

// Makes an existing table anew from its definition (a changed primary key):
// every row is copied, and its indexes are made again; the table, its key
// and its counters then carry the names a new installation gives them. What
// the site gave the old table goes to the new one as the catalogue held it:
// a column the definition lacks (the site's, or one a save added) with its
// name, type, default or computing expression; every other index (but those
// the definition names as retired), trigger and constraint; and, where the
// engine has them, its owner and every role's privileges on it, its columns
// and its counters, and what else it set on the table (SqlDialect::
// storedSettings). A null in a key column stays null where the engine's key
// can hold one (SQLite); where it cannot (PostgreSQL) it becomes the empty
// text, and an upgrade note says how many rows of which column that changed.
// A site's column, index, trigger, constraint or setting the new table
// cannot take is left out, and a note names it with its definition; the
// upgrade goes on. What depends on the table from outside (a view, another
// table's foreign key, a function on its rows), a text longer than a column
// of the definition holds, or a required setting (a policy, a rule) the
// new table refuses, refuses it (DbError naming each with its definition):
// within applySchema every table's refusals are gathered, the table left as
// it was, and refused together at the end of the start. For a migration
// step; runs inside the caller's transaction.
// With RebuiltRows::None the table's rows are derived from other tables
// and the step fills it again (deriveRows): the table is made anew with
// what the site gave it, empty.
enum class RebuiltRows { Kept, None };
void rebuildTable(Database &db, const QString &database, const TableDef &table, RebuiltRows rows = RebuiltRows::Kept);

// Fills `table` of `database` (its `columns`) with the rows `selectSql`
// reads, for a migration step whose table is derived from others: every
// row the SELECT reads must be in the table after (a site's trigger, rule
// or policy on the table could keep some out), else the upgrade is refused
// with nothing changed, naming the table and how many rows it took.
void deriveRows(Database &db, const QString &database, const QString &table, const QStringList &columns,
                const QString &selectSql);

// What the last upgrade did otherwise than the tables held it, one sentence
// each naming the database and the table ("upgrade of Vestrel.tbX: ..."):
// each is written to standard error as it happens, the start shows them, and
// applySchema keeps them with their date in tbUpgradeNote of the set's first
// database, committed with the upgrade.
QStringList upgradeNotes();

// Adds one column to an existing table (no-op when it exists already).
void addColumn(Database &db, const QString &database, const QString &table, const ColumnDef &column);

}  // namespace platform
