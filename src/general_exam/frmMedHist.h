#pragma once

#include "platform/fields/Questionnaire.h"

namespace general_exam {

// The general medical history, frmMedHist: 22 yes/no questions in two
// columns, every answer "No" at first, one history per hospital number
// (VESTREL..spVes_SaveMedHistory, type "0" of the history search). Its
// "&Save" says nothing when the history is stored.
const platform::fields::DescribedQuestionnaire &medHistQuestionnaire();

}  // namespace general_exam
