/*
 * Builds the out-patient consultation window and saves it. The patient, address and plan frames
 * are disabled, so the user only reads them. The user types a control number and six texts and
 * picks a physician. Leaving the control-number box runs checkDuplicate, which asks the server who
 * holds the number and empties the box if anyone does. save checks the control number and the
 * physician, sends the thirteen kSent values (read from the controls by name) in one server call,
 * and closes the window on success.
 */
#include "packages/requests/frmOutConsultation.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/CodePicks.h"
#include "app/ModFunc.h"
#include "packages/Shared.h"
#include "platform/ControlNumber.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "platform/fields/Builder.h"

namespace packages {

namespace fields = platform::fields;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// The consultation's values in the order the server takes them.
const char *const kSent[] = {"txtHospNo",  "txtContNo",   "txtSname",     "txtFname",     "txtMname",
                             "txtCompCode", "txtHistory", "txtFindings",  "txtDiagnosis", "txtTreatment",
                             "txtWorkup",   "txtDisposition", "txtCode"};

// A frame the user only reads: the search window fills it.
QGroupBox *shownOnly(QGroupBox *frame)
{
    // Disabling the frame also disables every box and option inside it, so none of them takes
    // typing or focus.
    frame->setEnabled(false);
    return frame;
}

// Wraps one widget in a horizontal layout, because fields::frame is given a layout, as the grids
// passed to it elsewhere in this file show.
QHBoxLayout *row(QWidget *widget)
{
    auto *layout = new QHBoxLayout;
    layout->addWidget(widget);
    return layout;
}

}  // namespace

