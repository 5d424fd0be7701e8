#include "server/Schema.h"
#include "server/schema/Columns.h"

namespace server::schemas {

using namespace server::col;

// The Vestrel database: the department's requests, charges, package and result stores.
platform::DatabaseDef vestrel()
{
    platform::DatabaseDef db{QStringLiteral("Vestrel"), 1, {}, {}};
    return db;
}

}  // namespace server::schemas
