/*
 * Manages the department's users: it checks the entries for a new user, creates users, checks
 * logins and loads users. Each database step goes either through the server's password functions
 * or straight to the PASSWORD tables, as throughServerFunctions decides. Employee codes pass
 * through normalCode before every lookup or store, so " ab1 " and "AB1" name the same user. On the
 * direct path, login checks go through the LoginGuard claim and record calls, so failed attempts
 * are counted. The terminal commands drive the same checks through a Terminal of callbacks, which
 * processTerminal binds to standard input and output.
 */
#include "suite/Users.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "platform/start/CommandLine.h"
#include "platform/db/Database.h"
#include "suite/LoginGuard.h"
#include "suite/PasswordHash.h"

namespace suite::users {

// With an empty first name only the last name is returned, e.g. "DOE" rather than "DOE, ".
QString User::displayName() const
{
    if (firstName.isEmpty())
        return lastName;
    return lastName + QStringLiteral(", ") + firstName;
}

// Puts a code in the form used for lookup and storage: " ab1 " becomes "AB1". Every query and
// insert below passes codes through it, so codes match regardless of case and surrounding spaces.
static QString normalCode(const QString &code)
{
    return code.trimmed().toUpper();
}

// True when at least one user row exists; runAddUserCommand uses a false result to give the
// department's first user the release right.
bool hasUsers(platform::Database &db)
{
    if (throughServerFunctions(db))
        return db.scalar(QStringLiteral("SELECT password.has_users()")).toBool();
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM PASSWORD.tbpasswordmain")).toInt() > 0;
}

// Checks the normalized code, so lower-case letters and surrounding spaces are accepted: " ab.c-1
// " passes as "AB.C-1", while "A B" fails on the space and a 16-character code fails on the
// length. The pattern is static, so it is compiled once.
void validateCode(const QString &employeeCode)
{
    static const QRegularExpression codePattern(QStringLiteral("^[A-Z0-9._-]{1,15}$"));
    const QString code = normalCode(employeeCode);
    if (code.isEmpty())
        throw UserError(QStringLiteral("Enter the employee code."));
    if (!codePattern.match(code).hasMatch())
        throw UserError(QStringLiteral("The employee code may hold only letters, digits, \".\", \"-\" and \"_\", at most 15 of them."));
}

// Length is checked before equality, so a short password gets the length message even when the
// confirmation differs. The length is counted in UTF-16 code units, as QString::size counts.
void validatePassword(const QString &password, const QString &confirmation)
{
    if (password.size() < kMinPasswordLength)
        throw UserError(QStringLiteral("The password must have at least %1 characters.").arg(kMinPasswordLength));
    if (password != confirmation)
        throw UserError(QStringLiteral("The two passwords are not the same. Type the password again."));
}

// Names are judged after trimming: a last name of only spaces counts as empty, and each name may
// have up to 30 characters not counting surrounding spaces. The middle and first names may be
// empty.
static void validateNames(const NewUser &user)
{
    if (user.lastName.trimmed().isEmpty())
        throw UserError(QStringLiteral("Enter the user's last name."));
    if (user.lastName.trimmed().size() > 30 || user.firstName.trimmed().size() > 30 || user.middleName.trimmed().size() > 30)
        throw UserError(QStringLiteral("A name may have at most 30 characters."));
}

// The order of the checks decides which single message is thrown: code first, then names, then
// password.
void validate(const NewUser &user, const QString &password, const QString &confirmation)
{
    validateCode(user.employeeCode);
    validateNames(user);
    validatePassword(password, confirmation);
}

// The direct branch counts matching rows; the server branch asks password.user_of and treats any
// returned row as an existing user.
bool userExists(platform::Database &db, const QString &employeeCode)
{
    if (throughServerFunctions(db))
        return !db.query(QStringLiteral("SELECT EmployeeID FROM password.user_of(?)"), {normalCode(employeeCode)}).isEmpty();
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM PASSWORD.tbpasswordmain WHERE EmployeeID = ?"),
                     {normalCode(employeeCode)})
               .toInt()
           > 0;
}

