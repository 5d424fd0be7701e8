#pragma once

#include <memory>

#include "platform/db/SaveName.h"
#include "platform/ui/Forms.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class clsDoctor;
class clsService;

namespace platform {
class Database;
class Recordset;
class DatePicker;
class MaskedDateEdit;
}

namespace registration {

// The admission number a registration shows until its save draws one.
inline const QString kToBeGenerated = QStringLiteral("(TO BE GENERATED)");

class KeyPreview;

// Working values of the visit registration that outlive a closing of the
// window: the next opening rebuilds the controls but keeps these.
struct RegistrationState {
    QString PatientType;  // "N" new to the master file, "O" already in it
    bool FocusOnTab = false;
    bool LookupAll = false;
    QString ServiceID[5];
    QString DoctorID[2];
    std::unique_ptr<clsService> Service[5];
    std::unique_ptr<clsDoctor> AttendingDoctor[2];

    // The code objects, created on demand and loaded from the stored codes.
    clsService &service(int i);
    clsDoctor &doctor(int i);
    void releaseLookups();
};
RegistrationState &registrationState();

// One out-patient visit: a new visit of a new patient or of one in the
// master file, or today's visit corrected ("EDIT"), revoked or restored.
class frmRegistration : public platform::Form {
    Q_OBJECT
    Q_PROPERTY(QString FormType MEMBER FormType)
    Q_PROPERTY(QString HospNum MEMBER HospNum)
    Q_PROPERTY(QString AdmissionNumber MEMBER AdmissionNumber)
public:
    frmRegistration();
    ~frmRegistration() override;

    // Set by the opener before anything touches the window.
    QString FormType, HospNum, AdmissionNumber;

    // The codes of the last validation and the numbers of the last save.
    QString SexCode, BirthDateText, PlanCode, ConsultationCode, CivilStatusCode;
    QString RegHospNum, RegOPDNum;

    // The admitted-today check and, for a visit to be corrected, its load;
    // false when the window must not be shown.
    bool SearchPatient();
    enum class Load { Loaded, NoRow, Failed };
    Load LoadData();
    bool ValidateData();
    bool SaveData();

    // The visits' lock: taken first inside every visit save's transaction
    // (a new visit or a correction), before it reads what another
    // workstation may be saving, so that two saves wait for each other
    // until the first commits on every engine and the later one reads it.
    static void lockVisitSaves(platform::Database &db);

    void Register();
    void SaveAndPrint();
    void Revoke();
    void Unrevoke();
    void SelectTab(int index, bool focus);

protected:
    void onLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum CodeKind { Zip, Service, Doctor, Account };
    void build();
    bool isNewMode() const { return FormType.toUpper() == QLatin1String("NEW"); }
    bool isEditMode() const { return FormType.toUpper() == QLatin1String("EDIT"); }
    bool openVisit(const platform::Recordset &visit);
    // EDIT mode's visit load (AdmissionNumber); false when it must not open.
    bool loadVisitForEdit();
    // Asks whether to edit the patient's visit of the day (a row of the
    // admitted-today check); Yes switches the window to EDIT mode on it.
    bool offerToEdit(const platform::Recordset &today);
    bool codeBoxRule(CodeKind kind, int index);
    void lookAllCodes(int button);
    void planChanged();
    // The package code looked up (exact, else the pick list; a code of no
    // package the patient may take refused in words); true when one was
    // chosen, its code and name then in the boxes.
    bool packageLookup();
    // Leaving the package box: a code not looked up yet is looked up as
    // Enter does; one that no package has keeps the focus.
    bool packageRule();
    bool birthDateRule();
    bool ageRule();
    bool civilStatusRule();
    bool admissionDateRule();
    QString sexLetter() const;
    // Draws a number into `into`; else gives `failure`, with the server's
    // words where it refused the draw.
    QString drawNumber(const QString &procedure, const QString &column, QString &into, const QString &failure);
    void loadFailed(const QString &what, const QString &why);
    // What another workstation changed in the visit and its patient since
    // EDIT opened them (read inside the save's transaction); empty when
    // nothing did.
    QStringList changedSinceOpened();
    // The patient's visit registered meanwhile on the day being saved (a
    // row of the admitted-today check, read inside the save's transaction
    // under the visits' lock); no row when there is none.
    platform::Recordset visitOfTheDay(const QString &hospNum);

    // What the save stores and how the clerk is told of it (the numbers it
    // drew, once drawn).
    platform::SaveName saveName() const;
    // Says the save stored, with its numbers.
    void tellStored();

    bool m_loadFailed = false;
    // The window's saves, as the database layer knows them; and the numbers
    // of the save being committed, which a save whose commit the link cut
    // and that was stored after all goes on with.
    platform::SaveOwner m_saveOwner;
    QString m_committedHospNum, m_committedOPDNum;
    // The patient's record and the visit as EDIT read them: column, text.
    QList<std::pair<QString, QString>> m_openedMaster, m_openedVisit;
    KeyPreview *m_preview = nullptr;
    QString m_packageLooked;  // the package code the last look-up chose

public:
    // Controls (named as the window's controls).
    QLineEdit *txtLastname, *txtFirstname, *txtMiddleName, *txtHospNum, *txtOPDNum;
    platform::DatePicker *dtpAdmDate;
    QTimeEdit *txtAdmTime;
    QTabWidget *tabOPD;
    QRadioButton *optMale, *optFemale;
    QComboBox *cboCivilStatus;
    platform::MaskedDateEdit *txtBirthDate;
    QLineEdit *txtAge, *txtHousestreet, *txtBarangay, *txtZipcode, *txtZipCodeName, *txtTelNum;
    QRadioButton *optHospPlan[3];
    QLineEdit *txtAccount[2], *txtPackageCode, *txtPackageName, *txtRemarks;
    QLineEdit *txtGuarantor[5], *txtService[10], *txtDoctor[4], *txtInformant[4], *txtEmployer[3];
    QLineEdit *txtWeight, *txtTemperature, *txtBP, *txtBloodType;
    QRadioButton *optConsType[2];
    QPushButton *cmdSearch[9], *cmdSearchPackage;
    QPushButton *cmdRevoke, *cmdSave, *cmdCancel, *cmdPrint, *cmdUnRevoke;
    QLabel *lblAdmissionStatus;
};

}  // namespace registration
