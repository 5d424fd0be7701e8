#pragma once

#include <QList>
#include <QString>

#include "platform/fields/FormBuilder.h"
#include "platform/fields/FieldTable.h"

class QPushButton;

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

// The medical history of the window as stored: what the save writes, in the
// record's column order (names, answers, dates as dates or null, texts).
const platform::fields::FieldTable &medicalHistorySaveTable();
// The same controls in the order a stored history is put back: dates, the
// allergy and medication texts, the answers, then the comments.
const platform::fields::FieldTable &medicalHistoryLoadTable();

// The seafarer medical-history questionnaire, opened modal from the
// examination window, whose keys and names it copies when it opens. It saves
// itself into REGISTER.tbMedicalHistory, one row per examination.
class frmMedicalHistory : public platform::fields::DescribedForm {
    Q_OBJECT
public:
    frmMedicalHistory();

    // Puts the history stored for the examination into the window. An empty
    // examination number takes the patient's most recent history of another
    // examination instead. Nothing stored: "Load Last" is offered.
    void LoadHistory(const QString &hospNum, const QString &idNum);
    void LoadLast();
    // Stores the answers; true when the row was stored.
    bool SaveHistory();

protected:
    void onLoad() override;

private:
    QPushButton *m_loadLast = nullptr;
};

}  // namespace seafarer
