#include "general_exam/LoadPhyExamResult.h"

#include "app/Globals.h"
#include "general_exam/frmPhyExam.h"
#include "platform/Database.h"
#include "platform/Messages.h"
#include "server/records/EarlierExamination.h"
#include "server/results/ResultStores.h"
#include "suite/CurrentUser.h"

namespace general_exam {

using namespace platform::fields;

namespace {

// The buffer texts read from the stored row, in filling order.
struct BufferColumn {
    const char *column;
    QString *text;
};

const BufferColumn kStoredBuffer[] = {
    {"Xray", &gResultNXray},
    {"ECG", &gResultNECG},
    {"CBC", &gResultNCBC},
    {"Urinalysis", &gResultNUrin},
    {"Fecalysis", &gResultNFeca},
    {"OtherExam", &gResultNOther},
    {"XrayFinding", &gResultFXray},
    {"ECGFinding", &gResultFECG},
    {"CBCFinding", &gResultFCBC},
    {"UrinalysisFinding", &gResultFUrin},
    {"FecalysisFinding", &gResultFFeca},
    {"OtherFinding", &gResultFOther},
    {"Findings", &gResultRemarks},
    {"Recommendation", &gResultRecoMemo},
};

void say(const QString &text, platform::MsgIcon icon)
{
    platform::msgBox(text, platform::MsgButtons::OK, icon, QStringLiteral("Message"));
}

}  // namespace

void LoadPhyExamResult(const QStringList &resultRow)
{
    const QString key = resultRow.value(1).trimmed();
    platform::Recordset rs;
    try {
        rs = suite::currentUser().SQLConnection().call(QStringLiteral("VESTREL..spVes_ViewResult"),
                                                       {QStringLiteral("0"), key});
    } catch (const platform::DbError &e) {
        say(QStringLiteral("The result of ID No. %1 could not be opened.\n%2").arg(key, e.message()),
            platform::MsgIcon::Critical);
        return;
    }
    if (!rs.isEmpty() && !server::results::isRowOf(rs, server::records::earlierExamination())) {
        // Its columns share names with this sheet's and mean other things.
        say(QStringLiteral("ID No. %1 was examined on the general examination "
                           "sheet; it opens there, not on the "
                           "earlier sheet.")
                .arg(key),
            platform::MsgIcon::Exclamation);
        return;
    }
    platform::Form *sheet = platform::Forms::instance().form(QStringLiteral("frmPhyExam"));
    if (!rs.isEmpty()) {
        const StoredRow row = StoredRow::fromRecordset(rs);
        const FieldTable &fields = frmPhyExam::codec().table();
        decodeField({sheet}, *fields.field(QStringLiteral("Transdate")), row);
        gResultRecommendation = resultRow.value(3).left(1);
        for (const BufferColumn &b : kStoredBuffer)
            *b.text = rs.text(QString::fromLatin1(b.column));
        gExaminerCode = resultRow.value(5);
        gDeptHeadCode = resultRow.value(7);
        gExaminerName = resultRow.value(4);
        gDeptHeadName = resultRow.value(6);
        frmPhyExam::codec().decode(
            {sheet}, row,
            {{QStringLiteral("grid:8"), resultRow.value(8)}, {QStringLiteral("grid:9"), resultRow.value(9)}});
    }
    sheet->showModal();
}

}  // namespace general_exam
