#include "server/Schema.h"
#include "server/schema/Columns.h"
#include "server/records/PhysicalExamination.h"
#include "server/records/MedicalHistory.h"

namespace server::schemas {

using namespace server::col;

// The REGISTER database: seafarer examinations, their medical histories and vessels.
platform::DatabaseDef registerDb()
{
    platform::DatabaseDef db{QStringLiteral("REGISTER"), 2, {}, {}};
    // Seafarer examinations: the columns and their write order live with the record.
    db.tables << server::records::physicalExamination().tableDef();
    // Seafarer medical histories, one per hospital number and examination.
    db.tables << server::records::medicalHistoryTable();
    // Version 2: the histories were keyed on the examination number alone.
    db.migrations << platform::Migration{2, [](platform::Database &d) {
        platform::rebuildTable(d, QStringLiteral("REGISTER"), server::records::medicalHistoryTable());
    }};
    return db;
}

}  // namespace server::schemas
