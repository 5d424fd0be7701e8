#include <QHash>
#include <QRegularExpression>
#include <limits>
#include <optional>

#include "platform/db/Database.h"
#include "server/Server.h"
#include "server/schema/StoredNumbers.h"
#include "server/procedures/Keys.h"

// The server's numbers (hospital, OPD, request, charge slip, department
// patient) come from the counters of Patient_Data.tbCounter, and a number
// is only handed out when no row of any database holds it. A counter can
// stand behind what is stored: set back by hand, restored from an older copy
// of Patient_Data, or after records were imported; the draw then passes over
// the numbers already used instead of naming a stored patient, visit or slip.
namespace server::procedures {

namespace {

using server::schemas::NumberPlace;
using Place = NumberPlace;

const server::schemas::StoredNumber *storedNumber(const QString &counter)
{
    for (const server::schemas::StoredNumber &number : server::schemas::storedNumbers())
        if (number.counter == counter)
            return &number;
    return nullptr;
}

// Every place of any database that holds the counter's numbers; none for a
// counter whose numbers are not stored (a lock's).
const QList<Place> &placesOfCounter(const QString &counter)
{
    static const QHash<QString, QList<Place>> places = [] {
        QHash<QString, QList<Place>> all;
        const QList<platform::DatabaseDef> schema = server::schema();
        for (const server::schemas::StoredNumber &number : server::schemas::storedNumbers())
            for (const platform::DatabaseDef &database : schema)
                all[number.counter] << server::schemas::numberPlaces(database, number.columns);
        return all;
    }();
    static const QList<Place> none;
    const auto it = places.constFind(counter);
    return it == places.cend() ? none : it.value();
}

bool isStored(platform::Database &db, const QList<Place> &places, const QString &text)
{
    QStringList exists;
    QVariantList params;
    for (const Place &place : places) {
        exists << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = ?)").arg(place.table, place.column);
        params << text;
    }
    return !db.query(QStringLiteral("SELECT 1 WHERE ") + exists.join(QStringLiteral(" OR ")), params).isEmpty();
}

// A stored text as a number of the counter's form: digits, the first not
// 0, then the suffix; 0 when it is not one.
qint64 numberOfForm(QString text, const QString &suffix)
{
    static const QRegularExpression digits(QStringLiteral("^[1-9][0-9]{0,18}$"));
    text = text.trimmed().toUpper();
    if (!text.endsWith(suffix))
        return 0;
    text.chop(suffix.size());
    bool fits = false;
    const qint64 number = digits.match(text).hasMatch() ? text.toLongLong(&fits) : 0;
    return fits ? number : 0;
}

// The highest number of the counter's form stored in `place` with at least
// `fewestDigits` digits; 0 when none is. Read at the end of the place's
// index by length (IndexDef::byLength): its longest text first, then, from
// that length down, the last text of each length within the form's range
// (from "10...0" to "99...9" and the suffix), which holds that length's
// highest number. A text there not of the form is passed with one more read.
qint64 highestIn(platform::Database &db, const Place &place, const QString &suffix, int fewestDigits)
{
    const QString lengthOf = QStringLiteral("LENGTH(%1)").arg(place.column);
    // The index is not named: the engines' planners take it for these
    // conditions, and a draw still works (reading more) where the site
    // dropped it (a start makes it again).
    const QString &table = place.table;
    const platform::Recordset longest =
        db.query(QStringLiteral("SELECT %2 FROM %1 WHERE %2 <= ? ORDER BY %2 DESC, %3 DESC LIMIT 1")
                     .arg(table, lengthOf, place.column),
                 {server::schemas::widestNumber(place, suffix) + suffix.size()});
    if (longest.isEmpty())
        return 0;
    constexpr int kPassedPerLength = 20;
    for (int digits = longest.at(0, 0).toInt() - int(suffix.size()); digits >= qMax(1, fewestDigits); --digits) {
        const QString lowest = QLatin1Char('1') + QString(digits - 1, QLatin1Char('0')) + suffix;
        QString below = QString(digits, QLatin1Char('9')) + suffix;
        QString comparison = QStringLiteral("<=");
        for (int read = 0; read < kPassedPerLength; ++read) {
            const platform::Recordset last = db.query(
                QStringLiteral("SELECT %3 FROM %1 WHERE %2 = ? AND %3 %4 ? AND %3 >= ? ORDER BY %3 DESC LIMIT 1")
                    .arg(table, lengthOf, place.column, comparison),
                {digits + suffix.size(), below, lowest});
            if (last.isEmpty())
                break;
            below = last.textAt(0, place.column);
            if (const qint64 number = numberOfForm(below, suffix))
                return number;
            comparison = QStringLiteral("<");
        }
    }
    return 0;
}

// The highest number of the counter's form stored in any place, with at
// least `fewestDigits` digits; 0 when none is.
qint64 highestStored(platform::Database &db, const QList<Place> &places, const QString &suffix, int fewestDigits)
{
    qint64 highest = 0;
    for (const Place &place : places)
        highest = qMax(highest, highestIn(db, place, suffix, fewestDigits));
    return highest;
}

// The refusal of a draw whose next number does not fit where it is stored:
// the narrowest place, or the counter itself.
// The place whose column holds the smallest largest number of the
// counter's form, and that number; no place and a counter's largest when
// the counter's numbers are stored nowhere.
struct Narrowest {
    const Place *place = nullptr;
    qint64 largest = std::numeric_limits<qint64>::max();
};

Narrowest narrowestOf(const QList<Place> &places, const QString &suffix)
{
    Narrowest narrowest;
    for (const Place &place : places)
        if (const qint64 largest = server::schemas::largestNumber(place, suffix); !narrowest.place || largest < narrowest.largest)
            narrowest = {&place, largest};
    return narrowest;
}

platform::DbError doesNotFit(const QString &counter, const QList<Place> &places, const QString &suffix, qint64 current)
{
    const auto [narrowest, largest] = narrowestOf(places, suffix);
    constexpr qint64 kLargestCounter = std::numeric_limits<qint64>::max();
    const QString next = current < kLargestCounter ? QString::number(current + 1) : QStringLiteral("past %1").arg(kLargestCounter);
    const QString where =
        narrowest ? QStringLiteral("its numbers are stored in %1.%2, which holds numbers up to %3")
                        .arg(narrowest->table, narrowest->column)
                        .arg(largest)
                  : QStringLiteral("the counter itself holds numbers up to %1").arg(largest);
    return platform::DbError(
        QStringLiteral("No new number can be drawn from the counter \"%1\": its next number would be %2, and %3. The "
                       "database's owner sets the counter back (Patient_Data.tbCounter, the row \"%1\"); a draw passes "
                       "over the numbers already stored. Nothing was stored.")
            .arg(counter, next, where));
}

}  // namespace

