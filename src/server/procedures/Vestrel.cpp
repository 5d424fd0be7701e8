#include "platform/db/Database.h"
#include "platform/db/Procedures.h"
#include "server/Procedures.h"
#include "server/results/ResultStores.h"

namespace server::procedures {

// Vestrel: the department's requests, charges, results and searches.
void registerVestrel()
{
    // Each result store's save procedure and VESTREL..spVes_ViewResult.
    server::results::registerResultProcedures();
    registerEarlierExamination();
    registerTaiwanExamination();
}

}  // namespace server::procedures
