#include "server/Schema.h"
#include "server/schema/Columns.h"

namespace server::schemas {

using namespace server::col;

// The STATION database: the exam lists of the X-ray, laboratory and other sections.
platform::DatabaseDef station()
{
    platform::DatabaseDef db{QStringLiteral("STATION"), 1, {}, {}};
    return db;
}

}  // namespace server::schemas
