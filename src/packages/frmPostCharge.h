#pragma once

#include <QList>
#include <QString>

#include "platform/db/SaveName.h"
#include "platform/ui/Forms.h"
#include "platform/Money.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Grid;
}

namespace packages {

class ChargeLineEditor;

// Posts further charges to an examinee already registered into a package:
// the clerk finds the registration, checks the attending doctor, enters the
// lines (exams by revenue centre, doctors' fees) and saves them under one new
// charge slip, which prints; the window then closes. Opened from the main
// menu ("Posting of &Additional Charges").
class frmPostCharge : public platform::Form {
    Q_OBJECT
public:
    frmPostCharge();

    // The registration's attending doctor and client account into their
    // boxes; all four are emptied first, so a registration without them
    // shows none.
    void FillDoctors(const QString &idNum);
    // One charge line of the current slip (RefNum, RequestNum), without a
    // package; on a refusal false is returned and its text ("Error " and the
    // server's) kept for the save to show once its transaction is rolled back.
    bool SaveAdditionalCharges(const QString &hospNum, const QString &idNum, const QString &itemCode,
                               platform::Money amount, const QString &revenueCode, const QString &doctorCode,
                               const QString &accountCode);
    // The package of the admission's registration ("" when none).
    QString GetPackageID(const QString &idNum);
    // True when the charge line above the current one is complete.
    bool Valid_PreviewsRow() const;

    // The numbers of the last save attempt; empty when it stored nothing.
    QString RefNum, RequestNum;

    QLineEdit *txtPatname;
    QPushButton *cmdSearch;
    QCheckBox *chkReceivable;
    QLineEdit *txtHospNo, *txtIDNum, *txtContNo, *txtSname, *txtFname, *txtMname, *txtSex;
    QLineEdit *txtDoctorCode, *txtDoctorName;
    QPushButton *cmdExaminer;
    QLineEdit *txtAccountCode, *txtCompany;
    QPushButton *cmdSave, *cmdClose;
    platform::Grid *grdPatient;
    QLabel *lblNumber;
    platform::Grid *grdCharges;
    QComboBox *cboCharge;
    QLineEdit *txtEntry, *txtAmount, *txtTotal;
    ChargeLineEditor *editor;

protected:
    void onLoad() override;

private:
    // A charge line as the save sends it.
    struct Line {
        QString centre, item;
        platform::Money amount;
    };

    void search();
    void pickPatient();
    void pickDoctor();
    void save();
    // The grid's lines up to the first empty row; a line lacking its centre,
    // code or an amount above zero is refused, naming it. False when refused.
    bool readLines(QList<Line> &lines);
    // Stores every line under new numbers in one transaction; none on a refusal.
    bool storeLines(const QList<Line> &lines);

    QString m_refusal;  // the refused line's message, shown after the rollback
    // What the save stores (the patient's visit and its lines) and how the
    // clerk is told of it (with its slip, once drawn).
    platform::SaveName saveName(const QList<Line> &lines) const;
    // The window's saves, as the database layer knows them; the slip of
    // the save being committed, which a save whose commit the link cut and
    // that was stored after all goes on with.
    platform::SaveOwner m_saveOwner;
    QString m_committedSlip;
    bool m_filling = false;  // the patient grid is being refilled: its cell events pick nobody
};

}  // namespace packages
