#include "app/clsService.h"

#include "app/ModFunc.h"
#include "app/CodeRecord.h"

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
    const std::optional<bool> found = loadCodeRecord(QStringLiteral("Patient_Data..sp_Adm_LoadService"), m_code, m_loaded);
    if (!found)
        return;
    if (!*found) {
        clear();
        return;
    }
    Service = m_loaded.text(QStringLiteral("Service"));
}
