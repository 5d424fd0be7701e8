#pragma once

#include "platform/fields/Questionnaire.h"

namespace overseas_exams {

// The other-country medical history, frmMedHistOtherCountry: 33 questions
// "Yes"/"No" ("No" at first), the kind of malaria and the dengue virus's
// name and type; one history per hospital number, loaded and saved through
// gMedHistOther.
const platform::fields::DescribedQuestionnaire &medHistOtherCountryQuestionnaire();

// The window, and gMedHistOther as the store its questionnaire names.
void registerMedHistOtherCountry();

}  // namespace overseas_exams
