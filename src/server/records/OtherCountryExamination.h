#pragma once

#include "server/records/Record.h"

namespace server::records {

// The other-country examination: one row per ID number, its 133 values in
// the order VesTrel..spVes_SavePEOtherCountry takes them.
const RecordDef &otherCountryExamination();

}  // namespace server::records
