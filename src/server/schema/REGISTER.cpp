#include "server/Schema.h"
#include "server/schema/Columns.h"

namespace server::schemas {

using namespace server::col;

// The REGISTER database: seafarer examinations, their medical histories and vessels.
platform::DatabaseDef registerDb()
{
    platform::DatabaseDef db{QStringLiteral("REGISTER"), 1, {}, {}};
    return db;
}

}  // namespace server::schemas
