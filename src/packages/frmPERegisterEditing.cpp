/*
 * Corrects a stored package registration. firstActivation unlocks a walk-in's account box, fills
 * the examiner, then loads the stored registration through FillDetails. FillDetails also keeps the
 * loaded control number, case type, examiner and account. save checks the control number and
 * examiner and names the correction, so that a commit cut by a broken link but stored after all is
 * recognised. It then sends the new values, with the loaded ones beside them, in one transaction.
 * A stored correction offers the charge slip, and one the server left unchanged shows the server's
 * reason.
 */
#include "packages/frmPERegisterEditing.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "platform/fields/Groups.h"
#include "suite/CurrentUser.h"

namespace packages {

frmPERegisterEditing::frmPERegisterEditing()
    : RegistrationEntry(QStringLiteral("frmPERegisterEditing"), QStringLiteral("Registration Entry Editing"))
{
    auto *page = new QVBoxLayout(this);
    page->addWidget(identityPanel(), 1);
    auto *buttons = new QHBoxLayout;
    page->addLayout(buttons);
    platform::addButtonRow(buttons, {cmdSave, cmdCancel});
    resize(620, 560);
    connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
}

void frmPERegisterEditing::firstActivation()
{
    // Only a walk-in gets the account box unlocked and the account search shown; every other
    // registration keeps the account it has.
    if (isWalkIn()) {
        platform::fields::setLocked(txtCode, false);
        cmdSearchAccount->show();
    }
    Fill_MedicalExaminer(txtAdmNo->text().trimmed());
    FillDetails(txtAdmNo->text().trimmed());
}

void frmPERegisterEditing::FillDetails(const QString &idNum)
{
    const platform::Recordset rs = suite::currentUser().SQLConnection().call(
        QStringLiteral("Vestrel..spVes_LoadRegistration"), {idNum, txtHospNo->text().trimmed()});
    const bool found = !rs.isEmpty();
    // With no registration found, every loaded value below is emptied and selectCaseType gets an
    // empty letter, which keeps the case type selected so far.
    selectCaseType(found ? rs.text(QStringLiteral("CaseType")) : QString());
    txtControlNo->setText(found ? rs.text(QStringLiteral("ControlNum")) : QString());
    RefNum = found ? rs.text(QStringLiteral("RefNum")) : QString();
    // Taken from the box after it is set, so the loaded control number is exactly what the clerk
    // saw, and the save sends it as the value to compare against.
    m_loadedControl = txtControlNo->text();
    m_loadedCase = found ? rs.text(QStringLiteral("CaseType")) : QString();
    m_loadedDoctor = found ? rs.text(QStringLiteral("DoctorID")) : QString();
    m_loadedAccount = found ? rs.text(QStringLiteral("AccountNum")) : QString();
    // A walk-in's account is the registration's, which the save may change:
    // shown as stored, whatever the search row held.
    if (found && isWalkIn()) {
        txtCode->setText(m_loadedAccount);
        txtCompany->setText(rs.text(QStringLiteral("Company")));
    }
}

void frmPERegisterEditing::save()
{
    if (refuseBlankControlOrExaminer())
        return;
    // Both are set inside the guarded work and read only after it returns, so the slip and the
    // reason are offered outside it.
    bool saved = false;
    QString unchanged;
    platform::Database &db = suite::currentUser().SQLConnection();
    const platform::SaveName name = m_saveOwner.name(
        QStringLiteral("package registration edit|") + txtAdmNo->text().trimmed(),
        QStringLiteral("The correction of the package registration of %1 (Case # %2, Control No. %3)")
            .arg(examinee(), txtAdmNo->text().trimmed(), controlNumber()));
    guarded([&] {
        // This window's correction whose commit the link cut, stored after
        // all, is the one it goes on with, stored once.
        if (db.learnBeforeSave(name) == platform::Database::EarlierSave::Stored) {
            saved = true;
            return;
        }
        // These checks run only when no earlier save was stored, so a recovered correction is not
        // refused as a duplicate of itself.
        if (refuseWalkInAccount() || refuseDuplicateControlNumber())
            return;
        // The new control number, case letter and examiner come first, then the user, then the
        // three loaded values the server compares with what it holds.
        QVariantList values{txtAdmNo->text().trimmed(), txtHospNo->text().trimmed(), controlNumber(),
                            caseTypeLetter(), txtDoctorID->text().trimmed(), suite::currentUser().employeeCode().trimmed(),
                            m_loadedControl, m_loadedCase, m_loadedDoctor};
        // Only a walk-in's account is the registration's own to change.
        if (isWalkIn())
            values << txtCode->text().trimmed() << m_loadedAccount;
        platform::Transaction transaction(db);
        const platform::Recordset done = db.call(QStringLiteral("Vestrel..spVes_SaveEditedRegistration"), values);
        // Named inside the same transaction, so the name is recorded only when the edit commits;
        // that is the record learnBeforeSave reads on the next attempt.
        db.nameSave(name);
        transaction.commit();
        // An Updated count of 0 means the server changed nothing: for example a registration
        // cancelled or changed elsewhere, whose Reason is shown below.
        saved = done.value(QStringLiteral("Updated")).toInt() > 0;
        if (!saved)
            unchanged = done.text(QStringLiteral("Reason"));
    });
    // RefNum is the slip number read by FillDetails; a refused check leaves unchanged empty, so
    // nothing more is shown here.
    if (saved)
        offerChargeSlip(RefNum);
    else if (!unchanged.isEmpty())
        platform::msgBox(unchanged, platform::MsgButtons::OK, platform::MsgIcon::Exclamation, QStringLiteral("Message"));
}

}  // namespace packages
