/*
 * Reads, converts and writes amounts held as whole cents. parse and isBeyondLargest share read,
 * which trims the text, takes a sign, splits it at the point, checks the comma grouping through
 * wholeDigits, and raises an out flag when a well-formed amount is too large. fromValue chooses a
 * conversion by the value's type and falls back to parse for text. format lays cents out by a
 * pattern with groupThrees, and serverText gives the shortest decimal.
 */
#include "platform/Money.h"

#include <cmath>

#include "platform/db/Recordset.h"

namespace platform {

namespace {

bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The whole part with its grouping commas removed; empty optional when the
// commas do not stand every three digits ("1,500", not "1,50" or "15,00").
std::optional<QString> wholeDigits(QStringView whole)
{
    // Without commas the whole part must be digits only, and it may be empty, as in ".50".
    if (!whole.contains(QLatin1Char(',')))
        return allDigits(whole) ? std::optional<QString>(whole.toString()) : std::nullopt;
    const QList<QStringView> groups = whole.split(QLatin1Char(','));
    // The first group has one to three digits and each later group exactly three, so "1,500" gives
    // "1500" and "1,50" is refused.
    if (groups.first().isEmpty() || groups.first().size() > 3 || !allDigits(groups.first()))
        return std::nullopt;
    QString digits = groups.first().toString();
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups.at(i).size() != 3 || !allDigits(groups.at(i)))
            return std::nullopt;
        digits += groups.at(i);
    }
    return digits;
}

QString groupThrees(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes before each position where a multiple of three digits remains: "1234567"
        // becomes "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

}  // namespace

std::optional<Money> Money::parse(const QString &text, Empty empty)
{
    return read(text, empty, nullptr);
}

bool Money::isBeyondLargest(const QString &text)
{
    bool beyond = false;
    // The flag is set only by the size checks, so malformed text gives false here.
    return !read(text, Empty::Zero, &beyond) && beyond;
}

std::optional<Money> Money::read(const QString &text, Empty empty, bool *beyondLargest)
{
    QStringView t = QStringView(text).trimmed();
    if (t.isEmpty())
        return empty == Empty::Zero ? std::optional<Money>(Money()) : std::nullopt;
    bool negative = false;
    if (t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+')) {
        negative = t.front() == QLatin1Char('-');
        t = t.mid(1);
    }
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    const QStringView wholePart = point < 0 ? t : t.left(point);
    QStringView fraction = point < 0 ? QStringView() : t.mid(point + 1);
    const std::optional<QString> whole = wholeDigits(wholePart);
    // Refuses a bare sign, a lone ".", and a fraction with non-digits; "5." and ".5" pass.
    if (!whole || !allDigits(fraction) || (whole->isEmpty() && fraction.isEmpty()))
        return std::nullopt;
    // Digits past the cents are accepted only as zeros ("12.500").
    for (qsizetype i = 2; i < fraction.size(); ++i)
        if (fraction.at(i) != QLatin1Char('0'))
            return std::nullopt;
    fraction = fraction.left(2);

    QStringView significant = QStringView(*whole);
    // Leading zeros are dropped but one digit is kept, so "0000000000001" is not counted as
    // thirteen digits.
    while (significant.size() > 1 && significant.front() == QLatin1Char('0'))
        significant = significant.mid(1);
    const auto beyond = [beyondLargest] {
        if (beyondLargest)
            *beyondLargest = true;
        return std::nullopt;
    };
    // More than twelve whole digits cannot fit NUMERIC(14,2), and the cap keeps the multiplication
    // by 100 inside qint64.
    if (significant.size() > 12)
        return beyond();
    qint64 cents = significant.isEmpty() ? 0 : significant.toLongLong() * 100;
    if (!fraction.isEmpty())
        cents += fraction.toInt() * (fraction.size() == 1 ? 10 : 1);
    if (cents > MaxCents)
        return beyond();
    // The sign is applied after the size checks, so the same limit holds on both sides of zero.
    return Money(negative ? -cents : cents);
}

Money Money::fromValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // A REAL column holds the nearest double to each cent amount, so the
        // nearest cent gives back the amount that was stored.
        if (!std::isfinite(d) || std::fabs(d) >= 9.0e13)
            throw DbError(QStringLiteral("Not an amount: %1").arg(d));
        // A stored 12.34 that comes back as a double just under it rounds to 1234 cents.
        return Money(std::llround(d * 100.0));
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Integer values are whole units: 15 becomes 1500 cents.
        return Money(value.toLongLong() * 100);
    default:
        break;
    }
    // Text and every other type go through parse; blank text reads 0.
    if (const std::optional<Money> m = parse(value.toString(), Empty::Zero))
        return *m;
    throw DbError(QStringLiteral("Not an amount: \"%1\"").arg(value.toString()));
}

QString Money::format(const QString &pattern) const
{
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QStringView wholePattern = point < 0 ? QStringView(pattern) : QStringView(pattern).left(point);
    // The decimals are the characters after the point: "##0.00" gives 2.
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    const bool grouped = wholePattern.contains(QLatin1Char(','));
    // The '0's before the point set the least whole digits: "######0.00" gives 1, so 50 cents
    // shows "0.50".
    const int leastWhole = int(wholePattern.count(QLatin1Char('0')));

    qint64 units = m_cents < 0 ? -m_cents : m_cents;  // in cents
    // Fewer than two decimals round half away from zero.
    qint64 scale = 1;
    for (int d = decimals; d < 2; ++d)
        scale *= 10;
    // With no decimals the scale is 100: 150 cents gives (150+50)/100 = 2, and 149 gives 1.
    units = (units + scale / 2) / scale;
    const int shown = std::min(decimals, 2);
    qint64 unit = 1;
    for (int d = 0; d < shown; ++d)
        unit *= 10;

    // A zero whole part stays empty unless the pattern has a '0' before the point, so "#.00" shows
    // ".50".
    QString whole = units / unit == 0 ? QString() : QString::number(units / unit);
    while (whole.size() < leastWhole)
        whole.prepend(QLatin1Char('0'));
    if (grouped)
        whole = groupThrees(whole);
    QString out = whole;
    if (decimals > 0) {
        QString frac = QString::number(units % unit).rightJustified(shown, QLatin1Char('0'));
        // Decimals beyond two are padded with zeros: "0.000" with 1250 cents gives "12.500".
        frac += QString(decimals - shown, QLatin1Char('0'));
        out += QLatin1Char('.') + frac;
    }
    // No minus sign when rounding leaves zero: -4 cents with no decimals shows "0".
    if (m_cents < 0 && units != 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString Money::serverText() const
{
    const qint64 a = m_cents < 0 ? -m_cents : m_cents;
    QString out = QString::number(a / 100);
    // 1505 cents gives "15.05", 1550 gives "15.5", and 1500 gives "15".
    if (const qint64 c = a % 100) {
        QString frac = QString::number(c).rightJustified(2, QLatin1Char('0'));
        if (frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
        out += QLatin1Char('.') + frac;
    }
    if (m_cents < 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

}  // namespace platform
