#pragma once

#include <QString>

namespace platform {
class Database;
}

// The log of logins and the refusal of a code guessed at: every failed
// login is written to PASSWORD.tbPasswordLog with the code tried and the
// workstation (never the password), and after kFailuresInARow failures in a
// row a code is refused for kLockMinutes, on the server's clock, so no
// workstation or restart escapes it. Unknown codes are counted and refused
// alike, so a refusal does not tell whether a code exists.
namespace suite::users {

constexpr int kFailuresInARow = 5;
constexpr int kLockMinutes = 5;

// What a refused code is told, in the dialog and on the command line.
QString lockedText();

// The name this workstation is logged under.
QString workstationName();

// A line of PASSWORD.tbPasswordLog, stamped with the server's clock and
// this workstation. Throws DbError.
void writeLog(platform::Database &db, const QString &employeeCode, const QString &module, const QString &message);

// True on the shared server, where the users' tables are reached only
// through the schema owner's functions (server/schema/PASSWORD.cpp); the
// embedded database runs the same steps here.
bool throughServerFunctions(platform::Database &db);

// The steps of a login on the embedded database (checkLogin, Users.h, runs
// them; on the shared server its function check_login does).
// Counts a check of the code's password before it is made: false, and
// nothing counted, when kFailuresInARow checks in a row were counted and the
// last is less than kLockMinutes old. Atomic in the database, so parallel
// attempts from any number of workstations get no more checks.
bool claimLoginCheck(platform::Database &db, const QString &employeeCode);
// A failed login, logged (the check was counted when it was claimed).
void recordFailedLogin(platform::Database &db, const QString &employeeCode, const QString &module, const QString &reason);
// A password that was right ends the failures in a row.
void recordLogin(platform::Database &db, const QString &employeeCode);

}  // namespace suite::users
