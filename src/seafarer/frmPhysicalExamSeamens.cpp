/*
 * Builds page 1 of the seafarer examination from one static form description and adds the
 * behaviour the description cannot hold. The constructor wires the buttons and Timer1, then finds
 * the height, weight and BMI boxes by object name. It also watches their keys and text. Any edit
 * to height or weight recomputes the BMI through heightOrWeightChanged and ComputeBMI. Save and
 * print go through the replaceable physicalExamActions() hooks. The medical history window and the
 * result companion are opened from here, and on unload this page closes the companion with it.
 */
#include "seafarer/frmPhysicalExamSeamens.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>

#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/fields/FormBuilder.h"
#include "seafarer/PhysicalExamRecord.h"
#include "seafarer/Picture.h"

namespace seafarer {

using namespace platform::fields;

// A function-local static, so the one shared set of hooks exists from the first call on; the save
// and print code fills its members, and the buttons read them each time they are clicked.
PhysicalExamActions &physicalExamActions()
{
    static PhysicalExamActions actions;
    return actions;
}

namespace {

using namespace platform::fields::describe;

// A number typed in the user's locale; a trailing decimal point counts as
// a number still being typed.
bool readNumber(const QString &text, double *out)
{
    // The text is trimmed first, so "172 " reads as 172. If the first reading fails and the text
    // ends with the locale's decimal point, as in "172." while typing, it is read again as
    // "172.0".
    const QString t = text.trimmed();
    bool ok = false;
    *out = QLocale().toDouble(t, &ok);
    if (!ok && t.endsWith(QLocale().decimalPoint()))
        *out = QLocale().toDouble(t + QLatin1Char('0'), &ok);
    return ok;
}

// A pair of answers in a frame of its own, stored as `first` and `second`.
Node pair(const QString &title, const QString &base, const QString &column, const QString &first,
          const QString &firstCode, const QString &second, const QString &secondCode, int preset)
{
    // Wraps the two-answer option group in a frame captioned by `title`, using item 0 for the
    // first answer and item 1 for the second; `preset` is the item index handed to preset().
    return frame(title, {options(base, QString(), column, {Item{0, first, firstCode}, Item{1, second, secondCode}})
                             .preset(preset)
                             .otherwise(secondCode)});
}

// The two boxes are named "txt" plus their column, so acuity("OD 20/", "UFarOD", "CFarOD", 6, 6)
// gives txtUFarOD and txtCFarOD; each limit is passed with its own box.
Node acuity(const QString &caption, const QString &uncorrected, const QString &corrected, int uncorrectedLimit,
            int correctedLimit)
{
    return cells(caption, text(QStringLiteral("txt") + uncorrected, QString(), uncorrected, uncorrectedLimit),
                 text(QStringLiteral("txt") + corrected, QString(), corrected, correctedLimit));
}

// Yields one finding row per entry of systemRows(), in that order, each with the Yes/No items,
// item 0 preset and "N" passed to otherwise().
QList<Node> systemicRows()
{
    QList<Node> rows;
    for (const SystemRow &row : systemRows())
        rows << finding(row.caption, row.group, row.column, yesNoItems(), row.box, row.findingsColumn)
                    .preset(0)
                    .otherwise(QStringLiteral("N"));
    return rows;
}

}  // namespace

const FormDescription &frmPhysicalExamSeamens::description()
{
    // Built once, on the first call, and shared by every window of this form. The control names
    // given here are the ones the constructor looks up with findChild, so they must stay in step.
    static const FormDescription d{
        "frmPhysicalExamSeamens",
        "Physical Examination - Result Entry",
        {
            row({frame("Patient Name",
                       {grid(3, {text("txtSname", "Last Name ", "Lastname", 30).locked(),
                                 text("txtFname", "First Name  ", "Firstname", 30).locked(),
                                 text("txtMname", "Middle Name ", "Middlename", 30).locked()})}),
                 frame("Hospital Information",
                       {grid(2, {text("txtHospNo", "Patient ID", "HospNum", 15).locked(),
                                 text("txtIDNum", "Registration#", "idnum", 15).locked(),
                                 text("txtTransNo", "Transaction No.").locked(), text("txtRequestNo", "Request No.", "RequestNo", 8)})})}),
            tabs("SSTab1",
                 {tab("Physical Examination",
                      {row({column({frame("Vital Signs",
                                          {grid(2, {text("txtHt", "Height (cm)", "Height", 8),
                                                    text("txtWt", "Weight (kg)", "Weight", 5),
                                                    text("txtPulse", "PULSE", "Pulse", 6),
                                                    text("txtResp", "Respiration", "Respiration", 6)}),
                                           grid(1, {options("optRhythm", "Rhythm", "Rhythm",
                                                            {Item{1, "Normal", "N"}, Item{0, "Abnormal", "Y"}})
                                                        .preset(1)
                                                        .otherwise("N")
                                                        .otherwiseElement(1)}),
                                           label("Blood Pressure"),
                                           grid(2, {text("txtBP", "Systolic :", "BP", 6).printed({"Blood pressure systolic"}),
                                                    text("txtBPDiastolic", "Diastolic :", "BP_Diastolic", 6)
                                                        .printed({"Blood pressure diastolic"}),
                                                    // The whole index shows (15 significant digits).
                                                    text("txtBMI", "BMI", "BMI").locked().shows(16).printed({"Body mass index"}),
                                                    text("txtBuilt", "Body Built :", "Built", 6)})}),
                                    pair("ID Checked", "optIDChecked", "IDChecked", "Yes", "Y", "No", "N", 0),
                                    frame("Previous Hospitalization && Operations",
                                          {memo("txtPrevHospExam", "", "PrevHospExam")})}),
                            column({frame("Visual Acuity",
                                          {grid(1, {heading("Far Vision"), acuity("OD 20/", "UFarOD", "CFarOD", 6, 6),
                                                    acuity("OS 20/", "UFarOS", "CFarOS", 6, 6), heading("Near Vision"),
                                                    acuity("OD J/", "UNearOD", "CNearOD", 6, 6),
                                                    acuity("OS J/", "UNearOS", "CNearOS", 3, 6)})
                                               .headed({"", "Uncorrected", "Corrected"})}),
                                    row({pair("ISHIHARA", "optColor", "Vision", "Adequate", "A", "Defective", "D", 0),
                                         pair("Use of glasses", "optGlasses", "Glasses", "Yes", "Y", "No", "N", 1)}),
                                    frame("Hearing by Audiometry",
                                          {grid(1, {cells("Right Ear",
                                                          options("optHearingRight", "", "RightEar",
                                                                  {Item{0, "Adequate", "A"}, Item{1, "Inadequate", "I"}})
                                                              .preset(0)
                                                              .otherwise("I"),
                                                          text("txtRTest", "", "RTest", 3)),
                                                    cells("Left Ear",
                                                          options("optHearingLeft", "", "LeftEar",
                                                                  {Item{0, "Adequate", "A"}, Item{1, "Inadequate", "I"}})
                                                              .preset(0)
                                                              .otherwise("I"),
                                                          text("txtLTest", "", "LTest", 3))})}),
                                    row({pair("w/ Hearing Aid", "optHearingAid", "HearingAid", "Yes", "Y", "No", "N", 1),
                                         pair("Clarity of Speech", "optSpeech", "Speech", "Adequate", "A", "Defective", "D",
                                              0)}),
                                    stretch()}),
                            frame("Systemic Examination", {grid(1, systemicRows()).headed({"", "Normal", "Findings"})})}),
                       // Stored empty: the back is examined on the row "Back" (SPine).
                       constant("Back", QString()), constant("BackFind", QString())}),
                  tab("Dental, Vision && Audiometry",
                      {frame("Dental", {teethChart()}),
                       row({frame("OU", {grid(1, {acuity("Far OU 20/", "UFarOU", "CFarOU", 3, 3),
                                                  acuity("Near OU 20/", "UNearOU", "CNearOU", 3, 3)})
                                             .headed({"", "Uncorrected", "Corrected"})}),
                            frame("Hearing", {grid(2, {text("txtUHearAD", "AD 15/", "HearAD", 3),
                                                       text("txtCHearAS", "AS 15/", "HearAS", 3)})}),
                            stretch()}),
                       frame("Pure tone and audiometry",
                             {boxGrid("", {"500 HZ", "1000 HZ", "2000 HZ", "3000 HZ"}, {"Right", "Left"},
                                      {"txtR500", "txtR1000", "txtR2000", "txtR3000", "txtL500", "txtL1000", "txtL2000",
                                       "txtL3000"},
                                      {"R500", "R1000", "R2000", "R3000", "L500", "L1000", "L2000", "L3000"})
                                  .limit(3)}),
                       stretch()})}),
            row({button("cmdView", "&Medical History Entry"), button("cmdNext", "&Result Entry"), stretch(),
                 button("cmdSave", "&Save"), button("cmdPrint", "Save and &Print"), button("cmdPrintOnly", "Pri&nt"),
                 button("cmdCancel", "&Close")}),
        },
        {},
        1340,
        700,
    };
    return d;
}

frmPhysicalExamSeamens::frmPhysicalExamSeamens() : DescribedForm(description())
{
    // Adds the minimise and maximise buttons to whatever window flags the form already has.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    onClicked("cmdSave", &frmPhysicalExamSeamens::SaveExamination);
    onClicked("cmdPrint", &frmPhysicalExamSeamens::SaveAndPrint);
    onClicked("cmdPrintOnly", &frmPhysicalExamSeamens::PrintOnly);
    onClicked("cmdView", &frmPhysicalExamSeamens::ShowMedicalHistory);
    onClicked("cmdNext", &frmPhysicalExamSeamens::ShowResultEntry);
    // Close only unloads the form; onUnload then does the cleanup.
    onClicked("cmdCancel", [this] { unload(); });

    // Timer1 is created stopped. The handler stops it before it opens the result entry, so each
    // start gives one opening, 200 ms after the start.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_timer->stop();
        ShowResultEntry();
    });

    // These lookups depend on the names in description(); if a name changes, the pointer is null
    // and the loop below dereferences it.
    m_height = findChild<QLineEdit *>(QStringLiteral("txtHt"));
    m_weight = findChild<QLineEdit *>(QStringLiteral("txtWt"));
    m_bmi = findChild<QLineEdit *>(QStringLiteral("txtBMI"));
    // Both boxes get the key filter and the same change slot, so a change to either one recomputes
    // the BMI.
    for (QLineEdit *box : {m_height, m_weight}) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, &frmPhysicalExamSeamens::heightOrWeightChanged);
    }
}

