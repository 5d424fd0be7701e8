#pragma once

#include "server/records/Record.h"

namespace server::records {

// REGISTER.tbPhysicalExamination: one seafarer examination per request (a
// registration number, idnum, and for a walk-in the request's charge slip), its 180 numbered columns in the order the save writes them
// and TransDate, the time of the save, between positions 109 and 110.
const RecordDef &physicalExamination();

}  // namespace server::records
