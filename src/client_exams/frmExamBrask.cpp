/*
 * Describes and runs the Brask companion window. A static FormDescription lists the eleven tests,
 * blood chemistry, the recommendation, the two doctor rows and a remarks memo, and the constructor
 * passes it with the Brask family to the ClientCompanion base. The only behaviour added here is
 * the remarks panel, sized in twips and converted to pixels at 15 twips per pixel. The panel's
 * height is its only record of whether it is open, so ToggleRemarks decides the next state from
 * that height.
 */
#include "client_exams/frmExamBrask.h"

#include <QPushButton>

#include "client_exams/Brask.h"

namespace client_exams {

using namespace platform::fields;
using namespace platform::fields::describe;

namespace {

// Conversion uses integer division: 1400 twips become 93 pixels and read back as 1395, while 315
// become 21 pixels and read back as exactly 315.
constexpr int kTwipsPerPixel = 15;
// The remarks panel and its box, collapsed and expanded, in twips.
constexpr int kCollapsedPanel = 315, kCollapsedBox = 285;
constexpr int kExpandedPanel = 1400, kExpandedBox = 1385;

// A test: normal or not (a double-click leaves it unanswered), and its result.
Node test(const char *caption, const char *group, const char *column, const char *box, const char *boxColumn)
{
    // Each test starts on element 0 of the yes/no items and limits its result box to 60
    // characters.
    return finding(QString::fromLatin1(caption), QString::fromLatin1(group), QString::fromLatin1(column),
                   yesNoItems(), QString::fromLatin1(box), QString::fromLatin1(boxColumn))
        .preset(0)
        .noneWhenUnknown()
        .clearedByDoubleClick()
        .boxLimit(60);
}

Node chemistry(const char *box, const char *caption, const char *column)
{
    // A plain box of at most 60 characters; this helper takes the box name before the caption, in
    // the order text() wants.
    return text(QString::fromLatin1(box), QString::fromLatin1(caption), QString::fromLatin1(column), 60);
}

void setTwipsHeight(QWidget *w, int twips)
{
    // Any remainder below 15 twips is dropped, so 1385 twips give 92 pixels and 285 give 19.
    w->setFixedHeight(twips / kTwipsPerPixel);
}

}  // namespace

const FormDescription &frmExamBrask::description()
{
    // Built once, and every call returns the same instance. The recommendation stores codes A to D
    // and starts on Fit to work. The doctor code boxes are bound to columns and take inquiry cells
    // 5 and 7. The name boxes have no column, take cells 4 and 6 and are shown 24 characters wide.
    static const FormDescription d{
        brask().companion,
        brask().companionCaption,
        {
            frame("Medical and Laboratory Examinations",
                  {grid(1, {test("Chest X-Ray", "optChest", "Chest", "txtChest", "ChestFinding"),
                            test("ECG ( resting )", "optECG", "ECG", "txtECG", "ECGFinding"),
                            test("Audiometry", "optAudio", "Audio", "txtAudio", "AudioFinding"),
                            test("Visual Acuity Test", "optVisual", "Acuity", "txtVisual", "AcuityFinding"),
                            test("Lung Function Test", "optLung", "Lung", "txtLung", "LungFinding"),
                            test("Complete Blood Count", "optCBC", "CBC", "txtCBC", "CBCFinding"),
                            test("Urinalysis", "optUrine", "Urinalysis", "txtUrine", "UrinalysisFinding"),
                            test("Fecalysis", "optFeca", "Fecalysis", "txtFeca", "FecalysisFinding"),
                            test("Hepatitis Screening", "optHepa", "Hepatitis", "txtHepa", "HepaFinding"),
                            test("Stress Test", "optStress", "Stress", "txtStress", "StressFinding"),
                            test("Blood Chemistry", "optChem", "Chemistry", "txtChem", "ChemFinding")})
                       .headed({"", "Normal", "Result"})}),
            row({
                frame("Blood Chemistry",
                      {grid(2, {chemistry("txtSugar", "Fasting Blood Sugar", "Sugar"),
                                chemistry("txtCholesterol", "Cholesterol", "Cholesterol"),
                                chemistry("txtUrea", "Blood Urea Nitrogen", "Urea"), chemistry("txtCR", "CR", "CR"),
                                chemistry("txtAlkaline", "Alkaline Phos.", "Alkaline"), chemistry("txtSGPT", "SGPT", "SGPT"),
                                chemistry("txtSGOT", "SGOT", "SGOT"), chemistry("txtUrineAnal", "Urine Analysis", "Urine")}),
                       stretch()}),
                frame("Assessment and Recommendations",
                      {options("optReco", "", "Recommendation",
                               {{0, "Fit to work", "A"},
                                {1, "Fit to work, with the following limitations.", "B"},
                                {2, "Temporarily unfit to work, because of the following reason(s)", "C"},
                                {3, "Not fit to work", "D"}})
                           .vertical()
                           .preset(0)}),
            }),
            row({app::describe::doctorRow("Medical Examiner",
                                          text("txtECode", "", "MedicalExaminer").fromInquiry("grid:5"),
                                          text("txtExaminer", "").shows(24).fromInquiry("grid:4"), "cmdExaminer"),
                 app::describe::doctorRow("Department Head",
                                          text("txtHCode", "", "DepartmentHead").fromInquiry("grid:7"),
                                          text("txtDeptHead", "").shows(24).fromInquiry("grid:6"), "cmdDeptHead")}),
            row({label("REMARKS : "), column({memo("txtRemarks", "", "Remarks")}).named("picRemarks"),
                 button("cmdExpand", "-->")}),
            stretch(),
            row({stretch(), button("cmdOk", "&Ok"), button("cmdCancel", "&Cancel")}),
        },
        {},
        1000,
        0,
    };
    return d;
}

frmExamBrask::frmExamBrask() : ClientCompanion(brask(), description())
{
    // This must run before any toggle, because ToggleRemarks reads the height set here: 315 twips
    // become 21 pixels.
    showRemarks(false);
    onClicked("cmdExpand", &frmExamBrask::ToggleRemarks);
}

int frmExamBrask::remarksHeight() const
{
    // This relies on the description having created a widget named picRemarks; if that name
    // changes, findChild returns null here. When collapsed, the result is 21 × 15 = 315.
    return findChild<QWidget *>(QStringLiteral("picRemarks"))->height() * kTwipsPerPixel;
}

void frmExamBrask::setRemarksHeight(int twips)
{
    setTwipsHeight(findChild<QWidget *>(QStringLiteral("picRemarks")), twips);
}

void frmExamBrask::showRemarks(bool expanded)
{
    setRemarksHeight(expanded ? kExpandedPanel : kCollapsedPanel);
    setTwipsHeight(findChild<QWidget *>(QStringLiteral("txtRemarks")), expanded ? kExpandedBox : kCollapsedBox);
    // The arrow shows the next action: "<--" while expanded, "-->" while collapsed.
    findChild<QPushButton *>(QStringLiteral("cmdExpand"))->setText(expanded ? QStringLiteral("<--") : QStringLiteral("-->"));
}

void frmExamBrask::ToggleRemarks()
{
    // Collapsed, the height reads 315, which is <= 315, so the panel expands; expanded, it reads
    // 1395 and collapses. Any height above 315 set through setRemarksHeight counts as expanded.
    showRemarks(remarksHeight() <= kCollapsedPanel);
}

}  // namespace client_exams
