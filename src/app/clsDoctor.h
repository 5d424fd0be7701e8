#pragma once

#include <QString>

#include "app/CodeRecord.h"

// A doctor loaded by code; a code the server does not know reads back as "".
class clsDoctor : public CodeRecord {
public:
    clsDoctor() : CodeRecord(QStringLiteral("Patient_Data..sp_Adm_LoadDoctor")) {}

    QString LastName;    // "" when none is loaded
    QString FirstName;
    QString MiddleName;

    // "LAST, FIRST" and, when there is a middle name, ", MIDDLE"; ", " when
    // no doctor is loaded.
    QString CompleteName() const;

protected:
    void fill(const platform::Recordset &row) override;
    void clearFields() override;
};
