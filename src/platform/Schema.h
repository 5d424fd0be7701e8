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
};

struct IndexDef {
    QString name;
    QStringList columns;
    bool unique = false;
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey;
    QList<IndexDef> indexes;

    const ColumnDef *column(const QString &name) const;  // case-insensitive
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

    const TableDef *table(const QString &name) const;  // case-insensitive
};

// True for a plain SQL identifier: letters, digits and underscores, not
// starting with a digit. Every name that reaches schema SQL is checked.
bool isIdentifier(const QString &name);

// Creates or upgrades each database on an open connection. A database
// created from nothing gets its first rows from `seed`, in the same
// transaction. Returns the names of the databases created.
QStringList applySchema(Database &db, const QList<DatabaseDef> &defs,
                        const std::function<void(Database &, const QString &)> &seed = {});

// Adds one column to an existing table (no-op when it exists already).
void addColumn(Database &db, const QString &database, const QString &table, const ColumnDef &column);

}  // namespace platform
