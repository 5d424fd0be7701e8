/*
 * Describes the Selbrook hospital's single examination window as data for app::ClientSheet. A
 * local doctor() helper builds the examiner and department-head rows. description() lays out three
 * columns of frames: history, vital signs and vision; the physical and dental findings; then
 * laboratory, X-ray, remarks and the doctors. The constructor hands that static description, the
 * Selbrook family and its codec to ClientSheet. Boxes that an inquiry fills carry a grid cell
 * through fromInquiry, so a results row can be written back into the window.
 */
#include "client_exams/frmPESelbrook.h"

#include "client_exams/Selbrook.h"

namespace client_exams {

using namespace platform::fields;
using namespace platform::fields::describe;

namespace {

// A doctor on the window: the name shown, the code hidden, both filled by
// the pick, the entry list or the inquiry's grid (cells name, code).
Node doctor(const char *caption, const char *nameBox, const char *codeBox, const char *column, const char *pick,
            int nameCell)
{
    // Only the hidden code box names a stored column, so the code is saved and the name is for
    // display only. The pick button receives the code box first, then the name box.
    const QString name = QString::fromLatin1(nameBox), code = QString::fromLatin1(codeBox);
    // The code takes the cell after the name. The examiner, given 4, reads its name from grid:4
    // and its code from grid:5; the department head, given 6, reads from grid:6 and grid:7.
    return row({label(QString::fromLatin1(caption)),
                text(name, "").locked().shows(24).fromInquiry(QStringLiteral("grid:%1").arg(nameCell)),
                button(QString::fromLatin1(pick), "...", "pickDoctor", {code, name}),
                text(code, "", QString::fromLatin1(column)).locked().hide().fromInquiry(
                    QStringLiteral("grid:%1").arg(nameCell + 1))});
}

}  // namespace

// A function-local static: the layout is built on the first call only, and every later call
// returns it.
const FormDescription &frmPESelbrook::description()
{
    // Shared heading of the two Normal/Findings grids. It is made on every call but read only
    // during the first, while the static is being initialized.
    const QStringList normalFindings{"", "Normal", "Findings"};
    // Vision boxes are listed column by column, and each vision column takes its Uncorrected box,
    // then its Corrected one, so txtUFarOD and txtCFarOD fill the first column. Color Vision and
    // the X-ray view name their fallback codes outright, "D" and "L", each the code of the second
    // choice. The remarks read grid:3, just before the doctors' cells 4 to 7. The one reaction
    // after the layout ties clicking either X-ray Result option to txtXrayFind.
    static const FormDescription d{
        selbrook().sheet,
        selbrook().sheetCaption,
        {
            app::familyIdentity(selbrook(), 1, 2),
            row({
                column({
                    // Captions over the boxes: the column is narrow and the answers long.
                    frame("History", {label("Identifying Marks"), text("txtMarks", "", "Mark", 30).capitals(),
                                      label("Previous Diseases and Operations"),
                                      text("txtDiseases", "", "Diseases").capitals()}),
                    frame("Vital Signs",
                          {grid(2, {text("txtHt", "Height :", "Height", 8), text("txtWt", "Weight :", "Weight", 5),
                                    text("txtBP", "Blood Pressure :", "BP", 6), text("txtPulse", "Pulse :", "Pulse", 6),
                                    text("txtResp", "Respiration :", "Respiration", 6)})}),
                    frame("Visual Acuity",
                          {boxGrid("grdVision", {"Uncorrected", "Corrected"},
                                   {"Far Vision  OD 20/", "Far Vision  OS 20/", "Near Vision  OD J/", "Near Vision  OS J/"},
                                   {"txtUFarOD", "txtCFarOD", "txtUFarOS", "txtCFarOS", "txtUNearOD", "txtCNearOD",
                                    "txtUNearOS", "txtCNearOS"},
                                   {"U_FarOD", "C_FarOD", "U_FarOS", "C_FarOS", "U_NearOD", "C_NearOD", "U_NearOS",
                                    "C_NearOS"})
                               .limit(3)}),
                    row({frame("Color Vision",
                               {options("optColor", "", "ColorVision", {{0, "Adequate", "A"}, {1, "Defective", "D"}})
                                    .preset(0)
                                    .otherwise("D")
                                    .otherwiseElement(1)
                                    .vertical()}),
                         frame("Hearing", {grid(1, {text("txtUHearAD", "AD 15/", "HearAD", 3),
                                                    text("txtCHearAS", "AS 15/", "HearAS", 3)})})}),
                    stretch(),
                }),
                column({
                    frame("Physical Examination",
                          {grid(1, {yesNoFinding("Skin", "optSkin", "Skin", "txtSkin", "SkinFinding", 30),
                                    yesNoFinding("Head", "optHead", "Head", "txtHead", "HeadFinding", 30),
                                    yesNoFinding("Neck", "optNeck", "Neck", "txtNeck", "NeckFinding", 30),
                                    yesNoFinding("Chest", "optChest", "Chest", "txtChest", "ChestFinding", 30),
                                    yesNoFinding("Abdomen", "optAbdomen", "Abdomen", "txtAbdomen", "AbdomenFinding", 30),
                                    yesNoFinding("Genitals and Perineum", "optGenital", "Genitals", "txtGenitals",
                                              "GenitalsFinding", 30),
                                    yesNoFinding("Extremities", "optExtrem", "Extremities", "txtExtremities", "ExtremFinding", 30),
                                    yesNoFinding("Reflexes", "optReflex", "Reflexes", "txtReflex", "ReflexesFinding", 30),
                                    yesNoFinding("OTHERS : ( Specify )", "optOther", "Others", "txtOthers", "OthersFinding", 30),
                                    yesNoFinding("Dental ( Teeth )", "optDent", "Dental", "txtDentFind", "DentalFinding", 15)})
                               .headed(normalFindings)}),
                    frame("Dental Chart",
                          {teeth("picTeeth", {"txtUpperR", "txtUpperL", "txtLowerR", "txtLowerL"},
                                 {"UpperR", "UpperL", "LowerR", "LowerL"},
                                 "Denture - d    Capped - c    Filled - f    Root Fragmented - r    Carious - v    "
                                 "Missing - x")
                               .headed({"UPPER", "LOWER"})}),
                    stretch(),
                }),
                column({
                    frame("X-RAY AND LABORATORY EXAMINATION REPORT :",
                          {grid(1, {yesNoFinding("Urinalysis", "optUrine", "Urinalysis", "txtUrine", "UrineFinding", 30),
                                    yesNoFinding("Albumin", "optAlbumin", "Albumin", "txtAlbumin", "AlbuminFinding", 30),
                                    yesNoFinding("Sugar", "optSugar", "Sugar", "txtSugar", "SugarFinding", 30),
                                    yesNoFinding("Fecalysis", "optFeca", "Fecalysis", "txtFeca", "FecaFinding", 30)})
                               .headed(normalFindings),
                           grid(1, {text("txtXrayNo", "X-Ray Number", "XrayNum", 30),
                                    options("optXray", "View", "Xray", {{0, "PA", "P"}, {1, "LORDOTIC VIEW", "L"}})
                                        .preset(0)
                                        .otherwise("L")
                                        .otherwiseElement(1),
                                    // Not stored: the finding text tells which applies.
                                    options("optXrayFind", "Result", "",
                                            {{0, "Essentially Normal Chest"}, {1, "Significant Findings"}})
                                        .preset(0)
                                        .vertical()
                                        .followsBox("txtXrayFind", 0, 1),
                                    text("txtXrayFind", "Findings", "XrayFinding", 30)})}),
                    frame("PROGRESS NOTES AND REMARKS :",
                          {// Sent as typed, line breaks and all; the inquiry's grid brings them back.
                           memo("txtRemarks", "", "Remarks").asTyped().capitals().fromInquiry("grid:3")}),
                    frame("", {doctor("Medical Examiner", "txtExaminer", "txtECode", "MedicalExaminer", "cmdExaminer", 4),
                               doctor("Department Head", "txtDeptHead", "txtHCode", "DepartmentHead", "cmdDeptHead", 6)}),
                    row({stretch(), button("cmdSave", "&Save"), button("cmdPrint", "Save and &Print"),
                         button("cmdCancel", "&Cancel")}),
                }),
            }),
        },
        {{Reaction::EmptyOnClick, "optXrayFind", {0, 1}, {"txtXrayFind"}}},
        0,
        0,
    };
    // Returned by reference, since the static outlives every sheet that uses it.
    return d;
}

// Every construction receives the same description object.
frmPESelbrook::frmPESelbrook() : ClientSheet(selbrook(), description(), &selbrookCodec) {}

}  // namespace client_exams
