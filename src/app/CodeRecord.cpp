/*
 * Loads a code-table record through a named server procedure whenever its code changes, then hands
 * the row to the subclass's fill or clears the subclass's fields.
 */
#include "app/CodeRecord.h"

#include "app/ModFunc.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "suite/CurrentUser.h"

void CodeRecord::clear()
{
    m_code.clear();
    clearFields();
}

void CodeRecord::setCode(const QString &value)
{
    if (value == m_code)
        return;
    // The code is stored before the load, so after a failed call it still holds the new value and
    // setting the same value again does nothing.
    m_code = value;
    if (ModFunc_Trim(value).isEmpty()) {
        clear();
        return;
    }
    try {
        m_loaded = suite::currentUser().SQLConnection().call(m_procedure, {m_code});
    } catch (const std::exception &e) {
        const auto *db = dynamic_cast<const platform::DbError *>(&e);
        platform::msgBox(db ? db->message() : QString::fromStdString(e.what()));
        return;
    }
    if (m_loaded.recordCount() == 0) {
        clear();
        return;
    }
    fill(m_loaded);
}
