/*
 * Describes Taiwan's laboratory page as data for app::ClientCompanion. Small builders make the
 * recurring shapes. One is a Positive/Negative choice. One is a test method with an "Others"
 * choice and a free-text box. One is a urine drug test whose value is typed beside the chosen
 * result. description() assembles them once into a static FormDescription that taiwanCodec() uses
 * as page 1. The doctor boxes are locked and filled from the result inquiry's row when a stored
 * result is re-opened.
 */
#include "overseas_exams/frmExamTaiwan.h"

#include "overseas_exams/Taiwan.h"

namespace overseas_exams {

using namespace platform::fields;
using namespace platform::fields::describe;

namespace {

// Put in front of the text typed beside "Others" to form the stored method.
const QString kOthers = QStringLiteral("OTHERS-");

// "Positive" ("P") or "Negative" ("N", and what any other stored value reads back as).
Node positiveOrNegative(const char *group, const char *caption, const char *column)
{
    // Negative starts chosen, and index 1 is also the element an unmatched stored value falls back
    // to.
    return options(QString::fromLatin1(group), QString::fromLatin1(caption), QString::fromLatin1(column),
                   {Item{0, "Positive", "P"}, Item{1, "Negative", "N"}})
        .preset(1)
        .otherwise("N")
        .otherwiseElement(1);
}

// A test method: one of the fixed words, or "OTHERS-" and the method typed
// beside "Others"; nothing chosen at start.
Node method(const char *group, const char *caption, const char *column, QList<Item> words, const char *box)
{
    // The Others choice is added after the given words, so its index equals their count: EIA and
    // Serodia give Others index 2.
    const int others = int(words.size());
    // The Others box has no caption or column of its own, so its text is stored only through the
    // prefixed column.
    words << Item{others, "Others"}.with({text(QString::fromLatin1(box), QString(), QString(), 20)});
    // A fixed word stores its code. With Others chosen, kOthers and the box text are stored, so
    // typing "ELISA" stores "OTHERS-ELISA".
    return prefixed(QString::fromLatin1(group), QString::fromLatin1(caption), QString::fromLatin1(column), words, others,
                    kOthers, QString::fromLatin1(box))
        .inLine()
        .codesTrimmed();
}

// A urine drug test: the value typed beside the chosen result, with its unit and cut-off.
Node drugTest(const char *group, const char *caption, const char *positiveBox, const char *negativeBox,
              const char *positiveColumn, const char *negativeColumn, int cutOff)
{
    // The cut-off appears only in the unit notes. For 300, Positive shows "ng / ml ( ≥ 300 ng / ml
    // )" and Negative shows "ng / ml ( < 300 ng / ml )".
    const QString cut = QString::number(cutOff);
    auto valueBox = [](const char *name, const QString &unit) {
        // The value box has no caption or column; valuePair binds it through the box and column
        // lists below.
        return text(QString::fromLatin1(name), QString(), QString(), 3).note(unit);
    };
    // Boxes and columns are paired by position: the positive box fills positiveColumn and the
    // negative box fills negativeColumn. Negative, index 1, starts chosen.
    return valuePair(QString::fromLatin1(group), QString::fromLatin1(caption),
                     {Item{0, "Positive, Value"}.with({valueBox(positiveBox, QStringLiteral("ng / ml ( \u2265 %1 ng / ml )").arg(cut))}),
                      Item{1, "Negative, Value"}.with({valueBox(negativeBox, QStringLiteral("ng / ml ( < %1 ng / ml )").arg(cut))})},
                     {QString::fromLatin1(positiveBox), QString::fromLatin1(negativeBox)},
                     {QString::fromLatin1(positiveColumn), QString::fromLatin1(negativeColumn)})
        .preset(1)
        .inLine();
}

}  // namespace

// Returns one static description shared by every caller.
const FormDescription &frmExamTaiwan::description()
{
    // HIV starts on Negative, index 2. For malaria and stool, Positive is prefixed with "P-" and
    // the text typed beside it, so "vivax" stores "P-vivax", while Negative stores "N". For
    // tuberculosis, Abnormal is prefixed with "A-" and Normal stores "N". The constant entries
    // Unused57, Unused65 and Unused66 give fixed empty values under those names. When a result is
    // re-opened, the examiner's code and name come from cells 5 and 4 of the inquiry row, and the
    // department head's from cells 7 and 6.
    static const FormDescription d{
        taiwan().companion,
        taiwan().companionCaption,
        {
            heading("Laboratory Examinations"),
            frame("",
                  {grid(1,
                        {options("optHIV", "A. Serological Test for HIV :", "HIV",
                                 {Item{0, "Positive", "P"}, Item{1, "Indeterminate", "I"}, Item{2, "Negative", "N"}})
                             .preset(2),
                         method("optScreen", "     a. Screening Test : ", "Screening",
                                {Item{0, "EIA", "EIA"}, Item{1, "Serodia", "SERODIA"}}, "txtScreen"),
                         method("optConfirm", "     b. Confirmatory Test : ", "Confirmatory",
                                {Item{0, "Western Blot", "WESTERN BLOT"}}, "txtConfirm"),
                         cells("B. Serological Test for Syphilis :",
                               column({positiveOrNegative("optSyphilis", "", "Syphilis"),
                                       method("optSyphil", "", "SyphilisA",
                                              {Item{0, "RPR", "RPR"}, Item{1, "VDRL", "VDRL"}, Item{2, "TPHA", "TPHA"}},
                                              "txtSyphil")}),
                               stretch()),
                         cells("C. Hepatitis B Surface Antigen Test :",
                               column({positiveOrNegative("optHepa", "", "Hepatitis"),
                                       method("optHepaFind", "", "HepatitisA", {Item{0, "EIA", "EIA"}, Item{1, "RIA", "RIA"}},
                                              "txtHepa")}),
                               stretch()),
                         cells("D. Blood Smear for Malaria :",
                               row({prefixed("optMalaria", "", "Malaria", {Item{0, "Positive"}, Item{1, "Negative", "N"}}, 0,
                                             "P-", "txtMalaria")
                                        .preset(1)
                                        .otherwise("N")
                                        .otherwiseElement(1),
                                    text("txtMalaria", "", "", 20), stretch()}),
                               stretch()),
                         constant("Unused57", ""),
                         // Starts unanswered: an untouched page stores and prints no finding.
                         cells("E. Chest X-Ray for Tuberculosis :",
                               row({prefixed("optTB", "", "Tuberculosis", {Item{0, "Normal", "N"}, Item{1, "Abnormal"}}, 1,
                                             "A-", "txtTB")
                                        .otherwise("")
                                        .noneWhenUnknown(),
                                    text("txtTB", "", "", 20), stretch()}),
                               stretch()),
                         cells("F. Stool Examination for Parasites (Merthiolate-Iodine-Formaldehyde : MIF method) :",
                               row({prefixed("optStool", "", "Stool", {Item{0, "Positive"}, Item{1, "Negative", "N"}}, 0, "P-",
                                             "txtStool")
                                        .preset(1)
                                        .otherwise("N")
                                        .otherwiseElement(1),
                                    label(", Species"), text("txtStool", "", "", 20), stretch()}),
                               stretch()),
                         positiveOrNegative("optPregnancy", "G. Urine Test for Pregnancy :", "Pregnancy"),
                         drugTest("optMorph", "H. Urine Test for Morphine :", "txtMorphPos", "txtMorphNeg", "MorphinePos",
                                  "MorphineNeg", 300),
                         drugTest("optAmph", "I. Urine Test for Amphetamine :", "txtAmphPos", "txtAmphNeg",
                                  "AmphetaminePos", "AmphetamineNeg", 500),
                         constant("Unused65", ""), constant("Unused66", ""),
                         text("txtRemarks", "REMARKS :", "Remarks", 50)})}),
            frame("",
                  {row({label("Medical Examiner"), text("txtECode", "", "Examiner").locked().fromInquiry("grid:5"),
                        text("txtExaminer", "").locked().fromInquiry("grid:4"),
                        button("cmdExaminer", "...", "pickDoctor", {"txtECode", "txtExaminer"})}),
                   row({label("Department Head"), text("txtHCode", "", "DeptHead").locked().fromInquiry("grid:7"),
                        text("txtDeptHead", "").locked().fromInquiry("grid:6"),
                        button("cmdDeptHead", "...", "pickDoctor", {"txtHCode", "txtDeptHead"})})}),
            row({stretch(), button("cmdOk", "&Ok"), button("cmdCancel", "&Cancel")}),
        },
        {},
        980,
        0,
    };
    return d;
}

// Built from the Taiwan family and the one static description.
frmExamTaiwan::frmExamTaiwan() : ClientCompanion(taiwan(), description()) {}

}  // namespace overseas_exams
