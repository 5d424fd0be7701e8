#pragma once

// What the engines' dialects (SqliteDialect.cpp, the Postgres*.cpp files)
// share with SqlDialect.cpp; not for use outside those files.

#include <QChar>
#include <QString>
#include <algorithm>
#include <memory>

namespace platform {

class SqlDialect;

namespace engines {

std::unique_ptr<SqlDialect> makeSqliteDialect();
std::unique_ptr<SqlDialect> makePostgresDialect();

// The busy pointer while a statement waits for another workstation, when
// the program shows windows and the statement runs on their thread; false
// when it was not shown, so endWaiting is not to be called.
bool showWaiting();
void endWaiting();

inline bool hasCases(QChar c)
{
    return c.toLower() != c || c.toUpper() != c || c.toTitleCase() != c;
}

inline QString casesOf(QChar c)
{
    QString cases;
    for (const QChar v : {c, c.toLower(), c.toUpper(), c.toTitleCase()})
        if (!cases.contains(v))
            cases += v;
    return cases;
}

// The pattern of SqlDialect::classPattern: each letter a class of its cases,
// every other character as the engine's `literal` writes it; empty when no
// letter outside ASCII needs a class.
template <typename Literal>
QString classPatternOf(const QString &typed, const QString &start, const QString &end, Literal literal)
{
    if (std::none_of(typed.begin(), typed.end(), [](QChar c) { return c.unicode() >= 0x80 && hasCases(c); }))
        return {};
    QString pattern = start;
    for (const QChar c : typed)
        pattern += hasCases(c) ? QLatin1Char('[') + casesOf(c) + QLatin1Char(']') : literal(c);
    return pattern + end;
}

}  // namespace engines
}  // namespace platform
