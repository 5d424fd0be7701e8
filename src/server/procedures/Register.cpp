#include "platform/Database.h"
#include "platform/Procedures.h"
#include "server/Procedures.h"

namespace server::procedures {

// REGISTER: seafarer examinations, medical histories and vessels.
void registerRegister()
{
}

}  // namespace server::procedures
