/*
 * RecordBuilder numbers columns from 1 in the order they are added. A placeholder takes a number
 * but is marked not kept, and unnumbered and own columns get position 0. take() hands over the
 * finished RecordDef. From it, tableDef() makes the schema table without placeholders, and
 * rowTable() describes the same table for saving a row by column name. For a per-request record,
 * both add the request slip to the key.
 */
#include "server/records/Record.h"

namespace server::records {

QStringList RecordDef::columnNames() const
{
    QStringList out;
    for (const RecordColumn &c : columns)
        out << c.def.name;
    return out;
}

const RecordColumn *RecordDef::column(const QString &name) const
{
    // The write order is searched before the own columns, so a name present in both lists resolves
    // to its numbered column.
    for (const QList<RecordColumn> *list : {&columns, &own})
        for (const RecordColumn &c : *list)
            if (c.def.name.compare(name, Qt::CaseInsensitive) == 0)
                return &c;
    return nullptr;
}

platform::TableDef RecordDef::tableDef() const
{
    platform::TableDef t;
    t.name = table;
    for (const RecordColumn &c : columns)
        if (c.kept)
            t.columns << c.def;
    for (const RecordColumn &c : own)
        t.columns << c.def;
    t.primaryKey = primaryKey;
    if (perRequest) {
        // A per-request table gets TransNum (text, width 20, default '') and Revision (integer,
        // default 0) at its end, and its key grows from, for example, IDNum to IDNum plus
        // TransNum.
        t.columns << platform::ColumnDef{QString::fromLatin1(kRequestSlipColumn), platform::ColType::Text, 20, true,
                                         QStringLiteral("''")}
                  << platform::ColumnDef{QString::fromLatin1(kRevisionColumn), platform::ColType::Int, 0, true,
                                         QStringLiteral("0")};
        t.primaryKey << QString::fromLatin1(kRequestSlipColumn);
    }
    return t;
}

platform::fields::RowTable RecordDef::rowTable() const
{
    platform::fields::RowTable t;
    t.database = database;
    t.table = table;
    for (const RecordColumn &c : columns)
        if (c.keyOnInsert)
            t.insertColumns << c.def.name;
    t.primaryKey = primaryKey;
    if (perRequest)
        t.primaryKey << QString::fromLatin1(kRequestSlipColumn);
    // A key column absent from the insert columns is added, compared without regard to case, so
    // IDNum already marked keyOnInsert is not listed twice.
    for (const QString &k : t.primaryKey)
        if (!t.insertColumns.contains(k, Qt::CaseInsensitive))
            t.insertColumns << k;
    if (perRequest)
        t.revision = QString::fromLatin1(kRevisionColumn);
    t.column = [this](const QString &name) -> const platform::ColumnDef * {
        const RecordColumn *c = column(name);
        return c ? &c->def : nullptr;
    };
    return t;
}

RecordBuilder::RecordBuilder(const QString &database, const QString &table, const QStringList &primaryKey)
{
    m_record.database = database;
    m_record.table = table;
    m_record.primaryKey = primaryKey;
}

void RecordBuilder::add(const platform::ColumnDef &def, bool keyOnInsert)
{
    // Pre-increment: the first column added gets position 1.
    m_record.columns << RecordColumn{def, ++m_position, keyOnInsert};
}

void RecordBuilder::texts(std::initializer_list<const char *> names)
{
    for (const char *name : names)
        add({QString::fromLatin1(name), platform::ColType::Text});
}

void RecordBuilder::placeholder(const char *name)
{
    // The placeholder uses up a number, so every later column keeps its place in the call.
    RecordColumn c{{QString::fromLatin1(name), platform::ColType::Text}, ++m_position, false};
    c.kept = false;
    m_record.columns << c;
}

void RecordBuilder::unnumbered(const platform::ColumnDef &def)
{
    m_record.columns << RecordColumn{def, 0, false};
}

void RecordBuilder::own(const platform::ColumnDef &def)
{
    m_record.own << RecordColumn{def, 0, false};
}

}  // namespace server::records
