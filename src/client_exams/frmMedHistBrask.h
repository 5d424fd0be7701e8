#pragma once

#include "platform/fields/Questionnaire.h"

namespace client_exams {

// The Brask medical history, frmMedHistBrask: ten organ systems, each
// "Normal" Yes (at first) or No with a description of at most 30
// characters; one history per hospital number
// (VESTREL..spVes_SaveMedHistBrask, type "4" of the history search).
const platform::fields::DescribedQuestionnaire &medHistBraskQuestionnaire();

}  // namespace client_exams
