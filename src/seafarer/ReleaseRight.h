#pragma once

#include <QString>

namespace platform {
class Database;
}

namespace seafarer {

// True when the employee holds the right to release a seafarer's result:
// "S" in either right code of PASSWORD.tbpasswordmain (suite/Rights.h). The companion asks it
// before unlocking the release date; the save asks it before storing a release.
bool hasReleaseRight(platform::Database &db, const QString &employeeCode);

}  // namespace seafarer
