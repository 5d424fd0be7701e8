/*
 * Builds the identity column that the package registration and its editing share, and holds the
 * checks both of their saves run against it. The constructor lays out the frames and wires the
 * buttons. A derived window places identityPanel() in its own layout and supplies
 * firstActivation(), which runs on the first activation after each onLoad. A control number goes
 * from serverProposal through proposeControlNumber into the box. m_proposal lets
 * refuseDuplicateControlNumber tell the window's own proposal, taken meanwhile by another desk,
 * from a number the clerk typed. Server calls made from the UI run inside guarded, which turns a
 * thrown exception into a message and false.
 */
#include "packages/RegistrationEntry.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/CodePicks.h"
#include "app/Globals.h"
#include "app/ModFunc.h"
#include "packages/ChargeSlip.h"
#include "packages/Shared.h"
#include "platform/ControlNumber.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "platform/fields/Builder.h"
#include "suite/CodeSearch.h"
#include "suite/CurrentUser.h"

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using platform::msgBox;

namespace packages {

namespace {

// Compared exactly, with no trimming, against the admission box by isWalkIn.
const QString kWalkIn = QStringLiteral("WALKIN");

// A frame built with enabled false still shows its boxes, but the clerk cannot change them; the
// patient search fills them.
QGroupBox *frameOf(const QString &title, QLayout *layout, bool enabled = true)
{
    auto *frame = new QGroupBox(title);
    frame->setLayout(layout);
    frame->setEnabled(enabled);
    return frame;
}

// Auto-default is off, so Enter in a box does not press this button.
QPushButton *dots(const QString &name)
{
    auto *button = new QPushButton(QStringLiteral("..."));
    button->setObjectName(name);
    button->setFixedWidth(28);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// The index of each letter is the index of its option in optCase, so caseTypeLetter and
// selectCaseType convert through this one list.
const QStringList &RegistrationEntry::caseTypeLetters()
{
    static const QStringList letters = {QStringLiteral("P"), QStringLiteral("A"), QStringLiteral("E"),
                                        QStringLiteral("C"), QStringLiteral("O"), QStringLiteral("U")};
    return letters;
}

RegistrationEntry::RegistrationEntry(const QString &name, const QString &caption) : Form(name)
{
    build(caption);
}

void RegistrationEntry::build(const QString &caption)
{
    using platform::fields::textBox;
    // The window cannot be minimised or maximised.
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    // Captions over their boxes, side by side: narrow frames.
    auto stacked = [](const QList<QPair<QString, QWidget *>> &items) {
        // One label row over one box row, one column per item, all stretching equally.
        auto *grid = new QGridLayout;
        for (int i = 0; i < items.size(); ++i) {
            grid->addWidget(new QLabel(items[i].first), 0, i);
            grid->addWidget(items[i].second, 1, i);
            grid->setColumnStretch(i, 1);
        }
        return grid;
    };
    // Lays out label/box pairs, perRow to a line. For example, with perRow 2 the item at i = 3
    // goes to row 1, with its label in column 2 and its box in column 3; only the box columns
    // stretch.
    auto pairs = [](const QList<QPair<QString, QWidget *>> &items, int perRow) {
        auto *grid = new QGridLayout;
        for (int i = 0; i < items.size(); ++i) {
            grid->addWidget(new QLabel(items[i].first), i / perRow, 2 * (i % perRow));
            grid->addWidget(items[i].second, i / perRow, 2 * (i % perRow) + 1);
            grid->setColumnStretch(2 * (i % perRow) + 1, 1);
        }
        return grid;
    };

    txtSname = textBox(QStringLiteral("txtSname"));
    txtFname = textBox(QStringLiteral("txtFname"));
    txtMname = textBox(QStringLiteral("txtMname"));
    // Disabled: the name reaches these boxes only by their object names.
    QGroupBox *patient = frameOf(QStringLiteral(" Patient's Information"),
                                 stacked({{QStringLiteral("Last Name "), txtSname}, {QStringLiteral("First Name  "), txtFname},
                                          {QStringLiteral("Middle Name "), txtMname}}),
                                 false);

    txtHospNo = textBox(QStringLiteral("txtHospNo"), 0, true);
    txtAdmNo = textBox(QStringLiteral("txtAdmNo"), 0, true);
    txtControlNo = textBox(QStringLiteral("txtControlNo"), 10);
    QFont bold = txtControlNo->font();
    bold.setBold(true);
    txtControlNo->setFont(bold);
    platform::keepControlNumberReadable(txtControlNo);
    // Stays enabled, unlike the patient frame, so the control number can be typed.
    QGroupBox *hospital = frameOf(QStringLiteral(" Hospital Information"),
                                  stacked({{QStringLiteral("Hospital Number"), txtHospNo},
                                           {QStringLiteral("Admission Number"), txtAdmNo},
                                           {QStringLiteral("Control Number"), txtControlNo}}));

    // into must have room for one button per caption. The first option starts checked, so the
    // group never starts empty.
    auto optionRow = [this](const QString &base, const QStringList &captions, QRadioButton **into) {
        auto *row = new QHBoxLayout;
        QList<QAbstractButton *> buttons;
        for (int i = 0; i < captions.size(); ++i) {
            into[i] = platform::fields::optionButton(base, i, captions[i]);
            row->addWidget(into[i]);
            buttons << into[i];
        }
        row->addStretch();
        // The buttons are made exclusive through the form rather than through a layout, because
        // each group lives in its own row.
        platform::fields::exclusive(this, buttons);
        into[0]->setChecked(true);
        return row;
    };
    QGroupBox *civil = frameOf(QStringLiteral(" Civil Status"),
                               optionRow(QStringLiteral("optStatus"),
                                         {QStringLiteral("Single"), QStringLiteral("Married"), QStringLiteral("Separated"),
                                          QStringLiteral("Widow/er")},
                                         optStatus),
                               false);
    QGroupBox *sex = frameOf(QStringLiteral(" Sex"),
                             optionRow(QStringLiteral("optSex"), {QStringLiteral("Male"), QStringLiteral("Female")}, optSex), false);

    txtBirth = textBox(QStringLiteral("txtBirth"));
    txtAge = textBox(QStringLiteral("txtAge"));
    QGroupBox *birth = frameOf(QString(), pairs({{QStringLiteral("Birth Date"), txtBirth}, {QStringLiteral("Age"), txtAge}}, 2),
                               false);

    txtWork = textBox(QStringLiteral("txtWork"), 0, true);
    txtSSS = textBox(QStringLiteral("txtSSS"), 0, true);
    txtCode = textBox(QStringLiteral("txtCode"), 15, true);
    txtCode->setMaximumWidth(110);
    // Ties the account box to the request's AccountNum column through the field builder.
    platform::fields::storedIn(txtCode, QStringLiteral("Vestrel.tbVestrelRequest.AccountNum"));
    platform::keepCapitals(txtCode);
    txtCompany = textBox(QStringLiteral("txtCompany"), 0, true);
    cmdSearchAccount = dots(QStringLiteral("cmdSearchAccount"));
    // Hidden here; a derived window shows it for walk-ins in its firstActivation.
    cmdSearchAccount->hide();
    auto *companyRow = new QHBoxLayout;
    companyRow->addWidget(txtCode);
    companyRow->addWidget(txtCompany, 1);
    companyRow->addWidget(cmdSearchAccount);
    // perRow 1 puts Nature of Work in row 0 and SSS/GSIS No. in row 1, so the company label and
    // row take row 2.
    auto *companyGrid = pairs({{QStringLiteral("Nature of Work"), txtWork}, {QStringLiteral("SSS/GSIS No."), txtSSS}}, 1);
    companyGrid->addWidget(new QLabel(QStringLiteral("Company Name")), 2, 0);
    companyGrid->addLayout(companyRow, 2, 1);
    QGroupBox *company = frameOf(QString(), companyGrid);

    txtDoctorID = textBox(QStringLiteral("txtDoctorID"), 0, true);
    txtDoctorID->setMaximumWidth(90);
    txtExaminer = textBox(QStringLiteral("txtExaminer"), 0, true);
    cmdExaminer = dots(QStringLiteral("cmdExaminer"));
    auto *examinerRow = new QHBoxLayout;
    examinerRow->addWidget(new QLabel(QStringLiteral("Medical Examiner")));
    examinerRow->addWidget(txtDoctorID);
    examinerRow->addWidget(txtExaminer, 1);
    examinerRow->addWidget(cmdExaminer);
    QGroupBox *examiner = frameOf(QString(), examinerRow);

    auto *caseGrid = new QGridLayout;
    const QStringList caseCaptions = {QStringLiteral("Pre-employment"), QStringLiteral("Annual P.E."),
                                      QStringLiteral("Pre-enrollment"), QStringLiteral("Consultation"),
                                      QStringLiteral("OCW"), QStringLiteral("ECU")};
    QList<QAbstractButton *> cases;
    // Three options per row: i / 3 is the row and i % 3 the column, so option 4 (OCW) sits at row
    // 1, column 1.
    for (int i = 0; i < caseCaptions.size(); ++i) {
        optCase[i] = platform::fields::optionButton(QStringLiteral("optCase"), i, caseCaptions[i]);
        caseGrid->addWidget(optCase[i], i / 3, i % 3);
        cases << optCase[i];
    }
    platform::fields::exclusive(this, cases);
    optCase[0]->setChecked(true);
    QGroupBox *caseType = frameOf(QStringLiteral("Case Type"), caseGrid);

    // The column has no parent until the derived window puts identityPanel() into its layout.
    m_identity = new QWidget;
    m_identity->setMinimumWidth(460);
    auto *column = new QVBoxLayout(m_identity);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(patient);
    column->addWidget(hospital);
    column->addWidget(civil);
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(sex, 2);
    statusRow->addWidget(birth, 3);
    column->addLayout(statusRow);
    column->addWidget(company);
    column->addWidget(examiner);
    column->addWidget(caseType);
    column->addStretch();

    cmdSave = platform::commandButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdCancel = platform::commandButton(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    // Clicking Cancel does not run the leaving checks, so the duplicate check on the control
    // number does not fire while the window closes.
    setCausesValidation(cmdCancel, false);
    setCancelButton(cmdCancel);  // Escape closes both windows without saving

    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    connect(cmdExaminer, &QPushButton::clicked, this, [this] { pickExaminer(); });
    connect(cmdSearchAccount, &QPushButton::clicked, this, [this] { pickAccount(); });
    // Any change to the examiner's name, including one filled in by Fill_MedicalExaminer or the
    // doctor pick, re-evaluates cmdSave.
    connect(txtExaminer, &QLineEdit::textChanged, this, [this] { offerSave(); });
    // guarded keeps a server failure inside the check as a message, so it never stops the focus
    // from moving.
    setLeavingCheck(txtControlNo, [this] {
        guarded([this] { refuseDuplicateControlNumber(); });
        return true;  // the box is emptied and the focus brought back, the move itself goes on
    });
}

void RegistrationEntry::offerSave()
{
    // Both conditions are read afresh on every call; a derived window that changes what
    // saveMayBeOffered returns must call this afterwards.
    cmdSave->setEnabled(!txtExaminer->text().isEmpty() && saveMayBeOffered());
}

void RegistrationEntry::onLoad()
{
    // Re-armed on each load, so a window shown again runs firstActivation again.
    m_firstActivation = true;
}

void RegistrationEntry::onActivate()
{
    // Recomputed on every activation. A birth date that is no date leaves the age blank, and an
    // empty birth date leaves the age as it was.
    if (!txtBirth->text().isEmpty())
        txtAge->setText(ModFunc_IsDate(txtBirth->text()) ? QString::number(ModFunc_AgeFromDate(txtBirth->text())) : QString());
    if (!m_firstActivation)
        return;
    // Cleared before the step runs, so a step that throws is not retried on the next activation.
    m_firstActivation = false;
    guarded([this] { firstActivation(); });
    // Focus goes to the control number even when firstActivation failed.
    txtControlNo->setFocus();
}

bool RegistrationEntry::isWalkIn() const
{
    return txtAdmNo->text() == kWalkIn;
}

void RegistrationEntry::Fill_MedicalExaminer(const QString &idNum)
{
    // Asked with the admission number and the trimmed hospital number. An empty result returns at
    // once, leaving both boxes as they were.
    const platform::Recordset rs =
        db().call(QStringLiteral("Vestrel..spVes_GetDoctorName"), {idNum, txtHospNo->text().trimmed()});
    if (rs.isEmpty())
        return;
    txtDoctorID->setText(rs.text(QStringLiteral("DoctorID")));
    txtExaminer->setText(rs.text(QStringLiteral("Doctor")));
}

QString RegistrationEntry::caseTypeLetter() const
{
    // Only the first five options are checked. The sixth, or no option at all, both fall through
    // to the last letter.
    for (int i = 0; i < 5; ++i)
        if (optCase[i]->isChecked())
            return caseTypeLetters().at(i);
    return caseTypeLetters().last();
}

void RegistrationEntry::selectCaseType(const QString &letter)
{
    // Exact, case-sensitive match: "p" selects nothing, and -1 leaves the current option checked.
    const int element = caseTypeLetters().indexOf(letter);
    if (element >= 0)
        optCase[element]->setChecked(true);
}

void RegistrationEntry::pickExaminer()
{
    // The doctor pick fills the two boxes by their object names, which must match those given in
    // build.
    guarded([this] { app::pickDoctor(this, QStringLiteral("txtDoctorID"), QStringLiteral("txtExaminer")); });
}

namespace {

const QString kNoSuchAccount = QStringLiteral("Account Code does not exist...");
const QString kAccountNotCharged = QStringLiteral("Invalid Account Code...");

}  // namespace

void RegistrationEntry::pickAccount()
{
    guarded([this] {
        suite::CodeSearch &search = suite::codeSearch();
        // Looked up from the trimmed code typed so far. Nothing in either box changes until both
        // checks pass.
        if (!search.SearchListing(txtCode->text().trimmed(), suite::CodeSearch::Company)) {
            msgBox(kNoSuchAccount, MsgButtons::OK, MsgIcon::Critical);
            return;
        }
        // An account that may not be charged is refused and never written.
        if (suite::mayNotBeCharged(search.CompanyRecord.Class)) {
            msgBox(kAccountNotCharged, MsgButtons::OK, MsgIcon::Critical);
            return;
        }
        // The box takes the company's account number, not the text that was typed.
        txtCode->setText(search.CompanyRecord.AccountNumber);
        txtCompany->setText(search.CompanyRecord.CompanyName);
    });
}

bool RegistrationEntry::refuseDuplicateControlNumber()
{
    // A text that cannot be a control number has already been refused, and the box emptied, by the
    // helper.
    const std::optional<QString> control = readControlNumberOrRefuse(this, txtControlNo);
    if (!control)
        return true;
    const platform::Recordset holders = db().call(QStringLiteral("VESTREL..spVes_DuplicateControlNo"), {*control});
    // A row whose hospital number matches this patient's is the patient's own record, not a
    // duplicate.
    const QString hospNum = txtHospNo->text().trimmed();
    for (int r = 0; r < holders.recordCount(); ++r) {
        if (holders.textAt(r, QStringLiteral("HospNum")).trimmed() == hospNum)
            continue;
        // The first row held by another patient decides the outcome; later rows are not looked at.
        if (isOwnProposal(*control)) {
            // Nobody held it when it was proposed: another desk's window
            // proposed it too and saved first. The clerk chose nothing.
            proposeControlNumber();
            // Reads the new number after proposeControlNumber has replaced it, so the message
            // names both the old and the new number.
            msgBox(QStringLiteral("Control No. %1 was taken meanwhile by another registration; the next one, %2, is "
                                  "proposed in its place.")
                       .arg(*control, controlNumber()),
                   MsgButtons::OK, MsgIcon::Information, kMessage);
            // Not refused: the box now holds a fresh proposal, so a save may go on with it.
            return false;
        }
        msgBox(QStringLiteral("You have entered a duplicate Control No.") + QLatin1Char('\n') + QLatin1Char('(')
                   + holders.textAt(r, QStringLiteral("LastName")) + QStringLiteral(", ")
                   + holders.textAt(r, QStringLiteral("FirstName")) + QLatin1Char(')'),
               MsgButtons::OK, MsgIcon::Exclamation, kMessage);
        // Emptied, so the same duplicate cannot be saved without the clerk typing a new number.
        txtControlNo->clear();
        returnFocus(txtControlNo);
        return true;
    }
    // Reached when the server returns no holder, or only this patient's rows.
    return false;
}

QString RegistrationEntry::examinee() const
{
    const QString middle = txtMname->text().trimmed();
    // Surname, comma, first name, and the middle name only when there is one: "DELA CRUZ", "JUAN",
    // "" gives "DELA CRUZ, JUAN", and with middle name "SANTOS" it gives "DELA CRUZ, JUAN SANTOS".
    return txtSname->text().trimmed() + QStringLiteral(", ") + txtFname->text().trimmed()
           + (middle.isEmpty() ? QString() : QLatin1Char(' ') + middle);
}

void RegistrationEntry::proposeControlNumber()
{
    txtControlNo->setText(serverProposal());
    // Kept in the form controlNumber() returns after reading the box, so isOwnProposal compares
    // like with like.
    m_proposal = controlNumber();
}

QString RegistrationEntry::serverProposal()
{
    const platform::Recordset rs = db().call(QStringLiteral("Vestrel.dbo.fn_GetLastControlNum"));
    // An empty recordset means the server has no last number, and the first one is proposed.
    return rs.isEmpty() ? QStringLiteral("00001") : rs.text(QStringLiteral("CtrlNum"));
}

bool RegistrationEntry::isOwnProposal(const QString &control) const
{
    // With nothing proposed, no text, not even an empty box, counts as the window's own proposal.
    return !m_proposal.isEmpty() && control == m_proposal;
}

QString RegistrationEntry::controlNumber() const
{
    // Only the text of the reading is returned; a refusal in it shows up here as whatever that
    // text is.
    return platform::readControlNumber(txtControlNo->text()).text;
}

bool RegistrationEntry::refuseBlankControlOrExaminer()
{
    // The control number is checked first, so when both are blank only its message shows.
    if (controlNumber().isEmpty()) {
        msgBox(QStringLiteral("Cannot proceed if CONTROL No. is blank"), MsgButtons::OK, MsgIcon::Exclamation, kMessage);
        txtControlNo->setFocus();
        return true;
    }
    if (txtExaminer->text().trimmed().isEmpty()) {
        msgBox(QStringLiteral("Cannot proceed if MEDICAL EXAMINER is blank"), MsgButtons::OK, MsgIcon::Exclamation, kMessage);
        txtExaminer->setFocus();
        return true;
    }
    return false;
}

bool RegistrationEntry::refuseWalkInAccount()
{
    const QString account = txtCode->text().trimmed();
    // Admissions that are not walk-ins, and walk-ins left without an account, pass untouched.
    if (!isWalkIn() || account.isEmpty())
        return false;
    // Looked up as the request stores it and the reports join it: by account number.
    const platform::Recordset company =
        db().query(QStringLiteral("SELECT Class FROM BUILD_FILE.tbCoCompany WHERE AccountNum = ? ORDER BY CompanyID"), {account});
    // Passes only when a company holds the number and its class may be charged. When several
    // companies share the number, the lowest CompanyID decides.
    if (!company.isEmpty() && !suite::mayNotBeCharged(company.text(QStringLiteral("Class"))))
        return false;
    // The missing-company and uncharged-account cases share one exit and differ only in the
    // message.
    msgBox(company.isEmpty() ? kNoSuchAccount : kAccountNotCharged, MsgButtons::OK, MsgIcon::Critical);
    txtCode->setFocus();
    return true;
}

void RegistrationEntry::offerChargeSlip(const QString &refNum)
{
    // The slip is printed for the trimmed admission number as a package slip.
    if (msgBox(QStringLiteral("Data successfully saved. Do you want to print chargeslips?"), MsgButtons::YesNo,
               MsgIcon::Question, kMessage)
        == MsgResult::Yes)
        printChargeSlip(refNum, txtAdmNo->text().trimmed(), kPackageSlip);
    // The window closes whatever the answer.
    unload();
}

// Catches only std::exception. Whatever else is thrown passes through.
bool RegistrationEntry::guarded(const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const std::exception &e) {
        // A step that set the wait cursor and then threw would otherwise leave it showing behind
        // the message.
        QApplication::restoreOverrideCursor();
        msgBox(platform::saveRefusal(QStringLiteral("ERROR : "), e), MsgButtons::OK, MsgIcon::Critical, kMessage);
        return false;
    }
}

}  // namespace packages
