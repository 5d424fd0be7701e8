/*
 * Works out, for each "?" of a statement, the column it writes or is compared with, and refuses
 * text values holding a NUL or longer than that column allows. knowTables fills one process-wide,
 * mutex-guarded map of text-column sizes keyed by "database.table". targetsOf finds the marks
 * outside quotes, pairs INSERT values and UPDATE assignments with their columns, then names the
 * remaining marks from comparisons. check computes a statement's targets only when a text value
 * appears, keeps them per statement, and throws DbError. Tables never passed to knowTables give
 * size 0, so no length check applies to them.
 */
#include "platform/db/BoundValues.h"

#include <algorithm>

#include <QMutex>
#include <QRegularExpression>

#include "platform/db/Recordset.h"

namespace platform {

namespace {

// Shared by every BoundValues object; each read and write of the map takes the mutex.
struct ColumnSizes {
    QMutex mutex;
    // "database.table" -> lower-cased column -> (its name, its size)
    QHash<QString, QHash<QString, std::pair<QString, int>>> tables;
};

ColumnSizes &columnSizes()
{
    // A function-local static, built on the first call.
    static ColumnSizes sizes;
    return sizes;
}

// Where a text literal or a quoted name that starts at `from` ends (the
// index of its closing quote).
int skipQuoted(const QString &sql, int from)
{
    // A doubled quote is an escaped one and is stepped over: for 'it''s' the index 3 pair is
    // skipped and the closing quote at 6 is returned.
    const QChar quote = sql.at(from);
    int i = from + 1;
    while (i < sql.size()) {
        if (sql.at(i) == quote) {
            if (i + 1 < sql.size() && sql.at(i + 1) == quote) {
                i += 2;
                continue;
            }
            return i;
        }
        ++i;
    }
    // An unclosed quote yields sql.size(), which ends the callers' scans.
    return i;
}

// The parts of sql[from..) separated by commas outside brackets and quotes,
// up to the closing bracket of the level `from` is in (or `stop`, a keyword
// at that level). Each part as its start and its end.
QList<std::pair<int, int>> topLevelParts(const QString &sql, int from, const QRegularExpression &stop = {})
{
    QList<std::pair<int, int>> parts;
    // With the text "?, (1,2), ?)" this gives the parts [0,1], [2,8] and [9,11]. The comma inside
    // the brackets is ignored, and the final ")" at depth 0 ends the scan.
    int depth = 0;
    int start = from;
    int i = from;
    for (; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = skipQuoted(sql, i);
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (depth-- == 0)
                break;
        } else if (depth == 0 && c == QLatin1Char(',')) {
            parts.append({start, i});
            start = i + 1;
        } else if (depth == 0 && !stop.pattern().isEmpty()
                   && stop.match(sql, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
                          .hasMatch()) {
            break;
        }
    }
    // The last part is always added, so an empty range still yields one, empty part.
    parts.append({start, i});
    return parts;
}

std::pair<QString, int> columnOf(const QHash<QString, std::pair<QString, int>> *table, const QString &name)
{
    // Only the last dot-separated piece names the column ("t.Name" gives "Name"). It is looked up
    // lower-cased; an unknown column or a null table gives the name as written, with size 0.
    const QString column = name.section(QLatin1Char('.'), -1).trimmed();
    if (table) {
        const auto it = table->constFind(column.toLower());
        if (it != table->constEnd())
            return it.value();
    }
    return {column, 0};
}

}  // namespace

void BoundValues::knowTables(const QList<DatabaseDef> &databases)
{
    ColumnSizes &sizes = columnSizes();
    QMutexLocker lock(&sizes.mutex);
    for (const DatabaseDef &database : databases)
        for (const TableDef &table : database.tables) {
            // The key is lower-cased, matching lookUp. Columns that are not text get size 0, and a
            // repeated call replaces an entry of the same name.
            auto &columns = sizes.tables[(database.name + QLatin1Char('.') + table.name).toLower()];
            for (const ColumnDef &column : table.columns)
                columns.insert(column.name.toLower(), {column.name, column.type == ColType::Text ? column.size : 0});
        }
}

QVector<BoundValues::Target> BoundValues::targetsOf(const QString &sql)
{
    // Marks are collected in ascending position, which the binary search in markAt relies on.
    QVector<int> marks;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            i = skipQuoted(sql, i);
        else if (c == QLatin1Char('?'))
            marks << i;
    }
    QVector<Target> targets(marks.size());
    if (marks.isEmpty())
        return targets;

