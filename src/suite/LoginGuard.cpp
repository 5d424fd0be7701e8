#include "suite/LoginGuard.h"

#include <QSysInfo>

#include "platform/Database.h"

namespace suite::users {

namespace {

// The code as it is stored: the columns hold at most 15 characters.
QString storedCode(const QString &code)
{
    return code.trimmed().toUpper().left(15);
}

}  // namespace

QString workstationName()
{
    return QSysInfo::machineHostName().left(64);
}

void writeLog(platform::Database &db, const QString &employeeCode, const QString &module, const QString &message)
{
    db.exec(QStringLiteral("INSERT INTO PASSWORD.tbPasswordLog (LogDate, EmployeeID, Module, Message, Workstation) "
                           "VALUES (%1, ?, ?, ?, ?)")
                .arg(db.dialect().nowExpr()),
            {storedCode(employeeCode), module.left(20), message.left(500), workstationName()});
}

bool isLockedOut(platform::Database &db, const QString &employeeCode)
{
    const platform::Recordset rs = db.query(
        QStringLiteral("SELECT Failures, LastFailure, %1 AS Now FROM PASSWORD.tbLoginFailure WHERE EmployeeID = ?")
            .arg(db.dialect().nowExpr()),
        {storedCode(employeeCode)});
    if (rs.isEmpty() || rs.value(QStringLiteral("Failures")).toInt() < kFailuresInARow)
        return false;
    const QDateTime last = platform::toDateTime(rs.value(QStringLiteral("LastFailure")));
    const QDateTime now = platform::toDateTime(rs.value(QStringLiteral("Now")));
    return last.isValid() && now.isValid() && last.secsTo(now) < kLockMinutes * 60;
}

void recordFailedLogin(platform::Database &db, const QString &employeeCode, const QString &module, const QString &reason,
                       bool counts)
{
    platform::Transaction tx(db);
    writeLog(db, employeeCode, module, QStringLiteral("Failed login: ") + reason);
    if (counts)
        db.exec(QStringLiteral("INSERT INTO PASSWORD.tbLoginFailure (EmployeeID, Failures, LastFailure) VALUES (?, 1, %1) "
                               "ON CONFLICT (EmployeeID) DO UPDATE SET Failures = tbLoginFailure.Failures + 1, "
                               "LastFailure = excluded.LastFailure")
                    .arg(db.dialect().nowExpr()),
                {storedCode(employeeCode)});
    tx.commit();
}

void recordLogin(platform::Database &db, const QString &employeeCode)
{
    db.exec(QStringLiteral("DELETE FROM PASSWORD.tbLoginFailure WHERE EmployeeID = ?"), {storedCode(employeeCode)});
}

}  // namespace suite::users
