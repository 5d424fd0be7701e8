#pragma once

#include "server/records/Record.h"

namespace server::records {

// The Quaylo company's annual examination (Vestrel), its columns in the
// order of the 113 values of VESTREL..spVes_SavePEQuaylo: CompanyCode is
// value 7, the nineteen items come as option and finding pairs (values 28
// to 65), the teeth as typed (66 to 97), Examiner and DeptHead are the
// doctors' codes (110, 111), Details value 112 and the date last.
const RecordDef &quayloExamination();

}  // namespace server::records
