#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "platform/db/Schema.h"

namespace platform {

class Database;
class SqlDialect;

// What the site gave a table beyond its definition, as the engine's
// catalogue holds it: what a table made anew under the same name
// (rebuildTable) must get again. The connection's dialect reads each
// (SqlDialect::storedColumns and the others).

// A column of the table, as the catalogue holds it.
struct StoredColumn {
    QString name;
    // Its definition in a CREATE TABLE as it was: the name as an
    // identifier, its type, default or computing expression, NOT NULL.
    QString definitionSql;
    // Computed by the engine: a copy of the rows does not write it.
    bool generated = false;
    // The engine holds the name in a case only a quoted identifier writes
    // (PostgreSQL: not all lower case), so no plain name of a definition's
    // is it.
    bool quoted = false;
    // The counter the column owns (a site's serial column on PostgreSQL),
    // its database named: it goes with the old table unless set free first.
    QString ownedCounter;
    // An identity column's kind ("ALWAYS", "BY DEFAULT"; PostgreSQL): its
    // values are copied over it, and its new counter, of the same options
    // (definitionSql), goes on where the old one was, never behind them.
    QString identity;
    // Its default as the catalogue writes it (PostgreSQL), empty for none:
    // a default the site set on a column of the definition stays.
    QString defaultSql = {};
    // The most characters the engine lets the column hold: a bounded
    // text's length (PostgreSQL's varchar(n)), 0 for a text without one, -1
    // for any other type or where the engine holds no text to a length
    // (SQLite). A definition's text of a size is held to it where texts are.
    int textLimit = -1;
    // Its type as the catalogue writes it.
    QString type = {};
    // NOT NULL, and the collation the site gave it where it is not its
    // type's (as an identifier with its schema, empty for none): a column
    // of the definition keeps them on the table made anew.
    bool notNull = false;
    QString collation = {};
};

// Something defined on a table that goes with it when it is dropped: its
// name, the statement that makes it again on a table of the same name, and
// its definition as the site reads it.
struct StoredObject {
    QString kind;  // "trigger", "constraint", "policy", "comment", ...
    QString name;
    QString createSql;
    QString definition;
    // Statements that set it as it was once it is made (a trigger the site
    // disabled is disabled again), in the same step.
    QStringList stateSql = {};
    // What the table may not lose without a word to the site before the
    // upgrade (a restriction of who reads or changes its rows, what else
    // its changes do, where they are published): one the new table refuses
    // refuses the upgrade, nothing changed. Any other is left out with a
    // note, as an index is.
    bool required = false;
    // What the site does, when the object cannot be made again, so that
    // it can be (instead of dropping it and making it again after the
    // upgrade): empty for the latter.
    QString remedy = {};
};

// What depends on the table from outside it and would be lost or broken
// with it (a view, another table's foreign key), one phrase each naming the
// object and giving its definition.

// Who owns a table and may do what with it, its columns and its counters
// (by column): read before it is dropped, given again to the table made
// anew. Empty where the engine has no privileges (SQLite).
struct StoredGrant {
    QString what;  // "SELECT", "UPDATE (col)"
    QString to;    // the grantee as an identifier, or PUBLIC; WITH GRANT OPTION
};
struct StoredPrivileges {
    QString owner;
    // The owner is another role than the connection's (a group role it is
    // a member of) and may not create tables in the table's schema: the
    // table made anew could not be given to it (empty when it may).
    QString ownerMayNotCreateIn = {};
    QList<StoredGrant> grants;
    QList<QPair<QString, QList<StoredGrant>>> counters;
};

// The dialect's CREATE TABLE of `table` with column definitions as written
// (StoredColumn::definitionSql) after its own.
QString createTableSql(const SqlDialect &dialect, const QString &database, const TableDef &table, const QStringList &extraColumns);

}  // namespace platform
