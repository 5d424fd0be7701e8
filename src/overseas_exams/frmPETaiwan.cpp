/*
 * Describes Taiwan's pre-employment sheet as data and adds two behaviours on top of the family's
 * sheet. description() builds one shared FormDescription: the identity block, the examinee frame
 * of locked boxes, two side-by-side grids of measured values and Normal/Abnormal findings, each
 * row ending in a remarks box, the L.M.P. box and the button row. The constructor hands that
 * description and taiwanCodec to ClientSheet. SaveExamination checks the laboratory page before
 * the family's save runs. onActivate refills the locked examinee boxes from the request search
 * each time the window becomes active.
 */
#include "overseas_exams/frmPETaiwan.h"

#include "overseas_exams/Taiwan.h"
#include "overseas_exams/frmExamTaiwan.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "suite/CurrentUser.h"

namespace overseas_exams {

using namespace platform::fields;
using namespace platform::fields::describe;
namespace controls = platform::controls;

namespace {

// A finding row of the paper: "Normal" (chosen at start, stored "N") or
// "Abnormal" ("A", and what any other stored code reads back as), and the
// remarks, kept whatever the choice.
Node organ(const char *caption, const char *group, const char *column, const char *box, const char *boxColumn)
{
    // Element 0 is preset, so a fresh sheet shows every organ as Normal until the clerk changes
    // it; boxLimit(20) caps the remarks at 20 characters.
    return finding(QString::fromLatin1(caption), QString::fromLatin1(group), QString::fromLatin1(column),
                   {Item{0, "Normal", "N"}, Item{1, "Abnormal", "A"}}, QString::fromLatin1(box),
                   QString::fromLatin1(boxColumn))
        .preset(0)
        .otherwise("A")
        .otherwiseElement(1)
        .boxLimit(20);
}

Node remarks(const char *box, const char *column)
{
    // A remarks box has no caption of its own, because the grids' third heading ("Remarks") labels
    // the whole column; it takes at most 20 characters.
    return text(QString::fromLatin1(box), QString(), QString::fromLatin1(column), 20);
}

// A measured value with its unit, and its remarks.
Node measured(const char *caption, const char *box, const char *column, int limit, const char *unit,
              const char *remarksBox, const char *remarksColumn)
{
    // Yields three cells (caption, the value box with its unit noted beside it, and the remarks
    // box) to line up under the grids' three headings.
    return cells(QString::fromLatin1(caption),
                 text(QString::fromLatin1(box), QString(), QString::fromLatin1(column), limit).note(QString::fromLatin1(unit)),
                 remarks(remarksBox, remarksColumn));
}

Node shown(const char *box, const char *caption)
{
    // A 15-character box the clerk cannot type into, with an empty column (unlike txtPassportNum
    // beside it); onActivate writes its text.
    return text(QString::fromLatin1(box), QString::fromLatin1(caption), QString(), 15).locked();
}

}  // namespace

const FormDescription &frmPETaiwan::description()
{
    // A function-local static, so the description is built on the first call only and every window
    // shares it.
    static const FormDescription d{
        taiwan().sheet,
        taiwan().sheetCaption,
        {
            app::familyIdentity(taiwan(), 3, 3),
            frame("Examinee",
                  {grid(6, {shown("txtBirthDate", "Date of Birth"), text("txtPassportNum", "Passport No.", "PassportNum", 15),
                            shown("txtNationality", "Nationality"), shown("txtAge", "Age"), shown("txtSex", "Sex"),
                            shown("txtStatus", "Civil Status")})}),
            constant("Unused9", ""),
            frame("Physical Examination",
                  {row({
                      grid(1, {measured("A. Height", "txtHT", "Height", 8, "cms", "txtHTRemarks", "HTRemarks"),
                               measured("B. Weight", "txtWT", "Weght", 8, "kgs", "txtWTRemarks", "WTRemarks"),
                               measured("C. Blood Pressure", "txtBlood", "BP", 7, "mm Hg", "txtBloodRemarks", "BPRemarks"),
                               measured("D. Pulse", "txtPulse", "Pulse", 6, "time/min", "txtPulseRemarks", "PulseRemarks"),
                               organ("E. Skin", "optSkin", "Skin", "txtSkin", "SkinRemarks"),
                               cells("F. Vision",
                                     row({text("txtVisionR", "Right", "VisionR", 7), text("txtVisionL", "Left", "VisionL", 7)}),
                                     remarks("txtVision", "VisionRemarks")),
                               organ("G. Ears", "optEars", "Ears", "txtEars", "EarsRemarks"),
                               organ("H. Eyes", "optEyes", "Eyes", "txtEyes", "EyesRemarks"),
                               organ("I . Heart", "optHeart", "Heart", "txtHeart", "HeartRemarks")})
                          .headed({"", "", "Remarks"}),
                      grid(1, {organ("J. Lungs", "optLungs", "Lungs", "txtLungs", "LungsRemarks"),
                               organ("K. Liver", "optLiver", "Liver", "txtLiver", "LiverRemarks"),
                               organ("L. Spleen", "optSpleen", "Spleen", "txtSpleen", "SpleenRemarks"),
                               organ("M. Thyroid Gland", "optThyroid", "Thyroid", "txtThyroid", "ThyroidRemarks"),
                               organ("N. Lymph Nodes", "optLymph", "Lymph", "txtLymph", "LymphRemarks"),
                               organ("O. External Genitalia", "optExternal", "External", "txtExternal", "ExternalRemarks"),
                               organ("P. Hernia", "optHernia", "Hernia", "txtHernia", "HerniaRemarks"),
                               organ("Q. Locomotor", "optLocomotor", "Locomotor", "txtLocomotor", "LocoRemarks"),
                               cells("R. Others", stretch(), remarks("txtOthers", "Others"))})
                          .headed({"", "", "Remarks"}),
                  }),
                   constant("Unused45", ""), constant("Unused46", ""),
                   grid(3, {text("txtLMP", "L.M.P.", "LMP", 20), stretch(), stretch()})}),
            row({button("cmdView", "&View Medical History", "viewMedicalHistory", {taiwan().questionnaire}),
                 button("cmdNext", "&Result Entry"), stretch(), button("cmdSave", "&Save"),
                 button("cmdPrint", "Save and &Print"), button("cmdCancel", "&Cancel")}),
        },
        {},
        1180,
        0,
    };
    return d;
}

frmPETaiwan::frmPETaiwan() : ClientSheet(taiwan(), description(), &taiwanCodec) {}

bool frmPETaiwan::SaveExamination()
{
    // A positive drug test stored without its value would read back as negative.
    if (platform::Form *lab = companion()) {
        // emptyChosenValues names each laboratory row whose chosen option calls for a value that
        // was left empty; only the first name goes into the message.
        const QStringList empty = emptyChosenValues(frmExamTaiwan::description(), lab);
        if (!empty.isEmpty()) {
            platform::msgBox(QStringLiteral("%1: \"Positive, Value\" is chosen without a value. Type the value on the "
                                            "laboratory page, or choose \"Negative, Value\". Nothing was saved.")
                                 .arg(empty.first()),
                             platform::MsgButtons::OK, platform::MsgIcon::Exclamation, QStringLiteral("Message"));
            // Returning here stops the family's save, so neither page is written.
            return false;
        }
    }
    // With no laboratory page open there is nothing to check, and the family's save runs at once.
    return ClientSheet::SaveExamination();
}

void frmPETaiwan::onActivate()
{
    platform::Recordset rs;
    try {
        // The request is looked up by the trimmed hospital number shown on the sheet; a database
        // error shows its text and leaves every box as it was.
        rs = suite::currentUser().SQLConnection().call(QStringLiteral("VESTREL..spVes_SearchTaiwanRequest"),
                                                       {controls::text(this, QStringLiteral("txtHospNo")).trimmed()});
    } catch (const platform::DbError &e) {
        platform::msgBox(QStringLiteral("The examinee's details could not be read.\n%1").arg(e.message()),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation, QStringLiteral("Message"));
        return;
    }
    if (rs.isEmpty())
        return;  // the boxes keep what they show
    controls::setText(this, QStringLiteral("txtBirthDate"), rs.text(QStringLiteral("Birthdate")));
    controls::setText(this, QStringLiteral("txtNationality"), rs.text(QStringLiteral("Nationality")));
    controls::setText(this, QStringLiteral("txtAge"), rs.text(QStringLiteral("Age")));
    // Sex and civil status are stored as codes and shown as words; birth date, nationality and age
    // are shown as stored.
    controls::setText(this, QStringLiteral("txtSex"), sexWord(rs.text(QStringLiteral("Sex"))));
    controls::setText(this, QStringLiteral("txtStatus"), civilStatusWord(rs.text(QStringLiteral("CivilStatus"))));
}

}  // namespace overseas_exams
