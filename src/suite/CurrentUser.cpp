/*
 * Holds the logged-in user for the run. ShowMain runs the login dialog, or the first-user dialog,
 * on the current database. setLoggedIn records the user and tags the database session with the
 * user's code; clear undoes both and builds a fresh class library. SQLConnection hands out the
 * platform's current database each time, so this object keeps no connection of its own.
 */
#include "suite/CurrentUser.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "suite/ClassLibrary.h"
#include "suite/LoginGuard.h"
#include "suite/Users.h"
#include "suite/frmLogin.h"

namespace suite {

// The class library is given a reference to this object, so it is created here and created again
// by clear().
CurrentUser::CurrentUser() : m_classes(std::make_unique<ClassLibrary>(*this))
{
}

CurrentUser::~CurrentUser() = default;

void CurrentUser::ShowMain()
{
    // A user who is logged in keeps the session, so a second call shows no dialog.
    if (m_connected)
        return;
    if (!platform::hasCurrentDatabase())
        return;
    // Reset first so the flag describes only the dialog of this call.
    m_loginUnchecked = false;
    platform::Database &db = SQLConnection();
    // On an empty users table the first-user dialog runs instead; accepting it logs that new user
    // in.
    if (!users::hasUsers(db)) {
        frmFirstUser first(db, PasswordDeptCode);
        if (first.showModal() == QDialog::Accepted)
            setLoggedIn(first.user().employeeCode, first.user().displayName());
        else
            m_loginUnchecked = first.lastTryUnchecked();
        return;
    }
    frmLogin login(db, PasswordDeptCode);
    if (login.showModal() == QDialog::Accepted)
        setLoggedIn(login.user().employeeCode, login.user().displayName());
    else
        m_loginUnchecked = login.lastTryUnchecked();
}

platform::Database &CurrentUser::SQLConnection() const
{
    return platform::currentDatabase();
}

void CurrentUser::AddLog(const QString &text)
{
    try {
        // Anything thrown as std::exception is only written as a warning, so the caller carries on
        // either way.
        users::writeLog(SQLConnection(), m_employeeCode, PasswordDeptCode, text);
    } catch (const std::exception &e) {
        // A log line must never stop the work that wrote it.
        qWarning().noquote() << "ostrevanic: log line not stored:" << text << "-" << e.what();
    }
}

QPixmap CurrentUser::Logo() const
{
    if (!platform::hasCurrentDatabase())
        return {};
    const QString dir = SQLConnection().config().dataDir;
    // Without a data folder there is no logo: the same null QPixmap as when logo.png is missing.
    if (dir.isEmpty())
        return {};
    const QString path = QDir(dir).filePath(QStringLiteral("logo.png"));
    return QFileInfo::exists(path) ? QPixmap(path) : QPixmap();
}

ClassLibrary &CurrentUser::zorvikclasses()
{
    return *m_classes;
}

void CurrentUser::setLoggedIn(const QString &employeeCode, const QString &employeeName)
{
    m_connected = true;
    m_employeeCode = employeeCode;
    m_employeeName = employeeName;
    // Without a current database only the fields change.
    if (platform::hasCurrentDatabase())
        platform::currentDatabase().setSessionUser(employeeCode);
}

void CurrentUser::clear()
{
    m_connected = false;
    m_loginUnchecked = false;
    m_employeeCode.clear();
    m_employeeName.clear();
    if (platform::hasCurrentDatabase())
        platform::currentDatabase().setSessionUser(QString());
    // The new ClassLibrary starts with nothing the previous user's library held.
    m_classes = std::make_unique<ClassLibrary>(*this);
}

CurrentUser &currentUser()
{
    // A function-local static, made on the first call and kept until exit.
    static CurrentUser user;
    return user;
}

}  // namespace suite
