/*
 * Passes the seafarer release-right check to the suite's shared rights lookup.
 */
#include "seafarer/ReleaseRight.h"

#include "suite/Rights.h"

namespace seafarer {

bool hasReleaseRight(platform::Database &db, const QString &employeeCode)
{
    return suite::rights::hasReleaseRight(db, employeeCode);
}

}  // namespace seafarer
