#include "general_exam/Module.h"

namespace general_exam {

void registerForms()
{
}

}  // namespace general_exam
