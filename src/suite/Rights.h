#pragma once

#include <QString>
#include <QStringList>

#include "suite/Users.h"

namespace platform {
class CommandLine;
class Database;
}

// The rights a user holds beyond logging in, kept in PASSWORD.tbpasswordmain,
// and the command-line modes an administrator uses to see and change them.
namespace suite::rights {

// The right to release a seafarer's result: "S" in either right code.
bool hasReleaseRight(platform::Database &db, const QString &employeeCode);

// Gives or takes the release right; throws users::UserError for a code no
// user has. The change is written to the log with the workstation.
void setReleaseRight(platform::Database &db, const QString &employeeCode, bool granted);

// "ostrevanic --list-users": every user with name, status and release right.
// "ostrevanic --set-right CODE release on|off". Return the exit code: 0 done,
// 1 refused (unknown code), 2 a usage error.
int runRightsCommand(platform::Database &db, const platform::CommandLine &commandLine, const users::Terminal &terminal);

}  // namespace suite::rights
