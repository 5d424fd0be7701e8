#include "platform/Database.h"
#include "platform/Procedures.h"
#include "server/Procedures.h"

namespace server::procedures {

void registerCommon()
{
}

}  // namespace server::procedures
