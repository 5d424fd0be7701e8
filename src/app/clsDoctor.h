#pragma once

#include <QString>

#include "platform/Recordset.h"

// A doctor loaded by code. Setting the code loads it; a code the server does
// not know reads back as "".
class clsDoctor {
public:
    QString LastName;    // "" when none is loaded
    QString FirstName;
    QString MiddleName;

    // "LAST, FIRST" and, when there is a middle name, ", MIDDLE"; ", " when
    // no doctor is loaded.
    QString CompleteName() const;
    QString code() const;
    // Loads the doctor of `value`; works as clsService::setCode.
    void setCode(const QString &value);

private:
    void clear();

    QString m_code;
    platform::Recordset m_loaded;
};
