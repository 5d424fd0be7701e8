#include <QApplication>
#include <QInputDialog>
#include <QTextStream>
#include <QMessageBox>
#include <QTimer>

#include "ClientForms.h"
#include "app/ReportCli.h"
#include "app/StartUp.h"
#include "app/frmOstrevanic.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "platform/DbConfig.h"
#include "platform/Messages.h"
#include "platform/PrivateFiles.h"
#include "platform/report/Report.h"
#include "server/Server.h"
#include "suite/CurrentUser.h"
#include "suite/Rights.h"
#include "suite/Users.h"

namespace {

const char *const kHelp =
    "Usage: ostrevanic [OPTION]...\n"
    "Ostrevanic Medicine, the occupational-medicine client. Without options it\n"
    "asks for the login and opens the main window.\n"
    "\n"
    "Database (else the [database] group of the settings file, or OSTREVANIC_DB_*):\n"
    "  --data DIR                 folder of the embedded database files\n"
    "  --db-backend sqlite|postgres\n"
    "  --db-host HOST  --db-port PORT  --db-name NAME  --db-user USER\n"
    "  --db-password-file FILE    PostgreSQL password (else OSTREVANIC_DB_PASSWORD\n"
    "                             or a prompt)\n"
    "  --db-sslmode MODE  --db-sslrootcert FILE\n"
    "\n"
    "Starting:\n"
    "  --user CODE                log in as CODE, the password read from standard\n"
    "                             input, without the login dialog\n"
    "  --quit-when-shown          end once the main window is up (start-up checks)\n"
    "\n"
    "Users (no window):\n"
    "  --add-user CODE [--name \"LAST, FIRST\"] [--release-right]\n"
    "                             add a user of the department; the password is\n"
    "                             asked twice (one line of standard input in a\n"
    "                             script). Only with --release-right may the user\n"
    "                             release results; the department's first user may.\n"
    "  --list-users               every user with name, status and release right\n"
    "  --set-right CODE release on|off\n"
    "                             give or take the right to release results\n"
    "\n"
    "Reports (no window):\n"
    "  --report NAME.rpt [--param VALUE]... [--database NAME] --pdf OUT.pdf\n"
    "           [--text OUT.txt|-]\n"
    "\n"
    "  --help                     show this text and end\n";

}  // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0) {
            QTextStream(stdout) << kHelp;
            return 0;
        }
    // A report rendered or a user added from the command line needs no screen.
    for (int i = 1; i < argc; ++i)
        if ((qstrcmp(argv[i], "--report") == 0 || qstrcmp(argv[i], "--add-user") == 0
             || qstrcmp(argv[i], "--list-users") == 0 || qstrcmp(argv[i], "--set-right") == 0) &&
            qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::quietenSqlDriverMessages();
    platform::Application application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ZORVIK"));
    QApplication::setApplicationName(QStringLiteral("Ostrevanic"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(OSTREVANIC_VERSION_MAJOR)
                                            .arg(OSTREVANIC_VERSION_MINOR)
                                            .arg(OSTREVANIC_VERSION_PATCH));

    const bool interactive = !app::isReportCommand(application.arguments())
                             && !suite::users::isAddUserCommand(application.arguments())
                             && !suite::rights::isRightsCommand(application.arguments());
    platform::DbConfig config;
    try {
        config = platform::DbConfig::fromEnvironment(application.arguments());
    } catch (const platform::DbError &e) {
        // A mistyped setting ends the start before anything is opened or made.
        const QString text = QStringLiteral("The database settings are not valid; nothing was opened or created.\n%1")
                                 .arg(e.message());
        QTextStream(stderr) << text << "\n";
        if (interactive)
            QMessageBox::critical(nullptr, QStringLiteral("Ostrevanic Medicine"), text);
        return 1;
    }
    std::unique_ptr<platform::Database> db;
    for (;;) {
        try {
            db = server::openDatabase(config);
            break;
        } catch (const platform::DbError &e) {
            // A server that wants a password nobody gave: ask for it, once,
            // without echo; it is kept only in memory.
            const bool wantsPassword = config.backend == platform::DbConfig::Backend::Postgres
                                       && config.password.isEmpty() && config.passwordFileProblem.isEmpty() && interactive
                                       && e.message().contains(QLatin1String("password"), Qt::CaseInsensitive);
            if (wantsPassword) {
                bool ok = false;
                config.password = QInputDialog::getText(
                    nullptr, QStringLiteral("Ostrevanic Medicine"),
                    QStringLiteral("Password of the database user %1 on %2:").arg(config.user, config.host),
                    QLineEdit::Password, QString(), &ok);
                if (ok && !config.password.isEmpty())
                    continue;
                return 0;
            }
            if (!interactive) {
                QTextStream(stderr) << "The database could not be opened (" << config.describe() << "): " << e.message() << "\n";
                return 1;
            }
            QMessageBox::critical(nullptr, QStringLiteral("Ostrevanic Medicine"),
                                  QStringLiteral("The database could not be opened (%1):\n%2").arg(config.describe(), e.message()));
            return 1;
        }
    }
    platform::setCurrentDatabase(db.get());
    // What the upgrade just run could not keep as the databases held it (an
    // index of the site's that a table made anew could not take) went to
    // standard error; a person starting the client is shown it too, before
    // the login. A start meant to end by itself is not held up.
    if (interactive && !platform::upgradeNotes().isEmpty()
        && !application.arguments().contains(QStringLiteral("--quit-when-shown")))
        platform::msgBox(QStringLiteral("The databases were upgraded, but not all as they were:\n\n%1")
                             .arg(platform::upgradeNotes().join(QStringLiteral("\n\n"))),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation);
    // The picture folder holds patient pictures: the user's alone.
    platform::makePrivateFolder(platform::report::pictureFolder());
    registerAllForms();
    if (app::isReportCommand(application.arguments()))
        return app::runReportCommand(application.arguments());
    if (suite::users::isAddUserCommand(application.arguments()))
        return suite::users::runAddUserCommand(*db, application.arguments(), QStringLiteral("VQ"),
                                               suite::users::processTerminal());
    if (suite::rights::isRightsCommand(application.arguments()))
        return suite::rights::runRightsCommand(*db, application.arguments(), suite::users::processTerminal());

    suite::users::User user;
    switch (suite::users::terminalLogin(*db, application.arguments(), QStringLiteral("VQ"),
                                        suite::users::processTerminal(), &user)) {
    case suite::users::TerminalLogin::Refused:
        return 1;
    case suite::users::TerminalLogin::Accepted:
        suite::currentUser().setLoggedIn(user.employeeCode, user.displayName());
        break;
    case suite::users::TerminalLogin::NotAsked:
        break;
    }
    // Start-up checks and measurements: the program ends once its main window is up.
    const bool quitWhenShown = application.arguments().contains(QStringLiteral("--quit-when-shown"));

    app::frmOstrevanic *mainWindow = app::startUp();
    if (!mainWindow)
        return quitWhenShown ? 3 : 0;  // the login gave up, or the hospital record is missing: nothing was shown
    if (quitWhenShown)
        QTimer::singleShot(0, &application, [] { QCoreApplication::exit(0); });
    // Closing the main window ends the program at once, whatever else is open.
    QObject::connect(mainWindow, &app::frmOstrevanic::applicationEnded, &application, [] { QCoreApplication::exit(0); });
    return application.exec();
}
