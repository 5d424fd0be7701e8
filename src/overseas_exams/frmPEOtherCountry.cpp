/*
 * Implements the other-country physical-examination sheet on app::ClientSheet. description() lays
 * out, once, the identity, vital signs, 23-region examination, vision, hearing and dental chart.
 * The member functions move data between the sheet's pages and the shared gOtherCountry record.
 * onLoad stamps the exam date and loads by admission number. LoadExamination reads the record and
 * decodes it onto the pages through otherCountryCodec(). SaveExamination copies the pages into the
 * record, attaches the request slip and saves. onUnload clears the admission number before the
 * base class unloads.
 */
#include "overseas_exams/frmPEOtherCountry.h"

#include "app/ExamKey.h"
#include "server/procedures/Keys.h"

#include <QDateTime>

#include "overseas_exams/OtherCountry.h"
#include "overseas_exams/clsOtherCountry.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"

namespace overseas_exams {

using namespace platform::fields;
using namespace platform::fields::describe;

namespace {

// The 23 body regions: a "Normal" tick and a findings box each, 14 rows in
// the first column and 9 in the second.
Node physicalExamination()
{
    // The array order fixes the numbering. Region i writes PE(i+1) and PEFindings(i+1), so "Lungs"
    // at i = 9 uses PE10 and PEFindings10.
    const char *regions[] = {"Skin",         "Head, Neck, Scalp",   "Eyes, External",
                             "Pupils Opthalmology", "Ears",          "Nose, Sinuses",
                             "Mouth, Throat", "Neck, L.N. Thyroid", "Chest-Breast-Axilla",
                             "Lungs",        "Heart",               "Abdomen",
                             "Liver",        "Spleen",              "Back",
                             "Anus-Rectum",  "G-U System",          "Inguinal, Genitals, Hermia",
                             "Reflexes",     "Locomotor",           "Extremities",
                             "Lymph Nodes",  "Dental"};
    // One tick per region, each carrying its findings box.
    QList<Item> rows;
    // The loop bound matches the 23 entries of regions.
    for (int i = 0; i < 23; ++i)
        rows << tick(i, QString::fromLatin1(regions[i]), QStringLiteral("PE%1").arg(i + 1))
                    .with({typedBox(QStringLiteral("txtPEFindings_%1").arg(i), QString(), QStringLiteral("PEFindings%1").arg(i + 1), 30)});
    // lines(14) puts 14 rows in the first column and the other 9 in the second. The four headings
    // cover both columns.
    return ticks("chkPE", rows).lines(14).headed({"Normal (checked -- >)", "Findings", "Normal", "Findings"}).preset(1);
}

Node vision(const QString &title, const QString &eyeRight, const QString &eyeLeft, const QString &near, const QString &column)
{
    // near is the control suffix. "Far" gives the boxes txtUFarOD, txtUFarOS, txtCFarOD and
    // txtCFarOS.
    const QString u = QStringLiteral("txtU") + near, c = QStringLiteral("txtC") + near;
    // Boxes and columns pair by position, so uncorrected values go to the columns ending in 1 and
    // corrected values to those ending in 2. For example, txtCFarOS stores into FarVisionOS2.
    return frame(title, {boxGrid("grd" + near, {eyeRight, eyeLeft}, {"Uncorrected", "Corrected"},
                                 {u + "OD", u + "OS", c + "OD", c + "OS"},
                                 {column + "OD1", column + "OS1", column + "OD2", column + "OS2"})
                             .limit(3)
                             .asTyped()});
}

}  // namespace

// Returns one static description shared by every sheet.
const FormDescription &frmPEOtherCountry::description()
{
    // Color vision binds Adequate to ColorVision1 and Defective to ColorVision2, with Adequate
    // chosen at start. The View Medical History button passes the family's questionnaire name to
    // viewMedicalHistory.
    static const FormDescription d{
        otherCountry().sheet,
        otherCountry().sheetCaption,
        {
            row({
                app::familyIdentity(otherCountry(), 1, 2),
                frame("", {grid(2, {typedBox("txtHt", "Height :", "Height", 8), typedBox("txtWt", "Weight :", "Weight", 5),
                                    typedBox("txtBP", "Blood Pressure :", "BP", 6), typedBox("txtPulse", "Pulse :", "Pulse", 6),
                                    typedBox("txtResp", "Respiration :", "Respiration", 6),
                                    typedBox("txtBuilt", "Body Built :", "BodyBuilt", 6)})}),
            }),
            row({
                frame("Physical Examination", {physicalExamination(), stretch()}),
                column({
                    row({vision("Far Vision", "OD 20/", "OS 20/", "Far", "FarVision"),
                         vision("Near Vision", "OD J/", "OS J/", "Near", "NearVision")}),
                    row({frame("Color Vision",
                               {optionColumns("optColor", "",
                                              {Item{0, "Adequate", "A", "ColorVision1"}, Item{1, "Defective", "D", "ColorVision2"}})
                                    .flags("", "")
                                    .preset(0)
                                    .noneWhenUnknown()}),
                         frame("Hearing", {grid(2, {typedBox("txtUHearAD", "AD 15/", "Hearing1", 3),
                                                    typedBox("txtCHearAS", "AS 15/", "Hearing2", 3)})})}),
                    frame("Dental Chart",
                          {teeth("picTeeth", {"txtUpperR", "txtUpperL", "txtLowerR", "txtLowerL"},
                                 {"UpperR", "UpperL", "LowerR", "LowerL"},
                                 "Legend :   Denture - d    Capped - c    Filled - f    Root Fragmented - r    "
                                 "Carious - v    Missing - x")
                               .headed({"UPPER", "LOWER"})}),
                    stretch(),
                }),
            }),
            row({button("cmdView", "&View Medical History", "viewMedicalHistory", {otherCountry().questionnaire}),
                 button("cmdNext", "&Result Entry"), stretch(), button("cmdSave", "&Save"),
                 button("cmdPrint", "Save and &Print"), button("cmdCancel", "&Cancel")}),
        },
    };
    return d;
}

// Built from the other-country family and the one static description.
frmPEOtherCountry::frmPEOtherCountry() : ClientSheet(otherCountry(), description()) {}

// Runs when the sheet opens and fills it from the stored examination, if there is one.
void frmPEOtherCountry::onLoad()
{
    // Set before LoadExamination runs, so any decoded value for the same control is the one that
    // remains.
    platform::controls::setValue(this, QStringLiteral("dtExamDate"), QDateTime::currentDateTime());
    // The admission slip is read from a property set on the sheet. An empty slip only skips the
    // transaction number below.
    LoadExamination(AdmissionNumber, property(app::kAdmissionSlipProperty).toString());
}

void frmPEOtherCountry::onUnload()
{
    // The key is this opening's: the next examination from the entry road starts empty.
    AdmissionNumber.clear();
    // The base class's unload runs after the key is cleared.
    ClientSheet::onUnload();
}

// A missing examination leaves the pages untouched, and a database error empties the record and
// reports the error.
void frmPEOtherCountry::LoadExamination(const QString &key, const QString &slip)
{
    // The record is the shared single instance, so a successful search replaces whatever an
    // earlier sheet left in it.
    app::TextRecord &record = gOtherCountry();
    try {
        // A false result means nothing is stored for this key and slip.
        if (!record.Search_Data(key, slip))
            return;  // both windows keep their opening state
    } catch (const platform::DbError &e) {
        // Half a load must not go out with this examinee's save: an empty key empties the record.
        record.Search_Data(QString());
        // Names the key in the message, followed by the database's own text.
        platform::msgBox(QStringLiteral("The examination of ID No. %1 could not be opened.\n%2").arg(key, e.message()),
                         platform::MsgButtons::OK, platform::MsgIcon::Critical, QStringLiteral("Message"));
        return;
    }
    // Collects the record's values keyed by column so they can be decoded as one stored row.
    QVariantMap members;
    // Every field of the codec's table is copied by column name from the record.
    for (const Field &f : otherCountryCodec().table().fields())
        members.insert(f.column, record.get(f.column));
    // Decoding spreads that row over all pages, the sheet and its companion alike.
    otherCountryCodec().decode(pages(), StoredRow::fromMap(members));
    // The slip is shown as the transaction number only when the key is a walk-in and the slip is
    // not blank after trimming.
    if (!slip.trimmed().isEmpty() && server::procedures::isWalkIn(key))
        platform::controls::setText(this, QStringLiteral("txtTransNo"), slip.trimmed());
}

void frmPEOtherCountry::LoadNewRecordValue()
{
    // The names are shown from the record, never copied back; a group with
    // nothing chosen gives no value, so its member keeps what it held.
    const QStringList &names = clsOtherCountry().names;
    // Each valid encoded value is converted with saveText before it is set on the shared record.
    for (const StoredValue &v : otherCountryCodec().table().encode(pages()))
        if (v.value.isValid() && !names.contains(v.column))
            gOtherCountry().set(v.column, saveText(v.value));
}

// Returns false without touching the record when the sheet has no ID number.
bool frmPEOtherCountry::SaveExamination()
{
    if (!hasIdNumber())
        return false;
    // The pages are copied into the record before the slip and the save, so the save works on what
    // the sheet shows now.
    LoadNewRecordValue();
    gOtherCountry().setRequestSlip(app::requestSlipOf(this));
    // The result of Save_Data is returned unchanged.
    return gOtherCountry().Save_Data(nullptr, app::examinationSave(this));
}

}  // namespace overseas_exams
