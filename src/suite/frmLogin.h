#pragma once

#include "platform/ui/Forms.h"
#include "suite/Users.h"

class QLineEdit;
class QPushButton;

namespace platform {
class Database;
}

namespace suite {

// The login dialog: employee code and password. A wrong code or password
// gets one message that does not say which was wrong; after kMaxAttempts
// refusals the dialog says that the program ends and gives up (rejects).
class frmLogin : public platform::Form {
    Q_OBJECT
public:
    static constexpr int kMaxAttempts = 3;

    frmLogin(platform::Database &db, const QString &departmentID, QWidget *parent = nullptr);

    // The user logged in, after the dialog was accepted.
    const users::User &user() const { return m_user; }
    // The last login tried could not be checked: the database failed (said
    // in a box, the dialog kept for another try).
    bool lastTryUnchecked() const { return m_unchecked; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void tryLogin();

    platform::Database &m_db;
    QString m_department;
    QLineEdit *m_code;
    QLineEdit *m_password;
    int m_failures = 0;
    bool m_unchecked = false;
    users::User m_user;
};

// Offered on a database that has no user yet: creates the first user (code,
// name, password twice) with access to the department. A user created whose
// row cannot be read back ends the dialog (rejected), said in a box.
class frmFirstUser : public platform::Form {
    Q_OBJECT
public:
    frmFirstUser(platform::Database &db, const QString &departmentID, QWidget *parent = nullptr);

    const users::User &user() const { return m_user; }
    // The last creation tried met a failure of the database (said in a box).
    bool lastTryUnchecked() const { return m_unchecked; }

private:
    void create();

    platform::Database &m_db;
    QString m_department;
    bool m_unchecked = false;
    users::User m_user;
};

}  // namespace suite
