/*
 * Registers the seafarer worklist's forms; here that is the medical history alone.
 */
#include "seafarer/Module.h"
#include "seafarer/frmMedicalHistory.h"

namespace seafarer {

void registerWorklistForms()
{
    registerMedicalHistory();
}

}  // namespace seafarer
