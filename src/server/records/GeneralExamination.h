#pragma once

#include "server/records/Record.h"

namespace server::records {

// The general pre-employment and annual examination (Vestrel), its columns
// in the order of the 66 values of VESTREL..spVes_SavePhysicalExamination.
// Temperature (value 17) and PendingOther (value 58) carry the two values
// the re-open reads by position.
const RecordDef &generalExamination();

}  // namespace server::records
