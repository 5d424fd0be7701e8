#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>


namespace platform {
class CommandLine;
class Database;
}

// The users of the department's modules (PASSWORD.tbpasswordmain), their
// department access (tbPasswordAccess) and the check of a login.
namespace suite::users {

// A user to create; names and the code are stored upper-case and trimmed.
struct NewUser {
    QString employeeCode;
    QString lastName;
    QString firstName;
    QString middleName;
};

// A user that passed the login.
struct User {
    QString employeeCode;
    QString lastName;
    QString firstName;
    QString middleName;
    bool seafarer = true;  // the user's default of the "SeaFarer" switch

    QString displayName() const;  // "LAST, FIRST"
};

// A new user that cannot be created; the text tells the user what to mend.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

enum class LoginResult {
    Accepted,
    Refused,   // unknown code, wrong password or inactive user: one answer for all
    NoAccess,  // the right password, but no access to the department asked for
    Locked,    // too many failed logins in a row for the code (LoginGuard.h), known or not
};

constexpr int kMinPasswordLength = 8;

bool hasUsers(platform::Database &db);

// Check the entries of a new user; throw UserError with the message to show.
// validate checks the code (validateCode), the names and the password.
void validateCode(const QString &employeeCode);
void validatePassword(const QString &password, const QString &confirmation);
void validate(const NewUser &user, const QString &password, const QString &confirmation);

// True when a user of this code exists.
bool userExists(platform::Database &db, const QString &employeeCode);

// Creates an active user with access to the department, with the release
// right (supervisor, "S") or as a plain user ("U"); throws UserError
// (invalid entries, code taken) or DbError.
void createUser(platform::Database &db, const NewUser &user, const QString &password, const QString &confirmation,
                const QString &departmentID, bool releaseRight = true);

// Checks a login and logs a failed one (LoginGuard.h); throws DbError.
LoginResult checkLogin(platform::Database &db, const QString &employeeCode, const QString &password,
                       const QString &departmentID, User *user = nullptr);

// Loads a user by code (no password check); false when there is none.
bool loadUser(platform::Database &db, const QString &employeeCode, User *user);

// "ostrevanic --add-user CODE [--name "LAST, FIRST"] [--release-right]":
// creates a user with access to the department from a terminal. A code
// already taken is refused before anything is asked. readSecret asks for a
// password (without echo on a terminal); interactive tells whether it is a
// terminal, where a missing name is asked for and the password twice, again
// after a short or mismatched one, up to kAddUserTries times. The user may
// release results with --release-right, or as the department's first user.
// Returns the process exit code.
struct Terminal {
    std::function<QString(const QString &prompt)> readLine;
    std::function<QString(const QString &prompt)> readSecret;
    std::function<void(const QString &text)> print;
    std::function<void(const QString &text)> printError;
    bool interactive = false;
};
// Users are added and their rights changed from the command line by the
// database's owner alone: on the embedded database the owner of the data
// folder, on PostgreSQL a role that may run the schema's add_user and
// set_release_right (a clerk's role gets no such grant). Empty when
// allowed, else what the refusal says.
QString administrationRefusal(platform::Database &db);
inline constexpr int kAddUserTries = 3;
int runAddUserCommand(platform::Database &db, const platform::CommandLine &commandLine, const QString &departmentID,
                      const Terminal &terminal);
// The terminal of the process: standard input and output, no echo for secrets.
Terminal processTerminal();

// "ostrevanic --user CODE": logs in without the login dialog, the password
// read from the terminal (without echo on a terminal) and checked as the
// dialog checks it; a refusal is printed. Scripts that start the client
// (start-up measurements) use it.
enum class TerminalLogin { NotAsked, Accepted, Refused };
TerminalLogin terminalLogin(platform::Database &db, const platform::CommandLine &commandLine, const QString &departmentID,
                            const Terminal &terminal, User *user);

}  // namespace suite::users
