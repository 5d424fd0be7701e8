#pragma once

#include "platform/fields/Questionnaire.h"

namespace overseas_exams {

// The Taiwan medical history, frmMedHistTaiwan: twelve questions "Yes"/"No"
// ("No" at first), the malaria species (none at first, a column each) and
// "Others"; one history per hospital number (VESTREL..spVes_SaveMedHistTaiwan,
// type "5" of the history search). The names are the opener's, never saved.
const platform::fields::DescribedQuestionnaire &medHistTaiwanQuestionnaire();

}  // namespace overseas_exams
