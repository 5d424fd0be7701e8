#pragma once

#include "platform/fields/Questionnaire.h"

namespace client_exams {

// The Quaylo medical history, frmMedHistQuaylo: 27 yes/no questions in
// three columns of nine, every answer "No" at first; one history per
// hospital number (VESTREL..spVes_SaveMedHistQuaylo, type "3" of the
// history search).
const platform::fields::DescribedQuestionnaire &medHistQuayloQuestionnaire();

}  // namespace client_exams
