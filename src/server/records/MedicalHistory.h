#pragma once

#include "platform/db/Schema.h"
#include "server/records/Record.h"

namespace server::records {

// REGISTER.tbMedicalHistory: the seafarer medical history, one row per
// examination (idnum), also carrying the hospital number. Its columns in the
// order the save writes them; TransDate, the time of the last save, orders
// a patient's histories for "Load Last".
const RecordDef &medicalHistory();
// The table as the schema creates it, with its index on the hospital number.
platform::TableDef medicalHistoryTable();

}  // namespace server::records
