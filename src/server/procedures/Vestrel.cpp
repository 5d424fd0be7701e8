#include "platform/Database.h"
#include "platform/Procedures.h"
#include "server/Procedures.h"

namespace server::procedures {

// Vestrel: the department's requests, charges, results and searches.
void registerVestrel()
{
}

}  // namespace server::procedures
