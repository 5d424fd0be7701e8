#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

#include "platform/db/SaveName.h"
#include "platform/db/Schema.h"

namespace platform {
class Database;
}

// A save by column name, for a window whose record is written field by
// field rather than through a procedure: one row of a table, opened for
// writing, found by key, created when missing, its fields set by name
// (without regard to case) and stored together. Values only ever travel as
// bound parameters; the statements are made of the table's own names.
namespace platform::fields {

// The table a row is written to.
struct RowTable {
    QString database;
    QString table;
    QStringList insertColumns;  // written when the row is created (its keys)
    QStringList primaryKey;     // finds the row to update; empty: the keys it was opened by
    // The definition of a column of the table by name, for adding it to an
    // older table that lacks it; null for a name that is none of its columns.
    std::function<const ColumnDef *(const QString &name)> column;
    // A whole-number column every store of the row counts up by one, so a
    // save can tell that the row changed since its window read it
    // (UpdatableRow::expectRevision); empty: the table has none.
    QString revision;

    QString qualifiedTable() const { return database + QLatin1Char('.') + table; }
};

class UpdatableRow {
public:
    struct Key {
        QString column;
        QVariant value;
    };

    // Reads the row of the table matching every key (the first, if several).
    // False, with the reason in `error`, when the statement fails; the row is
    // then closed.
    bool open(Database &db, const RowTable &table, const QList<Key> &where, QString *error = nullptr);
    bool isOpen() const { return m_open; }
    // No row was found and none has been added.
    bool eof() const { return m_open && !m_hasRow && !m_new; }
    bool isNewRow() const { return m_new; }
    // A new row, created on update() with the key columns set on it.
    void addNew();

    // The table's columns as the open statement found them (its real spelling).
    const QStringList &columns() const { return m_columns; }
    bool hasField(const QString &name) const { return columnIndex(name) >= 0; }
    // The field's value: the one set and not yet stored, else the stored one.
    QVariant value(const QString &name) const;
    // Sets a field of the current row. Throws platform::DbError when the
    // table has no such column or no row is current.
    void setValue(const QString &name, const QVariant &value);
    QStringList pendingColumns() const;

    // A save's way of setting a field: the name trimmed, a text trimmed of
    // leading and trailing blanks and never null (dates and nulls as they
    // are). A field that cannot be set is reported to `log` ("<reason>
    // missing <name>, adding it. try save again later."), its column is added
    // when the table defines it, and false is returned: that save should
    // store nothing, the next one stores everything.
    bool setField(const QString &name, const QVariant &value, const std::function<void(const QString &)> &log = {});
    // Adds the column `name` to the open table with the type the table gives
    // it; a name that is none of its columns changes nothing. A failure is ignored.
    void addMissingColumn(const QString &name);

    // The revision of the stored row as open() read it; "" without one.
    QString revision() const;
    // The row the next update() stores must be the one its window showed:
    // `opened` is the revision the window read ("" when it showed none
    // stored). update() refuses, storing nothing, when the row was stored
    // or changed since. Only for a table with a revision column.
    void expectRevision(const QString &opened);

    // Names the save the next update() makes to the database layer, just
    // before its commit (Database::nameSave), so that a save whose commit
    // the link cuts is known by it. The window learns what became of its
    // earlier one (Database::learnBeforeSave) before it opens the row. Set
    // after open(); close() forgets it.
    void nameSave(const SaveName &save) { m_saveName = save; }

    // Stores the row in one transaction: the insert of a new row with its key
    // columns, then one UPDATE of every field set (counting the revision
    // up). On failure nothing is stored, the reason goes to `error` and the
    // changes stay pending.
    bool update(QString *error = nullptr);
    // The last update() was refused because another workstation stored the
    // row since it was read (see expectRevision).
    bool changedElsewhere() const { return m_changedElsewhere; }
    // The last update() failed in a way that does not mean nothing was
    // stored (DbError::mayHaveStored): its reason says what became of it.
    bool mayHaveStored() const { return m_mayHaveStored; }
    // Drops the changes not yet stored.
    void cancelUpdate();
    void close();

    const RowTable *table() const { return m_open ? &m_table : nullptr; }
    Database *database() const { return m_open ? m_db : nullptr; }
    // Re-reads the table's columns (after one was added).
    void refreshColumns();

private:
    int columnIndex(const QString &name) const;
    QStringList rowKeyColumns() const;

    Database *m_db = nullptr;
    RowTable m_table;
    QList<Key> m_where;
    QStringList m_columns;
    QVector<QVariant> m_row;
    QList<QPair<int, QVariant>> m_pending;  // column index, value, in the order set
    bool m_open = false;
    bool m_hasRow = false;
    bool m_new = false;
    bool m_expecting = false;
    QString m_expected;
    bool m_changedElsewhere = false;
    bool m_mayHaveStored = false;
    SaveName m_saveName;
};

}  // namespace platform::fields
