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
    for (const RecordColumn &c : columns)
        if (c.def.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

platform::TableDef RecordDef::tableDef() const
{
    platform::TableDef t;
    t.name = table;
    for (const RecordColumn &c : columns)
        t.columns << c.def;
    t.primaryKey = primaryKey;
    return t;
}

}  // namespace server::records