// The message shows the code in its normalized form, as it would be stored.
static QString codeTaken(const QString &code)
{
    return QStringLiteral("A user with the employee code %1 exists already.").arg(normalCode(code));
}

// Validates the entries, refuses a code already taken, hashes the password, and stores the code
// normalized and the names trimmed and upper-cased. On the server path, a false result from
// add_user is also reported as a taken code.
void createUser(platform::Database &db, const NewUser &user, const QString &password, const QString &confirmation,
                const QString &departmentID, bool releaseRight)
{
    validate(user, password, confirmation);
    const QString code = normalCode(user.employeeCode);
    if (userExists(db, code))
        throw UserError(codeTaken(code));
    // "S" gives the release right and "U" makes a plain user; the same value goes into both the
    // main row and the access row.
    const QString right = releaseRight ? QStringLiteral("S") : QStringLiteral("U");
    const QString hashed = passwords::hash(password);
    const QVariantList row{code, user.lastName.trimmed().toUpper(), user.firstName.trimmed().toUpper(),
                           user.middleName.trimmed().toUpper(), departmentID, right, hashed};
    if (throughServerFunctions(db)) {
        if (!db.scalar(QStringLiteral("SELECT password.add_user(?, ?, ?, ?, ?, ?, ?)"), row).toBool())
            throw UserError(codeTaken(code));
        return;
    }
    // The two inserts are committed together by tx.commit, and a throw from either insert leaves
    // the commit unreached.
    platform::Transaction tx(db);
    // New users are stored as active ('A'), with 'Y' as their SeaFarer default.
    db.exec(QStringLiteral("INSERT INTO PASSWORD.tbpasswordmain (EmployeeID, LastName, FirstName, MiddleName, DepartmentID, "
                           "Right_Code1, PasswordHash, Status, SeaFarer) VALUES (?, ?, ?, ?, ?, ?, ?, 'A', 'Y')"),
            row);
    db.exec(QStringLiteral("INSERT INTO PASSWORD.tbPasswordAccess (EmployeeID, DepartmentID, RightID) VALUES (?, ?, ?)"),
            {code, departmentID, right});
    tx.commit();
}

// Copies the row's fields, trimmed, into the user; a null user makes this do nothing, which lets
// checkLogin be called without one. seafarer is false only for "N" in either case; an empty or any
// other value gives true.
static void fill(const platform::Recordset &rs, User *user)
{
    if (!user)
        return;
    user->employeeCode = rs.text(QStringLiteral("EmployeeID")).trimmed();
    user->lastName = rs.text(QStringLiteral("LastName")).trimmed();
    user->firstName = rs.text(QStringLiteral("FirstName")).trimmed();
    user->middleName = rs.text(QStringLiteral("MiddleName")).trimmed();
    user->seafarer = rs.text(QStringLiteral("SeaFarer")).trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) != 0;
}

// The direct branch also selects Status and PasswordHash, which checkLogin needs; the server
// branch returns only the shown fields.
static platform::Recordset userRow(platform::Database &db, const QString &code)
{
    if (throughServerFunctions(db))
        return db.query(QStringLiteral("SELECT EmployeeID, LastName, FirstName, MiddleName, SeaFarer FROM password.user_of(?)"),
                        {normalCode(code)});
    return db.query(QStringLiteral("SELECT EmployeeID, LastName, FirstName, MiddleName, Status, PasswordHash, SeaFarer "
                                   "FROM PASSWORD.tbpasswordmain WHERE EmployeeID = ?"),
                    {normalCode(code)});
}

