#pragma once

#include "server/records/Record.h"

namespace server::records {

// The Brask group's annual examination (Vestrel), its columns in the order
// of the 99 values of VESTREL..spVes_SavePEBrask: the examination page's
// identity, history, fifteen regions (code, findings), vital signs, vision,
// colour vision, blood group and Rh; then the companion's eleven tests
// (code, result), blood chemistry, recommendation, the doctors' codes,
// remarks and the examination date. CompanyCode (value 7), MedicalExaminer
// and DepartmentHead (values 96 and 97) hold what the read-back does not
// put back.
const RecordDef &braskExamination();

}  // namespace server::records
