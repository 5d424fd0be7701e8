/*
 * Keeps one row of a record's table open for writing and stores it back, and routes the
 * examination save's field writes through the global gPhysicalExamRecordset. open reads the row by
 * equality on each key, setValue queues changes by column index, and update inserts a new row's
 * key columns, then applies every queued change in one UPDATE inside one transaction. When a
 * column is missing, Globals_SetField logs it, Globals_AddMissingColumn adds the record's column,
 * refreshColumns re-reads the layout, and gColumnAdded tells the save the value was not written.
 */
#include "seafarer/FieldWriter.h"

#include "platform/Database.h"
#include "platform/Schema.h"
#include "seafarer/Globals.h"
#include "server/records/Record.h"
#include "suite/CurrentUser.h"

seafarer::UpdatableRecord gPhysicalExamRecordset;
bool gColumnAdded = false;

namespace seafarer {

namespace {

QString qualified(const server::records::RecordDef &record)
{
    // Only the record's own identifiers are ever put into statement text.
    if (!platform::isIdentifier(record.database) || !platform::isIdentifier(record.table))
        throw platform::DbError(QStringLiteral("Not a table name: %1").arg(record.qualifiedTable()));
    // For database "exam" and table "pe" this gives "exam.pe"; the DbError above is caught by the
    // open or update that called it.
    return record.database + QLatin1Char('.') + record.table;
}

}  // namespace

bool UpdatableRecord::open(platform::Database &db, const server::records::RecordDef &record, const QList<Key> &where,
                           QString *error)
{
    close();
    try {
        QStringList conditions;
        QVariantList params;
        for (const Key &k : where) {
            // Only column names go into the text; each key value is bound as a parameter, in the
            // same order as its condition.
            if (!platform::isIdentifier(k.column))
                throw platform::DbError(QStringLiteral("Not a column name: %1").arg(k.column));
            conditions << k.column + QStringLiteral(" = ?");
            params << k.value;
        }
        QString sql = QStringLiteral("SELECT * FROM %1").arg(qualified(record));
        // With no keys there is no WHERE clause, so the table's first row is read.
        if (!conditions.isEmpty())
            sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        sql += QStringLiteral(" LIMIT 1");
        const platform::Recordset rs = db.query(sql, params);
        m_db = &db;
        m_record = &record;
        m_where = where;
        m_columns = rs.columns();
        m_hasRow = !rs.isEmpty();
        // Without a row, a row of nulls as wide as the columns lets value() return null for every
        // column.
        m_row = m_hasRow ? rs.row(0) : QVector<QVariant>(m_columns.size());
        m_open = true;
        return true;
    } catch (const std::exception &e) {
        close();
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
}

void UpdatableRecord::addNew()
{
    if (!m_open)
        return;
    m_new = true;
    m_hasRow = false;
    m_row = QVector<QVariant>(m_columns.size());
    m_pending.clear();
}

int UpdatableRecord::columnIndex(const QString &name) const
{
    // Matching ignores case and surrounding blanks: " patientid " finds the column "PatientID" as
    // the table spells it.
    const QString wanted = name.trimmed();
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant UpdatableRecord::value(const QString &name) const
{
    const int index = columnIndex(name);
    if (index < 0)
        return {};
    // A value set but not yet stored wins over the stored one; setValue keeps one entry per
    // column, so the first match is the only one.
    for (auto it = m_pending.crbegin(); it != m_pending.crend(); ++it)
        if (it->first == index)
            return it->second;
    return m_row.value(index);
}

void UpdatableRecord::setValue(const QString &name, const QVariant &value)
{
    // A field can be set only on a found row or after addNew; on an eof record this throws, which
    // Globals_SetField catches.
    if (!m_open || (!m_hasRow && !m_new))
        throw platform::DbError(QStringLiteral("No current row to write %1 into").arg(name.trimmed()));
    const int index = columnIndex(name);
    if (index < 0)
        throw platform::DbError(QStringLiteral("No such column in %1:").arg(m_record->qualifiedTable()));
    // Setting a column again replaces its pending value in place, so the column keeps the position
    // of its first set.
    for (auto &p : m_pending)
        if (p.first == index) {
            p.second = value;
            return;
        }
    m_pending.append({index, value});
}

QStringList UpdatableRecord::pendingColumns() const
{
    QStringList out;
    for (const auto &p : m_pending)
        out << m_columns.at(p.first);
    return out;
}

QStringList UpdatableRecord::insertColumns() const
{
    QStringList out;
    // Columns marked keyOnInsert come first, then each primary-key column not already listed,
    // compared without case.
    for (const server::records::RecordColumn &c : m_record->columns)
        if (c.keyOnInsert)
            out << c.def.name;
    for (const QString &k : m_record->primaryKey)
        if (!out.contains(k, Qt::CaseInsensitive))
            out << k;
    return out;
}

QStringList UpdatableRecord::rowKeyColumns() const
{
    if (!m_record->primaryKey.isEmpty())
        return m_record->primaryKey;
    QStringList out;
    for (const Key &k : m_where)
        out << k.column;
    return out;
}

bool UpdatableRecord::update(QString *error)
{
    if (!m_open || (!m_hasRow && !m_new)) {
        if (error)
            *error = QStringLiteral("No current row to store");
        return false;
    }
    // The key of the row: what the new row is given, else what the stored row holds.
    auto keyValue = [this](const QString &column) -> QVariant {
        const QVariant v = value(column);
        if (!v.isNull() || !m_new)
            return v;
        // An unset key column of a new row takes the value open() searched for: with the key IDNum
        // = "123", the insert writes 123 even if IDNum was never set.
        for (const Key &k : m_where)
            if (k.column.compare(column, Qt::CaseInsensitive) == 0)
                return k.value;
        return v;
    };
    try {
        const QString table = qualified(*m_record);
        platform::Transaction tx(*m_db);
        if (m_new) {
            QStringList names, marks;
            QVariantList params;
            // The insert writes only the key columns, so the UPDATE below sets every other field
            // the same way for a new row as for a found one.
            for (const QString &column : insertColumns()) {
                const int index = columnIndex(column);
                if (index < 0)
                    throw platform::DbError(QStringLiteral("The table %1 has no key column %2").arg(table, column));
                names << m_columns.at(index);
                marks << QStringLiteral("?");
                params << keyValue(column);
            }
            m_db->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                       params);
        }
        if (!m_pending.isEmpty()) {
            QStringList sets, conditions;
            QVariantList params;
            for (const auto &p : m_pending) {
                sets << m_columns.at(p.first) + QStringLiteral(" = ?");
                params << p.second;
            }
            // For a found row the WHERE values come from m_row, so a pending change to a key
            // column is written by SET while the old key still finds the row.
            for (const QString &column : rowKeyColumns()) {
                const int index = columnIndex(column);
                if (index < 0)
                    throw platform::DbError(QStringLiteral("The table %1 has no key column %2").arg(table, column));
                conditions << m_columns.at(index) + QStringLiteral(" = ?");
                // The stored key, not a new value set for it, finds the row.
                params << (m_new ? keyValue(column) : m_row.value(index));
            }
            const int touched = m_db->exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                               .arg(table, sets.join(QStringLiteral(", ")),
                                                    conditions.join(QStringLiteral(" AND "))),
                                           params);
            // Zero rows (the row gone meanwhile) and more than one (a key that is not unique) both
            // fail, and the commit is then never reached.
            if (touched != 1)
                throw platform::DbError(QStringLiteral("The row to store was not found in %1").arg(table));
        }
        tx.commit();
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    // Only after the commit are the pending values folded into the row, so a failed store leaves
    // them pending for another try.
    for (const auto &p : m_pending)
        m_row[p.first] = p.second;
    m_pending.clear();
    m_new = false;
    m_hasRow = true;
    return true;
}

void UpdatableRecord::cancelUpdate()
{
    m_pending.clear();
    // A found row keeps its stored values; a cancelled new row goes back to nulls with no current
    // row, which eof() then reports.
    if (m_new) {
        m_new = false;
        m_row = QVector<QVariant>(m_columns.size());
    }
}

void UpdatableRecord::close()
{
    m_db = nullptr;
    m_record = nullptr;
    m_where.clear();
    m_columns.clear();
    m_row.clear();
    m_pending.clear();
    m_open = false;
    m_hasRow = false;
    m_new = false;
}

void UpdatableRecord::refreshColumns()
{
    if (!m_open)
        return;
    const platform::Recordset rs =
        m_db->query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(qualified(*m_record)));
    QVector<QVariant> row(rs.columns().size());
    // Values already read follow their column by name to its new position; a newly added column
    // starts null.
    for (int i = 0; i < rs.columns().size(); ++i) {
        const int old = columnIndex(rs.columns().at(i));
        if (old >= 0)
            row[i] = m_row.value(old);
    }
    // Pending changes keep their columns: map them onto the new positions.
    QList<QPair<int, QVariant>> pending;
    for (const auto &p : m_pending) {
        // Here the name is matched exactly; a pending change whose column is gone is dropped.
        const int moved = rs.columns().indexOf(m_columns.at(p.first));
        if (moved >= 0)
            pending.append({moved, p.second});
    }
    m_columns = rs.columns();
    m_row = row;
    m_pending = pending;
}

}  // namespace seafarer

