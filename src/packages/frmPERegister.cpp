#include "packages/frmPERegister.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ModFunc.h"
#include "app/clsHelp.h"
#include "packages/ChargeLineEditor.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Grid.h"
#include "platform/Messages.h"
#include "platform/fields/Builder.h"
#include "suite/CurrentUser.h"

using platform::Money;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::msgBox;

namespace packages {

namespace {

const QString kMessage = QStringLiteral("Message");
const QString kOpenPackage = QStringLiteral("67");

platform::Database &db()
{
    return suite::currentUser().SQLConnection();
}

enum Column { kCentre = 1, kCode = 2, kDescription = 3, kAmount = 4 };

}  // namespace

frmPERegister::frmPERegister() : RegistrationEntry(QStringLiteral("frmPERegister"), QStringLiteral("Registration Entry"))
{
    using platform::fields::textBox;
    txtPackageCode = textBox(QStringLiteral("txtPackageCode"));
    txtPackageCode->setMaximumWidth(160);
    platform::keepCapitals(txtPackageCode);
    cmdSearch = new QPushButton(QStringLiteral("..."));
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setFixedWidth(28);
    cmdSearch->setAutoDefault(false);
    txtPackageName = textBox(QStringLiteral("txtPackageName"), 0, true);

    // The grid and its overlay share one frame, so the overlay lies over the cells.
    auto *frame5 = new QWidget;
    frame5->setObjectName(QStringLiteral("Frame5"));
    grdDetails = new platform::Grid(frame5);
    grdDetails->setObjectName(QStringLiteral("grdDetails"));
    auto *gridLayout = new QVBoxLayout(frame5);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(grdDetails);
    txtEntry = textBox(QStringLiteral("txtEntry"));
    txtEntry->setParent(frame5);
    ChargeLineEditor::layOut(ChargeGrid::Package, grdDetails);
    editor = new ChargeLineEditor(ChargeGrid::Package, grdDetails, {txtEntry}, this);
    editor->setEditable([this] { return txtPackageCode->text().trimmed() == kOpenPackage; });

    lblTotal = new QLabel(QStringLiteral(" 0.00"));
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setMinimumWidth(120);
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTotal->setStyleSheet(QStringLiteral("font-weight:bold; border:1px solid gray; padding:2px;"));

    auto *category = new QGroupBox(QStringLiteral("Category"));
    auto *cg = new QGridLayout(category);
    cg->addWidget(new QLabel(QStringLiteral("Package Code")), 0, 0);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(txtPackageCode);
    codeRow->addWidget(cmdSearch);
    codeRow->addStretch();
    cg->addLayout(codeRow, 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("Package Name")), 1, 0);
    cg->addWidget(txtPackageName, 1, 1);
    cg->addWidget(frame5, 2, 0, 1, 2);
    cg->setRowStretch(2, 1);
    cg->setColumnStretch(1, 1);

    auto *totalRow = new QHBoxLayout;
    totalRow->addStretch();
    totalRow->addWidget(new QLabel(QStringLiteral("Total")));
    totalRow->addWidget(lblTotal);

    cmdOther = platform::commandButton(QStringLiteral("cmdOther"), QStringLiteral("&Other Request"));
    cmdOther->hide();

    auto *right = new QVBoxLayout;
    right->addWidget(category, 1);
    right->addLayout(totalRow);
    auto *columns = new QHBoxLayout;
    columns->addWidget(identityPanel(), 0);
    columns->addLayout(right, 1);
    auto *page = new QVBoxLayout(this);
    page->addLayout(columns, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOther);
    page->addLayout(buttons);
    platform::addButtonRow(buttons, {cmdSave, cmdCancel});
    category->setMinimumWidth(640);
    resize(1200, 640);

    QWidget::setTabOrder(txtControlNo, txtPackageCode);
    connect(cmdSearch, &QPushButton::clicked, this, [this] { guarded([this] { pickPackage(); }); });
    // Enter picks the package and then moves on as everywhere.
    connect(txtPackageCode, &QLineEdit::returnPressed, this, [this] { guarded([this] { pickPackage(); }); });
    connect(cmdOther, &QPushButton::clicked, this, [this] { guarded([this] { otherRequest(); }); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
}

void frmPERegister::onLoad()
{
    RegistrationEntry::onLoad();
    cmdSave->setEnabled(false);
}

void frmPERegister::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdCancel->click();
        return;
    }
    RegistrationEntry::keyPressEvent(event);
}

