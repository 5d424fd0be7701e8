/*
 * Re-opens a stored earlier general examination in the frmPhyExam sheet, either from a
 * results-list row or from the sheet's own ID No. Both paths get the stored row from
 * storedEarlierResult and pass it to fillEarlierSheet with cells in the results list's layout.
 * OpenStoredPhyExamResult builds those cells itself from stored codes and doctor-name lookups.
 * fillEarlierSheet also writes the shared final-result globals, so frmExaminationA, when opened
 * from the sheet, shows the same buffer.
 */
#include "general_exam/LoadPhyExamResult.h"

#include "app/ExamKey.h"
#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "general_exam/GeneralExamRecord.h"
#include "general_exam/frmPhyExam.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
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

// Pairs fourteen stored columns with the global buffer texts. fillEarlierSheet copies every pair,
// replacing whatever the buffer held before.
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

}  // namespace

namespace {

std::optional<platform::Recordset> storedEarlierResult(const QString &key, const QString &slip)
{
    // storedGeneralResult gets the earlier-examination store and the refusal text. A std::nullopt
    // result makes both callers stop without filling the sheet.
    return storedGeneralResult(key, slip, &server::records::earlierExamination(),
                               QStringLiteral("ID No. %1 was examined on the general examination sheet; it opens "
                                              "there, not on the earlier sheet."));
}

// The final-result buffer and the sheet from the stored row and the cells
// of a results row (3 status, 4-7 doctors, 8-9 company, 13 the slip).
void fillEarlierSheet(platform::Form *sheet, const platform::Recordset &rs, const QStringList &resultRow)
{
    const StoredRow row = StoredRow::fromRecordset(rs);
    const FieldTable &fields = frmPhyExam::codec().table();
    decodeField({sheet}, *fields.field(QStringLiteral("Transdate")), row);
    // Keeps only the first letter of the status cell: "FIT" gives "F", "UNFIT" gives "U" and
    // "PENDING" gives "P". These are the codes frmExaminationA maps to its Fit, Unfit and Pending
    // choices.
    gResultRecommendation = resultRow.value(3).left(1);
    for (const BufferColumn &b : kStoredBuffer)
        *b.text = rs.text(QString::fromLatin1(b.column));
    gExaminerCode = resultRow.value(5);
    gDeptHeadCode = resultRow.value(7);
    gExaminerName = resultRow.value(4);
    gDeptHeadName = resultRow.value(6);
    // Decodes the stored row into the sheet. Cells 8 and 9 supply the fields marked
    // fromInquiry("grid:8") and fromInquiry("grid:9"), which are the company code and name boxes.
    frmPhyExam::codec().decode(
        {sheet}, row, {{QStringLiteral("grid:8"), resultRow.value(8)}, {QStringLiteral("grid:9"), resultRow.value(9)}});
    // The charge slip of the result, as the results list gives it.
    if (!resultRow.value(13).trimmed().isEmpty())
        platform::controls::setText(sheet, QStringLiteral("txtTransNo"), resultRow.value(13).trimmed());
    app::showStoredKey(sheet, rs);
}

// "Last, First Middle" of a doctor code; "" for none.
QString doctorNameOf(const QString &code)
{
    if (code.trimmed().isEmpty())
        return {};
    // Looks up the trimmed code in tbCoDoctor, with the name formatted by
    // server::results::doctorName over alias D. A code with no row gives an empty name.
    const platform::Recordset rs = suite::currentUser().SQLConnection().query(
        QStringLiteral("SELECT %1 AS Name FROM BUILD_FILE.tbCoDoctor D WHERE D.DoctorID = ?")
            .arg(server::results::doctorName("D")),
        {code.trimmed()});
    return rs.isEmpty() ? QString() : rs.text(QStringLiteral("Name"));
}

}  // namespace

platform::Recordset LoadPhyExamResult(const QStringList &resultRow, const QString &hospNum)
{
    const QString key = resultRow.value(1).trimmed();
    // The key in cell 1 is trimmed, but the slip in cell 13 goes to the lookup untrimmed. No
    // stored answer means no sheet and an empty list for the caller, while an empty recordset
    // still opens the sheet unfilled.
    const std::optional<platform::Recordset> found = storedEarlierResult(key, resultRow.value(13));
    if (!found)
        return {};
    platform::Form *sheet = platform::Forms::instance().form(QStringLiteral("frmPhyExam"));
    if (!found->isEmpty())
        fillEarlierSheet(sheet, *found, resultRow);
    sheet->showModal();
    // The patient's results again, as they stand after the sheet's work.
    try {
        // Runs only after showModal returns, so the list includes any save made from the sheet.
        // Selector "4" takes the trimmed hospital number as the fourth argument. A database error
        // gives an empty list after a critical message.
        return suite::currentUser().SQLConnection().call(
            QStringLiteral("VESTREL..spVes_SearchResult"),
            {QStringLiteral("4"), QString(), QString(), hospNum.trimmed(), QString(), QString()});
    } catch (const platform::DbError &e) {
        say(QStringLiteral("The patient's results could not be listed again.\n%1").arg(e.message()),
            platform::MsgIcon::Critical);
        return {};
    }
}

void OpenStoredPhyExamResult(platform::Form *sheet)
{
    const QString key = platform::controls::text(sheet, QStringLiteral("txtIDNum")).trimmed();
    if (key.isEmpty())
        return;
    const std::optional<platform::Recordset> found = storedEarlierResult(key, app::requestSlipOf(sheet));
    if (!found || found->isEmpty())
        return;
    const platform::Recordset &rs = *found;
    // The stored codes stand where the results list would give them.
    const QString recommend = rs.text(QStringLiteral("Recommend"));
    const QString examiner = rs.text(QStringLiteral("Examiner")), head = rs.text(QStringLiteral("DeptHead"));
    // Cells follow fillEarlierSheet's layout: 3 is the stored Recommend, 4 to 7 are names and
    // codes, 8 is the stored AccountNum and 9 is the company box's own text. There is no cell 13,
    // so value(13) is empty and txtTransNo keeps what it shows.
    const QStringList cells{QString(), key, QString(), recommend, doctorNameOf(examiner), examiner, doctorNameOf(head), head,
                            rs.text(QStringLiteral("AccountNum")),
                            platform::controls::text(sheet, QStringLiteral("txtCompany"))};
    fillEarlierSheet(sheet, rs, cells);
}

}  // namespace general_exam
