#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "platform/db/Procedures.h"
#include "platform/Money.h"
#include "platform/db/Recordset.h"

namespace platform {
class Database;
}

// The keys and values the procedures take from the client's arguments, and
// the refusals every write shares.
namespace server::procedures {

// The admission number every walk-in shares; it never names one visit, and
// walk-ins are told apart by their hospital number.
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

// The next number of a counter that no row of any database holds yet (as
// its callers store it: an OPD number followed by "B"). A counter behind the
// stored numbers is moved past them; a number that cannot be found unused is
// refused in words (DbError). The counter row stays locked until the
// caller's transaction ends.
qint64 drawUnusedNumber(platform::Database &db, const QString &counter);
// A procedure that draws one new number of a counter (drawUnusedNumber) and
// returns it as a one-row recordset under the column name its callers read.
// The counter row is locked while it advances, so two workstations never
// draw the same number.
platform::Procedures::Body drawNumber(const QString &counter, const QString &column);

// Shared by the searches, charges and section procedures.

bool isWalkIn(const QString &idNum);

// A search value: the argument trimmed; a null text when it is empty or the
// "-" that the search boxes show for "not given".
QString givenText(const QVariantList &args, int i);

// The trimmed argument a write cannot go without; an empty one is refused
// with "<procedure>: the <what> is empty."
QString requireKey(const QVariantList &args, int i, const QString &procedure, const QString &what);

// The rows of one admission in a table aliased `alias` (empty: the table's
// own columns): its IDNum and, for
// the walk-in number, its hospital number too. `valid` is false (nothing can
// match) for an empty admission number, or "WALKIN" without a hospital number.
struct AdmissionKey {
    QString where;
    QVariantList params;
    bool valid = false;
};
AdmissionKey admissionKey(const QString &alias, const QString &idNum, const QString &hospNum);

// The requests that count as the admission's registration: every one not
// cancelled; of a walk-in, only the open ones, since a walk-in has no
// admission that ends. `alias` names tbVestrelRequest.
QString registeredCondition(const QString &alias, const QString &idNum);

// "?, ?, ?" for n values.
QString placeholders(int n);

// A doctor's name as the lists show it, "LAST, FIRST MIDDLE", from the
// columns of BUILD_FILE.tbCoDoctor aliased `alias`; NULL when no doctor row.
QString doctorNameSql(const QString &alias);

// A patient's name as the lists show it, "LAST, FIRST MIDDLE".
QString patientNameSql(const QString &alias);

// The texts of `parts` (SQL expressions) joined by `separator`, a part that
// is null or blank left out with its separator ("4 DAO ST., VELMAR CITY",
// never "4 DAO ST., , VELMAR CITY"); '' when every part is.
QString joinedSql(const QStringList &parts, const QString &separator = QStringLiteral(", "));
// A patient's town and province as the zip code's pick list shows them
// ("SAN ROQUE, VELMAR"): those of BUILD_FILE.tbCoAddress aliased `address`,
// else the province the master record aliased `master` keeps; null when
// there is neither.
QString townSql(const QString &address, const QString &master);

// The master file's civil status ("0" child ... "5" divorced) in the
// department's code set ("1" single, "2" married, "3" separated, "4" widow/er).
QString departmentCivilStatusSql(const QString &column);

// An amount as the windows send it ("1500", "1500.5"; "" for none, which is
// 0), read whole; anything else ("12x") is refused.
platform::Money parseServerAmount(const QString &text, const QString &procedure);

// Admission and control numbers are stored upper-cased (the hospital's
// server compares them without regard to case); reads upper-case what they
// look for, so an index finds it on every engine.
//
// Throws a refusal that names the control number's holder when `control`
// (as it reads: controlNumberArg) is held by a request or consultation of
// another hospital number. Takes a lock first, so two workstations saving
// one number wait for each other.
void refuseControlNumberOfAnother(platform::Database &db, const QString &control, const QString &hospNum);
// The request or consultation of another hospital number that holds
// `control` (HospNum, LastName, FirstName), no row when none does; takes
// the same lock first.
platform::Recordset controlNumberHolder(platform::Database &db, const QString &control, const QString &hospNum);
// Argument `index` of `procedure` as a control number reads
// (platform::readControlNumber): what it is compared and stored as. A text
// that cannot be a control number is refused in words.
QString controlNumberArg(const QVariantList &args, int index, const QString &procedure);
// The lock the control-number check takes, held until the save commits:
// registrations and their edits checked under it see each other's commits.
// It is taken after the request and charge-slip numbers are drawn, never
// before, so no two saves wait for each other in opposite orders.
void lockRegistrations(platform::Database &db);

// A one-row recordset with one whole-number column (rows a write touched).
platform::Recordset countRow(const QString &column, int count);

}  // namespace server::procedures
