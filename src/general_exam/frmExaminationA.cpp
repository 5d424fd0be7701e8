/*
 * Builds and runs the final-result entry page, which edits the shared final-result globals rather
 * than a database row. bufferBoxes pairs each box with its global. onLoad copies globals into
 * boxes according to gTaskMode, and Ok copies every box back, trimmed, along with the
 * recommendation code before unloading.
 */
#include "general_exam/frmExaminationA.h"

#include <QPushButton>

#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/fields/Groups.h"

namespace general_exam {

using namespace platform::fields;
using namespace platform::fields::describe;
namespace controls = platform::controls;

namespace {

// The page's boxes and the buffer texts they show and store, in storing order.
struct BufferBox {
    const char *box;
    QString *text;
};

const QList<BufferBox> &bufferBoxes()
{
    // Fourteen result texts plus the examiner and department head codes. The two name boxes are
    // not listed, so Ok never writes gExaminerName or gDeptHeadName.
    static const QList<BufferBox> boxes{
        {"txtNXray", &gResultNXray},     {"txtNECG", &gResultNECG},         {"txtNCBC", &gResultNCBC},
        {"txtNUrin", &gResultNUrin},     {"txtNFeca", &gResultNFeca},       {"txtNOther", &gResultNOther},
        {"txtFXray", &gResultFXray},     {"txtFECG", &gResultFECG},         {"txtFCBC", &gResultFCBC},
        {"txtFUrin", &gResultFUrin},     {"txtFFeca", &gResultFFeca},       {"txtFOther", &gResultFOther},
        {"txtRemarks", &gResultRemarks}, {"txtRecoMemo", &gResultRecoMemo}, {"txtECode", &gExaminerCode},
        {"txtHCode", &gDeptHeadCode},
    };
    return boxes;
}

// Each index matches an optRecommend element: 0 is Fit "F", 1 is Unfit "U" and 2 is Pending "P".
const QStringList kRecommendCodes{QStringLiteral("F"), QStringLiteral("U"), QStringLiteral("P")};

Node doctor(const char *caption, const char *code, const char *name, const char *pick)
{
    // The code and name boxes are locked against typing. The "..." button runs pickDoctor with the
    // names of both boxes.
    return row({label(QString::fromLatin1(caption)), text(QString::fromLatin1(code), "").locked(),
                text(QString::fromLatin1(name), "").locked(),
                button(QString::fromLatin1(pick), "...", "pickDoctor",
                       {QString::fromLatin1(code), QString::fromLatin1(name)})});
}

}  // namespace

const FormDescription &frmExaminationA::description()
{
    static const FormDescription d{
        "frmExaminationA",
        "Final Result Entry",
        {
            [] {
                // The twelve box names run row by row, normal then findings, so txtNXray and
                // txtFXray fill the CHEST X-RAY row. The 40-character limit is set on the grid
                // node as a whole.
                Node n = boxGrid("grdResults", {"Within Normal Limits", "Significant Findings"},
                                 {"CHEST X-RAY", "ECG", "CBC", "URINALYSIS", "FECALYSIS", "OTHERS"},
                                 {"txtNXray", "txtFXray", "txtNECG", "txtFECG", "txtNCBC", "txtFCBC", "txtNUrin",
                                  "txtFUrin", "txtNFeca", "txtFFeca", "txtNOther", "txtFOther"});
                n.field.maxLength = 40;
                return frame("Examination Type", {n});
            }(),
            frame("Remarks", {memo("txtRemarks", "")}),
            frame("Recommendations", {options("optRecommend", "", "",
                                              {Item{0, "Fit", "F"}, Item{1, "Unfit", "U"}, Item{2, "Pending", "P"}})
                                          .preset(0),
                                      memo("txtRecoMemo", "")}),
            doctor("Medical Examiner", "txtECode", "txtExaminer", "cmdExaminer"),
            doctor("Department Head", "txtHCode", "txtDeptHead", "cmdDeptHead"),
            row({stretch(), button("cmdOk", "&Ok"), button("cmdCancel", "&Cancel")}),
        },
        {},
        760,
        600,
    };
    return d;
}

frmExaminationA::frmExaminationA() : DescribedForm(description())
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    connect(findChild<QPushButton *>(QStringLiteral("cmdOk")), &QPushButton::clicked, this, &frmExaminationA::Ok);
    connect(findChild<QPushButton *>(QStringLiteral("cmdCancel")), &QPushButton::clicked, this, [this] { unload(); });
}

void frmExaminationA::onLoad()
{
    // Any other task mode leaves every box as designed.
    if (gTaskMode == QLatin1String("SearchResult")) {
        // Any other code leaves "Fit" chosen.
        const int element = int(kRecommendCodes.indexOf(gResultRecommendation));
        if (element >= 0)
            selectElement(this, QStringLiteral("optRecommend"), element);
        for (const BufferBox &b : bufferBoxes())
            controls::setText(this, QString::fromLatin1(b.box), *b.text);
        controls::setText(this, QStringLiteral("txtExaminer"), gExaminerName);
        controls::setText(this, QStringLiteral("txtDeptHead"), gDeptHeadName);
    } else if (gTaskMode == QLatin1String("SearchRequest")) {
        controls::setText(this, QStringLiteral("txtECode"), gExaminerCode);
        controls::setText(this, QStringLiteral("txtExaminer"), gExaminerName);
    }
}

void frmExaminationA::Ok()
{
    // A negative result leaves gResultRecommendation as it was.
    const int element = selectedElement(this, QStringLiteral("optRecommend"), {0, 1, 2});
    if (element >= 0)
        gResultRecommendation = kRecommendCodes.at(element);
    for (const BufferBox &b : bufferBoxes())
        *b.text = controls::text(this, QString::fromLatin1(b.box)).trimmed();
    unload();
}

}  // namespace general_exam
