#pragma once

#include "server/records/Record.h"

namespace server::records {

// The general pre-employment and annual examination (Vestrel), its columns
// in the order of the 103 values of VESTREL..spVes_SavePhysicalExamination:
// the sheet's and companion's 66, then the companion's X-ray results (67)
// and its laboratory results (68 to 103, generalLaboratoryColumns()).
// Temperature (value 17) and PendingOther (value 58) carry the two values
// the re-open reads by position.
const RecordDef &generalExamination();
const QList<const char *> &generalLaboratoryColumns();

}  // namespace server::records
