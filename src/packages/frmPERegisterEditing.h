#pragma once

#include "packages/RegistrationEntry.h"

namespace packages {

// Changes the control number, case type and examiner of an admission's
// package registration, and a walk-in's account (checked as the walk-in's
// registration checks it); the package, its lines and numbers stay. Opened
// only by the patient search for an admission already charged. Escape
// presses Cancel: the window closes without saving. A save that changes nothing
// (the registration cancelled, with a result, or changed at another
// workstation since it was opened) says why and prints nothing.
class frmPERegisterEditing : public RegistrationEntry {
    Q_OBJECT
public:
    frmPERegisterEditing();

    // The registration's stored case type, control number and charge-slip
    // number (Vestrel..spVes_LoadRegistration), and a walk-in's account
    // with its company; a letter outside the six keeps the case type
    // selected so far, no registration empties the control number.
    void FillDetails(const QString &idNum);

    // The charge-slip number of the registration, read with it; the reprint carries it.
    QString RefNum;

protected:
    void firstActivation() override;

private:
    void save();

    // The control number, case type, examiner and account as loaded: the
    // save is refused when another workstation changed any of them since
    // (the account only for a walk-in, whose account the save sends).
    QString m_loadedControl, m_loadedCase, m_loadedDoctor, m_loadedAccount;
};

}  // namespace packages