// The form name given here is the one registerRequestForms uses for this window.
frmOutConsultation::frmOutConsultation() : platform::Form(QStringLiteral("frmOutConsultation"))
{
    setWindowTitle(QStringLiteral("Out-Patient Consultation Form"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *name = shownOnly(fields::frame(
        QStringLiteral(" Patient's Name"),
        row(fields::textGrid({{QStringLiteral("Last Name "), QStringLiteral("txtSname"), 15},
                              {QStringLiteral("First Name  "), QStringLiteral("txtFname"), 20},
                              {QStringLiteral("Middle Name "), QStringLiteral("txtMname"), 15}},
                             3))));
    auto *status = shownOnly(fields::frame(
        QStringLiteral(" Civil Status"),
        row(fields::optionGroup(QStringLiteral("optStatus"),
                                {{0, QStringLiteral("Single")}, {1, QStringLiteral("Married")},
                                 {2, QStringLiteral("Separated")}, {3, QStringLiteral("Widow/er")}},
                                0))));
    auto *sex = shownOnly(fields::frame(
        QStringLiteral(" Sex"),
        row(fields::optionGroup(QStringLiteral("optSex"), {{0, QStringLiteral("Male")}, {1, QStringLiteral("Female")}}, 0))));
    auto *birth = shownOnly(fields::frame(
        QString(), row(fields::textGrid({{QStringLiteral("Birth Date"), QStringLiteral("txtBirth"), 10},
                                         {QStringLiteral("Age"), QStringLiteral("txtAge")}},
                                        2))));
    auto *address = shownOnly(fields::frame(
        QStringLiteral(" Address"),
        row(fields::textGrid({{QStringLiteral("House No./Street"), QStringLiteral("txtStreet"), 30},
                              {QStringLiteral("Barangay"), QStringLiteral("txtBarangay"), 30},
                              {QStringLiteral("Province/Town"), QStringLiteral("txtTown")}},
                             2))));
    // Sets the two birth-frame boxes' minimum widths by name: "txtBirth"[3] is 'B', which gives
    // 90, and "txtAge"[3] is 'A', which gives 40. findChild searches the frame, so this must come
    // after textGrid has put the boxes into it.
    for (const char *box : {"txtBirth", "txtAge"})
        birth->findChild<QLineEdit *>(QString::fromLatin1(box))->setMinimumWidth(box[3] == 'B' ? 90 : 40);

    auto *hospNo = fields::textBox(QStringLiteral("txtHospNo"), 15, true);
    // Kept as a member because checkDuplicate and save read it. The width argument of 10 is what
    // lockedBox in the section form calls maxLength, and with the validator added below that limit
    // counts the folded text.
    txtContNo = fields::textBox(QStringLiteral("txtContNo"), 10);
    // font() returns a copy, so the bold copy must be set back on the box.
    QFont bold = txtContNo->font();
    bold.setBold(true);
    txtContNo->setFont(bold);
    // With the folding validator, typed or pasted text shows with blanks and invisible characters
    // left out and a to z in capitals. The trimmed box text that save sends is therefore already
    // in folded form.
    platform::keepControlNumberReadable(txtContNo);
    auto *transDate = fields::textBox(QStringLiteral("txtTransDate"), 0, true);
    // One row of label and box pairs, in columns 0 to 5.
    auto *hospitalGrid = new QGridLayout;
    hospitalGrid->addWidget(new QLabel(QStringLiteral("Hospital No.")), 0, 0);
    hospitalGrid->addWidget(hospNo, 0, 1);
    hospitalGrid->addWidget(new QLabel(QStringLiteral("Control No.")), 0, 2);
    hospitalGrid->addWidget(txtContNo, 0, 3);
    hospitalGrid->addWidget(new QLabel(QStringLiteral("Trans. Date")), 0, 4);
    hospitalGrid->addWidget(transDate, 0, 5);
    auto *hospital = fields::frame(QStringLiteral(" Hospital Information"), hospitalGrid);

    // Box name and caption for the six typed texts. Their order sets their grid rows and their
    // place in the tab order below.
    const QList<QPair<const char *, QString>> texts = {
        {"txtHistory", QStringLiteral("Brief History")},       {"txtFindings", QStringLiteral("Pertinent Findings")},
        {"txtDiagnosis", QStringLiteral("Diagnosis")},         {"txtTreatment", QStringLiteral("Treatment")},
        {"txtWorkup", QStringLiteral("Laboratory/X-ray Work-up")}, {"txtDisposition", QStringLiteral("Disposition/Action")}};
    auto *other = new QGridLayout;
    QList<QLineEdit *> typed;
    for (int i = 0; i < texts.size(); ++i) {
        QLineEdit *box = fields::textBox(QString::fromLatin1(texts[i].first), 40);
        other->addWidget(new QLabel(texts[i].second), i, 0);
        // Each text spans columns 1 to 3, the same columns the physician's code, name and button
        // fill on the row after them.
        other->addWidget(box, i, 1, 1, 3);
        typed << box;
    }
    // Created locked: the physician pick fills it, and save refuses the form while it is blank.
    txtCode = fields::textBox(QStringLiteral("txtCode"), 0, true);
    txtCode->setMaximumWidth(90);
    auto *physician = fields::textBox(QStringLiteral("txtPhysician"), 0, true);
    cmdPhysician = platform::commandButton(QStringLiteral("cmdPhysician"), QStringLiteral("..."));
    cmdPhysician->setMaximumWidth(32);
    // The six texts fill rows 0 to 5, so the physician goes on row 6 and the plan frame on row 7.
    const int physicianRow = int(texts.size());
    other->addWidget(new QLabel(QStringLiteral("Attending Physician")), physicianRow, 0);
    other->addWidget(txtCode, physicianRow, 1);
    other->addWidget(physician, physicianRow, 2);
    other->addWidget(cmdPhysician, physicianRow, 3);
    auto *planGrid = new QGridLayout;
    planGrid->addWidget(fields::optionGroup(QStringLiteral("optPlan"),
                                            {{0, QStringLiteral("PERSONAL")}, {1, QStringLiteral("COMPANY")}}),
                        0, 0);
    planGrid->addWidget(new QLabel(QStringLiteral("Account Code")), 0, 1);
    planGrid->addWidget(fields::textBox(QStringLiteral("txtCompCode"), 0, true), 0, 2);
    planGrid->addWidget(new QLabel(QStringLiteral("Company Name")), 1, 1);
    planGrid->addWidget(fields::textBox(QStringLiteral("txtCompany"), 0, true), 1, 2);
    planGrid->setColumnStretch(2, 1);
    // The plan frame spans all four columns and is disabled like the patient frames.
    other->addWidget(shownOnly(fields::frame(QStringLiteral(" Hospital Plan"), planGrid)), physicianRow + 1, 0, 1, 4);
    other->setColumnStretch(2, 1);
    auto *otherFrame = fields::frame(QStringLiteral("Other Information"), other);

    auto *cmdSave = platform::commandButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    auto *cmdCancel = platform::commandButton(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));

    auto *statusAndSex = new QHBoxLayout;
    statusAndSex->addWidget(status);
    statusAndSex->addWidget(sex);
    statusAndSex->addWidget(birth, 1);
    auto *root = new QVBoxLayout(this);
    root->addWidget(name);
    root->addLayout(statusAndSex);
    root->addWidget(address);
    root->addWidget(hospital);
    root->addWidget(otherFrame);
    platform::addButtonRow(root, {cmdSave, cmdCancel});

    // Enter (as Tab) walks the typed boxes, then the pick and the buttons.
    QList<QWidget *> order{txtContNo};
    for (QLineEdit *box : typed)
        order << box;
    // The locked boxes go last, so the chain through the typed boxes and the buttons is unbroken.
    order << cmdPhysician << cmdSave << cmdCancel << hospNo << transDate << txtCode << physician;
    // Linking each neighbouring pair makes one chain: txtContNo, txtHistory, and so on to
    // physician.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Work starts at the control number, the first box that is checked.
    txtContNo->setFocus();

    // Leaving the control-number box runs checkDuplicate. The check returns true, so the move
    // itself goes on; when the number is held, checkDuplicate clears the box and sends focus back
    // on its own.
    setLeavingCheck(txtContNo, [this] {
        checkDuplicate();
        return true;
    });
    // Cancel is set not to cause validation, so clicking it is meant not to run the control-number
    // check before the window closes.
    setCausesValidation(cmdCancel, false);
    setCancelButton(cmdCancel);
    connect(cmdPhysician, &QPushButton::clicked, this,
            [this] { app::pickDoctor(this, QStringLiteral("txtCode"), QStringLiteral("txtPhysician")); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmOutConsultation::checkDuplicate()
{
    const std::optional<QString> control = readControlNumberOrRefuse(this, txtContNo);
    // No value means the number cannot be read as a control number, so the server is not asked.
    if (!control)
        return;
    platform::Recordset holders;
    try {
        // The call returns every record that holds this control number.
        holders = db().call(QStringLiteral("VESTREL..spVes_DuplicateControlNo"), {*control});
    } catch (const platform::DbError &e) {
        platform::msgBox(QStringLiteral("ERROR : ") + e.message(), MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Error"));
        // A server error is shown and the box keeps its number, so a failed check does not empty
        // it.
        return;
    }
    // Whoever holds the number, this patient included, it is not free for a new consultation.
    if (holders.recordCount() == 0)
        return;
    platform::msgBox(QStringLiteral("You have entered a duplicate Control No."), MsgButtons::OK, MsgIcon::Exclamation, kMessage);
    txtContNo->clear();
    // The box is emptied and focus goes back to it, so another number must be typed before moving
    // on.
    returnFocus(txtContNo);
}

void frmOutConsultation::save()
{
    // Blankness is judged after folding, so a box holding only blanks or invisible characters
    // reads as empty and is refused here.
    if (platform::readControlNumber(txtContNo->text()).text.isEmpty()) {
        platform::msgBox(QStringLiteral("Cannot save data if CONTROL No. is blank."), MsgButtons::OK, MsgIcon::Exclamation,
                         kMessage);
        txtContNo->setFocus();
        return;
    }
    // The code is trimmed first, so blanks alone count as empty. Focus goes to the pick button
    // because the code box is locked.
    if (ModFunc_Trim(txtCode->text()).isEmpty()) {
        platform::msgBox(QStringLiteral("Cannot save data if ATTENDING PHYSICIAN is blank."), MsgButtons::OK,
                         MsgIcon::Exclamation, kMessage);
        cmdPhysician->setFocus();
        return;
    }
    // Only then must the number read as a control number; a refused one stops the save before
    // anything is sent.
    if (!readControlNumberOrRefuse(this, txtContNo))
        return;
    QVariantList values;
    // Thirteen values in kSent's order, each the trimmed text of the control with that name. The
    // name parts, hospital number and account code come from the read-only frames.
    for (const char *box : kSent)
        values << ModFunc_Trim(platform::controls::text(this, QString::fromLatin1(box)));
    try {
        db().call(QStringLiteral("VESTREL..spVes_SaveConsultation"), values);
    } catch (const platform::DbError &e) {
        // A server error shows its message and keeps the window open with everything typed, so the
        // save can be tried again.
        platform::msgBox(QStringLiteral("ERROR : ") + e.message(), MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Error"));
        return;
    }
    platform::msgBox(QStringLiteral("Data successfully saved."), MsgButtons::OK, MsgIcon::Information, kMessage);
    // The window closes only after the server has taken the values.
    unload();
}

}  // namespace packages
