#include "app/clsDoctor.h"

#include "app/ModFunc.h"

QString clsDoctor::CompleteName() const
{
    QString name = ModFunc_Trim(LastName) + QStringLiteral(", ") + ModFunc_Trim(FirstName);
    if (!ModFunc_Trim(MiddleName).isEmpty())
        name += QStringLiteral(", ") + MiddleName;
    return name;
}

void clsDoctor::fill(const platform::Recordset &row)
{
    LastName = row.text(QStringLiteral("LastName"));
    FirstName = row.text(QStringLiteral("FirstName"));
    MiddleName = row.text(QStringLiteral("MiddleName"));
}

void clsDoctor::clearFields()
{
    LastName.clear();
    FirstName.clear();
    MiddleName.clear();
}
