#pragma once

#include "app/TextRecord.h"

namespace overseas_exams {

// The other-country examination record: the 133 members the save sends, in
// VesTrel..spVes_SavePEOtherCountry's order, then LastName, FirstName,
// MiddleName (from the patient look-up), ExaminerName and DeptHeadName
// (loaded, never sent).
const app::TextRecordDef &clsOtherCountry();

// The one record of the run, created at its first use.
app::TextRecord &gOtherCountry();

}  // namespace overseas_exams
