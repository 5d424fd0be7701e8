#pragma once

#include <QColor>
#include <QString>
#include <QVariant>
#include <ostream>

// How a failed expectation shows the Qt values it compares: a text quoted,
// a value with its type, a colour by its name (#rrggbb).
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << (v.isValid() ? v.typeName() : "invalid") << "(" << v.toString().toStdString() << ")";
}

inline void PrintTo(const QColor &colour, std::ostream *os)
{
    *os << colour.name().toStdString();
}
