#include "app/clsDoctor.h"

#include "app/ModFunc.h"
#include "app/CodeRecord.h"

QString clsDoctor::CompleteName() const
{
    QString name = ModFunc_Trim(LastName) + QStringLiteral(", ") + ModFunc_Trim(FirstName);
    if (!ModFunc_Trim(MiddleName).isEmpty())
        name += QStringLiteral(", ") + MiddleName;
    return name;
}

QString clsDoctor::code() const
{
    return m_code;
}

void clsDoctor::clear()
{
    m_code.clear();
    LastName.clear();
    FirstName.clear();
    MiddleName.clear();
}

void clsDoctor::setCode(const QString &value)
{
    if (value == m_code)
        return;
    m_code = value;
    if (ModFunc_Trim(value).isEmpty()) {
        clear();
        return;
    }
    const std::optional<bool> found = loadCodeRecord(QStringLiteral("Patient_Data..sp_Adm_LoadDoctor"), m_code, m_loaded);
    if (!found)
        return;
    if (!*found) {
        clear();
        return;
    }
    LastName = m_loaded.text(QStringLiteral("LastName"));
    FirstName = m_loaded.text(QStringLiteral("FirstName"));
    MiddleName = m_loaded.text(QStringLiteral("MiddleName"));
}
