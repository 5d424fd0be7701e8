#pragma once

#include "server/records/Record.h"

namespace server::records {

// Taiwan's pre-employment examination (Vestrel), its columns in the order of
// the 69 values of VESTREL..spVes_SavePETaiwan. Values 9, 45, 46, 57, 65 and
// 66 are always empty: they have a place in the call, no column. ExamDate
// (value 7) is the examination date, Examiner and DeptHead (68 and 69) the
// doctors' codes.
const RecordDef &taiwanExamination();

}  // namespace server::records