// On the shared server the hash never leaves it: the password is hashed here
// with the stored hash's settings and compared there (server/schema/PASSWORD.cpp).
static LoginResult checkLoginOnServer(platform::Database &db, const QString &employeeCode, const QString &password,
                                      const QString &departmentID, User *user)
{
    // Fetches the stored hash's settings for the code, so the typed password is hashed the same
    // way as the stored one before the server compares them.
    const QString settings = db.scalar(QStringLiteral("SELECT password.login_settings(?)"), {employeeCode}).toString();
    const QString candidate = passwords::hashWithSettings(settings, password);
    const platform::Recordset rs =
        db.query(QStringLiteral("SELECT login_outcome, login_code AS EmployeeID, login_last AS LastName, "
                                "login_first AS FirstName, login_middle AS MiddleName, login_seafarer AS SeaFarer "
                                "FROM password.check_login(?, ?, ?, ?)"),
                 {employeeCode, candidate, departmentID, workstationName()});
    // No row, or an outcome other than the three named ones, falls through to Refused.
    const QString outcome = rs.isEmpty() ? QString() : rs.text(QStringLiteral("login_outcome"));
    if (outcome == QLatin1String("accepted")) {
        fill(rs, user);
        return LoginResult::Accepted;
    }
    if (outcome == QLatin1String("locked"))
        return LoginResult::Locked;
    if (outcome == QLatin1String("noaccess"))
        return LoginResult::NoAccess;
    return LoginResult::Refused;
}

// The server path hands the whole check over. On the direct path the guard may refuse before any
// lookup; then unknown code, wrong password and inactive user each return Refused with their own
// logged reason. Only the right password of an active user reaches the department check, which can
// return NoAccess. The user is filled only on Accepted.
LoginResult checkLogin(platform::Database &db, const QString &employeeCode, const QString &password,
                       const QString &departmentID, User *user)
{
    if (throughServerFunctions(db))
        return checkLoginOnServer(db, employeeCode, password, departmentID, user);
    // A refused claim is itself logged as a failed login and answered as Locked, without reading
    // the user's row.
    if (!claimLoginCheck(db, employeeCode)) {
        recordFailedLogin(db, employeeCode, departmentID, QStringLiteral("refused after failed logins in a row"));
        return LoginResult::Locked;
    }
    const platform::Recordset rs = userRow(db, employeeCode);
    // A code that is empty after normalization is refused even when a row was returned for it.
    if (rs.isEmpty() || normalCode(employeeCode).isEmpty()) {
        // An unknown code costs the same time as a wrong password, so the
        // answer's delay does not tell which codes exist.
        static const QString decoy = passwords::hash(QStringLiteral("decoy password"));
        // The decoy hash is static, so it is computed once per process, and the result of this
        // verify is ignored.
        passwords::verify(decoy, password);
        recordFailedLogin(db, employeeCode, departmentID, QStringLiteral("wrong code or password"));
        return LoginResult::Refused;
    }
    if (!passwords::verify(rs.text(QStringLiteral("PasswordHash")), password)) {
        recordFailedLogin(db, employeeCode, departmentID, QStringLiteral("wrong code or password"));
        return LoginResult::Refused;
    }
    // Status is checked only after the password, so a wrong password gets the same answer whether
    // the user is active or not.
    if (rs.text(QStringLiteral("Status")).trimmed() != QLatin1String("A")) {
        recordFailedLogin(db, employeeCode, departmentID, QStringLiteral("inactive user"));
        return LoginResult::Refused;
    }
    // The password was right: no guess, whatever the department says.
    recordLogin(db, employeeCode);
    // Access is granted per department by a tbPasswordAccess row for this code and department.
    // Zero rows log a failure and return NoAccess, and the user is left unfilled.
    const int access = db.scalar(QStringLiteral("SELECT COUNT(*) FROM PASSWORD.tbPasswordAccess "
                                                "WHERE EmployeeID = ? AND DepartmentID = ?"),
                                 {normalCode(employeeCode), departmentID})
                           .toInt();
    if (access == 0) {
        recordFailedLogin(db, employeeCode, departmentID, QStringLiteral("no access to the department"));
        return LoginResult::NoAccess;
    }
    fill(rs, user);
    return LoginResult::Accepted;
}

// Same row lookup as the login, but with no password or Status check.
bool loadUser(platform::Database &db, const QString &employeeCode, User *user)
{
    const platform::Recordset rs = userRow(db, employeeCode);
    if (rs.isEmpty())
        return false;
    fill(rs, user);
    return true;
}

