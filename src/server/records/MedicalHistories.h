#pragma once

#include "server/records/Record.h"

namespace server::records {

// The medical histories of the questionnaires (Vestrel), one row per
// hospital number, their columns in the order of the save's values: the
// hospital number and the three names, the answers, then the descriptions.
// 22 answers of VESTREL..spVes_SaveMedHistory (26 values).
const RecordDef &generalMedicalHistory();
// Ten organ systems, then their ten descriptions (VESTREL..spVes_SaveMedHistBrask, 24 values).
const RecordDef &braskMedicalHistory();
// 27 answers (VESTREL..spVes_SaveMedHistQuaylo, 31 values).
const RecordDef &quayloMedicalHistory();
// Vestrel.tbVestrelOtherMedHistory: 33 answers, the kind of malaria and the
// dengue virus's name and type (VesTrel..spVes_SaveMedHistOtherCountry, 40
// values); read by the other-country history record, not by a form type.
const RecordDef &otherCountryMedicalHistory();
// The hospital number alone, then twelve answers with the malaria species
// after "Malaria" and the "Others" text (VESTREL..spVes_SaveMedHistTaiwan, 18 values).
const RecordDef &taiwanMedicalHistory();

}  // namespace server::records