void frmPERegister::firstActivation()
{
    txtControlNo->setText(GetLastControlNumber());
    if (isWalkIn()) {
        platform::fields::setLocked(txtCode, false);
        cmdSearchAccount->show();
    }
    Fill_MedicalExaminer(txtAdmNo->text().trimmed());
    Fill_Packages(txtAdmNo->text().trimmed());
    if (!txtPackageName->text().trimmed().isEmpty())
        pickPackage();
}

QString frmPERegister::GetLastControlNumber()
{
    const platform::Recordset rs = db().call(QStringLiteral("Vestrel.dbo.fn_GetLastControlNum"));
    return rs.isEmpty() ? QStringLiteral("00001") : rs.text(QStringLiteral("CtrlNum"));
}

void frmPERegister::Fill_Packages(const QString &idNum)
{
    const platform::Recordset rs = db().call(QStringLiteral("Vestrel..spVes_GetPackage"), {idNum, txtHospNo->text().trimmed()});
    if (rs.isEmpty())
        return;
    txtPackageCode->setText(rs.text(QStringLiteral("PackageId")));
    txtPackageName->setText(rs.text(QStringLiteral("Package")));
}

void frmPERegister::Load_PackageDetails(const QString &packageCode)
{
    const platform::Recordset rs = db().call(QStringLiteral("VesTrel..spVes_SearchPackageDetails"), {packageCode});
    txtEntry->hide();  // the lines it stood over are replaced
    if (rs.isEmpty()) {
        grdDetails->clearData();
        grdDetails->setRows(2);
        return;
    }
    grdDetails->fillFromRecordset(rs);
    for (int r = 1; r < grdDetails->rows(); ++r)
        grdDetails->setTextMatrix(r, kAmount, Money::fromValue(rs.at(r - 1, 3)).format(Money::PlainFormat));
}

QString frmPERegister::Sum_AmountsDetails()
{
    const platform::Recordset rs = db().call(QStringLiteral("Vestrel..getTotalPAckageAmount"), {txtPackageCode->text()});
    const Money total = rs.isEmpty() ? Money() : Money::fromValue(rs.value(QStringLiteral("totalgross")));
    return QLatin1Char(' ') + total.format(Money::GroupedFormat);
}

void frmPERegister::pickPackage()
{
    const QString sex = optSex[1]->isChecked() ? QStringLiteral("F") : QStringLiteral("M");
    const QString code = txtPackageCode->text().trimmed();
    const QString procedure = QStringLiteral("Build_file.dbo.Help_SearchAdmPackage");
    clsHelp &help = gHelp();
    help.sqlQuery = HelpStatement::procedure(procedure, {QStringLiteral("1"), code, sex});
    help.SQLQuerySearch = HelpStatement::procedure(procedure, {QStringLiteral("2"), code, sex});
    help.HelpCaption = QStringLiteral("List Of Packages ");
    if (!help.Help_FindItem(code, QString()))
        return;
    const QString picked = help.ItemCode;
    txtPackageCode->setText(picked);
    txtPackageName->setText(help.ItemDescription);
    Load_PackageDetails(picked);
    grdDetails->setFormatString(ChargeGridVariant::of(ChargeGrid::Package).formatString);
    lblTotal->setText(Sum_AmountsDetails());
}

void frmPERegister::otherRequest()
{
    if (txtControlNo->text().trimmed().isEmpty()) {
        msgBox(QStringLiteral("Cannot proceed if CONTROL NO. is blank."), MsgButtons::OK, MsgIcon::Exclamation, kMessage);
        txtControlNo->setFocus();
        return;
    }
    if (txtExaminer->text().trimmed().isEmpty()) {
        msgBox(QStringLiteral("Cannot proceed if MEDICAL EXAMINER is blank"), MsgButtons::OK, MsgIcon::Exclamation, kMessage);
        txtExaminer->setFocus();
        return;
    }
    platform::Form *list = platform::Forms::instance().formOrSayNotAvailable(QStringLiteral("frmOtherRequest"));
    if (!list)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QLineEdit *box : {txtHospNo, txtControlNo, txtSname, txtFname, txtMname})
        platform::controls::setText(list, box->objectName(), box->text());
    QApplication::restoreOverrideCursor();
    list->showModal();
}

