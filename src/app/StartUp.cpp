#include "app/StartUp.h"

#include <QInputDialog>

#include "app/frmOstrevanic.h"
#include "platform/start/CommandLine.h"
#include "platform/start/DbConfig.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"

namespace app {

void registerMainForms();

frmOstrevanic *startUp()
{
    auto &forms = platform::Forms::instance();
    if (!forms.isRegistered(QStringLiteral("frmOstrevanic")))
        registerMainForms();
    auto *main = forms.get<frmOstrevanic>(QStringLiteral("frmOstrevanic"));
    if (!main)
        return nullptr;
    if (!main->startUp()) {
        // Nothing was shown; the window goes without running its closing step.
        delete main;
        return nullptr;
    }
    return main;
}

PasswordPrompt askServerPassword(platform::DbConfig &config)
{
    const QString title = QStringLiteral("Ostrevanic Medicine");
    QInputDialog prompt;
    prompt.setObjectName(QStringLiteral("dlgServerPassword"));
    prompt.setWindowTitle(title);
    // A host or user that may hold a secret is not shown (DbConfig::shownHost).
    prompt.setLabelText(platform::shownText(
        QStringLiteral("Password of the database user %1 on %2:").arg(config.shownUser(), config.shownHost())));
    prompt.setTextEchoMode(QLineEdit::Password);
    if (platform::showModal(&prompt) != QDialog::Accepted)
        return PasswordPrompt::Cancelled;
    config.password = prompt.textValue();
    if (!config.password.isEmpty())
        return PasswordPrompt::Given;
    platform::msgBox(QStringLiteral("No password was given for the database user %1 on %2: the database was not opened.\n"
                                    "Start the client again and type the password, or give it in the variable "
                                    "OSTREVANIC_DB_PASSWORD or in a password file (passwordFile= in the settings file).")
                         .arg(config.shownUser(), config.shownHost()),
                     platform::MsgButtons::OK, platform::MsgIcon::Exclamation, title);
    return PasswordPrompt::LeftEmpty;
}

}  // namespace app
