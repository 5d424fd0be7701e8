#include "server/Schema.h"
#include "server/schema/Columns.h"
#include "server/records/PhysicalExamination.h"
#include "server/records/MedicalHistory.h"

namespace server::schemas {

using namespace server::col;

// The REGISTER database: seafarer examinations, their medical histories and vessels.
platform::DatabaseDef registerDb()
{
    platform::DatabaseDef db{QStringLiteral("REGISTER"), 1, {}, {}};
    // Seafarer examinations: the columns and their write order live with the record.
    db.tables << server::records::physicalExamination().tableDef();
    // Seafarer medical histories, one per examination.
    db.tables << server::records::medicalHistoryTable();
    return db;
}

}  // namespace server::schemas
