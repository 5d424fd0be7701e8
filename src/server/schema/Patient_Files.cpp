/*
 * Describes the Patient_Files database: one table of patient pictures keyed by hospital number.
 */
#include "server/Schema.h"
#include "server/schema/Columns.h"

namespace server::schemas {

using namespace server::col;

// Patient pictures.
platform::DatabaseDef patientFiles()
{
    // A file below version 2 is brought up to this table set; no migration step is listed.
    platform::DatabaseDef db{QStringLiteral("Patient_Files"), 2, {}, {}};
    db.tables << platform::TableDef{QStringLiteral("tbdbimage"),
                                    {text("HospNum", 15), blob("Picture")},
                                    {QStringLiteral("HospNum")},
                                    {}};
    return db;
}

}  // namespace server::schemas
