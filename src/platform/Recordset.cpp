/*
 * Holds a query's column names and rows in memory and answers lookups by column name or number, by
 * row number, or at the current position m_pos. The constructor builds a lower-case name-to-index
 * map once, so name lookups ignore case. Each value accessor goes through at(row, column), which
 * checks the row and the column and throws DbError when either is out of range. toText and
 * toDateTime turn stored values into text and date-times.
 */
#include "platform/Recordset.h"

#include <QDate>
#include <QDateTime>

namespace platform {

Recordset::Recordset(QStringList columns, QVector<QVector<QVariant>> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows))
{
    for (int i = 0; i < m_columns.size(); ++i) {
        // Keys are lower-cased so "ID" and "id" find the same column.
        const QString key = m_columns.at(i).toLower();
        if (!m_index.contains(key))  // the first of two equal names wins, as in a join
            m_index.insert(key, i);
    }
}

int Recordset::fieldIndex(const QString &name) const
{
    // Gives -1 for an unknown name; requireColumn turns that into a DbError.
    return m_index.value(name.toLower(), -1);
}

int Recordset::requireColumn(const QString &name) const
{
    const int column = fieldIndex(name);
    if (column < 0)
        throw DbError(QStringLiteral("Item cannot be found in the collection: column '%1'").arg(name));
    return column;
}

void Recordset::requireRow(int row) const
{
    if (row < 0 || row >= recordCount())
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
}

QVariant Recordset::value(const QString &name) const
{
    // Reads at the current position m_pos and throws when it lies outside the rows.
    return at(m_pos, requireColumn(name));
}

QVariant Recordset::value(int column) const
{
    return at(m_pos, column);
}

QString Recordset::text(const QString &name) const
{
    return toText(value(name));
}

QVariant Recordset::at(int row, int column) const
{
    // The row is checked before the column, so a bad row gives the row message even when the
    // column is bad too.
    requireRow(row);
    if (column < 0 || column >= fieldCount())
        throw DbError(QStringLiteral("Item cannot be found in the collection: column %1").arg(column));
    return m_rows.at(row).at(column);
}

QVariant Recordset::at(int row, const QString &name) const
{
    return at(row, requireColumn(name));
}

QString Recordset::textAt(int row, const QString &name) const
{
    return toText(at(row, name));
}

QString toText(const QVariant &value)
{
    // A null or invalid value gives an empty string.
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        // Fixed formats keep the text the same whatever the locale.
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return value.toString();
    }
}

QDateTime toDateTime(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    // The formats are tried in order and the first valid parse wins; text matching none gives an
    // invalid QDateTime.
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                               "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd"}) {
        const QDateTime parsed = QDateTime::fromString(text, QString::fromLatin1(format));
        if (parsed.isValid())
            return parsed;
    }
    return {};
}

}  // namespace platform
