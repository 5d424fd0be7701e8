#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/Schema.h"

// A stored record whose columns have a fixed write order: the schema makes
// its table from it, and the windows' field tables are checked against it.
namespace server::records {

struct RecordColumn {
    platform::ColumnDef def;
    int position = 0;          // number in the write order; 0 for a column written outside it
    bool keyOnInsert = false;  // written only when the row is created
};

struct RecordDef {
    QString database;
    QString table;
    QList<RecordColumn> columns;  // in write order
    QStringList primaryKey;

    QString qualifiedTable() const { return database + QLatin1Char('.') + table; }
    QStringList columnNames() const;
    const RecordColumn *column(const QString &name) const;  // without regard to case
    platform::TableDef tableDef() const;
};

}  // namespace server::records
