#include "suite/LoginGuard.h"

#include <QSysInfo>

#include "platform/db/Database.h"

namespace suite::users {

namespace {

// The code as it is stored: the columns hold at most 15 characters.
QString storedCode(const QString &code)
{
    return code.trimmed().toUpper().left(15);
}

}  // namespace

QString lockedText()
{
    return QStringLiteral("Too many failed logins with this employee code: it is refused for %1 minutes. "
                          "Try again later.")
        .arg(kLockMinutes);
}

QString workstationName()
{
    return QSysInfo::machineHostName().left(64);
}

bool throughServerFunctions(platform::Database &db)
{
    return db.config().backend == platform::DbConfig::Backend::Postgres;
}

void writeLog(platform::Database &db, const QString &employeeCode, const QString &module, const QString &message)
{
    if (throughServerFunctions(db)) {
        db.query(QStringLiteral("SELECT password.write_log(?, ?, ?, ?)"),
                 {storedCode(employeeCode), module.left(20), message.left(500), workstationName()});
        return;
    }
    db.exec(QStringLiteral("INSERT INTO PASSWORD.tbPasswordLog (LogDate, EmployeeID, Module, Message, Workstation) "
                           "VALUES (%1, ?, ?, ?, ?)")
                .arg(db.dialect().nowExpr()),
            {storedCode(employeeCode), module.left(20), message.left(500), workstationName()});
}

bool claimLoginCheck(platform::Database &db, const QString &employeeCode)
{
    // The count and the test of it are one statement, so parallel attempts
    // cannot all pass a test made before any of them was counted: each takes
    // one of the checks left, and once none is left the statement changes no
    // row until the last counted check is kLockMinutes old.
    const QDateTime expired = db.serverNow().addSecs(-60 * kLockMinutes);
    return db.exec(QStringLiteral("INSERT INTO PASSWORD.tbLoginFailure (EmployeeID, Failures, LastFailure) VALUES (?, 1, %1) "
                                  "ON CONFLICT (EmployeeID) DO UPDATE SET Failures = tbLoginFailure.Failures + 1, "
                                  "LastFailure = excluded.LastFailure "
                                  "WHERE tbLoginFailure.Failures < ? OR tbLoginFailure.LastFailure <= ?")
                       .arg(db.dialect().nowExpr()),
                   {storedCode(employeeCode), kFailuresInARow, expired})
           > 0;
}

void recordFailedLogin(platform::Database &db, const QString &employeeCode, const QString &module, const QString &reason)
{
    writeLog(db, employeeCode, module, QStringLiteral("Failed login: ") + reason);
}

void recordLogin(platform::Database &db, const QString &employeeCode)
{
    db.exec(QStringLiteral("DELETE FROM PASSWORD.tbLoginFailure WHERE EmployeeID = ?"), {storedCode(employeeCode)});
}

}  // namespace suite::users
