#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

namespace platform {
class Database;
}

namespace suite {

class ClassLibrary;

// The login component: logs the user in and then holds the open database
// connection and the user for the run. Database credentials never leave
// the platform layer: whoever needs the database uses SQLConnection().
class CurrentUser {
public:
    CurrentUser();
    ~CurrentUser();

    QString PasswordDeptCode;         // the department whose users may log in ("VQ")
    QPointer<QWidget> hwndParentForm; // the window the login belongs to

    // The login dialog; returns when the user is logged in or has given up.
    // On a database without users it offers to create the first user.
    // Returns at once when a user is logged in already. Throws the DbError
    // of a database whose users cannot be read.
    void ShowMain();
    bool Connected() const { return m_connected; }
    // The login ended without a user after its last try met a failure of
    // the database (said in the login's box): not given up, but refused.
    bool LoginUnchecked() const { return m_loginUnchecked; }

    platform::Database &SQLConnection() const;
    QString employeeCode() const { return m_employeeCode; }
    QString EmployeeName() const { return m_employeeName; }

    // A line of the client's log (PASSWORD.tbPasswordLog), with the user's code.
    void AddLog(const QString &text);

    // The hospital's logo: logo.png in the data folder; a null picture when none.
    QPixmap Logo() const;

    void SetExePath(const QString &path) { m_exePath = path; }
    QString exePath() const { return m_exePath; }

    // The class library object.
    ClassLibrary &zorvikclasses();

    // For tests and the start-up: log in as a user without the dialog.
    void setLoggedIn(const QString &employeeCode, const QString &employeeName);
    // Forgets the user (tests start each case logged out).
    void clear();

private:
    bool m_connected = false;
    bool m_loginUnchecked = false;
    QString m_employeeCode;
    QString m_employeeName;
    QString m_exePath;
    std::unique_ptr<ClassLibrary> m_classes;
};

// gCurrentUser: created at start and held for the run.
CurrentUser &currentUser();

}  // namespace suite
