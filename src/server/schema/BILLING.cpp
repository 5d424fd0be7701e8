#include "server/Schema.h"
#include "server/schema/Columns.h"

namespace server::schemas {

using namespace server::col;

// The BILLING database: hospital bill computation.
platform::DatabaseDef billing()
{
    platform::DatabaseDef db{QStringLiteral("BILLING"), 1, {}, {}};
    return db;
}

}  // namespace server::schemas
