/*
 * Posts additional charges to a patient found by last name. search fills the patient list,
 * pickPatient copies the picked row into the grey boxes, and FillDoctors loads that patient's
 * requesting doctor and account. The charge grid is edited through ChargeLineEditor. save requires
 * a picked patient, reads and checks the lines, and asks for confirmation. storeLines then draws
 * the request and slip numbers and posts every line in one transaction, keeping none when any line
 * is refused. RequestNum, RefNum, m_refusal and m_committedSlip carry state between these steps,
 * and a stored save prints the additional-charge slip and closes the window.
 */
#include "packages/frmPostCharge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "app/CodePicks.h"
#include "packages/ChargeLineEditor.h"
#include "packages/ChargeSlip.h"
#include "packages/Shared.h"
#include "platform/db/Database.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/db/Procedures.h"
#include "platform/fields/Builder.h"
#include "search/SearchControls.h"
#include "suite/CurrentUser.h"

using platform::Money;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using platform::msgBox;

namespace packages {

namespace {

// Column 0 of grdPatient is its fixed column (setFixedCols(1)), so the data columns start at 1 and
// kSex is the last of the grid's 8 columns.
enum PatientColumn { kLastName = 1, kFirstName, kMiddleName, kControlNum, kHospNum, kIDNum, kSex };

// A box only code fills, grey as the clerk knows them.
QLineEdit *shownBox(const QString &name)
{
    QLineEdit *box = platform::fields::textBox(name, 0, true);
    // Click focus keeps the box out of the Tab order while its text can still be selected.
    box->setFocusPolicy(Qt::ClickFocus);
    QPalette grey = box->palette();
    // The box's background takes the window's colour, so it reads as a shown value rather than an
    // entry.
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    box->setPalette(grey);
    return box;
}

}  // namespace

frmPostCharge::frmPostCharge() : Form(QStringLiteral("frmPostCharge"))
{
    setWindowTitle(QStringLiteral("Post Charges"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    // Search Category
    txtPatname = search::searchBox(QStringLiteral("txtPatname"), 30, [this] { search::reportFailures([this] { search(); }); });
    cmdSearch = platform::commandButton(QStringLiteral("cmdSearch"), QStringLiteral("Sea&rch"));
    chkReceivable = platform::fields::checkBox(QStringLiteral("chkReceivable"), QStringLiteral("Receivable"));
    auto *searchGrid = new QGridLayout;
    searchGrid->addWidget(new QLabel(QStringLiteral("Enter Last Name :")), 0, 0);
    searchGrid->addWidget(txtPatname, 0, 1, 1, 2);
    searchGrid->addWidget(cmdSearch, 1, 1);
    searchGrid->addWidget(chkReceivable, 1, 2);
    searchGrid->setColumnStretch(2, 1);
    QGroupBox *searchFrame = platform::fields::frame(QStringLiteral("Search Category"), searchGrid);

    // Patient's Information, the attending doctor and the account
    txtHospNo = shownBox(QStringLiteral("txtHospNo"));
    txtIDNum = shownBox(QStringLiteral("txtIDNum"));
    txtContNo = shownBox(QStringLiteral("txtContNo"));
    txtSname = shownBox(QStringLiteral("txtSname"));
    txtFname = shownBox(QStringLiteral("txtFname"));
    txtMname = shownBox(QStringLiteral("txtMname"));
    txtSex = shownBox(QStringLiteral("txtSex"));
    auto *patientGrid = new QGridLayout;
    const QList<QPair<QString, QLineEdit *>> patientBoxes = {
        {QStringLiteral("Hospital No."), txtHospNo}, {QStringLiteral("ID No."), txtIDNum},
        {QStringLiteral("Control No."), txtContNo},  {QStringLiteral("Last Name "), txtSname},
        {QStringLiteral("First Name  "), txtFname},  {QStringLiteral("Middle Name "), txtMname},
        {QStringLiteral("Sex"), txtSex}};
    for (int i = 0; i < patientBoxes.size(); ++i) {
        patientGrid->addWidget(new QLabel(patientBoxes[i].first), i, 0);
        patientGrid->addWidget(patientBoxes[i].second, i, 1);
    }
    txtDoctorCode = shownBox(QStringLiteral("txtDoctorCode"));
    txtDoctorCode->setMaximumWidth(80);
    txtDoctorName = shownBox(QStringLiteral("txtDoctorName"));
    cmdExaminer = new QPushButton(QStringLiteral("..."));
    cmdExaminer->setObjectName(QStringLiteral("cmdExaminer"));
    cmdExaminer->setFixedWidth(28);
    cmdExaminer->setAutoDefault(false);
    auto *doctorRow = new QHBoxLayout;
    doctorRow->addWidget(new QLabel(QStringLiteral("Code")));
    doctorRow->addWidget(txtDoctorCode);
    doctorRow->addWidget(txtDoctorName, 1);
    doctorRow->addWidget(cmdExaminer);
    patientGrid->addWidget(platform::fields::frame(QStringLiteral("Attending Doctor"), doctorRow), patientBoxes.size(), 0, 1, 2);
    txtAccountCode = shownBox(QStringLiteral("txtAccountCode"));
    txtCompany = shownBox(QStringLiteral("txtCompany"));
    auto *accountGrid = new QGridLayout;
    accountGrid->addWidget(new QLabel(QStringLiteral("Code")), 0, 0);
    accountGrid->addWidget(txtAccountCode, 0, 1);
    accountGrid->addWidget(new QLabel(QStringLiteral("Company")), 1, 0);
    accountGrid->addWidget(txtCompany, 1, 1);
    patientGrid->addLayout(accountGrid, patientBoxes.size() + 1, 0, 1, 2);
    patientGrid->setColumnStretch(1, 1);
    QGroupBox *patientFrame = platform::fields::frame(QStringLiteral("Patient's Information"), patientGrid);

    cmdSave = platform::commandButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    // Save stays disabled until a doctor code is present; the textChanged connection below
    // switches it.
    cmdSave->setEnabled(false);
    cmdClose = platform::commandButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    auto *buttons = new QHBoxLayout;
    platform::addButtonRow(buttons, {cmdSave, cmdClose});

    auto *left = new QVBoxLayout;
    left->addWidget(searchFrame);
    left->addWidget(patientFrame);
    left->addStretch(1);
    left->addLayout(buttons);

    // List of Patients
    grdPatient = new platform::Grid;
    grdPatient->setObjectName(QStringLiteral("grdPatient"));
    grdPatient->setFixedRows(1);
    grdPatient->setFixedCols(1);
    grdPatient->setCols(8);
    search::resetToHeading(grdPatient, search::patientHeading(false));
    lblNumber = new QLabel(QStringLiteral("0"));
    lblNumber->setObjectName(QStringLiteral("lblNumber"));
    auto *countRow = new QHBoxLayout;
    countRow->addStretch();
    countRow->addWidget(new QLabel(QStringLiteral("No. of Patients Searched")));
    countRow->addWidget(lblNumber);
    auto *patientsBox = new QVBoxLayout;
    patientsBox->addWidget(grdPatient, 1);
    patientsBox->addLayout(countRow);
    QGroupBox *patientsFrame = platform::fields::frame(QStringLiteral("List of Patients"), patientsBox);

    // Posting of Charges: the overlays lie over the grid, children of its frame.
    auto *chargeArea = new QWidget;
    chargeArea->setObjectName(QStringLiteral("fraCharges"));
    // The grid, the combo and the two entry boxes share chargeArea as parent, so the editor can
    // place the overlays over the grid's cells.
    grdCharges = new platform::Grid(chargeArea);
    grdCharges->setObjectName(QStringLiteral("grdCharges"));
    auto *chargeLayout = new QVBoxLayout(chargeArea);
    chargeLayout->setContentsMargins(0, 0, 0, 0);
    chargeLayout->addWidget(grdCharges);
    cboCharge = new QComboBox(chargeArea);
    cboCharge->setObjectName(QStringLiteral("cboCharge"));
    cboCharge->setEditable(true);
    cboCharge->setInsertPolicy(QComboBox::NoInsert);
    txtEntry = platform::fields::textBox(QStringLiteral("txtEntry"));
    txtEntry->setParent(chargeArea);
    txtAmount = platform::fields::textBox(QStringLiteral("txtAmount"));
    txtAmount->setParent(chargeArea);
    txtTotal = shownBox(QStringLiteral("txtTotal"));
    txtTotal->setAlignment(Qt::AlignRight);
    txtTotal->setMaximumWidth(140);
    ChargeLineEditor::layOut(ChargeGrid::AdditionalCharges, grdCharges);
    // The editor is given the overlays and the total box it keeps current, after layOut has set up
    // the grid's columns for additional charges.
    editor = new ChargeLineEditor(ChargeGrid::AdditionalCharges, grdCharges, {txtEntry, cboCharge, txtAmount, txtTotal}, this);
    auto *totalRow = new QHBoxLayout;
    totalRow->addStretch();
    totalRow->addWidget(new QLabel(QStringLiteral("TOTAL :")));
    totalRow->addWidget(txtTotal);
    auto *chargesBox = new QVBoxLayout;
    chargesBox->addWidget(chargeArea, 1);
    chargesBox->addLayout(totalRow);
    QGroupBox *chargesFrame = platform::fields::frame(QStringLiteral("Posting of Charges"), chargesBox);

    auto *right = new QVBoxLayout;
    right->addWidget(patientsFrame, 2);
    right->addWidget(chargesFrame, 3);

    auto *page = new QHBoxLayout(this);
    page->addLayout(left, 4);
    page->addLayout(right, 7);
    resize(1200, 660);

    QWidget::setTabOrder(txtPatname, cmdSearch);
    QWidget::setTabOrder(cmdSearch, chkReceivable);
    connect(cmdSearch, &QPushButton::clicked, this, [this] { search::reportFailures([this] { search(); }); });
    connect(grdPatient, &platform::Grid::cellClicked, this, [this] { search::reportFailures([this] { pickPatient(); }); });
    // enterCell also fires while bindRows fills the list; m_filling holds back a pick per row, and
    // search picks once after the fill.
    connect(grdPatient, &platform::Grid::enterCell, this, [this] {
        if (!m_filling)
            search::reportFailures([this] { pickPatient(); });
    });
    connect(cmdExaminer, &QPushButton::clicked, this, [this] { search::reportFailures([this] { pickDoctor(); }); });
    // Save follows the doctor code however it is set, by FillDoctors or pickDoctor. Clearing it
    // for a new patient disables Save again.
    connect(txtDoctorCode, &QLineEdit::textChanged, this,
            [this](const QString &code) { cmdSave->setEnabled(!code.trimmed().isEmpty()); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { search::reportFailures([this] { save(); }); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { unload(); });
}

void frmPostCharge::onLoad()
{
    const platform::Recordset centres = db().call(QStringLiteral("VESTREL..spVestrel_ListofRevenueCenter"));
    for (int r = 0; r < centres.recordCount(); ++r)
        cboCharge->addItem(centres.textAt(r, QStringLiteral("RevenueID")));
    // Index -1 leaves no revenue centre chosen after the list is filled.
    cboCharge->setCurrentIndex(-1);
}

void frmPostCharge::search()
{
    // The Receivable box is sent as "1" or "0".
    const platform::Recordset rows =
        db().call(QStringLiteral("VESTREL..spVestrel_ListofCharges"),
                  {txtPatname->text().trimmed(), chkReceivable->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
    // An empty result leaves the previous list in the grid. The count and the pick below then work
    // on the rows still shown.
    if (!rows.isEmpty()) {
        m_filling = true;
        search::bindRows(grdPatient, rows);
        m_filling = false;
    }
    search::showRowCount(lblNumber, grdPatient);
    pickPatient();
}

void frmPostCharge::pickPatient()
{
    const int row = grdPatient->row();
    // The codes as the search returned them, whatever the list shows.
    const auto cell = [&](int col) { return grdPatient->storedText(row, col); };
    txtSname->setText(cell(kLastName));
    txtFname->setText(cell(kFirstName));
    txtMname->setText(cell(kMiddleName));
    txtContNo->setText(cell(kControlNum));
    txtHospNo->setText(cell(kHospNum));
    txtIDNum->setText(cell(kIDNum));
    const QString sex = cell(kSex);
    // A code other than M or F shows an empty sex box.
    txtSex->setText(sex == QLatin1String("M") ? QStringLiteral("MALE") : sex == QLatin1String("F") ? QStringLiteral("FEMALE") : QString());
    FillDoctors(txtIDNum->text());
}

void frmPostCharge::FillDoctors(const QString &idNum)
{
    // The previous patient's doctor and account must never stay with this one.
    for (QLineEdit *box : {txtDoctorCode, txtDoctorName, txtAccountCode, txtCompany})
        box->clear();
    const platform::Recordset rs =
        db().call(QStringLiteral("VesTrel.dbo.spVes_GetRequestingDoctor"), {idNum, txtHospNo->text().trimmed()});
    if (rs.isEmpty())
        return;
    txtDoctorCode->setText(rs.text(QStringLiteral("RequestDoctor")));
    txtDoctorName->setText(rs.text(QStringLiteral("DoctorName")));
    txtAccountCode->setText(rs.text(QStringLiteral("AccountNum")));
    txtCompany->setText(rs.text(QStringLiteral("Company")));
}

void frmPostCharge::pickDoctor()
{
    app::pickDoctor(this, QStringLiteral("txtDoctorCode"), QStringLiteral("txtDoctorName"));
}

bool frmPostCharge::Valid_PreviewsRow() const
{
    return editor->Valid_PreviewsRow();
}

QString frmPostCharge::GetPackageID(const QString &idNum)
{
    const platform::Recordset rs = db().call(QStringLiteral("Vestrel..spVes_GetPackage"), {idNum, txtHospNo->text().trimmed()});
    // An empty string when the admission has no package.
    return rs.isEmpty() ? QString() : rs.text(QStringLiteral("PackageId"));
}

bool frmPostCharge::SaveAdditionalCharges(const QString &hospNum, const QString &idNum, const QString &itemCode, Money amount,
                                          const QString &revenueCode, const QString &doctorCode, const QString &accountCode)
{
    try {
        // The request and slip numbers are the ones storeLines drew for this transaction, and the
        // package argument is always empty here. The amount goes in the server's text form.
        db().call(QStringLiteral("VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster"),
                  {hospNum, idNum, RequestNum, itemCode, amount.serverText(), doctorCode,
                   suite::currentUser().employeeCode(), RefNum, accountCode, revenueCode, QString()});
        return true;
    } catch (const platform::DbError &e) {
        // A broken link is no refusal of the line: the save says it in the
        // link's words.
        if (platform::linkDown(e))
            throw;
        // Shown by the save once its transaction is rolled back.
        m_refusal = QStringLiteral("Error ") + e.message();
        return false;
    }
}

bool frmPostCharge::readLines(QList<Line> &lines)
{
    // A cell still being edited is stored first so its value counts; when it cannot be stored,
    // nothing is posted.
    if (!editor->storeOpenCell())
        return false;
    // Rows are read top down and stop at the first entirely blank row, so any line after a blank
    // row is not posted.
    for (int r = grdCharges->fixedRows(); r < grdCharges->rows(); ++r) {
        const QString centre = grdCharges->textMatrix(r, kCentre).trimmed();
        const QString code = grdCharges->textMatrix(r, kCode).trimmed();
        const QString description = grdCharges->textMatrix(r, kDescription).trimmed();
        const QString amountText = grdCharges->textMatrix(r, kAmount).trimmed();
        if (centre.isEmpty() && code.isEmpty() && description.isEmpty() && amountText.isEmpty())
            break;
        const std::optional<Money> amount = ChargeLineEditor::lineAmount(amountText);
        if (!amount) {
            // r is the grid row, so the message names the line by the grid's own row count.
            msgBox(QStringLiteral("Line %1: %2").arg(r).arg(ChargeLineEditor::amountRefusal(amountText)), MsgButtons::OK,
                   MsgIcon::Exclamation, kMessage);
            return false;
        }
        QStringList missing;
        if (centre.isEmpty())
            missing << QStringLiteral("revenue center");
        if (code.isEmpty())
            missing << QStringLiteral("code");
        if (amountText.isEmpty())
            missing << QStringLiteral("amount");
        if (!missing.isEmpty()) {
            // For example, a row with no centre and no amount reads "it has no revenue center, no
            // amount".
            msgBox(QStringLiteral("Line %1 is incomplete: it has no %2. Complete the line before saving.")
                       .arg(r)
                       .arg(missing.join(QStringLiteral(", no "))),
                   MsgButtons::OK, MsgIcon::Exclamation, kMessage);
            return false;
        }
        // A zero amount such as "0.00" is refused like a negative one.
        if (*amount <= Money()) {
            msgBox(QStringLiteral("Line %1: the amount %2 is not above zero. The amount of a charge must be above zero.")
                       .arg(r)
                       .arg(amountText),
                   MsgButtons::OK, MsgIcon::Exclamation, kMessage);
            return false;
        }
        // The description is checked for blanks only and is not posted.
        lines << Line{centre, code, *amount};
    }
    if (lines.isEmpty()) {
        msgBox(QStringLiteral("There are no charges to post."), MsgButtons::OK, MsgIcon::Information, kMessage);
        return false;
    }
    return true;
}

platform::SaveName frmPostCharge::saveName(const QList<Line> &lines) const
{
    // The items are sorted for the key but kept in entry order for the description. The same lines
    // entered in another order therefore name the same save.
    QStringList items;
    for (const Line &line : lines)
        items << line.item + QLatin1Char(' ') + line.amount.serverText();
    QStringList sorted = items;
    sorted.sort();
    const QString patient = txtSname->text().trimmed() + QStringLiteral(", ") + txtFname->text().trimmed()
                            + (txtMname->text().trimmed().isEmpty() ? QString() : QLatin1Char(' ') + txtMname->text().trimmed());
    const QString description = QStringLiteral("The additional charges of %1 (Case # %2%3): %4")
                                    .arg(patient, txtIDNum->text().trimmed(),
                                         RefNum.isEmpty() ? QString() : QStringLiteral(", slip # ") + RefNum,
                                         items.join(QStringLiteral(", ")));
    // The key holds no RefNum. The name looked up before the numbers are drawn thus matches the
    // one recorded after, while the description gains the slip number once drawn.
    return m_saveOwner.name(QStringLiteral("charges|") + txtIDNum->text().trimmed() + QLatin1Char('|') + sorted.join(QLatin1Char(',')),
                            description);
}

bool frmPostCharge::storeLines(const QList<Line> &lines)
{
    // Read before the transaction, and the same for every line posted.
    const QString hospNum = txtHospNo->text();
    const QString idNum = txtIDNum->text();
    const QString doctor = txtDoctorCode->text().trimmed();
    const QString account = txtAccountCode->text().trimmed();
    // Numbers of a save that stored nothing were rolled back with it.
    auto forgetNumbers = qScopeGuard([this] {
        RefNum.clear();
        RequestNum.clear();
    });
    // Cleared so that a refusal from an earlier attempt does not stop this one.
    m_refusal.clear();
    {
        platform::Transaction transaction(db());
        const SlipNumbers numbers = drawSlipNumbers();
        RequestNum = numbers.request;
        RefNum = numbers.slip;
        // Posting stops at the first refused line; m_refusal then holds its message and nothing is
        // committed.
        for (const Line &line : lines)
            if (!SaveAdditionalCharges(hospNum, idNum, line.item, line.amount, line.centre, doctor, account))
                break;
        if (m_refusal.isEmpty()) {
            db().nameSave(saveName(lines));
            // Kept before the commit, so a save whose commit the link cut, but that was stored
            // after all, prints this slip on the next attempt.
            m_committedSlip = RefNum;
            transaction.commit();
            forgetNumbers.dismiss();
            return true;
        }
    }
    // Rolled back: no workstation waits while the clerk reads this.
    msgBox(m_refusal, MsgButtons::OK, MsgIcon::Critical);
    return false;
}

void frmPostCharge::save()
{
    // The hospital and ID numbers come only from picking a row, so without them no patient was
    // picked.
    if (txtHospNo->text().trimmed().isEmpty() || txtIDNum->text().trimmed().isEmpty()) {
        msgBox(QStringLiteral("Please pick the patient to charge from the List of Patients."), MsgButtons::OK,
               MsgIcon::Exclamation, kMessage);
        return;
    }
    QList<Line> lines;
    if (!readLines(lines))
        return;
    // Asked only after every line has passed its checks, so a refusal never follows a Yes.
    if (msgBox(QStringLiteral("Saving charges. Are you sure?"), MsgButtons::YesNo, MsgIcon::Question, kMessage) != MsgResult::Yes)
        return;
    try {
        // This window's save whose commit the link cut, stored after all,
        // is the save it goes on with: its slip printed, nothing stored again.
        if (db().learnBeforeSave(saveName(lines)) == platform::Database::EarlierSave::Stored)
            RefNum = m_committedSlip;
        else if (!storeLines(lines))
            return;
    } catch (const platform::DbError &e) {
        // The transaction's start and the numbers' draws too: nothing was
        // stored, the lines stay. A broken link's words say so themselves.
        msgBox(platform::linkDown(e) ? e.message() : QStringLiteral("Data NOT saved: ") + e.message(), MsgButtons::OK,
               MsgIcon::Critical, kMessage);
        return;
    }
    // Reached only with lines stored, now or by the earlier save; the window closes after the
    // slip.
    printChargeSlip(RefNum, txtIDNum->text().trimmed(), kAdditionalSlip);
    unload();
}

}  // namespace packages
