#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace platform {
class Database;
}
namespace server::records {
struct RecordDef;
}

namespace seafarer {

// One row of a stored record, opened for writing: found by key, created
// when missing, its fields set by name (without regard to case) and stored
// together. Values only ever travel as bound parameters; the statements are
// made of the record's own table and column names.
class UpdatableRecord {
public:
    struct Key {
        QString column;
        QVariant value;
    };

    // Reads the row of the record's table matching every key (the first, if
    // several). False, with the reason in `error`, when the statement fails;
    // the record is then closed.
    bool open(platform::Database &db, const server::records::RecordDef &record, const QList<Key> &where,
              QString *error = nullptr);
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

    // Stores the row in one transaction: the insert of a new row with its key
    // columns, then one UPDATE of every field set. On failure nothing is
    // stored, the reason goes to `error` and the changes stay pending.
    bool update(QString *error = nullptr);
    // Drops the changes not yet stored.
    void cancelUpdate();
    void close();

    const server::records::RecordDef *record() const { return m_open ? m_record : nullptr; }
    platform::Database *database() const { return m_open ? m_db : nullptr; }
    // Re-reads the table's columns (after one was added).
    void refreshColumns();

private:
    int columnIndex(const QString &name) const;
    QStringList insertColumns() const;
    QStringList rowKeyColumns() const;

    platform::Database *m_db = nullptr;
    const server::records::RecordDef *m_record = nullptr;
    QList<Key> m_where;
    QStringList m_columns;
    QVector<QVariant> m_row;
    QList<QPair<int, QVariant>> m_pending;  // column index, value, in the order set
    bool m_open = false;
    bool m_hasRow = false;
    bool m_new = false;
};

}  // namespace seafarer
