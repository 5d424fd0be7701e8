#pragma once

#include <QString>

#include "platform/Recordset.h"

// A hospital service loaded by its code. Setting the code loads it; a code
// the server does not know reads back as "".
class clsService {
public:
    QString Service;  // name of the loaded service; "" when none

    QString ServiceName() const;
    QString code() const;
    // Loads the service of `value`. The same value again does nothing; a
    // blank value or an unknown code clears the object. A failing load is
    // shown in a message box; the code then holds the new value.
    void setCode(const QString &value);

private:
    void clear();

    QString m_code;
    platform::Recordset m_loaded;
};
