#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/db/Schema.h"

// The numbers the server draws from Patient_Data.tbCounter and the columns
// of any database that hold them once handed out.
namespace server::schemas {

struct StoredNumber {
    QString counter;      // the row of tbCounter
    QStringList columns;  // every column, in any table, that holds such a number
    QString suffix;       // what the callers put behind it ("B" behind an OPD number)
};
const QList<StoredNumber> &storedNumbers();

// A table and one of its columns that hold a drawn number. A table that
// triggers of its database fill (a search key of other tables' rows) holds
// copies only and is left out.
struct NumberPlace {
    QString table;  // "Database.table"
    QString column;
    platform::ColType type = platform::ColType::Text;
    int size = 0;  // of a text column; 0: any length
};
QList<NumberPlace> numberPlaces(const platform::DatabaseDef &db, const QStringList &columns);

// The most digits a number followed by `suffix` has where `place` holds it
// (at most 19, a whole number's), and the largest such number.
int widestNumber(const NumberPlace &place, const QString &suffix);
qint64 largestNumber(const NumberPlace &place, const QString &suffix);

// The index by length (IndexDef::byLength) of a place's column, through
// which its highest number is read.
QString lengthIndexName(const NumberPlace &place);

// Gives every column of `db` that numberPlaces finds an index that begins
// with it, where neither the key nor another index does, so a number is
// looked up without reading a whole table; and an index by its length, so
// its highest number is read at that index's end.
void indexStoredNumbers(platform::DatabaseDef &db);

}  // namespace server::schemas
