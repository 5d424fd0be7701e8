#include "platform/Database.h"
#include "platform/Procedures.h"
#include "server/Procedures.h"

namespace server::procedures {

// Patient_Data: admission and out-patient procedures, the department's numbers and updates.
void registerPatientData()
{
}

}  // namespace server::procedures
