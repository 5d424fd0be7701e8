/*
 * Finds and indexes the columns that hold the server's drawn numbers. storedNumbers names each
 * number and the columns that carry it. numberPlaces finds those columns across a database
 * definition. widestNumber and largestNumber bound how many digits a place can hold once its
 * suffix is left room. indexStoredNumbers edits the definition in place: it adds a plain index
 * where nothing already leads with the column, and a length index for every place.
 */
#include "server/schema/StoredNumbers.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace server::schemas {

// Built once on the first call and returned by reference, so every caller sees the same list.
const QList<StoredNumber> &storedNumbers()
{
    // A slip's number is also the key of the examinations saved on it
    // (TransNum).
    static const QList<StoredNumber> numbers{
        {QStringLiteral("HospNum"), {QStringLiteral("HospNum")}, {}},
        {QStringLiteral("OPDNum"), {QStringLiteral("IDNum"), QStringLiteral("OPDNum")}, QStringLiteral("B")},
        {QStringLiteral("RequestNum"), {QStringLiteral("RequestNum")}, {}},
        {QStringLiteral("RefNum"), {QStringLiteral("RefNum"), QStringLiteral("TransNum")}, {}},
        {QStringLiteral("VesPatient"), {QStringLiteral("PatientID")}, {}},
    };
    return numbers;
}

static bool filledByTriggers(const platform::DatabaseDef &db, const QString &table)
{
    // Matches "INSERT INTO" with an optional schema prefix, ignoring case. The \b stops "tbMaster"
    // from matching "INSERT INTO tbMaster2".
    const QRegularExpression insert(QStringLiteral("INSERT\\s+INTO\\s+(\\w+\\.)?%1\\b").arg(table),
                                    QRegularExpression::CaseInsensitiveOption);
    for (const platform::TriggerDef &trigger : db.triggers)
        if (insert.match(trigger.body).hasMatch())
            return true;
    return false;
}

QList<NumberPlace> numberPlaces(const platform::DatabaseDef &db, const QStringList &columns)
{
    QList<NumberPlace> places;
    for (const platform::TableDef &table : db.tables) {
        // Tables that triggers fill, such as tbWorklistKey, are skipped, so their copies of a
        // number get no indexes.
        if (filledByTriggers(db, table.name))
            continue;
        for (const platform::ColumnDef &column : table.columns)
            if (columns.contains(column.name, Qt::CaseInsensitive))
                places.push_back({db.name + QLatin1Char('.') + table.name, column.name, column.type, column.size});
    }
    return places;
}

int widestNumber(const NumberPlace &place, const QString &suffix)
{
    constexpr int kWholeNumber = 19;
    switch (place.type) {
    case platform::ColType::Int: return 10;
    case platform::ColType::Text:
        // A text column keeps room for the suffix. For example, Text 15 with suffix "B" gives 14
        // digits, and an unsized text column gives 19.
        return place.size > 0 ? qBound(0, place.size - int(suffix.size()), kWholeNumber) : kWholeNumber;
    default: return kWholeNumber;
    }
}

qint64 largestNumber(const NumberPlace &place, const QString &suffix)
{
    if (place.type == platform::ColType::Int)
        return std::numeric_limits<qint32>::max();
    const int digits = widestNumber(place, suffix);
    // Nineteen nines would overflow qint64, so the type's own maximum is used instead.
    if (digits >= 19)
        return std::numeric_limits<qint64>::max();
    qint64 largest = 0;
    // For example, 14 digits give 99999999999999.
    for (int i = 0; i < digits; ++i)
        largest = largest * 10 + 9;
    return largest;
}

// Named as the schema names its indexes: "ix", the table without its "tb", the column.
static QString indexName(const QString &table, const QString &column, const QString &what = {})
{
    // For example, tbOutPatient with IDNum gives ixOutPatientIDNum.
    const QString bare = table.startsWith(QLatin1String("tb"), Qt::CaseInsensitive) ? table.mid(2) : table;
    return QStringLiteral("ix%1%2%3").arg(bare, column, what);
}

QString lengthIndexName(const NumberPlace &place)
{
    return indexName(place.table.section(QLatin1Char('.'), 1), place.column, QStringLiteral("Length"));
}

void indexStoredNumbers(platform::DatabaseDef &db)
{
    QStringList columns;
    for (const StoredNumber &number : storedNumbers())
        columns << number.columns;
    for (const NumberPlace &place : numberPlaces(db, columns)) {
        const QString tableName = place.table.section(QLatin1Char('.'), 1);
        // The place came from db.tables, so this lookup finds its table.
        auto table = std::find_if(db.tables.begin(), db.tables.end(),
                                  [&](const platform::TableDef &t) { return t.name == tableName; });
        const auto begins = [&](const QStringList &key) {
            return !key.isEmpty() && key.first().compare(place.column, Qt::CaseInsensitive) == 0;
        };
        // A length index does not count as leading. A column that starts the primary key, such as
        // HospNum in tbMaster, gets no plain index.
        if (!begins(table->primaryKey)
            && std::none_of(table->indexes.cbegin(), table->indexes.cend(),
                            [&](const platform::IndexDef &index) { return begins(index.columns) && !index.byLength; }))
            table->indexes << platform::IndexDef{indexName(table->name, place.column), {place.column}};
        // Added for every place, even when a plain index exists.
        table->indexes << platform::IndexDef{lengthIndexName(place), {place.column}, false, {}, {}, true};
    }
}

}  // namespace server::schemas
