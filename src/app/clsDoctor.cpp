/*
 * Fills a doctor's three name fields from a loaded row, empties them on clear, and joins them into
 * one display name that stays empty when neither last nor first name holds text.
 */
#include "app/clsDoctor.h"

#include "app/ModFunc.h"

QString clsDoctor::CompleteName() const
{
    // No doctor (an empty or unknown code): no name, not a lone comma.
    if (ModFunc_Trim(LastName).isEmpty() && ModFunc_Trim(FirstName).isEmpty())
        return QString();
    // Last and first names are trimmed before joining, e.g. LastName "CRUZ " and FirstName "ANA"
    // with no middle name give "CRUZ, ANA".
    QString name = ModFunc_Trim(LastName) + QStringLiteral(", ") + ModFunc_Trim(FirstName);
    if (!ModFunc_Trim(MiddleName).isEmpty())
        name += QStringLiteral(", ") + MiddleName;
    return name;
}

void clsDoctor::fill(const platform::Recordset &row)
{
    // fill assigns all three fields on every load, so no part of an earlier doctor's name survives
    // a new load.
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
