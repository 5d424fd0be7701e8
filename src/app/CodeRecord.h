#pragma once

#include <QString>

#include "platform/db/Recordset.h"

// A record of the hospital's code tables, loaded by its code through a
// server procedure. Setting the code loads it: the same value again does
// nothing; a blank value or a code the server does not know clears the
// record; a failing load is shown in a message box and the code then holds
// the new value.
class CodeRecord {
public:
    QString code() const { return m_code; }
    void setCode(const QString &value);

protected:
    explicit CodeRecord(const QString &procedure) : m_procedure(procedure) {}
    virtual ~CodeRecord() = default;
    virtual void fill(const platform::Recordset &row) = 0;
    virtual void clearFields() = 0;

private:
    void clear();

    QString m_procedure;
    QString m_code;
    platform::Recordset m_loaded;
};
