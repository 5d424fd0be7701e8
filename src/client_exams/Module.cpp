#include "client_exams/Module.h"

namespace client_exams {

void registerForms()
{
}

}  // namespace client_exams
