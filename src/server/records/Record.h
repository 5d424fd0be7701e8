#pragma once

#include <QList>
#include <initializer_list>
#include <QString>
#include <QStringList>

#include "platform/db/Schema.h"
#include "platform/fields/UpdatableRow.h"

// A stored record whose columns have a fixed write order: the schema makes
// its table from it, and the windows' field tables are checked against it.
namespace server::records {

inline constexpr const char *kRequestSlipColumn = "TransNum";
inline constexpr const char *kRevisionColumn = "Revision";

struct RecordColumn {
    platform::ColumnDef def;
    int position = 0;          // number in the write order; 0 for a column written outside it
    bool keyOnInsert = false;  // written only when the row is created
    bool kept = true;          // false: a place in the write order that is always empty and has no column
};

struct RecordDef {
    QString database;
    QString table;
    QList<RecordColumn> columns;  // in write order
    // Columns of this system's own, after the write order and outside it
    // (position 0): an entry the older rows never held. A file of an older
    // version gets them on upgrade.
    QList<RecordColumn> own;
    QStringList primaryKey;
    // An examination store: each row is one request's examination. Walk-ins
    // share the admission number "WALKIN", so the key also holds the
    // request's charge slip (kRequestSlipColumn, empty for an admission,
    // whose number names it alone), and every save counts kRevisionColumn
    // up so a save can tell that the row changed since it was opened. Both
    // columns are outside the write order.
    bool perRequest = false;

    QString qualifiedTable() const { return database + QLatin1Char('.') + table; }
    // Every place of the write order, the unkept ones included.
    QStringList columnNames() const;
    const RecordColumn *column(const QString &name) const;  // without regard to case, own columns too
    platform::TableDef tableDef() const;
    // The table as a row saved by column name writes it: the key columns
    // written on insert, the primary key (with the slip of an examination
    // store), and the columns that may be added.
    // The record must outlive the row.
    platform::fields::RowTable rowTable() const;
    operator platform::fields::RowTable() const { return rowTable(); }
};

// Lists a record's columns in their write order, numbering them from 1.
class RecordBuilder {
public:
    RecordBuilder(const QString &database, const QString &table, const QStringList &primaryKey);

    // The next column in the write order.
    void add(const platform::ColumnDef &def, bool keyOnInsert = false);
    // Text columns, in order.
    void texts(std::initializer_list<const char *> names);
    // The next place in the write order, always empty and never stored.
    void placeholder(const char *name);
    // A column written outside the numbered order (a time stamp).
    void unnumbered(const platform::ColumnDef &def);
    // A column of this system's own (see RecordDef::own).
    void own(const platform::ColumnDef &def);
    // One row per request (RecordDef::perRequest).
    void perRequest() { m_record.perRequest = true; }
    RecordDef take() { return std::move(m_record); }

private:
    RecordDef m_record;
    int m_position = 0;
};

}  // namespace server::records
