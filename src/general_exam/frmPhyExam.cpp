/*
 * Defines and runs the earlier general examination sheet, "P.E. Form Entry". description() lays
 * out the sheet and appends one custom node per final-result column. codec() turns that
 * description into a FormCodec over the earlier-examination columns. Saving encodes every field,
 * the buffer included, into texts for VESTREL..spVes_SavePEResult. The buffer is filled either by
 * the frmExaminationA page opened from "&Result Entry" or by a re-open. After a save the sheet
 * checks tbVestrelPEResult to confirm it, and it clears the buffer when it unloads.
 */
#include "general_exam/frmPhyExam.h"

#include "app/ExamKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "app/CodePicks.h"
#include "app/Globals.h"
#include "app/ModFunc.h"
#include "app/ReportService.h"
#include "general_exam/SheetParts.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "server/records/EarlierExamination.h"
#include "suite/CurrentUser.h"

namespace general_exam {

using namespace platform::fields;
using namespace platform::fields::describe;
namespace controls = platform::controls;

namespace {

// Heading for save failures blamed on the entries; SaveExamination shortens or drops it for some
// database errors.
const QString kNotSaved = QStringLiteral("Data not saved.. pls check entries.");

// A body region: normal or not, and 15 characters of findings.
Node region(const char *caption, const char *group, const char *column, const char *box, const char *boxColumn)
{
    return yesNoFinding(QString::fromLatin1(caption), QString::fromLatin1(group), QString::fromLatin1(column),
                        QString::fromLatin1(box), QString::fromLatin1(boxColumn), 15);
}

Node limited(Node n, int maxLength)
{
    // Works on a copy, so the caller's node is unchanged; here it caps the vision boxes at 3
    // characters.
    n.field.maxLength = maxLength;
    return n;
}

// The buffer's columns (values 97 to 113), sent as held.
const char *const kBufferColumns[] = {"Xray",
                                      "ECG",
                                      "CBC",
                                      "Urinalysis",
                                      "Fecalysis",
                                      "OtherExam",
                                      "XrayFinding",
                                      "ECGFinding",
                                      "CBCFinding",
                                      "UrinalysisFinding",
                                      "FecalysisFinding",
                                      "OtherFinding",
                                      "Findings",
                                      "Recommend",
                                      "Recommendation",
                                      "Examiner",
                                      "DeptHead"};

QString bufferCodec(const char *column)
{
    // Gives names such as "finalResult:Xray", which the registered codec and the custom node using
    // it both share.
    return QStringLiteral("finalResult:") + QString::fromLatin1(column);
}

void registerCodecs()
{
    // The bound 17 is the length of kBufferColumns and must equal the number of entries in
    // finalResultSent(). They are matched by position: entry i is sent under column i.
    for (int i = 0; i < 17; ++i) {
        QString *text = finalResultSent().at(i);
        // The lambda dereferences the pointer when the sheet is encoded, so a save sends whatever
        // the buffer holds at that moment. The second part is empty; on a re-open,
        // fillEarlierSheet fills the buffer instead.
        registerCodec(bufferCodec(kBufferColumns[i]), {[text](QWidget *) { return QVariant(*text); }, {}});
    }
    // Defective is "Y" whenever "Adequate" is not chosen; it follows from
    // Adequate on a re-open.
    registerCodec(QStringLiteral("colourDefective"),
                  {[](QWidget *sheet) {
                       // With element 0 checked this gives ""; choosing Defective leaves
                       // optColor_0 false and sends "Y".
                       return QVariant(controls::value(sheet, QStringLiteral("optColor_0")).toBool()
                                           ? QString()
                                           : QStringLiteral("Y"));
                   },
                   {}});
}

QList<Node> bufferNodes()
{
    // Appended after the button row, one node per buffer column, so the codec sends the buffer
    // along with the sheet's own fields.
    QList<Node> out;
    for (const char *column : kBufferColumns)
        out << custom(QString::fromLatin1(column), bufferCodec(column));
    return out;
}

}  // namespace

const FormDescription &frmPhyExam::description()
{
    // Built once; sheet instances, codec() and the described-record registration all share this
    // one description.
    static const FormDescription d{
        "frmPhyExam",
        "P.E. Form Entry",
        QList<Node>{
            row({
                column({
                    row({
                        patientNameFrame(),
                        frame("Hospital Information",
                              {grid(2, {text("txtHospNo", "Hospital No.", "HospNum", 15).locked(),
                                        text("txtContNo", "Control No.", "ControlNum").locked(),
                                        text("txtIDNum", "ID No.", "IDNum", 15).locked(),
                                        text("txtTransNo", "Transaction No.").locked(),
                                        date("dtExamDate", "Examination Date:", "Transdate")
                                            .readBack(ReadBack::NowWhenNull)
                                            .startsOn(QDate(2003, 9, 16))}),
                               row({text("txtCompany", "Company Name").fromInquiry("grid:9"),
                                    text("txtCode", "", "AccountNum", 15).locked().fromInquiry("grid:8"),
                                    button("cmdCompany", "...", "pickAccount", {"txtCode", "txtCompany"})})}),
                    }),
                    row({
                        frame("VITAL SIGNS",
                              {grid(1, {text("txtHt", "Height :", "Height", 8), text("txtWt", "Weight :", "Weight", 5),
                                        text("txtBP", "Blood Pressure :", "BP", 6),
                                        text("txtPulse", "Pulse :", "Pulse", 6),
                                        text("txtResp", "Respiration :", "Respiration", 6)})}),
                        frame("VISUAL ACUITY",
                              {limited(boxGrid("grdVision", {"Uncorrected", "Corrected"},
                                               {"Far Vision  OD 20/", "Far Vision  OS 20/", "Near Vision  OD J/",
                                                "Near Vision  OS J/"},
                                               {"txtUFarOD", "txtCFarOD", "txtUFarOS", "txtCFarOS", "txtUNearOD",
                                                "txtCNearOD", "txtUNearOS", "txtCNearOS"},
                                               {"UFarOD", "CFarOD", "UFarOS", "CFarOS", "UNearOD", "CNearOD", "UNearOS",
                                                "CNearOS"}),
                                       3)}),
                        column({frame("Color Vision", {options("optColor", "", "Adequate",
                                                               {Item{0, "Adequate", "Y"}, Item{1, "Defective", ""}})
                                                           .preset(0)
                                                           .otherwiseElement(1)  // only an exact
                                                                                 // "Y" reads back
                                                                                 // as "Adequate"
                                                           .vertical(),
                                                       custom("Defective", "colourDefective")}),
                                frame("Hearing", {grid(1, {text("txtUHearAD", "AD 15/", "HearAD", 3),
                                                           text("txtCHearAS", "AS 15/", "HearAS", 3)})})}),
                    }),
                    column({
                        frame("DENTAL CHART", {[] {
                                  // The four box names pair by position with the stored columns,
                                  // so txtUpperR goes to UpperR and so on. The headings label the
                                  // upper and lower halves.
                                  Node n = teeth("fraTeeth", {"txtUpperR", "txtUpperL", "txtLowerR", "txtLowerL"},
                                                 {"UpperR", "UpperL", "LowerR", "LowerL"},
                                                 "Legend :   Denture - d    Capped - c    "
                                                 "Filled - f    Root Fragmented - r    "
                                                 "Carious - v    Missing - x");
                                  n.field.headings = {QStringLiteral("UPPER"), QStringLiteral("LOWER")};
                                  return n;
                              }()}),
                    }),
                    grid(2, {text("txtRem", "REMARKS", "Remarks", 30),
                             text("txtOthers", "Others ( Specify )", "Others", 15).asTyped()}),
                }),
                frame("PHYSICAL EXAMINATION",
                      {grid(1, {region("Skin", "optSkin", "Skin", "txtSkinFind", "SkinFinding"),
                                region("Face", "optFace", "Face", "txtFaceFind", "FaceFinding"),
                                region("Eyes", "optEyes", "Eyes", "txtEyesFind", "EyesFinding"),
                                region("Ears", "optEars", "Ears", "txtEarsFind", "EarsFinding"),
                                region("Nose", "optNose", "Nose", "txtNoseFind", "NoseFinding"),
                                region("Mouth, Throat", "optMouth", "Mouth", "txtMouthFind", "MouthFinding"),
                                region("Neck, L.N. Thyroid", "optNeck", "Neck", "txtNeckFind", "NeckFinding"),
                                region("Chest-Breast-Axilla", "optChest", "Chest", "txtChestFind", "ChestFinding"),
                                region("Lungs", "optLungs", "Lungs", "txtLungsFind", "LungsFinding"),
                                region("Heart", "optHeart", "Heart", "txtHeartFind", "HeartFinding"),
                                region("Abdomen", "optAbdo", "Abdomen", "txtAbdoFind", "AbdomenFinding"),
                                region("Liver", "optLiver", "Liver", "txtLiverFind", "LiverFinding"),
                                region("Spleen", "optSpl", "Spleen", "txtSpleenFind", "SpleenFinding"),
                                region("Back", "optBack", "Back", "txtBackFind", "Backfinding"),
                                region("Anus-Rectum", "optAnus", "Anus", "txtAnusFind", "AnusFinding"),
                                region("G-U system", "optGU", "GU", "txtGUFind", "GuFinding"),
                                region("Inguinals", "optIng", "Inguinals", "txtIngFind", "InguinalsFinding"),
                                region("Extremities", "optExt", "Extremities", "txtExtremFind", "ExtremitiesFinding"),
                                region("Dental ( Teeth )", "optDent", "Dental", "txtDentFind", "DentalFinding")})
                           .headed({"", "Normal", "Findings"})}),
            }),
            row({button("cmdNext", "&Result Entry"),
                 button("cmdView", "&View Medical History", "viewMedicalHistory", {"frmMedHist"}), stretch(),
                 button("cmdSave", "&Save"), button("cmdPrint", "Save and &Print"), button("cmdCancel", "&Cancel")}),
        } + bufferNodes(),
        {},
        1100,
        0,
    };
    return d;
}

const FormCodec &frmPhyExam::codec()
{
    // registerCodecs runs inside the one-time initializer, before the FormCodec is built over a
    // description that names the "finalResult:" and "colourDefective" codecs. It runs once no
    // matter how often codec() is called.
    static const FormCodec c = [] {
        registerCodecs();
        // The columns come from earlierExamination(), the same store LoadPhyExamResult passes to
        // storedGeneralResult.
        return FormCodec(server::records::earlierExamination().columnNames(), {&description()});
    }();
    return c;
}

frmPhyExam::frmPhyExam() : DescribedForm(description())
{
    onClicked("cmdNext", &frmPhyExam::ShowResultEntry);
    onClicked("cmdSave", &frmPhyExam::Save);
    onClicked("cmdPrint", &frmPhyExam::SaveAndPrint);
    onClicked("cmdCancel", [this] { unload(); });
    // findChild finds the box declared in description(). The attached filter upper-cases its
    // typing, and eventFilter watches its keys.
    auto *company = findChild<QLineEdit *>(QStringLiteral("txtCompany"));
    ModFunc_AttachKeyFilter(company, ModFunc_UpperCaseFilter());
    company->installEventFilter(this);
}

bool frmPhyExam::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->objectName() == QLatin1String("txtCompany")) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Either Return or Enter passes both company box names to pickCompanyByName. Returning
        // true keeps the key from going any further.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            app::pickCompanyByName(this, QStringLiteral("txtCompany"), QStringLiteral("txtCode"));
            return true;
        }
    }
    // All other events and keys go to the base form's filter.
    return DescribedForm::eventFilter(watched, event);
}

