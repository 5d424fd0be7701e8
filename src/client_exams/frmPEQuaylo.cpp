/*
 * Describes the Quaylo company's examination sheet and loads a stored result into it without
 * outside help. Two local helpers build the repeated pieces: a Normal Yes/No item with its
 * findings box, and an Adequate/Defective choice. description() assembles the static layout, which
 * the constructor hands to app::ClientSheet with the Quaylo family and codec. The key arrives
 * through the AdmissionNumber property before the window loads; onLoad passes it to
 * LoadExamination, which decodes the stored row into the pages, and onUnload clears it so the next
 * opening starts blank.
 */
#include "client_exams/frmPEQuaylo.h"

#include "app/ExamKey.h"

#include "client_exams/Quaylo.h"

namespace client_exams {

using namespace platform::fields;
using namespace platform::fields::describe;

namespace {

// An examination item: "Normal" Yes (at first) or No, and its findings.
Node item(const char *caption, const char *group, const char *column, const char *box, const char *findingColumn)
{
    // The row stores the codes "Y" and "N". Through the same fallback chain as adequacy below, a
    // stored code other than "Y" reads as No. Every findings box gets the limit of 30.
    return finding(QString::fromLatin1(caption), QString::fromLatin1(group), QString::fromLatin1(column),
                   {Item{0, "Yes", "Y"}, Item{1, "No", "N"}}, QString::fromLatin1(box),
                   QString::fromLatin1(findingColumn))
        .preset(0)
        .otherwiseLast()
        .otherwiseElement(1)
        .boxLimit(30);
}

// "Adequate" (at first) or "Defective"; a stored code other than "A" reads as defective.
Node adequacy(const char *group, const char *caption, const char *column)
{
    return options(QString::fromLatin1(group), QString::fromLatin1(caption), QString::fromLatin1(column),
                   {{0, "Adequate", "A"}, {1, "Defective", "D"}})
        .preset(0)
        .otherwiseLast()
        .otherwiseElement(1);
}

}  // namespace

// Built once, on the first call, as a function-local static; every later call returns the same
// object.
const FormDescription &frmPEQuaylo::description()
{
    // Vision boxes are listed column by column. The Uncorrected column takes the four txtU boxes
    // top to bottom (far OD and OS, then near OD and OS), and the Corrected column takes the txtC
    // boxes in the same order. Each item call passes the caption, the option group, its stored
    // column, the findings box and the findings column.
    static const FormDescription d{
        quaylo().sheet,
        quaylo().sheetCaption,
        {
            app::familyIdentity(quaylo(), 3, 3),
            row({
                frame("",
                      {grid(3, {text("txtBuilt", "Body Built :", "Built", 6), text("txtHt", "Height :", "Height", 8),
                                text("txtWt", "Weight :", "Weight", 5), text("txtBP", "Blood Pressure :", "BP", 6),
                                text("txtPulse", "Pulse :", "Pulse", 6), text("txtResp", "Respiration :", "Respiration", 6)})}),
                frame("Visual Acuity",
                      {boxGrid("grdVision", {"Far Vision OD 20/", "OS 20/", "Near Vision OD J/", "OS J/"},
                               {"Uncorrected", "Corrected"},
                               {"txtUFarOD", "txtUFarOS", "txtUNearOD", "txtUNearOS", "txtCFarOD", "txtCFarOS", "txtCNearOD",
                                "txtCNearOS"},
                               {"U_FarOD", "U_FarOS", "U_NearOD", "U_NearOS", "C_FarOD", "C_FarOS", "C_NearOD", "C_NearOS"})
                           .limit(3),
                       adequacy("optColor", "Color Vision", "Vision")}),
                frame("",
                      {row({boxGrid("grdHearing", {"Hearing"}, {"AD 15/", "AS 15/"}, {"txtUHearAD", "txtCHearAS"},
                                    {"U_HearAD", "C_HearAD"})
                                .limit(3),
                            boxGrid("grdAudio", {"Audiometry"}, {"", ""}, {"txtUAudio", "txtCAudio"}, {"U_Audio", "C_Audio"})
                                .limit(5)}),
                       adequacy("optSpeech", "Power of Speech", "Speech")}),
            }),
            frame("Physical Examination",
                  {grid(3, {item("Skin", "optSkin", "Skin", "txtSkinFind", "SkinFinding"),
                            item("Head, Neck, Scalp", "optHead", "Head", "txtFaceFind", "HeadFinding"),
                            item("Eyes, External", "optEyes", "Eyes", "txtEyesFind", "EyesFinding"),
                            item("Pupils Opthalmoscopic", "optPupils", "Pupils", "txtPupilsFind", "PupilsFinding"),
                            item("Ears", "optEars", "Ears", "txtEarsFind", "EarsFinding"),
                            item("Nose", "optNose", "Nose", "txtNoseFind", "NoseFinding"),
                            item("Mouth, Throat", "optMouth", "Mouth", "txtMouthFind", "MouthFinding"),
                            item("Neck, L.N. Thyroid", "optNeck", "Neck", "txtNeckFind", "NeckFinding"),
                            item("Chest-Breast-Axilla", "optChest", "Chest", "txtChestFind", "ChestFinding"),
                            item("Lungs", "optLungs", "Lungs", "txtLungsFind", "LungsFinding"),
                            item("Heart", "optHeart", "Heart", "txtHeartFind", "HeartFinding"),
                            item("Abdomen", "optAbdo", "Abdomen", "txtAbdoFind", "AbdomenFinding"),
                            item("Back", "optBack", "Back", "txtBackFind", "Backfinding"),
                            item("Anus-Rectum", "optAnus", "Anus", "txtAnusFind", "AnusFinding"),
                            item("G-U system", "optGU", "GU", "txtGUFind", "GuFinding"),
                            item("Inguinals", "optIng", "Inguinals", "txtIngFind", "InguinalsFinding"),
                            item("Reflexes", "optRef", "Reflexes", "txtRefFind", "ReflexesFinding"),
                            item("Extremities", "optExt", "Extremities", "txtExtremFind", "ExtremFinding"),
                            item("Dental ( Teeth )", "optDent", "Dental", "txtDentFind", "DentalFinding")})
                       .headed({"", "Normal", "Findings"})}),
            // The legend beside the chart, where the form has room to spare.
            row({frame("Dental Chart", {row({app::describe::dentalChart(),
                                             label("Denture - d\nCapped - c\nFilled - f\nRoot Fragmented - r\n"
                                                   "Carious - v\nMissing - x")})}),
                 column({button("cmdNext", "&Result Entry"),
                         button("cmdView", "&View Medical History", "viewMedicalHistory", {quaylo().questionnaire}),
                         stretch(), button("cmdSave", "&Save"), button("cmdPrint", "Save and &Print"),
                         button("cmdCancel", "&Cancel")})}),
        },
        {},
        1100,
        0,
    };
    return d;
}

// Each sheet constructed shares the one static description.
frmPEQuaylo::frmPEQuaylo() : ClientSheet(quaylo(), description(), &quayloCodec) {}

void frmPEQuaylo::onLoad()
{
    // An empty key, which is the state of a newly opened sheet, leaves the window as it loaded.
    LoadExamination(m_admissionNumber);
}

void frmPEQuaylo::LoadExamination(const QString &key)
{
    // The blank test uses the trimmed key, but the key is passed on to the look-up as given.
    if (key.trimmed().isEmpty())
        return;  // a new examination: no stored result has an empty key
    // The slip is read from the form's dynamic property. When that property was never set,
    // toString gives an empty string, and the empty string is what goes to the look-up.
    const std::optional<platform::Recordset> found =
        app::storedResult(family(), key, property(app::kAdmissionSlipProperty).toString());
    // When there is no row, whether the look-up returned nothing or found nothing stored, every
    // box stays as it was.
    if (!found || found->isEmpty())
        return;
    // The doctors' names come with the row, handed to the boxes that show them.
    quayloCodec().decode(pages(), StoredRow::fromRecordset(*found), app::rowValues(*found));
    // The stored key is shown only after the row has been decoded into the windows.
    app::showStoredKey(this, *found);
}

void frmPEQuaylo::onUnload()
{
    // The key belongs to the one opening that set it: a new examination opened
    // afterwards from the entry list must not show, or save, the stored one.
    m_admissionNumber.clear();
    // The key is cleared before the family's own unload runs.
    ClientSheet::onUnload();
}

}  // namespace client_exams
