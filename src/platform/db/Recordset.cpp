/*
 * Turns database failures into the words a window or a start shows, and keeps query results as a
 * flat vector of typed cells, row after row. Text and blob bytes share one buffer and other values
 * one list, each cell holding an offset into them. A constructor or the add calls fill the cells
 * left to right; row, at and value check the row and column, throwing DbError outside them, and
 * only then turn a cell into a QVariant.
 */
#include "platform/db/Recordset.h"

#include <QDate>
#include <QDateTime>

namespace platform {

bool linkDown(const std::exception &e)
{
    // Any exception that is not a DbError counts as a refusal, never as a broken link.
    const auto *failure = dynamic_cast<const DbError *>(&e);
    return failure
           && (failure->kind() == DbError::Kind::ConnectionLost || failure->kind() == DbError::Kind::Unreachable
               || failure->mayHaveStored());
}

QString startRefusal(const QString &step, const std::exception &e, const QString &where)
{
    const QString what = step.isEmpty() ? QStringLiteral("The program could not start") : step;
    // The link case names the server but not the engine's words, which would speak of saving
    // again.
    if (linkDown(e))
        return QStringLiteral("%1: the database server cannot be reached, or the connection to it broke (%2): it may be "
                              "stopped or restarting, or the network is down.\nThe program ends now; start it again in a "
                              "moment.")
            .arg(what, where);
    const auto *failure = dynamic_cast<const DbError *>(&e);
    return QStringLiteral("%1:\n%2\nThe program ends now.")
        .arg(what, failure ? failure->message() : QString::fromUtf8(e.what()));
}

QString saveRefusal(const QString &lead, const std::exception &e)
{
    const auto *failure = dynamic_cast<const DbError *>(&e);
    if (!failure)
        return lead + QString::fromUtf8(e.what());
    // When the save may have been stored, the lead is dropped: it would say nothing was saved,
    // which may be untrue.
    return failure->mayHaveStored() ? failure->message() : lead + failure->message();
}

Recordset::Recordset(QStringList columns) : m_columns(std::move(columns))
{
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString key = m_columns.at(i).toLower();
        if (!m_index.contains(key))  // the first of two equal names wins, as in a join
            m_index.insert(key, i);
    }
}

Recordset::Recordset(QStringList columns, const QVector<QVector<QVariant>> &rows) : Recordset(std::move(columns))
{
    m_cells.reserve(rows.size() * m_columns.size());
    // row.value(c) gives a null QVariant past a short row's end, and columns past fieldCount are
    // ignored, so each row adds exactly fieldCount cells and recordCount stays cells divided by
    // fieldCount.
    for (const QVector<QVariant> &row : rows)
        for (int c = 0; c < m_columns.size(); ++c)
            addValue(row.value(c));
}

void Recordset::addInt(qint64 value)
{
    Cell cell{Cell::Int, 0, {}};
    cell.integer = value;
    m_cells.append(cell);
}

void Recordset::addReal(double value)
{
    Cell cell{Cell::Real, 0, {}};
    cell.real = value;
    m_cells.append(cell);
}

void Recordset::addBytes(Cell::Kind kind, const char *data, int size)
{
    // A negative size is kept as zero bytes, so the cell and the buffer agree.
    Cell cell{kind, quint32(qMax(size, 0)), {}};
    // The offset is taken before the append, so it points at this value's first byte.
    cell.offset = m_bytes.size();
    m_bytes.append(data, qMax(size, 0));
    m_cells.append(cell);
}

void Recordset::addValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid()) {
        addNull();
        return;
    }
    // Int and LongLong become Int cells and a string its UTF-8 bytes; every other type, a byte
    // array among them, is kept whole in m_others.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        addInt(value.toLongLong());
        return;
    case QMetaType::Double:
        addReal(value.toDouble());
        return;
    case QMetaType::QString: {
        const QByteArray utf8 = value.toString().toUtf8();
        addText(utf8.constData(), int(utf8.size()));
        return;
    }
    default: {
        Cell cell{Cell::Other, 0, {}};
        cell.offset = m_others.size();
        m_others.append(value);
        m_cells.append(cell);
    }
    }
}

QVariant Recordset::cellValue(const Cell &cell) const
{
    switch (cell.kind) {
    case Cell::Null: return {};
    case Cell::Int: return qlonglong(cell.integer);
    case Cell::Real: return cell.real;
    case Cell::Text: return QString::fromUtf8(m_bytes.constData() + cell.offset, cell.size);
    case Cell::Blob: return QByteArray(m_bytes.constData() + cell.offset, cell.size);
    case Cell::Other: return m_others.at(cell.offset);
    }
    return {};
}

QVector<QVariant> Recordset::row(int row) const
{
    requireRow(row);
    QVector<QVariant> values;
    values.reserve(fieldCount());
    for (int c = 0; c < fieldCount(); ++c)
        values.append(cellValue(m_cells.at(row * fieldCount() + c)));
    return values;
}

int Recordset::fieldIndex(const QString &name) const
{
    // The key is lower-cased as in the constructor, so "PatientID" and "patientid" find the same
    // column.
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
    // A cursor moved past the last row (eof) or before the first (bof) holds a row outside this
    // range, so value() there throws rather than reading a neighbouring cell.
    if (row < 0 || row >= recordCount())
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
}

QVariant Recordset::value(const QString &name) const
{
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
    requireRow(row);
    if (column < 0 || column >= fieldCount())
        throw DbError(QStringLiteral("Item cannot be found in the collection: column %1").arg(column));
    return cellValue(m_cells.at(row * fieldCount() + column));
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
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        // A fixed pattern keeps the text the same whatever the locale.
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
    // Formats are tried in order and the first valid parse wins; a text of the date alone matches
    // only the last one and reads as its midnight.
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                               "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd"}) {
        const QDateTime parsed = QDateTime::fromString(text, QString::fromLatin1(format));
        if (parsed.isValid())
            return parsed;
    }
    // Text in none of these forms gives an invalid QDateTime, as a null does.
    return {};
}

}  // namespace platform
