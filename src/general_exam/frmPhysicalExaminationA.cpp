/*
 * Builds the general pre-employment / annual examination sheet from one static description and
 * wires its four buttons. A save encodes this sheet and its result companion into one list of
 * texts and stores it with a single procedure call. The type option chooses which remark frames of
 * the companion are shown. Saving is refused when there is no ID No. or when the database raises
 * an error. After a save the sheet unloads, and unloading also unloads the companion, so its
 * entries never carry over to the next examinee.
 */
#include "general_exam/frmPhysicalExaminationA.h"

#include <QApplication>
#include <QPushButton>

#include "app/ExamKey.h"
#include "app/ModFunc.h"
#include "app/ReportService.h"
#include "general_exam/GeneralExamRecord.h"
#include "general_exam/SheetParts.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "suite/CurrentUser.h"

namespace general_exam {

using namespace platform::fields;
using namespace platform::fields::describe;
namespace controls = platform::controls;

// Built once on the first call and returned by reference, so every sheet shares the same
// description.
const FormDescription &frmPhysicalExaminationA::description()
{
    // txtTransNo, txtCode and cmdCompany are hidden, and the company boxes are locked and filled
    // from an inquiry grid. The type option starts on Annual PE (element 0, stored "A"), and any
    // other stored value reads back as Pre-employment ("P", element 1).
    static const FormDescription d{
        "frmPhysicalExaminationA",
        "Pre-Employement / Annual Physical Examination Entry",
        {
            row({
                patientNameFrame(),
                frame("Hospital Information",
                      {grid(2, {text("txtHospNo", "Hospital No.", "HospNum", 15).locked(),
                                text("txtContNo", "Control No.", "ControlNum").locked(),
                                text("txtIDNum", "ID No.", "IDNum", 15).locked(),
                                text("txtTransNo", "Transaction No.").locked().hide(),
                                date("dtExamDate", "Examination Date:", "ExamDate")
                                    .readBack(ReadBack::NowWhenNull)
                                    .startsOn(QDate(2003, 9, 16))})}),
            }),
            row({
                text("txtCompany", "Company Name").locked().fromInquiry("grid:7"),
                text("txtCode", "", "", 15).locked().hide().fromInquiry("grid:6"),
                button("cmdCompany", "...", "pickCompany", {"txtCode", "txtCompany"}).hide(),
                options("optType", "", "Type", {{0, "Annual PE", "A"}, {1, "Pre-employment", "P"}})
                    .preset(0)
                    .otherwise("P")
                    .otherwiseElement(1),
            }),
            frame("HISTORY",
                  {grid(1, {text("txtComplaints", "Chief Complains/Symptoms", "Complaints"),
                            text("txtPast", "Past Medical History", "PastHistory"),
                            text("txtFamily", "Family History", "FamilyHistory"),
                            text("txtPersonal", "Personal/Society and Smoking History", "PersonalHistory"),
                            text("txtLMP", "LMP", "LMP"), text("txtOB", "OB-Maternal History", "OBHistory"),
                            text("txtOthers", "OTHERS", "Others")})}),
            frame("VITAL SIGNS", {grid(5, {text("txtHt", "Height :", "Height", 8), text("txtWt", "Weight :", "Weight", 5),
                                           text("txtBP", "Blood Pressure :", "BP", 6),
                                           text("txtTemperature", "Temperature :", "Temperature", 6),
                                           text("txtPulse", "Pulse Rate :", "PulseRate", 6)})}),
            row({
                frame("OPTHALMOLOGICAL EXAMINATION",
                      {heading("VISUAL ACUITY"),
                       grid(2, {text("txtVisualOD", "OD", "VisualOD"), text("txtVisualOS", "OS", "VisualOS")}),
                       heading("REFRACTION"),
                       grid(4, {text("txtRefOD", "OD", "RefractionOD"), text("txtRefOS", "OS", "RefractionOS"),
                                text("txtRefPD", "PD", "RefractionPD"), text("txtRefAdds", "mm  ADDS", "RefractionADDS")})}),
                frame("OTOSCOPY", {grid(1, {text("txtAD", "AD", "HearAD"), text("txtAS", "AS", "HearAS")})}),
            }),
            row({button("cmdNext", "&Result Entry"), stretch(), button("cmdSave", "&Save and Exit"),
                 button("cmdPrint", "Save and &Print"), button("cmdCancel", "&Cancel")}),
        },
        {},
        900,
        0,
    };
    return d;
}

// Only the four bottom buttons are wired. Cancel unloads the sheet without saving, and onUnload
// then takes the companion with it.
frmPhysicalExaminationA::frmPhysicalExaminationA() : DescribedForm(description())
{
    onClicked("cmdNext", &frmPhysicalExaminationA::ShowResultEntry);
    onClicked("cmdSave", &frmPhysicalExaminationA::SaveAndExit);
    onClicked("cmdPrint", &frmPhysicalExaminationA::SaveAndPrint);
    onClicked("cmdCancel", [this] { unload(); });
}

void frmPhysicalExaminationA::ShowResultEntry()
{
    platform::Form *companion = resultCompanion();
    // optType_0 is the Annual PE element. An annual examination shows only fraAnnualPE, and a
    // pre-employment one shows fraPreemployment and fraRemarks, the frames named in
    // frmResultEntry's description.
    const bool annual = controls::value(this, QStringLiteral("optType_0")).toBool();
    controls::setVisible(companion, QStringLiteral("fraPreemployment"), !annual);
    controls::setVisible(companion, QStringLiteral("fraRemarks"), !annual);
    controls::setVisible(companion, QStringLiteral("fraAnnualPE"), annual);
    companion->showModal();
}

bool frmPhysicalExaminationA::SaveExamination()
{
    // This runs before any database work. Because the text is trimmed, an ID box holding only
    // spaces counts as empty.
    if (controls::text(this, QStringLiteral("txtIDNum")).trimmed().isEmpty()) {
        platform::msgBox(QStringLiteral("There is no ID No.: open the examinee's request first. Nothing was saved."),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation, QStringLiteral("Message"));
        return false;
    }
    try {
        // The companion is read even if it was never opened, so its blank boxes are sent as they
        // stand. A DbError from encoding or from the save call ends in the catch below, and
        // nothing is reported as saved.
        const QStringList values = generalExamCodec().encodeTexts({this, resultCompanion()});
        app::saveResult(suite::currentUser().SQLConnection(), this,
                        QStringLiteral("VESTREL..spVes_SavePhysicalExamination"), values);
    } catch (const platform::DbError &e) {
        platform::msgBox(platform::saveRefusal(QStringLiteral("Data NOT saved: "), e), platform::MsgButtons::OK,
                         platform::MsgIcon::Critical, QStringLiteral("Message"));
        return false;
    }
    return true;
}

void frmPhysicalExaminationA::SaveAndExit()
{
    // The success message and the unload come only after a save that returned true.
    if (!SaveExamination())
        return;  // both windows stay, with every entry
    platform::msgBox(QStringLiteral("Data successfully saved."), platform::MsgButtons::OK, platform::MsgIcon::Information,
                     QStringLiteral("Message"));
    unload();  // the companion goes with it
}

void frmPhysicalExaminationA::SaveAndPrint()
{
    // The wait cursor covers only the save, and it is restored before the saved result is checked.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = SaveExamination();
    QApplication::restoreOverrideCursor();
    if (!saved)
        return;  // both windows stay, with every entry; nothing prints
    QString database = QStringLiteral("VesTrel");
    const QString idNum = controls::text(this, QStringLiteral("txtIDNum")).trimmed();
    // The report takes "0", the trimmed ID No. and the stored slip. The sheet unloads whether or
    // not the report could be prepared, but only after a successful save.
    if (ModFunc_PrepareReport(database, programFolder() + QStringLiteral("\\GeneralForm.rpt"),
                              {QStringLiteral("0"), idNum, app::storedSlipOf(this)}))
        ModFunc_ShowReport(false, QStringLiteral("Report Generation"), false);
    unload();
}

void frmPhysicalExaminationA::onUnload()
{
    // Kept loaded, the companion's entries would go out with the next examinee's save.
    if (platform::Form *companion = platform::Forms::instance().existing(kCompanionName))
        companion->unload();
}

}  // namespace general_exam