void Globals_SetField(const QString &name, const QVariant &value)
{
    const QString column = name.trimmed();
    QVariant stored = value;
    // Only text is trimmed; dates, numbers and nulls are stored as given.
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString().trimmed();
        stored = text.isNull() ? QStringLiteral("") : text;  // a text column never gets null from a text
    }
    try {
        // When this throws, the value is not written in this call; the column is added and
        // gColumnAdded tells the save to try again.
        gPhysicalExamRecordset.setValue(column, stored);
    } catch (const std::exception &e) {
        suite::currentUser().AddLog(QString::fromStdString(e.what()) + QStringLiteral(" missing ") + column
                                    + QStringLiteral(", adding it. try save again later."));
        Globals_AddMissingColumn(column);
        gColumnAdded = true;
    }
}

void Globals_AddMissingColumn(const QString &name)
{
    const server::records::RecordDef *record = gPhysicalExamRecordset.record();
    platform::Database *db = gPhysicalExamRecordset.database();
    if (!record || !db)
        return;
    // Only a column of the record itself, with its own type, may be added.
    const server::records::RecordColumn *column = record->column(name.trimmed());
    // A name the record does not define adds nothing, so only the record's own columns, with their
    // own types, reach the table.
    if (!column)
        return;
    try {
        platform::addColumn(*db, record->database, record->table, column->def);
        // Re-reading the columns lets the next setValue of this name find the added column.
        gPhysicalExamRecordset.refreshColumns();
    } catch (const std::exception &) {
        // The save reports the failed field through gColumnAdded; a column
        // that cannot be added changes nothing more.
    }
}
