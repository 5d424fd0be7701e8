/*
 * A small modal form that saves a new vessel's code and name through a server procedure. Both
 * boxes upper-case what is typed and are capped at 8 and 20 characters. Save checks that each
 * trimmed value is non-empty, calls the procedure, and on success writes the code into the listing
 * form's search box before unloading. A server error is shown, and the form stays open with its
 * values so the user can retry.
 */
#include "app/frmAddVessel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "app/Globals.h"
#include "app/ModFunc.h"
#include "platform/ui/Controls.h"
#include "platform/fields/Builder.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "suite/CurrentUser.h"

using platform::MsgButtons;
using platform::MsgIcon;

frmAddVessel::frmAddVessel() : platform::Form(QStringLiteral("frmAddVessel"))
{
    setWindowTitle(QStringLiteral("Add Vessel"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);

    txtVesselCode = new QLineEdit;
    txtVesselCode->setObjectName(QStringLiteral("txtVesselCode"));
    platform::fields::limitTyping(txtVesselCode, 8);
    txtVesselName = new QLineEdit;
    txtVesselName->setObjectName(QStringLiteral("txtVesselName"));
    platform::fields::limitTyping(txtVesselName, 20);
    auto *cmdSave = platform::commandButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    auto *cmdCancel = platform::commandButton(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Vessel Code"), txtVesselCode);
    fields->addRow(QStringLiteral("Vessel Name"), txtVesselName);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    ModFunc_AttachKeyFilter(txtVesselCode, ModFunc_UpperCaseFilter());
    ModFunc_AttachKeyFilter(txtVesselName, ModFunc_UpperCaseFilter());
    connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmAddVessel::save()
{
    // The trimmed values are both checked and saved, so a code made only of blanks counts as
    // missing.
    const QString code = ModFunc_Trim(txtVesselCode->text());
    const QString name = ModFunc_Trim(txtVesselName->text());
    // The checks run in order: the first empty box gets focus, and nothing is saved.
    if (code.isEmpty()) {
        platform::msgBox(QStringLiteral("Please enter the vessel code."), MsgButtons::OK, MsgIcon::Exclamation,
                         QStringLiteral("Input Check"));
        txtVesselCode->setFocus();
        return;
    }
    if (name.isEmpty()) {
        platform::msgBox(QStringLiteral("Please enter the vessel name."), MsgButtons::OK, MsgIcon::Exclamation,
                         QStringLiteral("Input Check"));
        txtVesselName->setFocus();
        return;
    }
    try {
        // Only platform::DbError is caught; its message is shown, and the form stays open with
        // what the user typed.
        suite::currentUser().SQLConnection().call(QStringLiteral("REGISTER..spReg_SaveVessel"), {code, name});
    } catch (const platform::DbError &e) {
        platform::msgBox(QStringLiteral("ERROR : ") + e.message(), MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Error"));
        return;
    }
    platform::msgBox(QStringLiteral("Data successfully saved."), MsgButtons::OK, MsgIcon::Information, QStringLiteral("Message"));
    // The code is written only when the listing form exists and has a txtSearchStr box; otherwise
    // the save still completes and the form closes.
    if (platform::Form *listing = gListingForm(); listing && platform::controls::exists(listing, QStringLiteral("txtSearchStr")))
        platform::controls::setText(listing, QStringLiteral("txtSearchStr"), code);
    unload();
}

void frmAddVessel::keyPressEvent(QKeyEvent *event)
{
    // Escape closes without saving, like Cancel; all other keys go to the base form.
    if (event->key() == Qt::Key_Escape) {
        unload();
        return;
    }
    platform::Form::keyPressEvent(event);
}