    static const QRegularExpression insert(
        QStringLiteral("^\\s*INSERT\\s+(?:OR\\s+\\w+\\s+)?INTO\\s+([\\w.]+)\\s*\\(([^)]*)\\)\\s*VALUES\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression update(QStringLiteral("^\\s*UPDATE\\s+([\\w.]+)\\s+SET\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression where(QStringLiteral("\\bWHERE\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression assignment(QStringLiteral("^\\s*([\\w.]+)\\s*=\\s*\\?\\s*$"));
    // A column compared with a mark: one pass over the statement, each match
    // ending at its "?" (a search by many keys holds a thousand marks).
    static const QRegularExpression compared(
        QStringLiteral("([\\w.]+)\\s*(?:=|<>|!=|>=|<=|<|>|\\bLIKE|\\bILIKE|\\bGLOB)\\s*\\?"),
        QRegularExpression::CaseInsensitiveOption);

    // The index of the mark standing exactly at the position, or -1 when no counted "?" is there.
    auto markAt = [&marks](int position) {
        const auto at = std::lower_bound(marks.cbegin(), marks.cend(), position);
        return at != marks.cend() && *at == position ? int(at - marks.cbegin()) : -1;
    };
    QHash<QString, std::pair<QString, int>> table;
    auto lookUp = [&table](const QString &name) {
        ColumnSizes &sizes = columnSizes();
        QMutexLocker lock(&sizes.mutex);
        // The column map is copied under the lock, so the rest runs without holding it; an unknown
        // table gives an empty map.
        table = sizes.tables.value(name.toLower());
    };

    // The k-th listed column pairs with the k-th value, and only values that are exactly "?" get a
    // target. INSERT INTO db.t (A, B) VALUES (?, 1) names mark 0 as A, with A's size.
    if (const auto m = insert.match(sql); m.hasMatch()) {
        lookUp(m.captured(1));
        const QStringList columns = m.captured(2).split(QLatin1Char(','));
        const auto values = topLevelParts(sql, int(m.capturedEnd(0)));
        for (int k = 0; k < values.size() && k < columns.size(); ++k) {
            const auto [start, end] = values.at(k);
            if (sql.mid(start, end - start).trimmed() != QLatin1String("?"))
                continue;
            // The part trims to "?", so the first "?" from its start is that mark.
            const int mark = markAt(int(sql.indexOf(QLatin1Char('?'), start)));
            if (mark >= 0) {
                const auto [column, size] = columnOf(&table, columns.at(k));
                targets[mark] = {column, size};
            }
        }
    } else if (const auto u = update.match(sql); u.hasMatch()) {
        lookUp(u.captured(1));
        // Only assignments before WHERE are split, and only those of the form "column = ?" are
        // taken.
        for (const auto &[start, end] : topLevelParts(sql, int(u.capturedEnd(0)), where)) {
            const auto a = assignment.match(sql.mid(start, end - start));
            if (!a.hasMatch())
                continue;
            const int mark = markAt(int(sql.indexOf(QLatin1Char('?'), start)));
            if (mark >= 0) {
                const auto [column, size] = columnOf(&table, a.captured(1));
                targets[mark] = {column, size};
            }
        }
    }
    // Comparisons name only marks still without a column, and leave their size at 0: "WHERE Name
    // LIKE ?" names its mark "Name".
    for (auto matches = compared.globalMatch(sql); matches.hasNext();) {
        const QRegularExpressionMatch c = matches.next();
        const int mark = markAt(int(c.capturedEnd(0)) - 1);  // none for a "?" inside quotes
        if (mark >= 0 && targets.at(mark).column.isEmpty())
            targets[mark].column = columnOf(nullptr, c.captured(1)).first;
    }
    return targets;
}

void BoundValues::check(const QString &sql, const QVariantList &params)
{
    // Targets are looked up only once a text value appears, so statements without text values are
    // never parsed.
    const QVector<Target> *targets = nullptr;
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &value = params.at(i);
        if (value.typeId() != QMetaType::QString)
            continue;
        const QString text = value.toString();
        if (!targets) {
            auto it = m_targets.find(sql);
            if (it == m_targets.end()) {
                // With more than 500 statements kept, the whole cache is dropped at once.
                if (m_targets.size() > 500)
                    m_targets.clear();
                it = m_targets.insert(sql, targetsOf(sql));
            }
            targets = &it.value();
        }
        // value() gives an empty Target when there are more values than marks, so the message
        // falls back to "A text entered".
        const Target target = targets->value(i);
        const QString field = target.column.isEmpty() ? QStringLiteral("A text entered")
                                                      : QStringLiteral("The field \"%1\"").arg(target.column);
        if (text.contains(QChar(0)))
            throw DbError(QStringLiteral("%1 holds a control character (NUL) that cannot be stored: "
                                         "remove it and try again.")
                              .arg(field),
                          sql, DbError::Kind::BadValue);
        // size() counts UTF-16 units, never fewer than characters, so counting by toUcs4 is needed
        // only when it exceeds the limit. With a limit of 10, six emoji have size 12 but 6
        // characters and pass.
        if (target.maxChars > 0 && text.size() > target.maxChars) {
            const qsizetype characters = text.toUcs4().size();
            if (characters > target.maxChars)
                throw DbError(QStringLiteral("%1 may hold at most %2 characters, and %3 were entered: "
                                             "shorten it and try again.")
                                  .arg(field)
                                  .arg(target.maxChars)
                                  .arg(characters),
                              sql, DbError::Kind::BadValue);
        }
    }
}

}  // namespace platform
