#include "platform/db/PostgresDialect.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QSqlDatabase>
#include <cctype>
#include <cmath>
#include <vector>
#include <libpq-fe.h>

#include "platform/db/Recordset.h"

namespace platform {

QByteArray numberedParameters(const QByteArray &sql)
{
    QByteArray text;
    text.reserve(sql.size() + 16);
    char quote = 0;
    int n = 0;
    for (const char ch : sql) {
        if (quote) {
            if (ch == quote)
                quote = 0;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
        } else if (ch == '?') {
            text += '$' + QByteArray::number(++n);
            continue;
        }
        text += ch;
    }
    return text;
}

namespace {

// True when `sql` holds more than one statement: a ";" outside quotes with
// more than blanks after it.
bool severalStatements(const QByteArray &sql)
{
    char quote = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const char ch = sql.at(i);
        if (quote) {
            if (ch == quote)
                quote = 0;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
        } else if (ch == ';') {
            for (qsizetype j = i + 1; j < sql.size(); ++j)
                if (!std::isspace(static_cast<unsigned char>(sql.at(j))))
                    return true;
            return false;
        }
    }
    return false;
}

// A value as the text the server reads for a parameter; false for a type
// whose text Qt's driver gives otherwise (time stamps, bytes, ...).
bool parameterText(const QVariant &value, QByteArray &text, bool &isNull)
{
    isNull = value.isNull() || !value.isValid();
    if (isNull)
        return true;
    switch (value.typeId()) {
    case QMetaType::QString: text = value.toString().toUtf8(); return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short: text = QByteArray::number(value.toLongLong()); return true;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort: text = QByteArray::number(value.toULongLong()); return true;
    case QMetaType::Bool: text = value.toBool() ? "true" : "false"; return true;
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return false;
        text = QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
        return true;
    }
    case QMetaType::QDate:
        if (!value.toDate().isValid())
            return false;
        text = value.toDate().toString(Qt::ISODate).toLatin1();
        return true;
    default: return false;
    }
}

}  // namespace

namespace postgres {

// A lost link is left to Qt's path, which opens it again (false);
// anything else is the engine's refusal.
bool Result::failed(const SqlDialect &dialect, const QSqlDatabase &handle, const QString &sql) const
{
    const QString state = sqlState();
    if (dialect.connectionLost(handle, state))
        return false;
    const QString text = QString::fromUtf8(m_result ? PQresultErrorMessage(m_result) : "").trimmed();
    throw dialect.failure(text, state, sql);
}

// The rows, each value of the type Qt's driver makes of its column's.
void Result::read(Recordset &out) const
{
    const int columns = PQnfields(m_result), rows = PQntuples(m_result);
    QStringList names;
    std::vector<Oid> types(columns);
    for (int c = 0; c < columns; ++c) {
        names << QString::fromUtf8(PQfname(m_result, c));
        types[c] = PQftype(m_result, c);
    }
    out = Recordset(names);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            addValue(out, r, c, types[c]);
}

void Result::addValue(Recordset &out, int row, int column, Oid type) const
{
    if (PQgetisnull(m_result, row, column)) {
        out.addNull();
        return;
    }
    const char *text = PQgetvalue(m_result, row, column);
    const int size = PQgetlength(m_result, row, column);
    // The types' numbers, as the server's catalogue gives them.
    enum : Oid {
        Bool = 16, Bytea = 17, Int8 = 20, Int2 = 21, Int4 = 23, RegProc = 24, Xid = 28, Cid = 29, Float4 = 700, Float8 = 701,
        Numeric = 1700, Date = 1082, Time = 1083, Timestamp = 1114, TimestampTz = 1184, TimeTz = 1266
    };
    switch (type) {
    case Bool: out.addValue(QVariant(text[0] == 't')); return;
    case Int2:
    case Int4:
    case Int8: out.addInt(std::strtoll(text, nullptr, 10)); return;
    // Read by Qt's driver as a 32-bit number of the text's leading
    // digits (an oid as text).
    case RegProc:
    case Xid:
    case Cid: out.addInt(qint64(qint32(std::strtoll(text, nullptr, 10)))); return;
    case Float4:
    case Float8:
    case Numeric: {
        // The server writes the values that are no numbers as words.
        bool ok = false;
        double number = QByteArray::fromRawData(text, size).toDouble(&ok);
        if (!ok) {
            if (qstricmp(text, "NaN") == 0)
                number = qQNaN();
            else if (qstricmp(text, "Infinity") == 0)
                number = qInf();
            else if (qstricmp(text, "-Infinity") == 0)
                number = -qInf();
        }
        out.addReal(number);
        return;
    }
    case Date: out.addValue(QDate::fromString(QLatin1StringView(text, size), Qt::ISODate)); return;
    case Time:
    case TimeTz: out.addValue(QTime::fromString(QLatin1StringView(text, size), Qt::ISODate)); return;
    case Timestamp: out.addValue(QDateTime::fromString(QLatin1StringView(text, size), Qt::ISODate)); return;
    // In the workstation's local time, whatever the session's zone.
    case TimestampTz:
        out.addValue(QDateTime::fromString(QLatin1StringView(text, size), Qt::ISODate).toLocalTime());
        return;
    case Bytea: {
        size_t length = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
        out.addValue(QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(length)));
        PQfreemem(bytes);
        return;
    }
    default: out.addText(text, size);
    }
}

