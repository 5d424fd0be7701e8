/*
 * Registers no procedures, because registerCommon has an empty body.
 */
#include "platform/db/Database.h"
#include "platform/db/Procedures.h"
#include "server/Procedures.h"

namespace server::procedures {

void registerCommon()
{
}

}  // namespace server::procedures
