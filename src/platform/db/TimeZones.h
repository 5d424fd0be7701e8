#pragma once

#include <QByteArray>
#include <QString>

namespace platform::zones {

// The clinic's clock is kept by three readers of one zone: the C library
// (the client's local time, TZ), Qt (QTimeZone, which checks the name) and
// the database server's session. Each reads the zone database's files alike;
// other spellings they read apart (Qt takes "UTC+08:00" as 8 hours east of
// UTC, the C library and PostgreSQL as 8 hours west), so only the zone
// database's names are taken.

// Why `name` cannot be the clinic's zone, as the rest of a sentence
// beginning with the setting ("is an offset from UTC ..."); empty when it
// can: a name of the zone database (Region/City, its aliases, Etc/GMT-8,
// UTC, EST5EDT), a file of the system's zone folder that Qt reads too and
// that does not count leap seconds. An offset is refused naming the zone to
// use instead.
QString problemOf(const QString &name);

// Whether `text` is an offset from UTC written by hand ("UTC+08:00",
// "+0800", "GMT-5"): a zone problemOf() refuses, naming the one to use.
bool isOffset(const QString &text);

// The POSIX rule of the zone a file of the zone database holds (its footer:
// "<-04>4<-03>,M9.1.6/24,M4.1.6/24", west of UTC positive, as the C library
// and PostgreSQL read it), or empty when the file holds none or is no such
// file.
QByteArray posixRule(const QString &zoneFile);

// Whether that rule is the whole of the zone: the file writes out no change
// of offset or season of its own (no history) and the rule keeps one
// offset all year, so a reader of the rule alone reads every year as the
// file does. A zone of the zone database has a history (America/Santiago
// kept summer time all through 2015, and today's rule has its winter): read
// by its rule alone, the dates of past years shift by the difference.
bool ruleIsWholeZone(const QString &zoneFile);

// The file of the zone the C library reads for the workstation's own clock
// (TZ unset or ":/etc/localtime": /etc/localtime; a name: its file in the
// system's zone folder; a path: that file), or empty when TZ holds a rule
// written out rather than a zone's name.
QString workstationZoneFile();

}  // namespace platform::zones
