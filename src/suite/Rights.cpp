/*
 * Reads and changes the release right, which is "S" in Right_Code1 or Right_Code2, and serves the
 * --list-users and --set-right command lines. Each operation takes one of two paths. On the
 * Postgres backend it calls the password.* server functions. Otherwise it works on the PASSWORD
 * tables directly, keeping the existence check, the change and its log line in one transaction.
 * runRightsCommand turns UserError and DbError into printed messages and exit codes.
 */
#include "suite/Rights.h"

#include "platform/start/CommandLine.h"
#include "platform/db/Database.h"
#include "suite/LoginGuard.h"

namespace suite::rights {

namespace {

const QString kRelease = QStringLiteral("S");

// Codes are compared trimmed and upper-cased: " ab12 " becomes "AB12".
QString normalCode(const QString &code)
{
    return code.trimmed().toUpper();
}

}  // namespace

bool hasReleaseRight(platform::Database &db, const QString &employeeCode)
{
    const QString code = normalCode(employeeCode);
    // An empty code holds no right, and no query is made for it.
    if (code.isEmpty())
        return false;
    if (users::throughServerFunctions(db))
        return db.scalar(QStringLiteral("SELECT password.has_release_right(?)"), {code}).toBool();
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM PASSWORD.tbpasswordmain "
                                    "WHERE (Right_Code1 = ? OR Right_Code2 = ?) AND EmployeeID = ?"),
                     {kRelease, kRelease, code})
               .toInt()
           > 0;
}

void setReleaseRight(platform::Database &db, const QString &employeeCode, bool granted)
{
    const QString code = normalCode(employeeCode);
    if (users::throughServerFunctions(db)) {
        // A false result from the server function is reported as the same unknown-code UserError
        // as on the local path.
        if (!db.scalar(QStringLiteral("SELECT password.set_release_right(?, ?, ?)"), {code, granted, users::workstationName()})
                 .toBool())
            throw users::UserError(QStringLiteral("No user has the employee code %1.").arg(code));
        return;
    }
    // commit() is reached only after the check, the updates and the log line have all succeeded.
    platform::Transaction tx(db);
    const bool known = !code.isEmpty()
                       && db.scalar(QStringLiteral("SELECT COUNT(*) FROM PASSWORD.tbpasswordmain WHERE EmployeeID = ?"), {code})
                                  .toInt()
                              > 0;
    if (!known)
        throw users::UserError(QStringLiteral("No user has the employee code %1.").arg(code));
    if (granted) {
        // A grant writes "S" into Right_Code1 only when neither code holds it yet. A repeated
        // grant therefore changes no right, but it is still logged.
        if (!hasReleaseRight(db, code))
            db.exec(QStringLiteral("UPDATE PASSWORD.tbpasswordmain SET Right_Code1 = ? WHERE EmployeeID = ?"), {kRelease, code});
    } else {
        // The user keeps the plain user's right in the first code.
        db.exec(QStringLiteral("UPDATE PASSWORD.tbpasswordmain SET Right_Code1 = ? WHERE EmployeeID = ? AND Right_Code1 = ?"),
                {QStringLiteral("U"), code, kRelease});
        // Taking the right clears "S" from both codes: Right_Code1 falls back to "U" and
        // Right_Code2 to NULL. Any other value in them stays as it is.
        db.exec(QStringLiteral("UPDATE PASSWORD.tbpasswordmain SET Right_Code2 = NULL WHERE EmployeeID = ? AND Right_Code2 = ?"),
                {code, kRelease});
    }
    // The log line has an empty module, unlike log lines that come from a login.
    users::writeLog(db, code, QString(),
                    granted ? QStringLiteral("Release right given from the command line")
                            : QStringLiteral("Release right taken from the command line"));
    tx.commit();
}

static int listUsers(platform::Database &db, const users::Terminal &terminal)
{
    const platform::Recordset rs = db.query(
        users::throughServerFunctions(db)
            ? QStringLiteral("SELECT EmployeeID, LastName, FirstName, Status, Right_Code1, Right_Code2 FROM password.user_list()")
            : QStringLiteral("SELECT EmployeeID, LastName, FirstName, Status, Right_Code1, Right_Code2 "
                             "FROM PASSWORD.tbpasswordmain ORDER BY EmployeeID"));
    // A negative field width left-aligns the text, padding the columns to 15, 40 and 8 characters.
    terminal.print(QStringLiteral("%1 %2 %3 %4").arg(QStringLiteral("CODE"), -15).arg(QStringLiteral("NAME"), -40)
                       .arg(QStringLiteral("STATUS"), -8).arg(QStringLiteral("RELEASE")));
    for (int i = 0; i < rs.recordCount(); ++i) {
        const QString last = rs.at(i, 1).toString().trimmed();
        const QString first = rs.at(i, 2).toString().trimmed();
        // Columns 4 and 5 are the two right codes; either one may carry the release right.
        const bool release = rs.at(i, 4).toString().trimmed() == kRelease || rs.at(i, 5).toString().trimmed() == kRelease;
        // The name shows as "LAST, FIRST", or as the last name alone when the first name is empty.
        terminal.print(QStringLiteral("%1 %2 %3 %4")
                           .arg(rs.at(i, 0).toString().trimmed(), -15)
                           .arg(first.isEmpty() ? last : last + QStringLiteral(", ") + first, -40)
                           .arg(rs.at(i, 3).toString().trimmed() == QLatin1String("A") ? QStringLiteral("active")
                                                                                       : QStringLiteral("inactive"),
                                -8)
                           .arg(release ? QStringLiteral("yes") : QStringLiteral("no")));
    }
    // The header is printed even with no rows, followed by this placeholder line.
    if (rs.isEmpty())
        terminal.print(QStringLiteral("(no users)"));
    return 0;
}

int runRightsCommand(platform::Database &db, const platform::CommandLine &commandLine, const users::Terminal &terminal)
{
    try {
        if (commandLine.command() == platform::CommandLine::Command::ListUsers)
            return listUsers(db, terminal);
        const QString code = commandLine.value(QStringLiteral("--set-right"));
        const QStringList words = commandLine.commandWords();
        const QString right = words.value(0);
        const QString value = words.value(1).toLower();
        // Exactly two words are required. "release" is compared without regard to case and the
        // value is lower-cased, so "release ON" passes; a missing code or a third word is a usage
        // error with exit code 2.
        if (code.isEmpty() || words.size() != 2 || right.compare(QLatin1String("release"), Qt::CaseInsensitive) != 0
            || (value != QLatin1String("on") && value != QLatin1String("off"))) {
            terminal.printError(QStringLiteral("Usage: ostrevanic --set-right CODE release on|off"));
            return 2;
        }
        // A refusal stops the command with exit code 1 before anything is changed.
        if (const QString refusal = users::administrationRefusal(db); !refusal.isEmpty()) {
            terminal.printError(refusal);
            return 1;
        }
        setReleaseRight(db, code, value == QLatin1String("on"));
        // The message shows the normalised code, as it is stored.
        terminal.print(QStringLiteral("User %1 %2 the release right.")
                           .arg(normalCode(code), value == QLatin1String("on") ? QStringLiteral("now holds")
                                                                               : QStringLiteral("no longer holds")));
        return 0;
    } catch (const users::UserError &e) {
        terminal.printError(e.text());
        return 1;
    } catch (const platform::DbError &e) {
        terminal.printError(QStringLiteral("The users could not be read or changed: %1").arg(e.message()));
        return 1;
    }
}

}  // namespace suite::rights
