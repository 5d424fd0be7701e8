#include "hospital_record/Module.h"

namespace hospital_record {

void registerForms()
{
}

}  // namespace hospital_record
