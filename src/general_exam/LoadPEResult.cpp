#include "general_exam/LoadPEResult.h"

#include "app/CodePicks.h"
#include "app/ExamKey.h"
#include "app/Globals.h"
#include "general_exam/GeneralExamRecord.h"
#include "general_exam/LoadPhyExamResult.h"
#include "general_exam/frmPhysicalExaminationA.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "server/records/EarlierExamination.h"
#include "server/records/GeneralExamination.h"
#include "server/results/ResultStores.h"
#include "suite/CurrentUser.h"

namespace general_exam {

using namespace platform::fields;

namespace {

// The live sheet's stored result; a row of the earlier sheet is refused unless `earlierToo`.
std::optional<platform::Recordset> storedLiveResult(const QString &key, const QString &slip, bool earlierToo = false)
{
    return storedGeneralResult(key, slip, earlierToo ? nullptr : &server::records::generalExamination(),
                               QStringLiteral("ID No. %1 was examined on the earlier general examination sheet; it "
                                              "does not open on this one."));
}

// Writes the stored row into the sheet and a fresh companion. The examiner's
// name is the inquiry row's text as it stands; opened from the entry list,
// it comes back with the code.
void fillSheet(platform::Form *sheet, const platform::Recordset &rs, const QVariantMap &fromGrid)
{
    // A companion left loaded would carry another examinee's entries into this one.
    if (platform::Form *stale = platform::Forms::instance().existing(kCompanionName))
        stale->unload();
    generalExamCodec().decode({sheet, resultCompanion()}, StoredRow::fromRecordset(rs), fromGrid);
    if (!fromGrid.contains(QStringLiteral("grid:4")))
        app::showDoctorOf(resultCompanion(), QStringLiteral("txtECode"), QStringLiteral("txtExaminer"));
    app::showStoredKey(sheet, rs);
}

}  // namespace

void LoadPEResult(const QStringList &resultRow)
{
    const QString key = resultRow.value(1).trimmed();
    if (gFormSlots.physicalExamForm.compare(QStringLiteral("frmPhysicalExaminationA"), Qt::CaseInsensitive) != 0) {
        // The slot was bound to the seafarer windows when the run started.
        say(QStringLiteral("A general result opens only in a run started with \"SeaFarer\" unticked."),
            platform::MsgIcon::Exclamation);
        return;
    }
    const std::optional<platform::Recordset> found = storedLiveResult(key, resultRow.value(13), true);
    if (!found)
        return;
    if (found->isEmpty()) {
        say(QStringLiteral("There is no stored general examination result of ID No. %1.").arg(key),
            platform::MsgIcon::Exclamation);
        return;
    }
    if (server::results::isRowOf(*found, server::records::earlierExamination())) {
        // The inquiry lists both general sheets' results: this one opens on its own sheet.
        if (platform::Form *stale = platform::Forms::instance().existing(QStringLiteral("frmPhyExam")))
            stale->unload();
        platform::Form *earlier = platform::Forms::instance().form(QStringLiteral("frmPhyExam"));
        platform::controls::setText(earlier, QStringLiteral("txtIDNum"), key);
        platform::controls::setText(earlier, QStringLiteral("txtTransNo"), resultRow.value(13).trimmed());
        platform::controls::setText(earlier, QStringLiteral("txtCompany"), resultRow.value(7));
        OpenStoredPhyExamResult(earlier);
        earlier->showModal();
        return;
    }
    auto *sheet = qobject_cast<frmPhysicalExaminationA *>(gPhysicalExamForm());
    const QVariantMap fromGrid{{QStringLiteral("grid:4"), resultRow.value(4)},
                               {QStringLiteral("grid:6"), resultRow.value(6)},
                               {QStringLiteral("grid:7"), resultRow.value(7)}};
    fillSheet(sheet, *found, fromGrid);
    sheet->showModal();
}

void OpenStoredPEResult(platform::Form *sheet)
{
    const QString key = platform::controls::text(sheet, QStringLiteral("txtIDNum")).trimmed();
    if (key.isEmpty())
        return;
    const std::optional<platform::Recordset> found = storedLiveResult(key, app::requestSlipOf(sheet));
    if (!found || found->isEmpty())
        return;
    // The company the entry list wrote stays: the store keeps none.
    fillSheet(sheet, *found,
              {{QStringLiteral("grid:6"), platform::controls::text(sheet, QStringLiteral("txtCode"))},
               {QStringLiteral("grid:7"), platform::controls::text(sheet, QStringLiteral("txtCompany"))}});
}

}  // namespace general_exam
