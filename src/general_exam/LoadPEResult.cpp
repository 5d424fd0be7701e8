#include "general_exam/LoadPEResult.h"

#include "app/Globals.h"
#include "general_exam/GeneralExamRecord.h"
#include "general_exam/frmPhysicalExaminationA.h"
#include "platform/Database.h"
#include "platform/Messages.h"
#include "server/records/GeneralExamination.h"
#include "server/results/ResultStores.h"
#include "suite/CurrentUser.h"

namespace general_exam {

using namespace platform::fields;

void LoadPEResult(const QStringList &resultRow)
{
    const QString key = resultRow.value(1).trimmed();
    if (gFormSlots.physicalExamForm.compare(QStringLiteral("frmPhysicalExaminationA"), Qt::CaseInsensitive) != 0) {
        // The slot was bound to the seafarer windows when the run started.
        platform::msgBox(QStringLiteral("A general result opens only in a run started with \"SeaFarer\" unticked."),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation, QStringLiteral("Message"));
        return;
    }
    platform::Recordset rs;
    try {
        rs = suite::currentUser().SQLConnection().call(QStringLiteral("VESTREL..spVes_ViewResult"),
                                                       {QStringLiteral("0"), key});
    } catch (const platform::DbError &e) {
        platform::msgBox(QStringLiteral("The result of ID No. %1 could not be opened.\n%2").arg(key, e.message()),
                         platform::MsgButtons::OK, platform::MsgIcon::Critical, QStringLiteral("Message"));
        return;
    }
    if (rs.isEmpty()) {
        platform::msgBox(QStringLiteral("There is no stored general examination result of ID No. %1.").arg(key),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation, QStringLiteral("Message"));
        return;
    }
    if (!server::results::isRowOf(rs, server::records::generalExamination())) {
        // Its columns share names with this sheet's and mean other things.
        platform::msgBox(QStringLiteral("ID No. %1 was examined on the earlier general examination sheet; it does not "
                                        "open on this one.")
                             .arg(key),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation, QStringLiteral("Message"));
        return;
    }
    auto *sheet = qobject_cast<frmPhysicalExaminationA *>(gPhysicalExamForm());
    // A companion left loaded would carry another examinee's entries into this one.
    if (platform::Form *stale = platform::Forms::instance().existing(kCompanionName))
        stale->unload();
    const QVariantMap fromGrid{{QStringLiteral("grid:4"), resultRow.value(4)},
                               {QStringLiteral("grid:6"), resultRow.value(6)},
                               {QStringLiteral("grid:7"), resultRow.value(7)}};
    generalExamCodec().decode({sheet, resultCompanion()}, StoredRow::fromRecordset(rs), fromGrid);
    sheet->showModal();
}

}  // namespace general_exam
