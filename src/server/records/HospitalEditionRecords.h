#pragma once

#include "server/records/Record.h"

// The hospital edition's examination record, kept in three stores keyed by
// the examination's ID number, each written by its own save procedure with
// its columns in value order, every value a text.
namespace server::records {

// The questionnaire: IDNum, the answers Result1..Result30 (row n of the
// questionnaire list), Others (Vestrel..spVes_SaveMedicalHistoryTVN, 32 values).
const RecordDef &medicalHistoryTVN();
// The physical examination: IDNum, vital signs, acuity, colour vision,
// hearing (left ear first), speech, the findings Result1..Result18, the
// findings text, the 32 teeth row by row in screen order (DentalUpL1 is the
// leftmost upper tooth) and the dental findings
// (Vestrel..spVes_SavePhysicalExamTVN, 71 values).
const RecordDef &physicalExamTVN();
// The X-ray, ECG and laboratory findings ResultA..ResultJ (row n of the
// examinations list), the tab's three texts, the examiner's name and the
// examination date as "MM/dd/yyyy" (Vestrel..spVes_SavePhyExamTVNOthers, 18 values).
const RecordDef &phyExamOthersTVN();

}  // namespace server::records
