#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVector>

#include "platform/db/Schema.h"

namespace platform {

// What the values of a statement go into, so that a value its field cannot
// hold is refused in words naming the field, alike on every engine (SQLite
// would store an over-long text; PostgreSQL refuses it without naming the
// column, and refuses a NUL character in any text).
class BoundValues {
public:
    // Makes the sizes of the tables' text columns known to every connection.
    static void knowTables(const QList<DatabaseDef> &databases);

    // A DbError (Kind::BadValue) for a text holding a NUL character, or
    // longer than the column the statement writes it into allows.
    void check(const QString &sql, const QVariantList &params);

    // The field each "?" of the statement stores into or is compared with:
    // its column, and for a column the statement writes, its size
    // (0: unbounded or not written).
    struct Target {
        QString column;
        int maxChars = 0;
    };
    static QVector<Target> targetsOf(const QString &sql);

private:
    QHash<QString, QVector<Target>> m_targets;  // by statement
};

}  // namespace platform
