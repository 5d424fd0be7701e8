#include "platform/Database.h"
#include "platform/Procedures.h"
#include "server/Procedures.h"

namespace server::procedures {

// BUILD_FILE: help procedures for packages, revenue codes, exams and sections.
void registerBuildFile()
{
}

}  // namespace server::procedures
