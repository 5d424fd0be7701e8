#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "platform/Procedures.h"

// The keys and values the procedures take from the client's arguments, and
// the refusals every write shares.
namespace server::procedures {

// The admission number every walk-in shares; it never names one visit.
inline const QString kWalkIn = QStringLiteral("WALKIN");

// Argument i trimmed of blanks; a missing or null argument is "".
QString trimmedArg(const QVariantList &args, int i);
// Argument i trimmed, or null when that leaves nothing (what the tables
// store for "not given").
QVariant optionalArg(const QVariantList &args, int i);

// The hospital number of argument i, trimmed. Refuses (DbError) an empty
// one, and the registration window's placeholder "NEW", which must have been
// replaced by a drawn number before anything is written.
QString requireHospNum(const QVariantList &args, int i);
// The visit number of argument i, trimmed and upper-cased. Refuses an empty
// one, one that is only the "B" put behind an empty OPD number, and "WALKIN",
// which every walk-in shares and so names no one visit.
QString requireVisitNumber(const QVariantList &args, int i);
// The visit number of a read: "" (finds nothing) where a write would refuse.
QString visitKey(const QString &idNum);

// A date the client sends: "MM/dd/yyyy" with or without leading zeros,
// optionally followed by a time "hh:mm AM/PM" or "HH:mm[:ss]", or
// "yyyy-MM-dd[ HH:mm:ss]". Invalid when the text is none of these.
QDateTime parseClientDateTime(const QString &text);

// A procedure that draws one new number of a counter and returns it as a
// one-row recordset under the column name its callers read. The counter row
// is locked while it advances, so two workstations never draw the same number.
platform::Procedures::Body drawNumber(const QString &counter, const QString &column);

}  // namespace server::procedures
