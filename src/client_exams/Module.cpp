#include "client_exams/Module.h"

#include "client_exams/frmMedHistBrask.h"
#include "client_exams/frmMedHistQuaylo.h"

namespace client_exams {

void registerForms()
{
    platform::fields::registerQuestionnaire(&medHistBraskQuestionnaire);
    platform::fields::registerQuestionnaire(&medHistQuayloQuestionnaire);
}

}  // namespace client_exams
