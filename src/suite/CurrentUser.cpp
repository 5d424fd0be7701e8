#include "suite/CurrentUser.h"

#include <QDebug>

#include "platform/Database.h"

namespace suite {

void CurrentUser::ShowMain()
{
    // The login dialog comes with the start-up window.
    m_connected = false;
}

platform::Database &CurrentUser::SQLConnection() const
{
    return platform::currentDatabase();
}

void CurrentUser::AddLog(const QString &text)
{
    qInfo().noquote() << "ostrevanic:" << text;
}

void CurrentUser::setLoggedIn(const QString &employeeCode, const QString &employeeName)
{
    m_connected = true;
    m_employeeCode = employeeCode;
    m_employeeName = employeeName;
}

CurrentUser &currentUser()
{
    static CurrentUser user;
    return user;
}

}  // namespace suite
