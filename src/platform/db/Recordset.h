#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <stdexcept>

namespace platform {

// Raised by the database layer for every failure: a statement the engine
// refuses, an unknown procedure, a column that is not in a recordset. The
// message is what a window shows; for a failure of the engine that the user
// can act on (busy, read-only, full, unreachable, a value the field cannot
// hold) it says what happened and what to do in words, and the engine's
// own text is kept in detail() for the log.
class DbError : public std::runtime_error {
public:
    enum class Kind {
        Statement,       // the statement was refused (a fault of the program or its data)
        Busy,            // another workstation holds a lock: try again
        Conflict,        // deadlock or serialization failure: try again
        ReadOnly,        // the database cannot be written
        Full,            // the disk is full
        Unreadable,      // the files could not be read or written (disk or network)
        ConnectionLost,  // the server link broke; it was opened again
        Unreachable,     // the server cannot be reached
        BadValue,        // a value its field cannot hold
        ChangedElsewhere,  // a save refused: another workstation stored the row since the window read it;
                           // trying again is refused again, the window must be opened again
        CommitUnknown,     // the link broke during a save's commit and the server could not yet say whether it
                           // stored it; the next save asks first and never stores it twice
        StoredBefore,      // a save refused, nothing stored: the earlier save whose commit the link cut was
                           // stored after all
    };
    explicit DbError(const QString &message, const QString &statement = {}, Kind kind = Kind::Statement,
                     const QString &detail = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_statement(statement), m_kind(kind),
          m_detail(detail) {}
    QString message() const { return m_message; }
    QString statement() const { return m_statement; }
    Kind kind() const { return m_kind; }
    QString detail() const { return m_detail; }
    // True when the same step may simply be tried again.
    bool canRetry() const
    {
        return m_kind == Kind::Busy || m_kind == Kind::Conflict || m_kind == Kind::ConnectionLost
               || m_kind == Kind::Unreachable;
    }
    // True when the failure does not mean that nothing was stored: a save
    // whose commit may have reached the server, or one stored before.
    bool mayHaveStored() const { return m_kind == Kind::CommitUnknown || m_kind == Kind::StoredBefore; }

private:
    QString m_message;
    QString m_statement;
    Kind m_kind;
    QString m_detail;
};

// Whether a step failed because the server link broke or the server cannot
// be reached, a save's commit among them (DbError::mayHaveStored: whether it
// was stored not yet known, or stored after all). The windows say such a
// failure in the link's own words, which say what became of the step; it is
// never taken for a refusal of what the step was doing (a counter's draw, a
// charge line).
bool linkDown(const std::exception &e);

// A save's failure as its window says it: `lead` (the window's "Data NOT
// saved: ") and the failure's words, but the words alone where the save may
// have been stored (DbError::mayHaveStored), which say what became of it.
QString saveRefusal(const QString &lead, const std::exception &e);

// A start that ends because a step of it failed, in that step's words
// (`step`: "The hospital record could not be read"; `where`: the server as
// DbConfig::describe gives it). A server away or a link broken is said as
// such: the layer's own words would speak of a window that keeps its
// entries and of saving again, and at a start there is none.
QString startRefusal(const QString &step, const std::exception &e, const QString &where);

// Rows of a query, kept after the query has ended. Walks like a client-side
// cursor (EOF/BOF, MoveNext, ...); columns are found by name without regard
// to case, since the engines disagree on the case of the names they return.
// Values are kept as the engine gave them (text as UTF-8 in one buffer) and
// become QVariants when read, so listing a thousand rows costs little more
// than the engine's own work.
class Recordset {
public:
    Recordset() = default;
    Recordset(QStringList columns, const QVector<QVector<QVariant>> &rows);
    explicit Recordset(QStringList columns);

    // Filling, a value at a time, left to right and row after row.
    void addNull() { m_cells.append({Cell::Null, 0, {0}}); }
    void addInt(qint64 value);
    void addReal(double value);
    void addText(const char *utf8, int size) { addBytes(Cell::Text, utf8, size); }
    void addBlob(const char *data, int size) { addBytes(Cell::Blob, data, size); }
    void addValue(const QVariant &value);

    int recordCount() const { return fieldCount() ? int(m_cells.size() / fieldCount()) : 0; }
    int fieldCount() const { return int(m_columns.size()); }
    const QStringList &columns() const { return m_columns; }
    QString fieldName(int column) const { return m_columns.value(column); }
    int fieldIndex(const QString &name) const;  // -1 when absent
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    bool eof() const { return m_pos >= recordCount(); }
    bool bof() const { return m_pos < 0 || recordCount() == 0; }
    bool isEmpty() const { return recordCount() == 0; }
    int position() const { return m_pos; }
    void moveFirst() { m_pos = 0; }
    void moveLast() { m_pos = recordCount() - 1; }
    void moveNext() { if (m_pos < recordCount()) ++m_pos; }
    void movePrevious() { if (m_pos >= 0) --m_pos; }
    void moveTo(int row) { m_pos = row; }

    // Current row. Throws DbError on an unknown column or outside the rows.
    QVariant value(const QString &name) const;
    QVariant value(int column) const;
    // Current row as text; a null reads as an empty text.
    QString text(const QString &name) const;
    bool isNull(const QString &name) const { return value(name).isNull(); }

    // Any row, by index.
    QVariant at(int row, int column) const;
    QVariant at(int row, const QString &name) const;
    QString textAt(int row, const QString &name) const;
    QVector<QVariant> row(int row) const;

private:
    struct Cell {
        enum Kind : quint32 { Null, Int, Real, Text, Blob, Other };
        Kind kind;
        quint32 size;  // Text, Blob: bytes
        union {
            qint64 integer;
            double real;
            qint64 offset;  // Text, Blob: into m_bytes; Other: into m_others
        };
    };
    void addBytes(Cell::Kind kind, const char *data, int size);
    QVariant cellValue(const Cell &cell) const;
    int requireColumn(const QString &name) const;
    void requireRow(int row) const;

    QStringList m_columns;
    QHash<QString, int> m_index;  // lower-cased name -> column
    QVector<Cell> m_cells;        // row after row
    QByteArray m_bytes;
    QVector<QVariant> m_others;   // values of other types (dates, ...)
    int m_pos = 0;
};

// Text of a value as the windows show it: null and invalid values are empty.
QString toText(const QVariant &value);
// A stored date or date-time, whether the engine returned it typed or as
// text; an invalid QDateTime for null or unreadable values.
QDateTime toDateTime(const QVariant &value);

}  // namespace platform
