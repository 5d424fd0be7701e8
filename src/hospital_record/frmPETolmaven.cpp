/*
 * Runs the hospital-edition medical examination window: three tabs of history, physical findings
 * and X-ray/ECG/laboratory results, backed by three text records. The codec joins the three
 * records' stored columns under the prefixes history., exam. and others. into one value list. That
 * list is decoded into the window on the first activation and encoded back into the records on
 * save. Loading happens in two steps: onLoad sets the date, fills the item grids and arms a flag,
 * and the first onActivate then reads the stored rows and the patient's particulars. A save writes
 * all three records and two patient updates in one transaction. It is named so that a save which
 * committed unseen is recognised and not stored twice.
 */
#include "hospital_record/frmPETolmaven.h"

#include "app/ExamKey.h"

#include <QDate>
#include <QGuiApplication>

#include "app/ReportService.h"
#include "hospital_record/HospitalRecords.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "platform/fields/ItemGrid.h"
#include "suite/CurrentUser.h"

namespace hospital_record {

using namespace platform::fields;
using namespace platform::fields::describe;
namespace controls = platform::controls;

namespace {

// The three records, each under its column prefix in the window's field table.
struct Part {
    // prefix is joined directly to each member name, so it carries its own trailing dot.
    const char *prefix;
    const app::TextRecordDef &(*definition)();
};
// This order is binding. The codec's column list, loadRecord's index i and SaveExamination's
// running index all walk these three parts in it, so value n of the encoded list lands on member n
// of the joined list.
const Part kParts[] = {{"history.", &clsMedHistTVN}, {"exam.", &clsPhyExamTVN}, {"others.", &clsPhyExamTVNOthers}};

// Returns the members with the prefix joined on, in the same order. For example, "exam." with
// {"Height"} gives {"exam.Height"}.
QStringList prefixed(const char *prefix, const QStringList &members)
{
    QStringList out;
    for (const QString &m : members)
        out << QString::fromLatin1(prefix) + m;
    return out;
}

// Counts from 1 up to and including count. For example, ("Result", 3) gives Result1, Result2,
// Result3, and zero or a negative count gives an empty list.
QStringList numbered(const char *prefix, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QString::fromLatin1(prefix) + QString::number(i);
    return out;
}

// A stored text as typed.
Node typed(const QString &name, const QString &caption, const QString &column, int maxLength = 0)
{
    return text(name, caption, column, maxLength).asTyped();
}

Node typedMemo(const QString &name, const QString &caption, const QString &column, int maxLength = 0)
{
    return memo(name, caption, column, maxLength).asTyped();
}

// An acuity block under its heading: OD and OS columns, uncorrected above corrected.
Node acuity(const QString &caption, const char *box, const char *stored)
{
    // Box names and stored columns are listed in the same order (1, 3, 2, 4), so each box pairs
    // with the column of the same number. For example, for Far Vision, txtFar3 goes to
    // exam.FarVision3. Every box is limited to 10 characters.
    auto b = [&](int n) { return QString::fromLatin1(box) + QString::number(n); };
    auto c = [&](int n) { return QStringLiteral("exam.%1%2").arg(QString::fromLatin1(stored)).arg(n); };
    return column({heading(caption), boxGrid(QString(), {"OD", "OS"}, {"Uncorrected", "Corrected"},
                                             {b(1), b(3), b(2), b(4)}, {c(1), c(3), c(2), c(4)})
                                         .limit(10)
                                         .asTyped()});
}

FormDescription build()
{
    const Node patient = frame(
        "Patient's Name",
        {grid(3, {text("txtSname", "Last Name", QString(), 30).locked().shows(20),
                  text("txtFname", "First Name", QString(), 30).locked(),
                  text("txtMname", "Middle Name", QString(), 30).locked(), text("txtSex", "Sex", QString(), 15).locked(),
                  text("txtAge", "Age", QString(), 15).locked(), text("txtCivilStatus", "Civil Status", QString(), 15).locked(),
                  text("txtTelNum", "Tel. Number", QString(), 15),
                  text("txtOccupation", "Occupation/Positon", QString(), 15)})});
    // The one ID box is stored as history.IDNum and also in exam.IDNum and others.IDNum, so all
    // three records carry the same ID. ReadBack::Never keeps decoding from overwriting the ID on
    // the window.
    const Node hospital = frame(
        "Hospital Information",
        {grid(2, {text("txtIDNum", "ID No.", "history.IDNum", 15).locked().readBack(ReadBack::Never)
                      .alsoStoredIn({"exam.IDNum", "others.IDNum"}),
                  text("txtContNo", "Control No.").locked(), text("txtHospNo", "Hospital No.", QString(), 15).locked(),
                  text("txtTransNo", "Transaction No.").locked(),
                  date("dtExamDate", "Examination Date:", "others.ExamDate").readBack(ReadBack::DateOrKeep)})});
    // The examiner's name is stored in others.MedicalExamineer. txtECode, the department-head
    // boxes and txtHCode have no column here.
    const Node doctors = row({typed("txtExaminer", "Medical Examiner", "others.MedicalExamineer").locked().shows(24),
                              button("cmdExaminer", "...", "pickDoctor", {"txtECode", "txtExaminer"}),
                              text("txtECode", QString()).locked(),
                              text("txtDeptHead", "Department Head").locked().shows(24), button("cmdDeptHead", "..."),
                              text("txtHCode", QString()).locked()});

    // grdDetails lists the items of Vestrel.tbFileMedHistory and answers each one yes or no into
    // history.Result1 to history.Result30, in item order.
    const Node history = tab(
        "I. Medical History",
        {heading(" Has applicant suffered from, or been told he had, any of the following conditions:"),
         row({column({itemGrid("grdDetails", "Vestrel.tbFileMedHistory", {"", "", "Description"}, 2, 1,
                               prefixed("history.", numbered("Result", 30)))
                           .answeredYesNo()}),
              column({label("Double-click on the item you want to tag (Yes/No)"), label("or Press Y forYes and N for No."),
                      typedMemo("txtMedHistoryOthers", "Others : (Specify)", "history.Others").locked(),
                      text("txtEmployer", "Name Of Employer :", QString(), 15), stretch()})})});

    // The four box names and the four columns must stay in the same order, upper right, upper
    // left, lower right, lower left, because they pair by position.
    QStringList teethColumns = {"exam.DentalUpR", "exam.DentalUpL", "exam.DentalLowR", "exam.DentalLowL"};
    Node teeth = describe::teeth("fraDental", {"txtUpperR", "txtUpperL", "txtLowerR", "txtLowerL"}, teethColumns,
                                 "Legend :   Denture - d   Capped - c   Filled - f   Root Fragmented - r   "
                                 "Carious - v   Missing - x")
                     .headed({"UPPER", "LOWER"})
                     .leftHalvesFromOuterEnd();
    // The findings list stands whole beside the rest of the examination, so
    // no row and no item name is out of sight while a finding is typed.
    const Node examination = tab(
        "II. Physical Examination",
        {row({heading(" PHYSICAL EXAMINATION - to be completed by examining physician"),
              label("Click column to edit findings")}),
         row({column({grid(3, {typed("txtHt", "Height :", "exam.Height", 10), typed("txtWt", "Weight :", "exam.Weight", 10),
                               typed("txtBP", "B.P :", "exam.BP", 10), typed("txtPulse", "Pulse :", "exam.Pulse", 10),
                               typed("txtResp", "Respiration :", "exam.Respiration", 10),
                               typed("txtBodyBuilt", "Body Built:", "exam.BodyBuilt", 20)}),
                       row({frame("Visual Acuity", {row({acuity("Far Vision", "txtFar", "FarVision"),
                                                         acuity("Near Vision", "txtNear", "NearVision")})}),
                            grid(1, {typed("txtColorVision", "Color Vision", "exam.ColorVision", 15),
                                     typed("txtHearingAD", "Hearing  A.D.:", "exam.HearingAD", 10),
                                     typed("txtHearingAS", "A.S.:", "exam.HearingAS", 10),
                                     typed("txtSpeechClarity", "Clarity of Speech", "exam.SpeechClarity", 15)})}),
                       teeth, typed("txtFindings", "Findings", "exam.Findings", 80),
                       typed("txtDentalFindings", "Dental Findings", "exam.DentalFindings", 50), stretch()}),
              column({itemGrid("grdFindings", "Vestrel.tbFileFindings", {"", "Description", "Normal"}, 1, 2,
                               prefixed("exam.", numbered("Result", 18)))
                          .cellEditor("txtEntry", 20, "txtFindings")
                          .itemDefaults("Results")
                          .shownWhole(),
                      stretch()})})});

    // Twelve result columns back grdExams: ResultA, ResultA1, ResultA2, and then ResultB to
    // ResultJ. Its cell editor txtEntry2 allows 50 characters.
    const Node others = tab(
        "III. X-Ray, ECG and Laboratory",
        {heading(" X-Ray, ECG AND LABORATORY EXAMINATION REPORT"),
         row({itemGrid("grdExams", "Vestrel.tbFileOthers", {"", "Description", "Findings"}, 1, 2,
                       prefixed("others.", {"ResultA", "ResultA1", "ResultA2", "ResultB", "ResultC", "ResultD",
                                            "ResultE", "ResultF", "ResultG", "ResultH", "ResultI", "ResultJ"}))
                  .cellEditor("txtEntry2", 50),
              column({typedMemo("txtIIIOthers", "OTHERS :", "others.Others", 100),
                      typedMemo("txtIIIREmarks", "REMARKS / RECOMMENDATIONS", "others.Remarks", 100),
                      typedMemo("txtIIIRecommendations", "MEDICAL RECOMMENDATION", "others.Recommendation", 100)})})});

    // The only reaction ties grdDetails to the Others memo, which the description itself locks.
    // Its 30 and "Y" are passed as they stand.
    FormDescription d{QStringLiteral("frmPETolmaven"),
                      QStringLiteral("Medical Examination Record"),
                      {row({patient, hospital}), doctors, tabs("ssTab", {history, examination, others}),
                       row({stretch(), button("cmdSavePrint", "Save/&Print"), button("cmdSave", "&Save"),
                            button("cmdExit", "&Exit")})},
                      {{Reaction::UnlockOnFocusWhileAnswer, "grdDetails", {}, {"txtMedHistoryOthers"}, 30, "Y"}}};
    d.width = 1300;
    d.height = 720;
    return d;
}

void tell(const QString &text, platform::MsgIcon icon)
{
    platform::msgBox(text, platform::MsgButtons::OK, icon, QStringLiteral("Message"));
}

}  // namespace

const FormDescription &frmPETolmaven::description()
{
    // Built once on the first call; codec() and every window use this same instance.
    static const FormDescription d = build();
    return d;
}

const FormCodec &frmPETolmaven::codec()
{
    // Built once, after the description it refers to. The columns are the three records' saved
    // members, prefixed and joined in kParts order.
    static const FormCodec c = [] {
        QStringList columns;
        for (const Part &p : kParts)
            columns << prefixed(p.prefix, p.definition().saved);
        return FormCodec(columns, {&description()});
    }();
    return c;
}

// Each record is bound to its definition. The tab is set to index 1, so the window opens on "II.
// Physical Examination".
frmPETolmaven::frmPETolmaven()
    : DescribedForm(description()), m_history(clsMedHistTVN()), m_exam(clsPhyExamTVN()), m_others(clsPhyExamTVNOthers())
{
    onClicked("cmdSave", &frmPETolmaven::Save);
    onClicked("cmdSavePrint", &frmPETolmaven::SavePrint);
    onClicked("cmdExit", [this] { unload(); });
    if (auto *tabs = findChild<QTabWidget *>(QStringLiteral("ssTab")))
        tabs->setCurrentIndex(1);
}

void frmPETolmaven::onLoad()
{
    // The date is set to today before any record is read, so it stays today's unless a stored
    // others.ExamDate replaces it.
    controls::setValue(this, QStringLiteral("dtExamDate"), QDate::currentDate());
    // This arms onActivate's one-time read, so the stored record is loaded on the first activation
    // after load and not here.
    m_loadFlag = true;
    try {
        fillItemGrids(this, suite::currentUser().SQLConnection());
    } catch (const platform::DbError &e) {
        // A failed grid fill is only reported. The window stays open and onActivate still loads
        // the record.
        tell(QStringLiteral("The examination lists could not be read: %1").arg(e.message()), platform::MsgIcon::Critical);
    }
}

void frmPETolmaven::onActivate()
{
    // Only the first activation reads: later ones (a pick list or the report
    // viewer closing) keep what is on the window.
    if (!m_loadFlag)
        return;
    m_loadFlag = false;
    // The ID is read at activation, so whatever the ID box holds by then is the ID used for the
    // load.
    const QString idNum = controls::text(this, QStringLiteral("txtIDNum")).trimmed();
    try {
        loadRecord(idNum);
        // The particulars are read after the record, so the six boxes they fill take the master
        // data over anything decoded.
        Load_MasterPatientInformation(idNum);
    } catch (const platform::DbError &e) {
        tell(QStringLiteral("The record of ID No. %1 could not be read: %2").arg(idNum, e.message()),
             platform::MsgIcon::Critical);
    }
    // This runs even if loading failed. The tooltip shows the whole findings text, which the box
    // may show only in part.
    QWidget *findings = controls::require(this, QStringLiteral("txtFindings"));
    findings->setToolTip(controls::text(this, QStringLiteral("txtFindings")));
}

void frmPETolmaven::loadRecord(const QString &idNum)
{
    // A record without a stored row leaves the window as its load left it.
    QVariantMap stored;
    // Records are searched by ID and request slip. Keys are prefixed, so members shared by two
    // records, such as IDNum, do not collide.
    app::TextRecord *records[] = {&m_history, &m_exam, &m_others};
    const QString slip = app::requestSlipOf(this);
    for (int i = 0; i < 3; ++i) {
        if (!records[i]->Search_Data(idNum, slip))
            continue;
        for (const QString &member : kParts[i].definition().saved)
            stored.insert(QString::fromLatin1(kParts[i].prefix) + member, records[i]->get(member));
    }
    // Decoding is done once, with the joined map of every record that was found.
    codec().decode({this}, StoredRow::fromMap(stored));
}

void frmPETolmaven::Load_MasterPatientInformation(const QString &idNum)
{
    const platform::Recordset rs =
        suite::currentUser().SQLConnection().call(QStringLiteral("Vestrel..spVes_LoadMasterPatientInformation"),
                                                  {idNum, app::requestSlipOf(this)});
    // With no row, the six particular boxes keep their current text.
    if (rs.recordCount() <= 0)
        return;
    const struct {
        const char *column, *box;
    } boxes[] = {{"Sex", "txtSex"},         {"Age", "txtAge"},           {"CivilStatus", "txtCivilStatus"},
                 {"TelNumber", "txtTelNum"}, {"Occupation", "txtOccupation"}, {"Employer", "txtEmployer"}};
    for (const auto &b : boxes)
        controls::setText(this, QString::fromLatin1(b.box), rs.text(QString::fromLatin1(b.column)));
}

bool frmPETolmaven::SaveExamination()
{
    const QString idNum = controls::text(this, QStringLiteral("txtIDNum")).trimmed();
    if (idNum.isEmpty()) {
        tell(QStringLiteral("There is no ID No.: open the examinee's request first. Nothing was saved."),
             platform::MsgIcon::Exclamation);
        return false;
    }
    // The ID check comes first, so an empty ID shows its message without the wait cursor.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on every return and on any exception, so each early
    // return below needs no restore of its own.
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;

    // The encoded list follows the codec's columns, and the running index at hands each value to
    // the next member of the current record in kParts order.
    const QStringList values = codec().encodeTexts({this});
    app::TextRecord *records[] = {&m_history, &m_exam, &m_others};
    int at = 0;
    for (int i = 0; i < 3; ++i)
        for (const QString &member : kParts[i].definition().saved)
            records[i]->set(member, values.at(at++));

    // The three records and the patient's particulars are stored together or not at all.
    // A refusal is shown once the transaction is rolled back, so no other
    // workstation waits for this one's locks while the message is up. The
    // transaction's start too may fail (another workstation holds the write
    // lock): it is told like any other refusal, and the entries stay.
    platform::Database &db = suite::currentUser().SQLConnection();
    // A save that does not commit leaves each record at the revision it opened.
    QStringList opened;
    // The revisions are recorded before anything is stored, so a refused save can put each record
    // back at the revision it opened with.
    for (app::TextRecord *record : records) {
        opened << record->revision();
        record->setRequestSlip(app::requestSlipOf(this));
    }
    const platform::SaveName name = app::examinationSave(this);
    QString refused;
    try {
        // This window's own save, cut at its commit and stored after all, is
        // the save: the records take the revisions it stored, nothing is
        // stored again.
        if (db.learnBeforeSave(name) == platform::Database::EarlierSave::Stored) {
            for (app::TextRecord *record : records)
                record->noteStored();
            tell(QStringLiteral("Data successfully saved."), platform::MsgIcon::Information);
            return true;
        }
        // The transaction starts only after the earlier-save check. If it is left uncommitted, it
        // is rolled back when the try block ends, before the refusal is shown.
        platform::Transaction tx(db);
        for (app::TextRecord *record : records)
            if (!record->Save_Data(&refused))
                break;
        if (refused.isEmpty()) {
            db.exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET TelNum = ?, Occupation = ? WHERE HospNum = ?"),
                    {controls::text(this, QStringLiteral("txtTelNum")).trimmed(),
                     controls::text(this, QStringLiteral("txtOccupation")).trimmed(),
                     controls::text(this, QStringLiteral("txtHospNo")).trimmed()});
            // Walk-ins share the ID number "WALKIN": the hospital number and the slip tell their requests apart.
            const QString slip = app::storedSlipOf(this);
            // When the slip is empty, the condition (? = '' OR RefNum = ?) matches every request
            // of that ID and hospital number. With slip "R12" only RefNum R12 is updated.
            db.exec(QStringLiteral("UPDATE Vestrel.tbVestrelRequest SET Employer = ? WHERE IDNum = ? AND HospNum = ? "
                                   "AND (? = '' OR RefNum = ?)"),
                    {controls::text(this, QStringLiteral("txtEmployer")).trimmed(), idNum,
                     controls::text(this, QStringLiteral("txtHospNo")).trimmed(), slip, slip});
            // The save name is written inside the transaction, so it commits together with the
            // data. That is what learnBeforeSave finds when a commit was cut off unseen.
            db.nameSave(name);
            tx.commit();
        }
    } catch (const platform::DbError &e) {
        // The prefix matches the records' own error prefix, so every refusal reads the same way.
        refused = platform::saveRefusal(QStringLiteral("error : "), e);
    }
    if (!refused.isEmpty()) {
        // Every record is restored, including any that were stored before the refusal, because the
        // rollback undid those stores too.
        for (int i = 0; i < 3; ++i)
            records[i]->setRevision(opened.at(i));
        tell(refused, platform::MsgIcon::Critical);
        return false;
    }
    tell(QStringLiteral("Data successfully saved."), platform::MsgIcon::Information);
    return true;
}

void frmPETolmaven::Save()
{
    // The result is ignored because SaveExamination shows its own message either way.
    SaveExamination();  // the window stays open either way
}

void frmPETolmaven::SavePrint()
{
    // A failed save prints nothing, and unlike the general sheet this window stays open after
    // printing.
    if (!SaveExamination())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString database = QStringLiteral("VesTrel");
    // The report takes the trimmed ID and the stored slip. The wait cursor is restored before the
    // viewer opens.
    const QVariantList parameters{controls::text(this, QStringLiteral("txtIDNum")).trimmed(), app::storedSlipOf(this)};
    const bool prepared =
        ModFunc_PrepareReport(database, programFolder() + QStringLiteral("\\PhysicalExamTVN.rpt"), parameters);
    QGuiApplication::restoreOverrideCursor();
    if (prepared)
        ModFunc_ShowReport(false, QStringLiteral("Report Generation"), false);
}

}  // namespace hospital_record
