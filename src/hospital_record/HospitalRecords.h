#pragma once

#include "app/TextRecord.h"

// The three record classes of the hospital edition's examination record,
// each the stored columns of its store in save order, loaded from the
// store's table by the examination's ID number. A failed save shows
// "error : " and the reason.
namespace hospital_record {

const app::TextRecordDef &clsMedHistTVN();       // 32 members, Vestrel..spVes_SaveMedicalHistoryTVN
const app::TextRecordDef &clsPhyExamTVN();       // 71 members, Vestrel..spVes_SavePhysicalExamTVN
const app::TextRecordDef &clsPhyExamTVNOthers(); // 18 members, Vestrel..spVes_SavePhyExamTVNOthers

}  // namespace hospital_record
