#pragma once

#include <QList>
#include <QString>

#include "platform/fields/Questionnaire.h"

namespace seafarer {

// A row of the seafarer medical history: its caption, its Yes/No group
// (elements 0 "Yes" and 1 "No"; none for the date-only question 22) and the
// column it is stored in.
struct HistoryQuestion {
    enum Place { Left, Middle, Right, Below };
    QString caption;
    QString group;
    QString column;
    Place place;
    QString detail;  // a date picker or box on the question's row, if any
};
// The rows in the order the window shows them: 50 with a group, one date.
const QList<HistoryQuestion> &historyQuestions();

// The seafarer medical history (`frmMedicalHistory`), opened modal from
// page 1 of the examination, whose keys and names it copies each time it
// opens. One history per examination, kept in REGISTER.tbMedicalHistory
// under the hospital number and the registration number.
const platform::fields::DescribedQuestionnaire &medicalHistoryQuestionnaire();
void registerMedicalHistory();

}  // namespace seafarer
