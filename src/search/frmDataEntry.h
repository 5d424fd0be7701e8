#pragma once

#include "platform/ui/Forms.h"

class QLineEdit;
class QPushButton;

namespace platform {
class MaskedDateEdit;
}

namespace search {

// A new patient of the department's own records (caption "Data Entry"):
// name, sex, birth date and age, address, civil status, nationality,
// family, work and employer, sent by one call; opened empty.
class frmDataEntry : public platform::Form {
    Q_OBJECT
public:
    frmDataEntry();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showAge();
    void pickTown();
    void pickNationality();
    void findCompanyByName();
    void save();

    QLineEdit *txtSname;
    QLineEdit *txtFname;
    QLineEdit *txtMname;
    platform::MaskedDateEdit *mskBirth;
    QLineEdit *txtAge;
    QLineEdit *txtCompany;
    QPushButton *cmdSave;
    // The leaving check has just said the last name is blank; the save it
    // let through need not say it again.
    bool m_blankNameSaid = false;
};

}  // namespace search
