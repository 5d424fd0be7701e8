#pragma once

#include "app/TextRecord.h"

namespace overseas_exams {

// The other-country medical-history record: the patient's hospital number
// and names, 33 answers "Y"/"N", the kind of malaria, the dengue virus's name
// and type, sent in VesTrel..spVes_SaveMedHistOtherCountry's order and read
// from Vestrel.tbVestrelOtherMedHistory by hospital number.
const app::TextRecordDef &clsMedHistOther();

// The one record of the run, created at its first use.
app::TextRecord &gMedHistOther();

}  // namespace overseas_exams
