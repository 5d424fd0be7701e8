/*
 * Describes the other-country result companion page as data. Helper builders turn the laboratory
 * tests, the X-ray, ECG, urinalysis and blood-count rows, and the doctor rows into nodes.
 * description() assembles them once into a static FormDescription named after the family's
 * companion. The constructor hands that description and the family to app::ClientCompanion. Each
 * node carries the column it reads and writes, so the layout is also the mapping between controls
 * and stored values.
 */
#include "overseas_exams/frmExamOtherCountry.h"

#include "overseas_exams/OtherCountry.h"

namespace overseas_exams {

using namespace platform::fields;
using namespace platform::fields::describe;

namespace {

// Test i of the laboratory block: "Negative" (optNegative(i), chosen at
// start) stores "0", "Positive" (optPositive(i)) "1"; only a stored "1"
// reads back as "Positive".
Node testResult(const QString &caption, int i, const QString &column, const QString &findings = QString(),
                const QString &findingsColumn = QString())
{
    // The group takes its name from the column, so "HIV" gives "grpHIV". Test i names its buttons
    // optNegative_i and optPositive_i, so the HIV test, i = 1, has optNegative_1 and
    // optPositive_1. Each call therefore needs its own i, or the button names of two tests would
    // clash.
    return finding(caption, QStringLiteral("grp") + column, column,
                   {Item{0, "Negative", "0"}.as(QStringLiteral("optNegative_%1").arg(i)),
                    Item{1, "Positive", "1"}.as(QStringLiteral("optPositive_%1").arg(i))},
                   findings, findingsColumn)
        .preset(0)
        .otherwise("0")
        .otherwiseElement(0)
        .asTyped();
}

// Row i of the Normal ticks: the tick stores into column, and the box beside it stores into
// findingsColumn.
Item normalRow(int i, const char *caption, const char *column, const char *findingsColumn)
{
    // The box is named from the row index, so row 2 pairs the UrineNormal tick with txtXrayFind_2,
    // whatever test the row is for.
    return tick(i, QString::fromLatin1(caption), QString::fromLatin1(column))
        .with({typedBox(QStringLiteral("txtXrayFind_%1").arg(i), QString(), QString::fromLatin1(findingsColumn), 30)});
}

// Control names and columns are passed as plain Latin-1 text and wrapped here once for the shared
// doctor row.
Node doctorRow(const char *caption, const char *codeBox, const char *code, const char *nameBox, const char *name,
               const char *pick)
{
    // The shared row takes the caption, a code box bound to the code column, a name box bound to
    // the name column, and the name of its pick button.
    return app::describe::doctorRow(QString::fromLatin1(caption), typedBox(codeBox, "", code),
                                    typedBox(nameBox, "", name), QString::fromLatin1(pick));
}

}  // namespace

// Returns the same static description on every call, so the constructor and any other reader see
// one object.
const FormDescription &frmExamOtherCountry::description()
{
    // The X-ray view starts on PA, which stores "P", while LORDOTIC VIEW stores "L". The four
    // Normal rows are given preset(1). The five laboratory tests use indices 0 to 4 for their
    // button names. The examiner and department head rows bind their code boxes to Examiner and
    // DeptHead and their name boxes to ExaminerName and DeptHeadName, the two members
    // clsOtherCountry loads but leaves out of the save.
    static const FormDescription d{
        otherCountry().companion,
        otherCountry().companionCaption,
        {
            heading("X-Ray, ECG and Laboratory Result Entry"),
            frame("",
                  {options("optXray", "A. CHEST X-RAY No.", "XrayChest", {{0, "PA", "P"}, {1, "LORDOTIC VIEW", "L"}})
                       .preset(0)
                       .otherwise("L")
                       .noneWhenUnknown(),
                   ticks("chkNormal", {normalRow(0, "A. CHEST X-RAY No.", "ChestNormal", "ChestFindings"),
                                       normalRow(1, "B. ECG ", "ECGNormal", "ECGFindings"),
                                       normalRow(2, "C. Urinalysis", "UrineNormal", "UnrineFindings"),
                                       normalRow(3, "D. Complete Blood Count", "CBCNormal", "CBCFindings")})
                       .lines(4)
                       .headed({"Normal", "Significant Findings"})
                       .preset(1),
                   grid(1, {typedBox("txtBloodType", "Blood Type:", "BloodType", 3)})}),
            frame("",
                  {grid(1, {testResult("E. Fecalysis", 0, "Fecalysis", "txtFecaFindings", "FecalysisFindings"),
                            testResult("F. Serological HIV Test:", 1, "HIV"),
                            typedBox("txtHIVFinding1", "a. Screening", "HIVFindings1"),
                            typedBox("txtHIVFinding2", "b. Confirmatory", "HIVFindings2"),
                            testResult("G. Serological Test for Syphilis", 2, "Syphilis"),
                            typedBox("txtSyphilisFinding", "Specify Type of Test", "SyphilisFindings"),
                            testResult("H. Hepatitis B Surface Antigen", 3, "Hepatitis"),
                            typedBox("txtAntigen", "Specify Type of Test", "HepatitisFindings"),
                            testResult("I. Blood Film, Malaria", 4, "Malaria"),
                            // None chosen at start; a save with none chosen keeps the stored answer.
                            options("optPsycho", "J. Phychological Test", "PsychologicalTest",
                                    {{0, "Adequately Adjusted Personality", "A"}, {1, "For Further Evaluation", "E"},
                                     {2, "NA", "N"}})
                                .keptWhenNone(),
                            typedBox("txtOtherExams", "K. Other Exams", "OtherExams"),
                            typedBox("txtRemarks", "Remarks", "Remarks"),
                            typedBox("txtRecommendations", "Recommendations", "Recommendations")})}),
            frame("", {doctorRow("Medical Examiner", "txtECode", "Examiner", "txtExaminer", "ExaminerName", "cmdExaminer"),
                       doctorRow("Department Head", "txtHCode", "DeptHead", "txtDeptHead", "DeptHeadName", "cmdDeptHead")}),
            row({stretch(), button("cmdOk", "&Ok"), button("cmdCancel", "&Cancel")}),
        },
        {},
        760,
        0,
    };
    return d;
}

// Every instance is built from the family and the one static description, so changing the layout
// above changes all of them.
frmExamOtherCountry::frmExamOtherCountry() : ClientCompanion(otherCountry(), description()) {}

}  // namespace overseas_exams
