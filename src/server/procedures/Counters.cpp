#include <QHash>
#include <QRegularExpression>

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

// The highest number of the counter's form stored in any place, at least as
// long as `atLeast`; 0 when none is.
qint64 highestStored(platform::Database &db, const QList<Place> &places, const QString &suffix, const QString &atLeast)
{
    static const QRegularExpression digits(QStringLiteral("^[1-9][0-9]{0,17}$"));
    qint64 highest = 0;
    for (const Place &place : places) {
        // The longest texts first, and of one length the highest: the first
        // of the form is the place's highest number.
        const platform::Recordset rows = db.query(
            QStringLiteral("SELECT %2 FROM %1 WHERE LENGTH(%2) >= ? GROUP BY %2 ORDER BY LENGTH(%2) DESC, %2 DESC LIMIT 100")
                .arg(place.table, place.column),
            {atLeast.size()});
        for (int r = 0; r < rows.recordCount(); ++r) {
            QString text = rows.textAt(r, place.column).trimmed().toUpper();
            if (!text.endsWith(suffix))
                continue;
            text.chop(suffix.size());
            if (digits.match(text).hasMatch()) {
                highest = qMax(highest, text.toLongLong());
                break;
            }
        }
    }
    return highest;
}

}  // namespace

qint64 drawUnusedNumber(platform::Database &db, const QString &counter)
{
    const QList<Place> &places = placesOfCounter(counter);
    const server::schemas::StoredNumber *form = storedNumber(counter);
    const QString suffix = form ? form->suffix : QString();
    // Each draw that meets a stored number moves the counter to the highest
    // stored one, so a counter far behind costs one search, not one draw per
    // number it is behind; numbers written in other forms are passed one by one.
    constexpr int kTries = 1000;
    for (int i = 0; i < kTries; ++i) {
        const qint64 number = db.nextNumber(counter);
        const QString text = QString::number(number) + suffix;
        if (places.isEmpty() || !isStored(db, places, text))
            return number;
        const qint64 highest = highestStored(db, places, suffix, text);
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
