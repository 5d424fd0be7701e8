/*
 * Describes the general sheet's result companion as one static form description: a three-tab page
 * of laboratory boxes, X-ray and report flags, the certification class with its conditions, the
 * remark frames and the examiner row. Two helpers build the repeated pieces: lab makes a result
 * box with its range note, and remarks makes an impression-and-plan frame. The page holds its
 * entries only while it stays loaded. Ok hides it so that frmPhysicalExaminationA can still encode
 * its boxes into the save, and Cancel unloads it, dropping them.
 */
#include "general_exam/frmResultEntry.h"

#include <QPushButton>

namespace general_exam {

using namespace platform::fields;
using namespace platform::fields::describe;

namespace {

// A laboratory result of the first tab, typed by the examiner and stored in
// the column of its box's name ("txtHemo" in "LabHemo"), with the normal
// range beside it.
Node lab(const char *name, const char *caption, const char *range = "")
{
    // mid(3) drops the first three letters, so every name passed in is expected to begin with
    // "txt". For example, "txtUrineColor" becomes "UrineColor" and then the column
    // "LabUrineColor". A name without that prefix would lose its own first three letters.
    const QString box = QString::fromLatin1(name);
    // The range becomes the box's note. Boxes given no range, such as HBSAG, BLOOD TYPING and all
    // the urinalysis and stool boxes, get an empty note.
    return text(box, QString::fromLatin1(caption), QStringLiteral("Lab") + box.mid(3)).note(QString::fromLatin1(range));
}

// The impression and plan of one kind of examination.
Node remarks(const char *frameName, const char *impression, const char *impressionColumn, const char *plan,
             const char *planColumn)
{
    // The outer frame has no caption but carries frameName as its name, and that name is what
    // ShowResultEntry shows or hides by type: fraRemarks for pre-employment and fraAnnualPE for
    // annual. The two memos have no caption of their own; the IMPRESSION and PLAN frames around
    // them label them.
    return frame("",
                 {heading("REMARKS"),
                  frame("IMPRESSION", {memo(QString::fromLatin1(impression), "", QString::fromLatin1(impressionColumn))}),
                  frame("PLAN", {memo(QString::fromLatin1(plan), "", QString::fromLatin1(planColumn))})},
                 QString::fromLatin1(frameName));
}

// CLASS A and CLASS B share this sentence, so both show the same text under their option.
const char *const kFitText = "Physically fit for all types of work.  No physical defects noted.";

}  // namespace

// Built once on the first call and returned by reference, so every frmResultEntry shares the same
// description.
const FormDescription &frmResultEntry::description()
{
    // Each flag on the second tab pairs an option name and a stored column with its two choice
    // texts. Flags A to D and H also carry a findings box with its own column, while E, F and G
    // have none. In optClass each item's nested controls sit under its choice. The ticks under
    // items 2 and 6 store one column per tick (Treatment1 to Treatment8 and Pending1 to Pending5),
    // and the Others tick carries its own box, txtPendingOther. The class has no fallback value,
    // so an unknown stored value selects none of the items.
    static const FormDescription d{
        "frmResultEntry",
        "Result Entry",
        {
            tabs("SSTab1",
                 {
                     tab("Laboratory Results",
                         {row({
                             frame("HEMATOLOGY", {grid(1, {lab("txtHemo", "HEMOGLOBIN", "F: 120-150 G/L  M:140-170"),
                                                           lab("txtHema", "HEMATOCRIT", "F: 0.37-0.47  M: 0.42-0.50"),
                                                           lab("txtWBC", "WBC", "5-10 X 10^9/L"),
                                                           lab("txtRBC", "RBC", "4-4.5 X 10^12/L"),
                                                           lab("txtPlatelet", "PLATELET COUNT", "150-400 X 10^9/L"),
                                                           lab("txtSegment", "SEGMENTERS", "0.55-0.65"),
                                                           lab("txtLympho", "LYMPHOCYTES", "0.25-0.35"),
                                                           lab("txtEosino", "EOSINOPHILS", "0.02-0.04"),
                                                           lab("txtMono", "MONOCYTES", "0.02-0.05"), lab("txtHBSAG", "HBSAG"),
                                                           lab("txtBT", "BLOOD TYPING")}),
                                                  stretch()}),
                             frame("URINALYSIS",
                                   {grid(1, {lab("txtUrineColor", "Color"), lab("txtTransparency", "Transparency"),
                                             lab("txtPH", "PH"), lab("txtGravity", "sp. Gravity"), lab("txtAlbumin", "Albumin"),
                                             lab("txtSugar", "Sugar")}),
                                    heading("MICROSCOPY"),
                                    grid(1, {lab("txtUrineWBC", "WBC"), lab("txtUrineRBC", "RBC"),
                                             lab("txtUrineBacteria", "Bacteria"), lab("txtCells", "Epithelial Cells"),
                                             lab("txtMucus", "Mucus Threads"), lab("txtUrates", "Amorphous Urates"),
                                             lab("txtCrystals", "Crystals")}),
                                    stretch()}),
                             frame("PARASITOLOGY",
                                   {grid(1, {lab("txtStoolColor", "Color"), lab("txtConsistency", "Consistency")}),
                                    heading("MICROSCOPY"),
                                    grid(1, {lab("txtAscaris", "Ascaris Lum Ova"), lab("txtTrichuris", "Trichuris Tri Ova"),
                                             lab("txtHook", "Hookworm Ova")}),
                                    heading("ENT. HISTOLYTICA"),
                                    grid(1, {lab("txtCyst", "Cyst"), lab("txtTrophozite", "Trophozoite")}),
                                    grid(1, {lab("txtStoolWBC", "WBC"), lab("txtStoolRBC", "RBC"),
                                             lab("txtStoolBacteria", "Bacteria"), lab("txtFats", "Fats"),
                                             lab("txtStoolOthers", "Others")}),
                                    stretch()}),
                         })}),
                     tab("X-ray Result and Reports",
                         {frame("X-RAY RESULTS", {memo("txtXrayResult", "", "XrayResult")}),
                          frame("X-RAY AND LABORATORY REPORT",
                                {grid(1, {flag("A. CHEST PA", "optChestPA", "ChestPA", "ESSENTIALLY NORMAL CHEST FINDINGS",
                                               "SIGNIFICANTLY FINDINGS :", "txtChestPA", "ChestFinding")}),
                                 row({grid(1, {flag("B. COMPLETE BLOOD COUNT", "optCBC", "CBC", "Normal", "Findings",
                                                    "txtCBC", "CBCFinding"),
                                               flag("C. URINALYSIS", "optUrine", "Urine", "Normal", "Findings", "txtUrine",
                                                    "UrineFinding"),
                                               flag("D. STOOL EXAMINATION", "optStool", "Stool", "Normal", "Findings",
                                                    "txtStool", "StoolFinding")}),
                                      grid(1, {flag("E. PREGNANCY TEST", "optPregnant", "Pregnancy", "Negative", "Positive"),
                                               flag("F. DRUG TEST", "optDrug", "Drug", "Negative", "Positive"),
                                               flag("G. HBsAG", "optHB", "HBsAg", "Non-reactive", "Reactive")})}),
                                 grid(1, {flag("H. ECG REPORT", "optECG", "ECG", "Within Normal Limits", "Findings :",
                                               "txtECG", "ECGFinding"),
                                          text("txtOthers", "OTHERS :", "ReportOthers")})}),
                          stretch()}),
                     tab("Remarks",
                         {row({
                              frame("",
                                    {heading("CERTIFICATION"),
                                     label("      I CERTIFY THAT I HAVE EXAMINED AND FOUND THE APPLICANT TO BE PHYSICALLY "
                                           "FIT/UNFIT FOR EMPLOYNMENT."),
                                     indexOptions(
                                         "optClass", "", "Class",
                                         {Item{0, "CLASS A"}.with({label(kFitText)}),
                                          Item{1, "CLASS B"}.with({label(kFitText)}),
                                          Item{2, "Needs treatment/correction of :"}.with(
                                              {ticks("chkTreatment",
                                                     {tick(0, "Skin disease", "Treatment1"),
                                                      tick(1, "Dental defects", "Treatment2"),
                                                      tick(2, "Anemia", "Treatment3"), tick(3, "Poor Vision", "Treatment4"),
                                                      tick(4, "Mild Urinary Tract Infection", "Treatment5"),
                                                      tick(5, "Mild Hypertension", "Treatment6"),
                                                      tick(6, "External hemorrhoids", "Treatment7"),
                                                      tick(7, "Intestinal Parasitism", "Treatment8")})
                                                   .lines(3)
                                                   .readBack(ReadBack::Truth)}),
                                          Item{3, "Treatment optional for :"}.with({text("txtTreatment", "", "Treatment")}),
                                          Item{4, "No treatment needed for :"}.with(
                                              {text("txtNoTreatment", "", "NoTreatment")}),
                                          Item{5, "CLASS C"}.with(
                                              {column({label("Employment at the risk and discretion of management:"),
                                                       text("txtConsider", "Consider :", "Consider")})}),
                                          Item{6, "PENDING for further evaluation of :"}.with(
                                              {ticks("chkPending",
                                                     {tick(0, "X-ray result", "Pending1"), tick(1, "ECG result", "Pending2"),
                                                      tick(2, "CBC result", "Pending3"),
                                                      tick(3, "Others", "Pending4")
                                                          .with({text("txtPendingOther", "", "PendingOther")}),
                                                      tick(4, "Urine result", "Pending5")})
                                                   .lines(2)
                                                   .readBack(ReadBack::Truth)}),
                                          Item{7, "UNFIT :"}.with({text("txtUnfit", "", "Unfit")})})
                                         .vertical()
                                         .otherwise("")},
                                    "fraPreemployment"),
                              remarks("fraRemarks", "txtPreImpression", "PreImpression", "txtPrePlan", "PrePlan"),
                              remarks("fraAnnualPE", "txtAPEImpression", "APEImpression", "txtAPEPlan", "APEPlan"),
                          }),
                          frame("", {row({label("Medical Examiner"), text("txtECode", "", "MedicalExaminer").locked(),
                                          text("txtExaminer", "").locked().fromInquiry("grid:4"),
                                          button("cmdExaminer", "...", "pickDoctor", {"txtECode", "txtExaminer"})})})}),
                 }),
            row({stretch(), button("cmdOK", "&Ok"), button("cmdCancel", "&Cancel")}),
        },
        {},
        1100,
        720,
    };
    return d;
}

// Only the two bottom buttons are wired here. The examiner's "..." reaches its pick through the
// "pickDoctor" action named in the description. That pick fills txtECode, which is stored as
// MedicalExaminer, and txtExaminer, which has no column.
frmResultEntry::frmResultEntry() : DescribedForm(description())
{
    // Ok only hides the window, keeping every entry so the sheet's later save can read it. Cancel
    // unloads the window, and its entries go with it.
    connect(findChild<QPushButton *>(QStringLiteral("cmdOK")), &QPushButton::clicked, this, [this] { hideForm(); });
    connect(findChild<QPushButton *>(QStringLiteral("cmdCancel")), &QPushButton::clicked, this, [this] { unload(); });
}

}  // namespace general_exam
