/*
 * UpdatableRow reads at most one row of a table, found by key columns, and keeps it together with
 * writes queued against it until they are stored in one transaction. open() reads the row and its
 * column list; addNew() switches to inserting a row with the table's insert keys; setValue() and
 * setField() queue values by column index; update() inserts if new, then updates the queued
 * columns and, with a revision column, raises the revision only where it still holds the value
 * that was read. cancelUpdate() drops the queued writes and close() resets everything. Writes need
 * an open table with a row read or addNew() called first.
 */
#include "platform/fields/UpdatableRow.h"

#include "platform/db/Database.h"

namespace platform::fields {

namespace {

// Builds "database.table" for statement text and throws DbError when either part is not an
// identifier, so open(), update() and refreshColumns() fail before any SQL runs.
QString qualified(const RowTable &table)
{
    // Only the table's own identifiers are ever put into statement text.
    if (!isIdentifier(table.database) || !isIdentifier(table.table))
        throw DbError(QStringLiteral("Not a table name: %1").arg(table.qualifiedTable()));
    return table.database + QLatin1Char('.') + table.table;
}

}  // namespace

bool UpdatableRow::open(Database &db, const RowTable &table, const QList<Key> &where, QString *error)
{
    // Earlier state is dropped first; on any failure, a bad key column included, state is closed
    // again, the error text is set and false returned.
    close();
    try {
        QStringList conditions;
        QVariantList params;
        for (const Key &k : where) {
            if (!isIdentifier(k.column))
                throw DbError(QStringLiteral("Not a column name: %1").arg(k.column));
            conditions << k.column + QStringLiteral(" = ?");
            params << k.value;
        }
        QString sql = QStringLiteral("SELECT * FROM %1").arg(qualified(table));
        if (!conditions.isEmpty())
            sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        // Only the first matching row is kept; with several matches the database decides which one
        // comes back.
        sql += QStringLiteral(" LIMIT 1");
        const Recordset rs = db.query(sql, params);
        m_db = &db;
        m_table = table;
        m_where = where;
        m_columns = rs.columns();
        m_hasRow = !rs.isEmpty();
        // With no row found the table stays open with a row of nulls, so value() reads null and
        // setValue() throws until addNew().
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

void UpdatableRow::addNew()
{
    // Discards the row that was read and any queued writes; update() will insert before it
    // updates.
    if (!m_open)
        return;
    m_new = true;
    m_hasRow = false;
    m_row = QVector<QVariant>(m_columns.size());
    m_pending.clear();
}

int UpdatableRow::columnIndex(const QString &name) const
{
    // Matches trimmed and case-insensitive, so " hospnum" finds "HospNum"; the first match wins
    // and -1 means no such column.
    const QString wanted = name.trimmed();
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant UpdatableRow::value(const QString &name) const
{
    const int index = columnIndex(name);
    if (index < 0)
        return {};
    // Queued writes shadow the row as read; setValue() keeps one entry per column, so the first
    // entry found is the only one.
    for (auto it = m_pending.crbegin(); it != m_pending.crend(); ++it)
        if (it->first == index)
            return it->second;
    return m_row.value(index);
}

void UpdatableRow::setValue(const QString &name, const QVariant &value)
{
    if (!m_open || (!m_hasRow && !m_new))
        throw DbError(QStringLiteral("No current row to write %1 into").arg(name.trimmed()));
    const int index = columnIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("No such column in %1:").arg(m_table.qualifiedTable()));
    // A second write to a column replaces the first in place, so the queued order is that of each
    // column's first write.
    for (auto &p : m_pending)
        if (p.first == index) {
            p.second = value;
            return;
        }
    m_pending.append({index, value});
}

QStringList UpdatableRow::pendingColumns() const
{
    QStringList out;
    for (const auto &p : m_pending)
        out << m_columns.at(p.first);
    return out;
}

QStringList UpdatableRow::rowKeyColumns() const
{
    // The primary key, else open()'s key columns: with keys {HospNum, ExamNo} and no primary key,
    // the row is found by "HospNum = ? AND ExamNo = ?".
    if (!m_table.primaryKey.isEmpty())
        return m_table.primaryKey;
    QStringList out;
    for (const Key &k : m_where)
        out << k.column;
    return out;
}

QString UpdatableRow::revision() const
{
    // The revision of the row as read or last stored; empty with no row, no revision column
    // configured, or that column absent.
    if (!m_open || !m_hasRow || m_table.revision.isEmpty())
        return QString();
    const int index = columnIndex(m_table.revision);
    return index < 0 ? QString() : toText(m_row.value(index)).trimmed();
}

void UpdatableRow::expectRevision(const QString &opened)
{
    // Stays in force until an update() that stores or close(); update() then refuses a row stored
    // or changed since this revision was shown.
    m_expecting = true;
    m_expected = opened.trimmed();
}

bool UpdatableRow::update(QString *error)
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
        for (const Key &k : m_where)
            if (k.column.compare(column, Qt::CaseInsensitive) == 0)
                return k.value;
        return v;
    };
    // Reset on every attempt, so callers read the outcome of this call alone.
    m_changedElsewhere = false;
    m_mayHaveStored = false;
    int revisionIndex = -1;
    qint64 newRevision = 0;
    try {
        const QString table = qualified(m_table);
        const QStringList keyColumns = rowKeyColumns();
        QStringList keyConditions;
        QVariantList keyParams;
        for (const QString &column : keyColumns) {
            const int index = columnIndex(column);
            if (index < 0)
                throw DbError(QStringLiteral("The table %1 has no key column %2").arg(table, column));
            keyConditions << m_columns.at(index) + QStringLiteral(" = ?");
            // The stored key, not a new value set for it, finds the row.
            keyParams << (m_new ? keyValue(column) : m_row.value(index));
        }
        const QString keyWhere = keyConditions.join(QStringLiteral(" AND "));
        revisionIndex = m_table.revision.isEmpty() ? -1 : columnIndex(m_table.revision);
        if (!m_table.revision.isEmpty() && revisionIndex < 0)
            throw DbError(QStringLiteral("The table %1 has no column %2").arg(table, m_table.revision));
        // Marks m_changedElsewhere and builds a ChangedElsewhere error; whileSaving tells a clash
        // met by the statements from one found against the expected revision.
        const auto refuse = [this](const char *what, bool whileSaving) {
            m_changedElsewhere = true;
            return DbError(QStringLiteral("It was %1 at another workstation %2. Nothing was saved: open it again "
                                          "to see what is stored now.")
                               .arg(QLatin1String(what), whileSaving ? QStringLiteral("while this one was being saved")
                                                                     : QStringLiteral("since this window was opened")),
                           QString(), DbError::Kind::ChangedElsewhere);
        };
        // The row as open() read it against the one the window showed.
        const QVariant read = m_hasRow && revisionIndex >= 0 ? m_row.value(revisionIndex) : QVariant();
        // Checked only when the table has a revision column; without one, expectRevision() has no
        // effect.
        if (revisionIndex >= 0 && m_expecting) {
            if (m_expected.isEmpty() && m_hasRow)
                throw refuse("stored", false);
            if (!m_expected.isEmpty() && (!m_hasRow || toText(read).trimmed() != m_expected))
                throw refuse("changed", false);
        }
        // A save stored since open() read the row is never overwritten: the
        // insert gives way to a row stored meanwhile, the update touches
        // only the revision read.
        Transaction tx(*m_db);
        if (m_new) {
            QStringList names, marks;
            QVariantList params;
            for (const QString &column : m_table.insertColumns) {
                const int index = columnIndex(column);
                if (index < 0)
                    throw DbError(QStringLiteral("The table %1 has no key column %2").arg(table, column));
                names << m_columns.at(index);
                marks << QStringLiteral("?");
                params << keyValue(column);
            }
            QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            // With a revision and a primary key, a row inserted elsewhere after open() makes the
            // insert touch nothing, and the save is refused instead of updating that row;
            // unguarded, the count is not checked.
            const bool guarded = revisionIndex >= 0 && !m_table.primaryKey.isEmpty();
            if (guarded)
                insert += QStringLiteral(" ON CONFLICT (%1) DO NOTHING").arg(m_table.primaryKey.join(QStringLiteral(", ")));
            if (m_db->exec(insert, params) != 1 && guarded)
                throw refuse("stored", true);
        }
        // The update runs even with nothing queued when there is a revision, so every save raises
        // it.
        if (!m_pending.isEmpty() || revisionIndex >= 0) {
            QStringList sets;
            QVariantList params;
            for (const auto &p : m_pending) {
                if (p.first == revisionIndex)
                    continue;  // counted below, never set
                sets << m_columns.at(p.first) + QStringLiteral(" = ?");
                params << p.second;
            }
            QString where = keyWhere;
            params << keyParams;
            if (revisionIndex >= 0) {
                const QString column = m_columns.at(revisionIndex);
                // COALESCE counts a null revision as 0; with 4 read, the statement adds "AND Rev =
                // ?" with 4, and both the column and newRevision become 5; a new row gets 1.
                sets << QStringLiteral("%1 = COALESCE(%1, 0) + 1").arg(column);
                if (!m_new) {
                    where += QStringLiteral(" AND %1 = ?").arg(column);
                    params << read;
                }
                // Mirrors the statement so m_row matches the stored row without reading it again;
                // text that is not a number counts as 0.
                newRevision = (m_new ? 0 : toText(read).trimmed().toLongLong()) + 1;
            }
            const int touched = m_db->exec(
                QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")), where), params);
            // With a revision on an existing row, another save has raised it since the read;
            // otherwise the key found no single row.
            if (touched != 1) {
                if (revisionIndex >= 0 && !m_new)
                    throw refuse("changed", true);
                throw DbError(QStringLiteral("The row to store was not found in %1").arg(table));
            }
        }
        // The save's name is written inside the same transaction, so it commits with the row or
        // not at all.
        if (m_saveName.named())
            m_db->nameSave(m_saveName);
        tx.commit();
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromStdString(e.what());
        const auto *failure = dynamic_cast<const DbError *>(&e);
        // Only a DbError can report that a commit whose outcome is unknown may have stored; any
        // other failure leaves this false.
        m_mayHaveStored = failure && failure->mayHaveStored();
        return false;
    }
    // Once committed, the queued values become the row, which now exists, so the next update() is
    // a guarded UPDATE at the new revision.
    for (const auto &p : m_pending)
        m_row[p.first] = p.second;
    m_pending.clear();
    if (revisionIndex >= 0)
        m_row[revisionIndex] = newRevision;
    m_new = false;
    m_hasRow = true;
    m_expecting = false;
    return true;
}

void UpdatableRow::cancelUpdate()
{
    m_pending.clear();
    // A discarded new row leaves m_hasRow false, so writes throw until open() or addNew() again.
    if (m_new) {
        m_new = false;
        m_row = QVector<QVariant>(m_columns.size());
    }
}

void UpdatableRow::close()
{
    // open() calls this first; the expectation and the save's name go too, so neither carries over
    // to another row.
    m_db = nullptr;
    m_table = RowTable();
    m_where.clear();
    m_columns.clear();
    m_row.clear();
    m_pending.clear();
    m_open = false;
    m_hasRow = false;
    m_new = false;
    m_expecting = false;
    m_expected.clear();
    m_changedElsewhere = false;
    m_saveName = SaveName();
}

void UpdatableRow::refreshColumns()
{
    if (!m_open)
        return;
    // "WHERE 1 = 0" returns no rows, only the current column list; values are copied by name into
    // their new positions, and columns no longer present lose theirs.
    const Recordset rs =
        m_db->query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(qualified(m_table)));
    QVector<QVariant> row(rs.columns().size());
    for (int i = 0; i < rs.columns().size(); ++i) {
        const int old = columnIndex(rs.columns().at(i));
        if (old >= 0)
            row[i] = m_row.value(old);
    }
    // Pending changes keep their columns: map them onto the new positions.
    QList<QPair<int, QVariant>> pending;
    for (const auto &p : m_pending) {
        // Each queued write follows its column's stored name; one whose column is gone is dropped.
        const int moved = rs.columns().indexOf(m_columns.at(p.first));
        if (moved >= 0)
            pending.append({moved, p.second});
    }
    m_columns = rs.columns();
    m_row = row;
    m_pending = pending;
}


bool UpdatableRow::setField(const QString &name, const QVariant &value, const std::function<void(const QString &)> &log)
{
    const QString column = name.trimmed();
    // Text is trimmed, so "  abc " is stored as "abc".
    QVariant stored = value;
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString().trimmed();
        stored = text.isNull() ? QStringLiteral("") : text;  // a text column never gets null from a text
    }
    try {
        setValue(column, stored);
        return true;
    } catch (const std::exception &e) {
        if (log)
            log(QString::fromStdString(e.what()) + QStringLiteral(" missing ") + column
                + QStringLiteral(", adding it. try save again later."));
        addMissingColumn(column);
        return false;
    }
}

void UpdatableRow::addMissingColumn(const QString &name)
{
    // Needs the table's column lookup; a name it does not define is never added.
    if (!m_open || !m_table.column)
        return;
    // Only a column of the table itself, with its own type, may be added.
    const ColumnDef *column = m_table.column(name.trimmed());
    if (!column)
        return;
    // Errors end here, leaving the columns as they were; the caller has already logged the field
    // that could not be set.
    try {
        addColumn(*m_db, m_table.database, m_table.table, *column);
        refreshColumns();
    } catch (const std::exception &) {
        // The save reports the field that could not be set; a column that
        // cannot be added changes nothing more.
    }
}

}  // namespace platform::fields
