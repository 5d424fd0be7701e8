#include "server/schema/StoredNumbers.h"

#include <QRegularExpression>
#include <algorithm>

namespace server::schemas {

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
        if (filledByTriggers(db, table.name))
            continue;
        for (const platform::ColumnDef &column : table.columns)
            if (columns.contains(column.name, Qt::CaseInsensitive))
                places.push_back({db.name + QLatin1Char('.') + table.name, column.name});
    }
    return places;
}

void indexStoredNumbers(platform::DatabaseDef &db)
{
    QStringList columns;
    for (const StoredNumber &number : storedNumbers())
        columns << number.columns;
    for (const NumberPlace &place : numberPlaces(db, columns)) {
        const QString tableName = place.table.section(QLatin1Char('.'), 1);
        auto table = std::find_if(db.tables.begin(), db.tables.end(),
                                  [&](const platform::TableDef &t) { return t.name == tableName; });
        const auto begins = [&](const QStringList &key) {
            return !key.isEmpty() && key.first().compare(place.column, Qt::CaseInsensitive) == 0;
        };
        if (begins(table->primaryKey)
            || std::any_of(table->indexes.cbegin(), table->indexes.cend(),
                           [&](const platform::IndexDef &index) { return begins(index.columns); }))
            continue;
        // Named as the schema names its indexes: "ix", the table without its "tb", the column.
        const QString bare = table->name.startsWith(QLatin1String("tb"), Qt::CaseInsensitive) ? table->name.mid(2) : table->name;
        table->indexes << platform::IndexDef{QStringLiteral("ix%1%2").arg(bare, place.column), {place.column}};
    }
}

}  // namespace server::schemas
