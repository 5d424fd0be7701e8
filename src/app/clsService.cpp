#include "app/clsService.h"

#include "app/ModFunc.h"
#include "platform/Database.h"
#include "platform/Messages.h"
#include "suite/CurrentUser.h"

QString clsService::ServiceName() const
{
    return Service;
}

QString clsService::code() const
{
    return m_code;
}

void clsService::clear()
{
    m_code.clear();
    Service.clear();
}

void clsService::setCode(const QString &value)
{
    if (value == m_code)
        return;
    m_code = value;
    if (ModFunc_Trim(value).isEmpty()) {
        clear();
        return;
    }
    try {
        m_loaded = suite::currentUser().SQLConnection().call(QStringLiteral("Patient_Data..sp_Adm_LoadService"), {m_code});
        if (m_loaded.recordCount() == 0) {
            clear();
            return;
        }
        Service = m_loaded.text(QStringLiteral("Service"));
    } catch (const std::exception &e) {
        const auto *db = dynamic_cast<const platform::DbError *>(&e);
        platform::msgBox(db ? db->message() : QString::fromStdString(e.what()));
    }
}
