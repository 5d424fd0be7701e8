#pragma once

#include <QString>

namespace platform {
class Database;
}

namespace suite {

// The login component: logs the user in and then holds the open database
// connection and the user for the run.
class CurrentUser {
public:
    QString PasswordDeptCode;  // "VQ"

    // The login dialog; returns when the user is logged in or has given up.
    void ShowMain();
    bool Connected() const { return m_connected; }

    platform::Database &SQLConnection() const;
    QString employeeCode() const { return m_employeeCode; }
    QString EmployeeName() const { return m_employeeName; }

    // A line of the client's log.
    void AddLog(const QString &text);

    // For tests and the start-up: log in as a user without the dialog.
    void setLoggedIn(const QString &employeeCode, const QString &employeeName);

private:
    bool m_connected = false;
    QString m_employeeCode;
    QString m_employeeName;
};

// gCurrentUser: created at start and held for the run.
CurrentUser &currentUser();

}  // namespace suite
