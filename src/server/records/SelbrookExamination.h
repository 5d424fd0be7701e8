#pragma once

#include "server/records/Record.h"

namespace server::records {

// The Selbrook client hospital's annual examination (Vestrel), its columns
// in the order of the 92 values of VESTREL..spVes_SavePESelbrook. Besides
// the columns the read-back names, ColorVision, Dental and DentalFinding
// (values 23, 26, 27) keep what a corrected result must show again, and
// MedicalExaminer and DepartmentHead the doctors' codes (values 90, 91).
const RecordDef &selbrookExamination();

}  // namespace server::records
