#pragma once

#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Grid;
}

namespace registration {

class KeyPreview;

// The master patient index: finds a patient of the hospital's master file
// by hospital number or by the beginnings of the names; a pick hands the
// patient to the visit registration (form type "New Registration") or
// prints the patient's index card (form type "OUT PATIENT INDEX").
class frmOutPatientIndex : public platform::Form {
    Q_OBJECT
    // Values the opener sets before the show; they only store.
    Q_PROPERTY(QString FormType MEMBER FormType)
    Q_PROPERTY(int ReturnColumn MEMBER ReturnColumn)
    Q_PROPERTY(QString HospNumber MEMBER HospNumber)
    Q_PROPERTY(QString LastName MEMBER LastName)
    Q_PROPERTY(QString FirstName MEMBER FirstName)
    Q_PROPERTY(QString MiddleName MEMBER MiddleName)
    Q_PROPERTY(QString Sex MEMBER Sex)
    Q_PROPERTY(QString Birthdate MEMBER Birthdate)
    Q_PROPERTY(QString SearchText WRITE setSearchText)
public:
    frmOutPatientIndex();

    QString FormType;
    int ReturnColumn = 0;
    QString HospNumber;
    QString LastName, FirstName, MiddleName, Sex, Birthdate;

    // Writes the last-name box (and so loads the window).
    void setSearchText(const QString &text);

    void Search();
    void Pick();
    void NewPatient();

protected:
    void onLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_name[3] = {};
    QLineEdit *m_hospNum = nullptr;
    QPushButton *m_button[4] = {};
    platform::Grid *m_grid = nullptr;
    QLabel *m_count = nullptr;
    KeyPreview *m_preview = nullptr;
};

}  // namespace registration
