#include "app/CodeRecord.h"

#include "platform/Database.h"
#include "platform/Messages.h"
#include "suite/CurrentUser.h"

std::optional<bool> loadCodeRecord(const QString &procedure, const QString &code, platform::Recordset &into)
{
    try {
        into = suite::currentUser().SQLConnection().call(procedure, {code});
        return into.recordCount() > 0;
    } catch (const std::exception &e) {
        const auto *db = dynamic_cast<const platform::DbError *>(&e);
        platform::msgBox(db ? db->message() : QString::fromStdString(e.what()));
        return std::nullopt;
    }
}