// With the embedded SQLite database, only a process whose effective user owns the data folder is
// allowed; the message names the folder, with native separators, and its owner. Otherwise the
// server is asked whether the connected role may execute both add_user and set_release_right, and
// lacking either one refuses.
QString administrationRefusal(platform::Database &db)
{
    const platform::DbConfig &config = db.config();
    if (config.backend == platform::DbConfig::Backend::Sqlite) {
        const QFileInfo folder(config.dataDir);
        if (folder.ownerId() == ::geteuid())
            return {};
        return QStringLiteral("Only the owner of the data folder %1 (%2) may add users or change their rights.")
            .arg(QDir::toNativeSeparators(config.dataDir), folder.owner());
    }
    const bool mayChange =
        db.scalar(QStringLiteral("SELECT has_function_privilege('password.add_user(text, text, text, text, text, text, text)', "
                                 "'EXECUTE') AND has_function_privilege('password.set_release_right(text, boolean, text)', "
                                 "'EXECUTE')"))
            .toBool();
    if (mayChange)
        return {};
    return QStringLiteral("The database user %1 may not change the users' table: users are added and their rights "
                          "changed by the database's owner.")
        .arg(config.user);
}

// Returns 2 when the code is missing (usage), 1 for any refusal or failure, and 0 once the user is
// created. The checks that need no typing run first, then the names, then the password prompts,
// then the insert.
int runAddUserCommand(platform::Database &db, const platform::CommandLine &commandLine, const QString &departmentID,
                      const Terminal &terminal)
{
    const QString code = commandLine.value(QStringLiteral("--add-user"));
    if (code.isEmpty()) {
        terminal.printError(QStringLiteral("Usage: ostrevanic --add-user CODE [--name \"LAST, FIRST\"] [--release-right]"));
        return 2;
    }
    // Not const: the department's first user also gets the release right without the flag.
    bool releaseRight = commandLine.isSet(QStringLiteral("--release-right"));
    // Nothing is asked for a user that cannot be made.
    try {
        if (const QString refusal = administrationRefusal(db); !refusal.isEmpty()) {
            terminal.printError(refusal);
            return 1;
        }
        validateCode(code);
        if (userExists(db, code)) {
            terminal.printError(codeTaken(code));
            return 1;
        }
        // The department's first user is its administrator, who releases results.
        releaseRight = releaseRight || !hasUsers(db);
    } catch (const UserError &e) {
        terminal.printError(e.text());
        return 1;
    } catch (const platform::DbError &e) {
        terminal.printError(QStringLiteral("The users could not be read: %1").arg(e.message()));
        return 1;
    }
    NewUser user;
    user.employeeCode = code;
    // Without --name, a terminal asks for the last and first names. Otherwise --name is split at
    // its first comma, e.g. "DOE, JANE" gives last "DOE" and first " JANE" (trimmed when saved),
    // and a name without a comma is all last name. A script without --name gets an empty name
    // here.
    const QString name = commandLine.value(QStringLiteral("--name"));
    if (!commandLine.isSet(QStringLiteral("--name")) && terminal.interactive) {
        user.lastName = terminal.readLine(QStringLiteral("Last name: "));
        user.firstName = terminal.readLine(QStringLiteral("First name: "));
    } else {
        const int comma = name.indexOf(QLatin1Char(','));
        user.lastName = comma >= 0 ? name.left(comma) : name;
        user.firstName = comma >= 0 ? name.mid(comma + 1) : QString();
    }
    if (user.lastName.trimmed().isEmpty())
        user.lastName = code;  // a script that names nobody: the code stands for the name
    try {
        validateNames(user);
    } catch (const UserError &e) {
        terminal.printError(e.text());
        return 1;
    }
    QString password;
    // When not interactive, the single line read also serves as its own confirmation, so only the
    // length check can fail.
    for (int attempt = 1;; ++attempt) {
        password = terminal.readSecret(QStringLiteral("Password: "));
        const QString confirmation =
            terminal.interactive ? terminal.readSecret(QStringLiteral("Password again: ")) : password;
        try {
            validatePassword(password, confirmation);
            break;
        } catch (const UserError &e) {
            terminal.printError(e.text());
            // A script's one line is not asked again; a person types it anew.
            if (!terminal.interactive || attempt >= kAddUserTries)
                return 1;
        }
    }
    try {
        // The password is passed as its own confirmation because the loop has already matched the
        // two. createUser checks the code again, so a code taken since the earlier check is
        // reported through UserError.
        createUser(db, user, password, password, departmentID, releaseRight);
    } catch (const UserError &e) {
        terminal.printError(e.text());
        return 1;
    } catch (const platform::DbError &e) {
        terminal.printError(QStringLiteral("The user could not be saved: %1").arg(e.message()));
        return 1;
    }
    // E.g. code "ab1", department "D1" and the release right print "User AB1 created with access
    // to department D1 and the right to release results."
    terminal.print(QStringLiteral("User %1 created with access to department %2%3.")
                       .arg(normalCode(code), departmentID,
                            releaseRight ? QStringLiteral(" and the right to release results") : QString()));
    return 0;
}

