#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>

#include "ClientForms.h"
#include "app/ReportCli.h"
#include "app/StartUp.h"
#include "app/frmOstrevanic.h"
#include "platform/ui/Application.h"
#include "platform/start/CommandLine.h"
#include "platform/db/Database.h"
#include "platform/start/DbConfig.h"
#include "platform/ui/Messages.h"
#include "platform/start/PrivateFiles.h"
#include "platform/ui/ScreenChoice.h"
#include "platform/report/Report.h"
#include "server/Server.h"
#include "suite/CurrentUser.h"
#include "suite/Rights.h"
#include "suite/Users.h"

namespace {

// Every text goes out through platform::shownText: a value not shown where
// it was named is not shown in the driver's or the server's words either,
// and what they quote from outside shows its control characters as codes.
// A box shows its text as plain text, never as markup.
void showBox(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ostrevanic Medicine"), platform::shownText(text));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// A refusal before anything was opened: said on standard error, and in a
// box where someone sees the screen (a box on a display nobody sees would
// wait for ever). The box shows the first lines and how many more; the
// whole list goes to standard error.
int refuse(bool onScreen, const QString &what, const QStringList &problems, const QString &after = QString())
{
    const QString head = QStringLiteral("%1; nothing was opened or created.").arg(what);
    QTextStream(stderr) << platform::shownText(head + QLatin1Char('\n') + problems.join(QLatin1Char('\n'))) << "\n";
    if (!after.isEmpty())
        QTextStream(stderr) << platform::shownText(after) << "\n";
    if (onScreen) {
        QString text = platform::boxListText(head, problems, QStringLiteral("on standard error"));
        if (!after.isEmpty())
            text += QLatin1Char('\n') + after;
        showBox(text);
    }
    return 1;
}

// The program from its command line on (`arguments`, Qt's own options
// taken out); the exit status.
int runClient(platform::Application &application, const QStringList &arguments, platform::ScreenChoice &screen,
              bool onScreen)
{
    platform::CommandLine commandLine;
    try {
        commandLine = platform::CommandLine::parse(arguments);
    } catch (const platform::CommandLine::Refused &e) {
        return refuse(onScreen, QStringLiteral("The command line is not valid"), e.problems,
                      QStringLiteral("ostrevanic --help lists the options."));
    }
    if (commandLine.helpAsked()) {
        QTextStream(stdout) << platform::CommandLine::helpText();
        return 0;
    }
    if (!screen.missing().isEmpty() && commandLine.command() == platform::CommandLine::Command::Window)
        return refuse(onScreen, QStringLiteral("The client's window cannot be shown"), {screen.missing()});
    platform::DbConfig::ignoreRelativeXdgFolders();
    platform::DbConfig config;
    try {
        config = platform::DbConfig::fromEnvironment(commandLine);
    } catch (const platform::DbError &e) {
        return refuse(onScreen, QStringLiteral("The database settings are not valid"), e.message().split(QLatin1Char('\n')));
    }
    // The picture folder holds patient pictures, as the data folder holds
    // their records: one of another user, or that a group shares, is never
    // narrowed or written, nor one reached through a folder someone else
    // may change.
    const QString pictures = platform::report::pictureFolder();
    if (const QString problem = platform::privateFolderProblem(pictures); !problem.isEmpty())
        return refuse(onScreen, QStringLiteral("The picture folder cannot be used"),
                      {QStringLiteral("The picture folder %1 %2.").arg(platform::printable(QDir::toNativeSeparators(pictures)), problem)});
    if (const QStringList problems = platform::trustProblems(pictures, platform::TrustedPath::pictureFolder());
        !problems.isEmpty())
        return refuse(onScreen, QStringLiteral("The picture folder cannot be used"), problems);
    std::unique_ptr<platform::Database> db;
    for (;;) {
        try {
            db = server::openDatabase(config);
            break;
        } catch (const platform::DbError &e) {
            // A server that wants a password nobody gave: the window asks
            // for it where someone sees the prompt (one off screen would
            // wait for ever); elsewhere the refusal says how to give it.
            const bool wantsPassword = config.backend == platform::DbConfig::Backend::Postgres
                                       && config.password.isEmpty() && config.passwordFileProblem.isEmpty() && onScreen
                                       && e.message().contains(QLatin1String("password"), Qt::CaseInsensitive);
            if (wantsPassword) {
                const app::PasswordPrompt asked = app::askServerPassword(config);
                if (asked == app::PasswordPrompt::Given)
                    continue;
                QTextStream(stderr) << platform::shownText(QStringLiteral("No password was given for the database user %1 "
                                                                          "on %2: the database was not opened.")
                                                               .arg(config.shownUser(), config.shownHost()))
                                    << "\n";
                return asked == app::PasswordPrompt::LeftEmpty ? 1 : 0;
            }
            // A link broken while the databases were opened (a server
            // restarting) is said as the start's other steps say it.
            const QString refusal =
                platform::linkDown(e)
                    ? platform::startRefusal(QStringLiteral("The database could not be opened"), e, config.describe())
                    : QStringLiteral("The database could not be opened (%1):\n%2").arg(config.describe(), e.message());
            QTextStream(stderr) << platform::shownText(refusal) << "\n";
            if (!onScreen)
                return 1;
            showBox(refusal);
            return 1;
        }
    }
    platform::setCurrentDatabase(db.get());
    // What the upgrade just run could not keep as the databases held it (an
    // index of the site's that a table made anew could not take), and what
    // the owner's start took off the version and installation tables, went
    // to standard error; a person starting the client is shown it too, before
    // the login. A start meant to end by itself is not held up.
    const bool quitWhenShown = commandLine.isSet(QStringLiteral("--quit-when-shown"));
    if (onScreen && !quitWhenShown && !platform::upgradeNotes().isEmpty())
        platform::msgBox(QStringLiteral("The databases were upgraded or put in order at this start, but not all as they "
                                        "were:\n\n%1")
                             .arg(platform::upgradeNotes().join(QStringLiteral("\n\n"))),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation);
    // The picture folder holds patient pictures: the user's alone.
    platform::makePrivateFolder(platform::report::pictureFolder());
    registerAllForms();
    switch (commandLine.command()) {
    case platform::CommandLine::Command::Report:
        return app::runReportCommand(commandLine);
    case platform::CommandLine::Command::AddUser:
        return suite::users::runAddUserCommand(*db, commandLine, QStringLiteral("VQ"), suite::users::processTerminal());
    case platform::CommandLine::Command::ListUsers:
    case platform::CommandLine::Command::SetRight:
        return suite::rights::runRightsCommand(*db, commandLine, suite::users::processTerminal());
    case platform::CommandLine::Command::Window:
        break;
    }

    suite::users::User user;
    switch (suite::users::terminalLogin(*db, commandLine, QStringLiteral("VQ"),
                                        suite::users::processTerminal(), &user)) {
    case suite::users::TerminalLogin::Refused:
        return 1;
    case suite::users::TerminalLogin::Accepted:
        suite::currentUser().setLoggedIn(user.employeeCode, user.displayName());
        break;
    case suite::users::TerminalLogin::NotAsked:
        break;
    }
    // Start-up checks and measurements (quitWhenShown): the program ends once its main window is up.
    const app::Started started = app::start();
    if (started.end == app::StartEnd::Refused)
        return 1;  // said in words: a step could not read the database, or the hospital record is missing
    app::frmOstrevanic *mainWindow = started.window;
    if (!mainWindow)
        return quitWhenShown ? 3 : 0;  // the login given up: nothing was shown
    if (quitWhenShown)
        QTimer::singleShot(0, &application, [] { QCoreApplication::exit(0); });
    // Closing the main window ends the program at once, whatever else is open.
    QObject::connect(mainWindow, &app::frmOstrevanic::applicationEnded, &application, [] { QCoreApplication::exit(0); });
    return application.exec();
}

}  // namespace

int main(int argc, char *argv[])
{
    // Read as the client reads a path: a byte-order mark at a word's start
    // is kept (and refused), not dropped.
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words << platform::textOfBytes(argv[i]);
    if (platform::CommandLine::asksForHelp(words)) {
        QTextStream(stdout) << platform::CommandLine::helpText();
        return 0;
    }
    // A report rendered or a user added from the command line needs no screen.
    const bool interactive = !platform::CommandLine::runsWithoutWindow(words);
    // Nor does a refusal of the command line: without a screen (a terminal
    // over ssh, or one whose display is gone) the application object would
    // end the process in Qt's own words. It then runs off screen, and a
    // window is refused in the client's words below.
    platform::quietenSqlDriverMessages();
    platform::ScreenChoice screen(words, interactive);
    platform::Application application(argc, argv);
    screen.settled();
    QApplication::setOrganizationName(QStringLiteral("ZORVIK"));
    QApplication::setApplicationName(QStringLiteral("Ostrevanic"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(OSTREVANIC_VERSION_MAJOR)
                                            .arg(OSTREVANIC_VERSION_MINOR)
                                            .arg(OSTREVANIC_VERSION_PATCH));

    // A mistyped word or setting ends the start before anything is opened or
    // made: the workstation never works alone while the clinic's server was
    // meant (refuse).
    const bool onScreen = interactive && QGuiApplication::platformName() != QLatin1String("offscreen")
                          && QGuiApplication::platformName() != QLatin1String("minimal");
    if (!onScreen)
        platform::answerWhereNobodySeesTheScreen();
    // No failure leaves the program unsaid: one that no step of the start
    // refused in its own words (the database layer's, or a fault of the
    // program's own) ends it here, in words and with status 1, never by an
    // abort.
    // Qt's own options (-style, -platform, ...) are out of argv by now.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << platform::textOfBytes(argv[i]);
    try {
        return runClient(application, arguments, screen, onScreen);
    } catch (const std::exception &e) {
        const QString text = QStringLiteral("The program stopped: %1").arg(QString::fromStdString(e.what()));
        QTextStream(stderr) << platform::shownText(text) << "\n";
        if (onScreen)
            showBox(text);
        return 1;
    }
}
