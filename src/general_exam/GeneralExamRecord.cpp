/*
 * Shared helpers of the general examination windows: the companion window, the codec that maps
 * both windows onto the general record's columns, a message box, and the stored-result look-up.
 * The look-up tells a failed read (nothing) apart from a key with no result (an empty recordset).
 */
#include "general_exam/GeneralExamRecord.h"

#include "general_exam/frmPhysicalExaminationA.h"
#include "general_exam/frmResultEntry.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "server/records/GeneralExamination.h"
#include "server/results/ResultStores.h"
#include "suite/CurrentUser.h"

namespace general_exam {

platform::Form *resultCompanion()
{
    return platform::Forms::instance().form(kCompanionName);
}

const platform::fields::FormCodec &generalExamCodec()
{
    // Page order matters: the sheet's description is page 0 and the companion's is page 1,
    // matching the order of the forms that decode receives.
    static const platform::fields::FormCodec codec(
        server::records::generalExamination().columnNames(),
        {&frmPhysicalExaminationA::description(), &frmResultEntry::description()});
    return codec;
}

void say(const QString &text, platform::MsgIcon icon)
{
    platform::msgBox(text, platform::MsgButtons::OK, icon, QStringLiteral("Message"));
}

std::optional<platform::Recordset> storedGeneralResult(const QString &key, const QString &slip,
                                                       const server::records::RecordDef *sheet, const QString &otherSheet)
{
    auto say = [](const QString &text, platform::MsgIcon icon) {
        platform::msgBox(text, platform::MsgButtons::OK, icon, QStringLiteral("Message"));
    };
    platform::Recordset rs;
    try {
        rs = suite::currentUser().SQLConnection().call(QStringLiteral("VESTREL..spVes_ViewResult"),
                                                       {QStringLiteral("0"), key, slip});
    } catch (const platform::DbError &e) {
        // The database's own message follows the key, on a second line.
        say(QStringLiteral("The result of ID No. %1 could not be opened.\n%2").arg(key, e.message()),
            platform::MsgIcon::Critical);
        return std::nullopt;
    }
    // With no sheet given, the check is skipped, and an empty recordset passes through as "none
    // stored".
    if (sheet && !rs.isEmpty() && !server::results::isRowOf(rs, *sheet)) {
        // Its columns share names with this sheet's and mean other things.
        say(otherSheet.arg(key), platform::MsgIcon::Exclamation);
        return std::nullopt;
    }
    return rs;
}

}  // namespace general_exam