// Reads one line from standard input and drops a trailing carriage return, so CRLF line endings
// give the same text. At the end of input the result is empty.
static QString readStdinLine()
{
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

// interactive is fixed once, from whether standard input is a terminal, and readSecret captures
// that value, so echo is switched off only on a terminal.
Terminal processTerminal()
{
    Terminal t;
    t.interactive = isatty(STDIN_FILENO) != 0;
    t.print = [](const QString &text) {
        std::cout << text.toStdString() << std::endl;
    };
    // The server's words in a refusal, as every message shows them.
    t.printError = [](const QString &text) {
        std::cerr << platform::shownText(text).toStdString() << std::endl;
    };
    t.readLine = [](const QString &prompt) {
        std::cout << prompt.toStdString() << std::flush;
        return readStdinLine();
    };
    t.readSecret = [interactive = t.interactive](const QString &prompt) {
        if (!interactive)
            return readStdinLine();
        std::cout << prompt.toStdString() << std::flush;
        // Echo is off only for this one read, and the saved settings are restored afterwards. The
        // newline is printed because the user's Enter was not echoed.
        termios saved{};
        tcgetattr(STDIN_FILENO, &saved);
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
        const QString line = readStdinLine();
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cout << std::endl;
        return line;
    };
    return t;
}

// Returns NotAsked when --user is absent, so the caller can show the login dialog instead. Refused
// and any unlisted result reach the shared message at the end, so an unknown code and a wrong
// password print the same words.
TerminalLogin terminalLogin(platform::Database &db, const platform::CommandLine &commandLine, const QString &departmentID,
                            const Terminal &terminal, User *user)
{
    if (!commandLine.isSet(QStringLiteral("--user")))
        return TerminalLogin::NotAsked;
    const QString code = commandLine.value(QStringLiteral("--user")).trimmed();
    if (code.isEmpty()) {
        terminal.printError(QStringLiteral("--user needs an employee code"));
        return TerminalLogin::Refused;
    }
    const QString password = terminal.readSecret(QStringLiteral("Password of %1: ").arg(code));
    try {
        switch (checkLogin(db, code, password, departmentID, user)) {
        case LoginResult::Accepted:
            return TerminalLogin::Accepted;
        case LoginResult::NoAccess:
            terminal.printError(QStringLiteral("You have no access to this department's module."));
            return TerminalLogin::Refused;
        case LoginResult::Locked:
            terminal.printError(lockedText());
            return TerminalLogin::Refused;
        default:
            break;
        }
    } catch (const std::exception &e) {
        // Any exception, from the database or elsewhere, becomes a printed refusal that includes
        // the connection's description.
        terminal.printError(platform::startRefusal(QStringLiteral("The login could not be checked"), e,
                                                   db.config().describe()));
        return TerminalLogin::Refused;
    }
    terminal.printError(QStringLiteral("The employee code or the password is not correct."));
    return TerminalLogin::Refused;
}

}  // namespace suite::users
