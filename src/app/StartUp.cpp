#include "app/StartUp.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QTextStream>

#include "app/frmOstrevanic.h"
#include "platform/db/Database.h"
#include "platform/start/CommandLine.h"
#include "platform/start/DbConfig.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"

namespace app {

void registerMainForms();


Started start()
{
    auto &forms = platform::Forms::instance();
    if (!forms.isRegistered(QStringLiteral("frmOstrevanic")))
        registerMainForms();
    auto *main = forms.get<frmOstrevanic>(QStringLiteral("frmOstrevanic"));
    if (!main)
        return {};
    StartEnd end = StartEnd::Refused;
    try {
        end = main->startUp();
    } catch (const platform::DbError &e) {
        // Said on standard error too where the box is shown on a screen (off
        // screen the box itself is written there): a start from a terminal
        // ends in words whatever becomes of its box.
        const QString refusal = platform::startRefusal(
            main->startStep(), e, platform::hasCurrentDatabase() ? platform::currentDatabase().config().describe() : QString());
        const QString screen = QGuiApplication::platformName();
        if (screen != QLatin1String("offscreen") && screen != QLatin1String("minimal"))
            QTextStream(stderr) << platform::shownText(refusal) << "\n";
        platform::msgBox(refusal, platform::MsgButtons::OK, platform::MsgIcon::Critical);
    }
    if (end != StartEnd::Shown) {
        // The window goes without running its closing step.
        delete main;
        return {nullptr, end};
    }
    return {main, end};
}

frmOstrevanic *startUp()
{
    return start().window;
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