void frmPhysicalExamSeamens::heightOrWeightChanged()
{
    // Only the emptiness of the text is tested here; ComputeBMI decides whether the text is a
    // number.
    if (m_height->text().isEmpty() || m_weight->text().isEmpty()) {
        m_bmi->clear();  // an emptied height or weight leaves no old BMI behind
        return;
    }
    ComputeBMI();
}

void frmPhysicalExamSeamens::ComputeBMI()
{
    double height = 0, weight = 0;
    // An unreadable height or weight empties all three boxes. Clearing them fires textChanged
    // again, which lands in the empty-box branch of heightOrWeightChanged and stops there.
    if (!readNumber(m_height->text(), &height) || !readNumber(m_weight->text(), &weight)) {
        m_height->clear();
        m_weight->clear();
        m_bmi->clear();
        return;
    }
    // A height in metres, zero or a typing slip gives no index rather than
    // an absurd one.
    if (height < kLowestHeightCm || weight <= 0) {
        m_bmi->clear();
        return;
    }
    // Example: 170 cm and 65 kg give 1.7 m, 1.7² = 2.89, and 65 / 2.89 shown to 15 significant
    // digits as 22.4913494809689.
    const double metres = height / 100.0;
    QString shown = QString::number(weight / (metres * metres), 'g', 15);
    // QString::number always writes '.', so it is swapped for the locale's decimal point to match
    // how readNumber reads typed numbers.
    shown.replace(QLatin1Char('.'), QLocale().decimalPoint());
    m_bmi->setText(shown);
    // Moves the view back to the start of the long number, so its leading digits stay visible in
    // the narrow box.
    m_bmi->setCursorPosition(0);
}

