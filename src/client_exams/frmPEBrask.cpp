/*
 * Describes the Brask examination sheet and constructs it as a ClientSheet from the Brask family,
 * this description and braskCodec. The static FormDescription puts the family identity above three
 * columns: the history answers, the fifteen body regions generated from a table, and the vital
 * statistics, acuity grid, colour vision and blood groups. A button row offers viewing the
 * history, result entry, save, save and print, and cancel. Each value reaches the Brask record
 * through the column named in its node.
 */
#include "client_exams/frmPEBrask.h"

#include "client_exams/Brask.h"

namespace client_exams {

using namespace platform::fields;
using namespace platform::fields::describe;

namespace {

// A yes/no answer: "Y" for "Yes", anything else reads back as "No".
Node answer(const char *caption, const char *group, const char *column, int preset)
{
    // The preset picks the starting element: 0 for the last-year question, 1 for the smoking and
    // drinking questions.
    return question(QString::fromLatin1(caption), QString::fromLatin1(group), QString::fromLatin1(column), yesNoItems())
        .preset(preset)
        .otherwise("N")
        .otherwiseElement(1);
}

// The fifteen body regions: caption, group, its column, findings box, its column.
struct Region {
    // Plain pointers into string literals, so the table needs no construction at run time.
    const char *caption, *group, *column, *box, *boxColumn;
};
// The order here is the row order of the Physical Examination grid; adding a region takes one more
// entry with its two record columns.
const Region kRegions[] = {
    {"Eyes and Pupils", "optEyes", "Eyes", "txtEyeFind", "EyesFinding"},
    {"Ears, Nose, Throat", "optEars", "Ears", "txtEarFind", "EarsFinding"},
    {"Teeth and Mouth", "optTeeth", "Teeth", "txtTeethFind", "TeethFinding"},
    {"Lungs", "optLungs", "Lungs", "txtLungFind", "LungsFinding"},
    {"Cardiovascular System", "optCardio", "Cardio", "txtCardioFind", "CardioFinding"},
    {"Abdo-Viscera", "optAbdo", "Abdo", "txtAbdoFind", "AbdoFinding"},
    {"Hernial Orifices", "optHernial", "Hernial", "txtHernialFind", "HernialFinding"},
    {"Anus and Rectum", "optAnus", "Anus", "txtAnusFind", "AnusFinding"},
    {"Genito-Urinary", "optGenito", "Genito", "txtGenitoFind", "GenitoFinding"},
    {"Extremities", "optExtrem", "Extremities", "txtExtremFind", "ExtremFinding"},
    {"Musculo-skeletal", "optMusculo", "Musculo", "txtMusculoFind", "MusculoFinding"},
    {"Skin and Varicose Veins", "optSkin", "Skin", "txtSkinFind", "SkinFinding"},
    {"C.N.S.", "optCNS", "CNS", "txtCNSFind", "CNSFinding"},
    {"Breasts", "optBreast", "Breasts", "txtBreastFind", "BreastsFinding"},
    {"Others", "optOthers", "Others", "txtOthersFind", "OthersFinding"},
};

// Each region: normal or not, and what was found.
QList<Node> regions()
{
    QList<Node> rows;
    // Every region gets a findings box of up to 60 characters; each entry's fields map in order to
    // the caption, group, column, box and box column arguments.
    for (const Region &r : kRegions)
        rows << yesNoFinding(QString::fromLatin1(r.caption), QString::fromLatin1(r.group), QString::fromLatin1(r.column),
                             QString::fromLatin1(r.box), QString::fromLatin1(r.boxColumn), 60);
    return rows;
}

// Ten boxes, one per cell of the five-row by Right/Left acuity grid, paired by position with the
// ten column names passed beside them. Both lists run Right then Left within each row, so they
// must change together.
const QStringList kAcuityBoxes{"txtHearR", "txtHearL",  "txtUFarR",  "txtUFarL",  "txtCFarR",
                               "txtCFarL", "txtUNearR", "txtUNearL", "txtCNearR", "txtCNearL"};

// The two Rh boxes write one column: "Rh+" when its box is ticked, whatever the other holds.
Node rhFactor()
{
    // ticks() takes no caption or column, so both are set on the returned node afterwards.
    Node rh = ticks("chkRh", {{0, "Rh+", "Rh+"}, {1, "Rh-", "Rh-"}});
    rh.caption = "Rh :";
    rh.field.column = "RH";
    return rh;
}

}  // namespace

const FormDescription &frmPEBrask::description()
{
    // Built once. Colour vision starts Normal, and any stored code it does not know reads back as
    // element 1, Abnormal. Blood groups have no preset and can be cleared by a double-click. The
    // View button names viewMedicalHistory and passes the family's questionnaire.
    static const FormDescription d{
        brask().sheet,
        brask().sheetCaption,
        {
            app::familyIdentity(brask(), 3, 3),
            // Three columns in the paper's order: the history, the regions,
            // then the vital statistics, hearing and vision, colour and blood.
            row({
                column({
                    frame("History",
                          {grid(1, {text("txtPosition", "Position", "Position", 30),
                                    answer("Do you feel now as you did last year ?", "optYear", "LastYear", 0),
                                    answer("Do you smoke cigarettes ?", "optSmoke", "Smoke", 1),
                                    text("txtPerDay", "If Yes, How many cigarettes per day ( average )", "CigarPerDay", 2),
                                    text("txtYears", "How long have you been smoking ?", "SmokeYear", 2).note("years"),
                                    answer("Do you drink alcohol ?", "optDrink", "Drink", 1),
                                    text("txtMedicine", "Medicine Currently Taking", "Medicine", 30),
                                    text("txtSports", "Sports", "Sports", 30), text("txtLMP", "LMP ( women )", "LMP", 30)})}),
                    stretch(),
                }),
                column({frame("Physical Examination", {grid(1, regions()).headed({"", "Normal", "Findings"})}), stretch()}),
                column({
                    frame("Vital Statistics",
                          {grid(2, {text("txtHt", "Height :", "Height", 8), text("txtWt", "Weight :", "Weight", 5),
                                    text("txtBP", "Blood Pressure :", "BP", 7),
                                    text("txtResp", "Respiration :", "Respiration", 6),
                                    text("txtPulse", "Pulse Rate min. :", "Pulse", 6)})}),
                    frame("Hearing and Visual Acuity",
                          {boxGrid("grdAcuity", {"Right", "Left"},
                                   {"Hearing Acuity :", "Far Vision :   Uncorrected", "Corrected",
                                    "Near Vision :   Uncorrected", "Corrected"},
                                   kAcuityBoxes,
                                   {"HearR", "HearL", "U_FarR", "U_FarL", "C_FarR", "C_FarL", "U_NearR", "U_NearL", "C_NearR",
                                    "C_NearL"})
                               .limit(6),
                           grid(1, {options("optColor", "Color Vision :", "Vision", {{0, "Normal", "N"}, {1, "Abnormal", "A"}})
                                        .preset(0)
                                        .otherwise("A")
                                        .otherwiseElement(1),
                                    options("optBT", "Blood Groups :", "BT",
                                            {{0, "A", "A"}, {1, "B", "B"}, {2, "AB", "AB"}, {3, "O", "O"}})
                                        .noneWhenUnknown()
                                        .clearedByDoubleClick(),
                                    rhFactor()})}),
                    stretch(),
                }),
            }),
            row({button("cmdView", "&View Medical History", "viewMedicalHistory", {brask().questionnaire}),
                 button("cmdNext", "&Result Entry"), stretch(), button("cmdSave", "&Save"),
                 button("cmdPrint", "Save and &Print"), button("cmdCancel", "&Cancel")}),
        },
        {},
        1240,
        0,
    };
    return d;
}

// Unlike the companion classes, the sheet base also receives the family's codec accessor.
frmPEBrask::frmPEBrask() : ClientSheet(brask(), description(), &braskCodec) {}

}  // namespace client_exams
