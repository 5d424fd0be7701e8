/*
 * Describes the Quaylo companion window as a static FormDescription given, with the Quaylo family,
 * to the ClientCompanion base. It holds the chest X-ray option, four box-driven results, three
 * coded tests, blood type, others, details, the recommendation, remarks and the doctor rows. Two
 * helpers cover the recurring shapes: labResult, whose option is worked out from its box on
 * read-back, and labTest, a coded option with a fallback element.
 */
#include "client_exams/frmExamQuaylo.h"

#include "client_exams/Quaylo.h"

namespace client_exams {

using namespace platform::fields;
using namespace platform::fields::describe;

namespace {

// A result whose option is not stored: read back, an empty finding chooses
// `whenEmpty`, any other the other element.
Node labResult(const char *caption, const char *group, const QList<Item> &items, int preset, const char *box,
            const char *column, const char *unit, int whenEmpty)
{
    // The option column is empty, so the box alone carries the value. Since the other choice is 1
    // - whenEmpty, whenEmpty has to be 0 or 1 and the items list two elements. For CBC, whenEmpty
    // is 1: an empty box reads back as Normal, and any text reads back as Findings Hqb.
    return finding(QString::fromLatin1(caption), QString::fromLatin1(group), QString(), items, QString::fromLatin1(box),
                   QString::fromLatin1(column))
        .preset(preset)
        .chosenByBox(whenEmpty, 1 - whenEmpty)
        .boxLimit(30)
        .note(QString::fromLatin1(unit));
}

// A test stored as its element's digit; a stored code none of them has reads as `otherwise`.
Node labTest(const char *group, const char *caption, const char *column, const QList<Item> &items, int preset,
          int otherwise)
{
    // The fallback element differs per test: VDRL falls back to element 2, Non-Reactive, while ECG
    // and the psychological test fall back to element 1.
    return options(QString::fromLatin1(group), QString::fromLatin1(caption), QString::fromLatin1(column), items)
        .preset(preset)
        .otherwiseLast()
        .otherwiseElement(otherwise);
}

}  // namespace

const FormDescription &frmExamQuaylo::description()
{
    // For the X-ray finding whenEmpty is 0, so an empty box reads back as Essentially Normal
    // Chest, matching its preset. An unknown recommendation code reads back as PENDING, and the
    // recommendation has no preset. The doctor code boxes bind to the Examiner and DeptHead
    // columns, while the names come from inquiry fields named ExaminerName and DeptHeadName rather
    // than from grid cells.
    static const FormDescription d{
        quaylo().companion,
        quaylo().companionCaption,
        {
            heading("X-Ray and Laboratory Result Entry"),
            frame("",
                  {grid(1, {options("optXray", "A. CHEST X-RAY No.", "XrayExam", {{0, "PA", "P"}, {1, "LORDOTIC VIEW", "L"}})
                                .preset(0)
                                .otherwiseLast()
                                .noneWhenUnknown(),
                            labResult("", "optXrayFind", {{0, "Essentially Normal Chest"}, {1, "Significant Findings"}}, 0,
                                   "txtXrayFind", "XrayFinding", "", 0),
                            labResult("B. COMPLETE BLOOD COUNT", "optCBC", {{0, "Findings Hqb"}, {1, "Normal"}}, 1, "txtCBC",
                                   "CBCFinding", "gms.", 1),
                            labResult("C. URINALYSIS", "optUrine", {{0, "Findings pus cells"}, {1, "Normal"}}, 1, "txtUrine",
                                   "UrinalysisFinding", "/hpf", 1),
                            labResult("D. STOOL EXAMINATION", "optStool", {{0, "Positive"}, {1, "Normal"}}, 1, "txtStool",
                                   "StoolFinding", "/hpf", 1),
                            labTest("optVDRL", "E. SY-SEROLOGICAL TEST (VDRL)", "VDRLFinding",
                                 {{0, "Reactive", "0"}, {1, "Not required", "1"}, {2, "Non-Reactive", "2"}}, 2, 2),
                            labTest("optECG", "F. ECG REPORT", "ECGFinding",
                                 {{0, "Within Normal Limits", "0"}, {1, "Significant Findings", "1"}}, 0, 1),
                            labTest("optPsycho", "G. PSYCHOLOGICAL TEST", "PsychoFinding",
                                 {{0, "NA", "0"}, {1, "Adequately Adjusted Personality", "1"}}, 0, 1)
                                .codesNumeric()
                                .note("( For further evaluation )"),
                            text("txtBT", "H. BLOOD TYPE :", "BloodType", 3), text("txtOthers", "I. OTHERS :", "Others", 30)})}),
            frame("DETAILS OF MEDICAL EXAMINATION", {memo("txtDetails", "", "Details")}),
            frame("",
                  {options("optRecommend", "RECOMMENDATIONS :", "Recomendation",
                           {{0, "FIT", "F"}, {1, "UNFIT", "U"}, {2, "PENDING", "P"}})
                       .otherwiseLast()
                       .otherwiseElement(2),
                   text("txtRemarks", "REMARKS", "Remarks", 100),
                   app::describe::doctorRow("Medical Examiner", text("txtECode", "", "Examiner"),
                                            text("txtExaminer", "").fromInquiry("ExaminerName"), "cmdExaminer"),
                   app::describe::doctorRow("Department Head", text("txtHCode", "", "DeptHead"),
                                            text("txtDeptHead", "").fromInquiry("DeptHeadName"), "cmdDeptHead")}),
            row({stretch(), button("cmdOk", "&Ok"), button("cmdCancel", "&Cancel")}),
        },
        {},
        760,
        0,
    };
    return d;
}

// Adds no behaviour; layout and bindings all come from description().
frmExamQuaylo::frmExamQuaylo() : ClientCompanion(quaylo(), description()) {}

}  // namespace client_exams