bool frmPhysicalExamSeamens::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the height and weight boxes are examined; every other event and widget
    // goes to the base filter.
    if (event->type() == QEvent::KeyPress && (watched == m_height || watched == m_weight)) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        // Only a single printable character is checked. Control keys such as Backspace, which have
        // a code below 32 or no text, pass through untouched.
        if (typed.size() == 1 && typed.at(0).unicode() >= 32) {
            static const QString allowed = QStringLiteral("0123456789%&'(.");
            // A character outside the allowed list beeps and is consumed, so it never reaches the
            // box.
            if (!allowed.contains(typed.at(0))) {
                QApplication::beep();
                return true;
            }
        }
    }
    return Form::eventFilter(watched, event);
}

void frmPhysicalExamSeamens::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape is routed through the Close button, so it ends in the same unload path as a
        // click.
        platform::controls::click(this, QStringLiteral("cmdCancel"));
        return;
    }
    Form::keyPressEvent(event);
}

void frmPhysicalExamSeamens::SaveExamination()
{
    // Until the save code sets the hook, the button does nothing.
    if (physicalExamActions().save)
        physicalExamActions().save(*this);
}

void frmPhysicalExamSeamens::SaveAndPrint()
{
    if (physicalExamActions().saveAndPrint)
        physicalExamActions().saveAndPrint(*this);
}

void frmPhysicalExamSeamens::PrintOnly()
{
    if (physicalExamActions().print)
        physicalExamActions().print(*this);
}

void frmPhysicalExamSeamens::ShowMedicalHistory()
{
    // The history window opens modal only when a form comes back; otherwise formOrSayNotAvailable
    // has already handled it.
    if (platform::Form *history = platform::Forms::instance().formOrSayNotAvailable(QStringLiteral("frmMedicalHistory")))
        history->showModal();
}

void frmPhysicalExamSeamens::ShowResultEntry()
{
    // Opens the result companion without blocking this page; it is skipped when gExamForm()
    // returns none.
    if (platform::Form *companion = gExamForm())
        companion->showModeless();
}

void frmPhysicalExamSeamens::onUnload()
{
    // Stops the timer first, so a pending tick cannot reopen the companion while this page is
    // closing.
    m_timer->stop();
    RemovePatientPicture();
    // Looks up the companion with existing() rather than creating it, so the companion is unloaded
    // only when one is returned.
    if (platform::Form *companion = platform::Forms::instance().existing(gFormSlots.examForm))
        companion->unload();
}

}  // namespace seafarer
