#pragma once

#include "server/records/Record.h"

namespace server::records {

// The Dunmor company's annual examination (Vestrel), its columns in the
// order of the 107 values of VESTREL..spVes_SavePEDunmor: CompanyCode
// (value 7), MedicalExaminer and DepartmentHead (the doctors' codes, values
// 101 and 102) hold what the read-back does not put back; height and weight
// come last but one and two, the examination date third last; the answers to
// the family questions are values 106 and 107.
const RecordDef &dunmorExamination();

}  // namespace server::records