void frmPhyExam::ShowResultEntry()
{
    // The final-result page itself, whatever the run's examination slot
    // holds: only its buffer reaches this sheet's save.
    if (platform::Form *page = platform::Forms::instance().formOrSayNotAvailable(QStringLiteral("frmExaminationA")))
        page->showModal();
}

bool frmPhyExam::isSavedPrinted(const QString &idNum, const QString &slip)
{
    // True when any result row has this ID No. and transaction number; used after a save to
    // confirm the row is stored.
    return !suite::currentUser()
                .SQLConnection()
                .query(QStringLiteral("SELECT IDNum FROM Vestrel.tbVestrelPEResult "
                                      "WHERE IDNum = ? AND TransNum = ?"),
                       {idNum, slip})
                .isEmpty();
}

bool frmPhyExam::SaveExamination()
{
    const QString idNum = controls::text(this, QStringLiteral("txtIDNum")).trimmed();
    // Without an ID No., nothing is encoded or sent.
    if (idNum.isEmpty()) {
        platform::msgBox(kNotSaved + QStringLiteral("\nThere is no ID No.: open the examinee's request first."),
                         platform::MsgButtons::OK, platform::MsgIcon::Information, QStringLiteral("Message"));
        return false;
    }
    QString heading = kNotSaved, reason;
    try {
        // encodeTexts runs every codec, so the final-result buffer and colourDefective are read at
        // this moment.
        const QStringList values = codec().encodeTexts({this});
        app::saveResult(suite::currentUser().SQLConnection(), this, QStringLiteral("VESTREL..spVes_SavePEResult"),
                        values);
        // The save counts only if the row then reads back under the ID No. and the stored slip. A
        // save that returns without leaving a row falls through to the failure message.
        if (isSavedPrinted(idNum, app::storedSlipOf(this)))
            return true;
        reason = QStringLiteral("The examination of ID No. %1 is not in the store after the save.").arg(idNum);
    } catch (const platform::DbError &e) {
        reason = e.message();
        // The entries are not at fault: the reason says to open the result again.
        if (e.kind() == platform::DbError::Kind::ChangedElsewhere)
            heading = QStringLiteral("Data not saved.");
        // When the row may already be stored, the "not saved" heading is dropped and only the
        // database's message shows.
        if (e.mayHaveStored())
            heading.clear();
    }
    // For example, a missing row shows "Data not saved.. pls check entries." above the reason,
    // while a ChangedElsewhere error shows "Data not saved." above it.
    platform::msgBox(heading.isEmpty() ? reason : heading + QLatin1Char('\n') + reason, platform::MsgButtons::OK, platform::MsgIcon::Information,
                     QStringLiteral("Message"));
    return false;
}

