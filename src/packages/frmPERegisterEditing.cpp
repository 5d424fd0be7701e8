#include "packages/frmPERegisterEditing.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Database.h"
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
    selectCaseType(found ? rs.text(QStringLiteral("CaseType")) : QString());
    txtControlNo->setText(found ? rs.text(QStringLiteral("ControlNum")) : QString());
    RefNum = found ? rs.text(QStringLiteral("RefNum")) : QString();
}

void frmPERegisterEditing::save()
{
    if (refuseBlankControlOrExaminer())
        return;
    bool saved = false;
    guarded([&] {
        if (refuseDuplicateControlNumber())
            return;
        suite::currentUser().SQLConnection().call(
            QStringLiteral("Vestrel..spVes_SaveEditedRegistration"),
            {txtAdmNo->text().trimmed(), txtHospNo->text().trimmed(), txtControlNo->text().trimmed(), caseTypeLetter(),
             txtDoctorID->text().trimmed(), suite::currentUser().employeeCode().trimmed()});
        saved = true;
    });
    if (saved)
        offerChargeSlip(RefNum);
}

}  // namespace packages
