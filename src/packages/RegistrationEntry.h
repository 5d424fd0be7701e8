#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/db/SaveName.h"
#include "platform/ui/Forms.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace packages {

// What the package registration and its editing share: the examinee as the
// patient search hands it over, the control number with its duplicate
// check, the walk-in's account, the examiner and the case type, and the
// charge slip. The patient search fills the boxes by name before the window
// shows; the first activation completes them.
class RegistrationEntry : public platform::Form {
    Q_OBJECT
public:
    // The case types in the order of the option group: "P" Pre-employment,
    // "A" Annual P.E., "E" Pre-enrollment, "C" Consultation, "O" OCW, "U" ECU.
    static const QStringList &caseTypeLetters();

    // The admission's examiner (Vestrel..spVes_GetDoctorName) into
    // txtDoctorID and txtExaminer; both stay when there is none.
    void Fill_MedicalExaminer(const QString &idNum);
    // The letter of the selected case type ("U" when none of the first five).
    QString caseTypeLetter() const;
    // Selects the case type of a letter; any other text changes nothing.
    void selectCaseType(const QString &letter);
    // True when the admission number is exactly the walk-ins' "WALKIN".
    bool isWalkIn() const;

    QLineEdit *txtSname, *txtFname, *txtMname;
    QLineEdit *txtHospNo, *txtAdmNo, *txtControlNo;
    QRadioButton *optStatus[4], *optSex[2];
    QLineEdit *txtBirth, *txtAge, *txtWork, *txtSSS, *txtCode, *txtCompany;
    QPushButton *cmdSearchAccount;
    QLineEdit *txtDoctorID, *txtExaminer;
    QPushButton *cmdExaminer;
    QRadioButton *optCase[6];
    QPushButton *cmdSave, *cmdCancel;

protected:
    RegistrationEntry(const QString &name, const QString &caption);

    // The shared frames, top to bottom, in one column.
    QWidget *identityPanel() const { return m_identity; }

    void onLoad() override;
    void onActivate() override;
    // The close box (and Esc, where the window lets it) closes without saving.
    void reject() override { unload(); }
    // The window's own part of its first activation, after the walk-in's account is unlocked.
    virtual void firstActivation() = 0;
    // False while the window has something standing that no save may take
    // (the package registration: a package code refused at its entry).
    virtual bool saveMayBeOffered() const { return true; }
    // cmdSave is enabled exactly while an examiner's name stands and the
    // window has nothing standing that no save may take.
    void offerSave();

    // Refuses a blank control number or examiner with the save's messages,
    // the focus put in the box; true when refused.
    bool refuseBlankControlOrExaminer();
    // A walk-in's account as the clerk typed it: one no company holds, or
    // one that may not be charged, is refused with the account pick's
    // messages, the focus put in the box; true when refused.
    bool refuseWalkInAccount();
    // The holder of the control number when another hospital number holds
    // it: shows the duplicate message, empties the box and returns true. A
    // text that cannot be a control number (platform/ControlNumber.h) is
    // refused the same way, in its own words, before the server is asked.
    // The window's own proposal, taken meanwhile by another registration,
    // is not refused: the next one is proposed in its place, and said.
    bool refuseDuplicateControlNumber();
    // Puts the server's proposal for the next control number in the box
    // ("00001" when it has none) and keeps it as the window's proposal.
    void proposeControlNumber();
    // The server's proposal for the next control number, "00001" without one.
    QString serverProposal();
    // True when `control` (as it reads) is the number the window proposed.
    bool isOwnProposal(const QString &control) const;
    // The control number as it reads, what the checks and the saves send.
    QString controlNumber() const;
    // Asks whether to print the slip and shows it on Yes; the window then closes.
    void offerChargeSlip(const QString &refNum);
    // Runs a step the server may refuse; a refusal is shown and false returned.
    bool guarded(const std::function<void()> &step);
    // The examinee as a save names them: "DELA CRUZ, JUAN (Case # ...".
    QString examinee() const;

    // The window's saves, as the database layer knows them.
    platform::SaveOwner m_saveOwner;

private:
    void build(const QString &caption);
    void pickAccount();
    void pickExaminer();

    QWidget *m_identity = nullptr;
    bool m_firstActivation = false;
    QString m_proposal;  // the control number proposed, as it reads; empty when none was
};

}  // namespace packages
