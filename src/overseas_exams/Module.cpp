#include "overseas_exams/Module.h"

#include "overseas_exams/frmMedHistOtherCountry.h"
#include "overseas_exams/frmMedHistTaiwan.h"

namespace overseas_exams {

void registerForms()
{
    registerMedHistOtherCountry();
    platform::fields::registerQuestionnaire(&medHistTaiwanQuestionnaire);
}

}  // namespace overseas_exams