void frmPhyExam::Save()
{
    if (!SaveExamination())
        return;  // the sheet stays with its entries
    // Success closes the sheet, which clears the buffer through onUnload.
    platform::msgBox(QStringLiteral("Data successfully saved."), platform::MsgButtons::OK,
                     platform::MsgIcon::Information, QStringLiteral("Message"));
    unload();
}

void frmPhyExam::SaveAndPrint()
{
    // The wait cursor covers the save, including any failure message it shows, and is restored
    // before the report.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = SaveExamination();
    QApplication::restoreOverrideCursor();
    if (!saved)
        return;
    QString database = QStringLiteral("VesTrel");
    const QString idNum = controls::text(this, QStringLiteral("txtIDNum")).trimmed();
    // The report gets "0", the ID No. and the stored slip, the same pair the save was checked
    // under.
    if (ModFunc_PrepareReport(database, programFolder() + QStringLiteral("\\LocalForm.rpt"),
                              {QStringLiteral("0"), idNum, app::storedSlipOf(this)}))
        ModFunc_ShowReport(false, QStringLiteral("Report Generation"), false);
    // The sheet closes after a successful save whether or not the report could be prepared.
    unload();
}

void frmPhyExam::onUnload()
{
    // Runs on every close, saved or cancelled, so a later opening does not start with this
    // examination's final result.
    clearFinalResultBuffer();
}

}  // namespace general_exam