// Reads rows straight from libpq behind Qt's driver, on the same
// session (its transaction, its settings): each statement is prepared
// once on the server and its rows come whole, as values of the types
// Qt's driver gives, without the driver's row-by-row reading and its
// conversions. Values of other types than text, numbers, truth and
// dates, and a link that is gone, are left to Qt's driver (false), which
// also opens the link again.
bool PostgresDialect::nativeQuery(QSqlDatabase &handle, const QString &sql, const QVariantList &params, Recordset &out) const
{
    PGconn *conn = connectionOf(handle);
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return false;
    std::vector<QByteArray> texts(params.size());
    std::vector<const char *> values(params.size(), nullptr);
    QList<qsizetype> fractions;
    for (qsizetype i = 0; i < params.size(); ++i) {
        bool isNull = false;
        const QVariant value = bindValue(params.at(i));
        if (!parameterText(value, texts[i], isNull))
            return false;
        if (!isNull)
            values[i] = texts[i].constData();
        if (value.typeId() == QMetaType::Double && value.toDouble() != std::trunc(value.toDouble()))
            fractions << i;
    }
    if (params.isEmpty()) {
        // Run as it stands, as Qt's road runs it: the server prepares
        // neither its settings nor plans asked for. Of several
        // statements libpq gives the last one's rows, Qt's road the first's.
        const QByteArray text = sql.toUtf8();
        if (severalStatements(text))
            return false;
        const Result result(PQexec(conn, text.constData()));
        if (result.status() != PGRES_TUPLES_OK && result.status() != PGRES_COMMAND_OK)
            return result.failed(*this, handle, sql);
        result.read(out);
        return true;
    }
    if (conn != m_statementsOf) {
        // A new session (the link opened again) has none of them.
        m_statements.clear();
        m_valueTypes.clear();
        m_statementsOf = conn;
    }
    QByteArray name = m_statements.value(sql);
    const bool kept = !name.isEmpty();
    if (!kept) {
        if (m_statements.size() >= kKeptStatements)
            dropNativeStatements(conn);
        name = "ost_" + QByteArray::number(++m_statementCount);
        const Result prepared(PQprepare(conn, name.constData(), numberedParameters(sql.toUtf8()).constData(), 0, nullptr));
        if (prepared.status() != PGRES_COMMAND_OK)
            return prepared.failed(*this, handle, sql);
        m_statements.insert(sql, name);
    }
    if (!fractions.isEmpty() && fractionBoundToWholeNumber(conn, name, fractions))
        return false;
    const Result result(PQexecPrepared(conn, name.constData(), int(values.size()), values.data(), nullptr, nullptr, 0));
    if (result.status() != PGRES_TUPLES_OK && result.status() != PGRES_COMMAND_OK) {
        m_statements.remove(sql);
        if (connectionLost(handle, result.sqlState()))
            return false;
        // A kept statement may predate a change of its table made
        // elsewhere ("cached plan must not change result type"):
        // prepared afresh once before giving up, as Qt's path does.
        if (PQtransactionStatus(conn) == PQTRANS_IDLE) {
            PQclear(PQexec(conn, ("DEALLOCATE " + name).constData()));
            if (kept)
                return nativeQuery(handle, sql, params, out);
        }
        return result.failed(*this, handle, sql);
    }
    result.read(out);
    return true;
}

// Called as the session closes or is opened again, which ends its
// statements on the server: nothing is sent over a link that may be
// gone.
void PostgresDialect::forgetNativeStatements(bool sessionGoesOn) const
{
    // Only forgotten, they would stay prepared on a session that goes on
    // (after a schema change): dropped there while it can take it.
    if (sessionGoesOn && m_statementsOf && !m_statements.isEmpty() && PQstatus(m_statementsOf) == CONNECTION_OK
        && PQtransactionStatus(m_statementsOf) != PQTRANS_INERROR)
        dropNativeStatements(m_statementsOf);
    m_statements.clear();
    m_valueTypes.clear();
    m_statementsOf = nullptr;
}

// True when one of the values `fractions` (their places) is bound where
// the statement `name` wants a whole number: the server refuses a
// fraction's text there, where Qt's road rounds it. The types of a
// statement's values are asked once, the first time a fraction is bound.
bool PostgresDialect::fractionBoundToWholeNumber(PGconn *conn, const QByteArray &name, const QList<qsizetype> &fractions) const
{
    auto types = m_valueTypes.find(name);
    if (types == m_valueTypes.end()) {
        const Result described(PQdescribePrepared(conn, name.constData()));
        if (described.status() != PGRES_COMMAND_OK)
            return true;
        std::vector<Oid> oids(PQnparams(described.get()));
        for (int i = 0; i < int(oids.size()); ++i)
            oids[i] = PQparamtype(described.get(), i);
        types = m_valueTypes.insert(name, oids);
    }
    for (const qsizetype i : fractions) {
        const Oid type = i < qsizetype(types->size()) ? types->at(i) : 0;
        if (type == 20 || type == 21 || type == 23)  // int8, int2, int4
            return true;
    }
    return false;
}

// The kept statements dropped on the live session, in one round trip
// (inside a failed transaction the server refuses it, and they stay
// there unnamed until the session ends).
void PostgresDialect::dropNativeStatements(PGconn *conn) const
{
    QByteArray drop;
    for (const QByteArray &name : std::as_const(m_statements))
        drop += "DEALLOCATE " + name + ";";
    PQclear(PQexec(conn, drop.constData()));
    m_statements.clear();
    m_valueTypes.clear();
}

}  // namespace postgres
}  // namespace platform
