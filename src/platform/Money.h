#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <optional>

namespace platform {

// An amount of money in whole cents, so adding, comparing and storing it
// never loses a cent. Bound into a statement it is stored exactly on either
// engine (SqlDialect::bindValue); read back with fromValue.
class Money {
public:
    // The display formats of the windows.
    static inline const QString PlainFormat = QStringLiteral("######0.00");       // 1500.50
    static inline const QString GroupedFormat = QStringLiteral("##,###,##0.00");  // 1,500.50
    static inline const QString TotalFormat = QStringLiteral("#,###,##0.00");     // 1,500.50

    // The largest amount a NUMERIC(14,2) column holds.
    static constexpr qint64 MaxCents = 99999999999999;

    constexpr Money() = default;
    static constexpr Money fromCents(qint64 cents) { return Money(cents); }
    constexpr qint64 cents() const { return m_cents; }
    bool isZero() const { return m_cents == 0; }

    enum class Empty { Refused, Zero };
    // Reads an amount typed by a user or held as text: the whole text must
    // be the amount. Blanks around it, a leading sign, grouping commas in
    // threes before the point ("1,500.00") and up to two decimals (more only
    // when they are zeros) are accepted; anything else ("12x", "1.500,00",
    // "1,50", "abc") gives nullopt. A blank text gives nullopt, or 0 when the
    // caller passes Empty::Zero.
    static std::optional<Money> parse(const QString &text, Empty empty = Empty::Refused);
    // True when the text is written as an amount but is larger, either way
    // from zero, than MaxCents: parse() refuses it for its size alone.
    static bool isBeyondLargest(const QString &text);
    // MaxCents as the windows show it: "999,999,999,999.99".
    static QString largestText() { return fromCents(MaxCents).format(GroupedFormat); }

    // A value as the database returns it: a REAL or NUMERIC number rounded
    // to the cent, an integer, or a text parse() reads; null reads 0.
    // Throws DbError on a value that is not an amount.
    static Money fromValue(const QVariant &value);

    // Text in a display pattern of '#', '0', ',' and '.': the digits after
    // the point give the decimals, a ',' groups the whole part in threes and
    // the '0's before the point the least whole digits ("1,500.50").
    QString format(const QString &pattern) const;
    // The shortest plain decimal the server is sent: "1500", "1500.5", "-0.05".
    QString serverText() const;
    // The amount as the nearest double (what a REAL column stores).
    double toDouble() const { return double(m_cents) / 100.0; }

    Money operator+(Money o) const { return Money(m_cents + o.m_cents); }
    Money operator-(Money o) const { return Money(m_cents - o.m_cents); }
    Money operator-() const { return Money(-m_cents); }
    Money &operator+=(Money o) { m_cents += o.m_cents; return *this; }
    Money &operator-=(Money o) { m_cents -= o.m_cents; return *this; }
    auto operator<=>(const Money &) const = default;

private:
    static std::optional<Money> read(const QString &text, Empty empty, bool *beyondLargest);
    constexpr explicit Money(qint64 cents) : m_cents(cents) {}
    qint64 m_cents = 0;
};

}  // namespace platform

Q_DECLARE_METATYPE(platform::Money)
