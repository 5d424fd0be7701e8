#pragma once

#include "platform/ui/Forms.h"

class QLineEdit;
class QPushButton;

namespace packages {

// One consultation of an out-patient (caption "Out-Patient Consultation
// Form"): the search window fills the patient, the user types a control
// number and six short texts and picks the attending physician; "&Save"
// sends them with the patient's identity in one call.
class frmOutConsultation : public platform::Form {
    Q_OBJECT
public:
    frmOutConsultation();

protected:

private:
    // A control number someone already holds is warned about and emptied.
    void checkDuplicate();
    void save();

    QLineEdit *txtContNo;
    QLineEdit *txtCode;
    QPushButton *cmdPhysician;
};

}  // namespace packages