bool frmPERegister::SavePackage_ToBillingandMaster(const QString &hospNum, const QString &idNum, const QString &requestNum,
                                                   const QString &itemId, Money amount, const QString &doctorId,
                                                   const QString &userId, const QString &refNum, const QString &accountNum,
                                                   const QString &revenueId, const QString &packageId)
{
    try {
        db().call(QStringLiteral("VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster"),
                  {hospNum, idNum, requestNum, itemId, amount.serverText(), doctorId, userId, refNum, accountNum, revenueId,
                   packageId});
        return true;
    } catch (const platform::DbError &e) {
        msgBox(e.message(), MsgButtons::OK, MsgIcon::Critical, kMessage);
        return false;
    }
}

bool frmPERegister::Save_Charges()
{
    const QString packageCode = txtPackageCode->text().trimmed();
    const QString hospNum = txtHospNo->text().trimmed();
    const QString idNum = txtAdmNo->text().trimmed();
    if (packageCode.isEmpty()) {
        msgBox(QStringLiteral("Please enter Charge Slip Number"), MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    if (refuseBlankControlOrExaminer())
        return false;
    if (hospNum.isEmpty() || idNum.isEmpty()) {
        msgBox(hospNum.isEmpty() ? QStringLiteral("Cannot proceed if HOSPITAL No. is blank")
                                 : QStringLiteral("Cannot proceed if ADMISSION No. is blank"),
               MsgButtons::OK, MsgIcon::Exclamation, kMessage);
        return false;
    }

    // The lines: every row with a description, its amount read whole.
    struct Line {
        QString centre, item;
        Money amount;
    };
    QList<Line> lines;
    const int lastRow = grdDetails->rows() - 1;
    for (int r = 1; r <= lastRow; ++r) {
        if (grdDetails->textMatrix(r, kDescription).trimmed().isEmpty())
            continue;
        const QString amountText = grdDetails->textMatrix(r, kAmount).trimmed();
        const std::optional<Money> amount = ChargeLineEditor::lineAmount(amountText);
        if (!amount) {
            msgBox(QStringLiteral("The amount of line %1 (%2) is not an amount: \"%3\".")
                       .arg(r)
                       .arg(grdDetails->textMatrix(r, kDescription).trimmed(), amountText),
                   MsgButtons::OK, MsgIcon::Exclamation, kMessage);
            return false;
        }
        lines << Line{grdDetails->textMatrix(r, kCentre).trimmed(), grdDetails->textMatrix(r, kCode).trimmed(), *amount};
    }

    const QString controlNum = txtControlNo->text().trimmed();
    const QString doctorId = txtDoctorID->text().trimmed();
    const QString account = txtCode->text().trimmed();
    try {
        if (refuseDuplicateControlNumber())
            return false;
        platform::Transaction transaction(db());
        RequestNum = ModFunc_GetNewRequestNum();
        RefNum = ModFunc_GetNewRefNum();
        for (const Line &line : lines)
            if (!SavePackage_ToBillingandMaster(hospNum, idNum, RequestNum, line.item, line.amount, doctorId,
                                                suite::currentUser().employeeCode(), RefNum, account, line.centre,
                                                packageCode))
                return false;  // nothing of this save is kept
        db().call(QStringLiteral("VESTREL..spVes_SaveRequest_New"),
                  {hospNum, idNum, controlNum, txtSname->text().trimmed(), txtFname->text().trimmed(),
                   txtMname->text().trimmed(), account, doctorId, caseTypeLetter(), QString(), packageCode, RefNum});
        transaction.commit();
        return true;
    } catch (const std::exception &e) {
        // Another examinee may have taken the control number meanwhile.
        bool duplicate = false;
        guarded([&] { duplicate = refuseDuplicateControlNumber(); });
        if (!duplicate)
            msgBox(QStringLiteral("ERROR : ") + QString::fromUtf8(e.what()), MsgButtons::OK, MsgIcon::Critical, kMessage);
        return false;
    }
}

void frmPERegister::save()
{
    if (Save_Charges())
        offerChargeSlip(RefNum);
}

}  // namespace packages
