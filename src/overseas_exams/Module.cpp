#include "overseas_exams/Module.h"

namespace overseas_exams {

void registerForms()
{
}

}  // namespace overseas_exams