qint64 drawUnusedNumber(platform::Database &db, const QString &counter)
{
    const QList<Place> &places = placesOfCounter(counter);
    const server::schemas::StoredNumber *form = storedNumber(counter);
    const QString suffix = form ? form->suffix : QString();
    const qint64 largest = narrowestOf(places, suffix).largest;
    // Each draw that meets a stored number moves the counter to the highest
    // stored one, so a counter far behind costs one search, not one draw per
    // number it is behind; numbers written in other forms are passed one by
    // one. A counter at zero or below (set so by hand) draws from above the
    // highest number stored, or from 1.
    constexpr int kTries = 1000;
    for (int i = 0; i < kTries; ++i) {
        const std::optional<qint64> drawn = db.advanceCounter(counter);
        if (!drawn)
            throw doesNotFit(counter, places, suffix, std::numeric_limits<qint64>::max());
        qint64 number = *drawn;
        if (number <= 0) {
            // The counter stood at zero or below: its number is the one
            // after the highest stored.
            number = highestStored(db, places, suffix, 1) + 1;
            db.exec(QStringLiteral("UPDATE Patient_Data.tbCounter SET Value = ? WHERE Name = ?"), {number, counter});
        }
        if (number > largest)
            throw doesNotFit(counter, places, suffix, number - 1);
        const QString text = QString::number(number) + suffix;
        if (places.isEmpty() || !isStored(db, places, text))
            return number;
        const qint64 highest = highestStored(db, places, suffix, int(QString::number(number).size()));
        if (highest > number)
            db.exec(QStringLiteral("UPDATE Patient_Data.tbCounter SET Value = ? WHERE Name = ? AND Value < ?"),
                    {highest, counter, highest});
    }
    throw platform::DbError(
        QStringLiteral("No unused number was found for the counter \"%1\": every number tried is already stored. "
                       "Nothing was stored.")
            .arg(counter));
}

}  // namespace server::procedures
