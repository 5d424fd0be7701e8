#pragma once

#include <QString>

#include "app/CodeRecord.h"

// A hospital service loaded by its code; a code the server does not know
// reads back as "".
class clsService : public CodeRecord {
public:
    clsService() : CodeRecord(QStringLiteral("Patient_Data..sp_Adm_LoadService")) {}

    QString Service;  // name of the loaded service; "" when none

    QString ServiceName() const;

protected:
    void fill(const platform::Recordset &row) override;
    void clearFields() override;
};
