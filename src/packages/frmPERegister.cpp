/*
 * Registers an examinee for a package. The clerk picks a package whose lines fill the charge grid;
 * the save posts each line and the request in one transaction, then offers the charge slip.
 * pickPackage is the one path that fills the grid, and it records the code it showed in
 * m_shownPackage. refusePackageNotShown compares the typed code with that record, so nothing is
 * saved for lines the clerk has not seen. Save_Charges either takes up a save the server already
 * stored under saveName, or draws the slip numbers, writes the lines and the request, and commits.
 * save() shows the renumbering note and then offers the slip.
 */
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
#include "packages/ChargeLineEditor.h"
#include "packages/ChargeSlip.h"
#include "packages/Shared.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/fields/Builder.h"
#include "suite/CurrentUser.h"

using platform::Money;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::msgBox;

namespace packages {

namespace {

// The one package code whose grid lines the clerk may edit (see setEditable below).
const QString kOpenPackage = QStringLiteral("67");

}  // namespace

frmPERegister::frmPERegister() : RegistrationEntry(QStringLiteral("frmPERegister"), QStringLiteral("Registration Entry"))
{
    using platform::fields::textBox;
    // Gets capitals while typed, so the code compares as the server returns it.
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
    // Given the grid's frame as parent, so the editor can place it over a cell.
    txtEntry->setParent(frame5);
    // The grid's columns are set before the editor is attached to it.
    ChargeLineEditor::layOut(ChargeGrid::Package, grdDetails);
    editor = new ChargeLineEditor(ChargeGrid::Package, grdDetails, {txtEntry}, this);
    // Read on every edit attempt, so the grid becomes editable or read-only as soon as the code
    // changes.
    editor->setEditable([this] { return txtPackageCode->text().trimmed() == kOpenPackage; });

    lblTotal = new QLabel(QStringLiteral(" 0.00"));
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setMinimumWidth(120);
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTotal->setStyleSheet(QStringLiteral("font-weight:bold; border:1px solid gray; padding:2px;"));
    // Stays hidden until showTotal finds that the lines and the package price disagree.
    lblPackagePrice = new QLabel;
    lblPackagePrice->setObjectName(QStringLiteral("lblPackagePrice"));
    lblPackagePrice->hide();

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
    totalRow->addWidget(lblPackagePrice);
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

    // Tab goes from the control number straight to the package code.
    QWidget::setTabOrder(txtControlNo, txtPackageCode);
    connect(cmdSearch, &QPushButton::clicked, this, [this] { guarded([this] { pickPackage(); }); });
    // Enter picks the package and then moves on as everywhere.
    connect(txtPackageCode, &QLineEdit::returnPressed, this, [this] { guarded([this] { pickPackage(); }); });
    // A code typed over a refused one is the save's to look up.
    connect(txtPackageCode, &QLineEdit::textEdited, this, [this] {
        // Only the first edit after a refusal re-offers Save; later edits are not looked up until
        // the save or Enter does it.
        if (m_codeRefused) {
            m_codeRefused = false;
            offerSave();
        }
    });
    connect(cmdOther, &QPushButton::clicked, this, [this] { guarded([this] { otherRequest(); }); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
    // Every line edit recomputes the total and the price comparison.
    connect(editor, &ChargeLineEditor::linesChanged, this, [this] { showTotal(); });
}

void frmPERegister::onLoad()
{
    RegistrationEntry::onLoad();
    // Disabled until the examiner's name arrives and its textChanged calls offerSave.
    cmdSave->setEnabled(false);
}

void frmPERegister::firstActivation()
{
    // Proposed before anything else, so a failure further on still leaves a number in the box.
    proposeControlNumber();
    if (isWalkIn()) {
        platform::fields::setLocked(txtCode, false);
        cmdSearchAccount->show();
    }
    // Filling the examiner triggers offerSave through txtExaminer's textChanged.
    Fill_MedicalExaminer(txtAdmNo->text().trimmed());
    Fill_Packages(txtAdmNo->text().trimmed());
    // A package already on file for the admission is looked up through pickPackage, so its lines
    // are loaded and m_shownPackage is set as for a hand-picked one.
    if (!txtPackageName->text().trimmed().isEmpty())
        pickPackage();
}

// The same as serverProposal, under this window's own name.
QString frmPERegister::GetLastControlNumber()
{
    return serverProposal();
}

void frmPERegister::Fill_Packages(const QString &idNum)
{
    // An empty result leaves both package boxes as they were.
    const platform::Recordset rs = db().call(QStringLiteral("Vestrel..spVes_GetPackage"), {idNum, txtHospNo->text().trimmed()});
    if (rs.isEmpty())
        return;
    txtPackageCode->setText(rs.text(QStringLiteral("PackageId")));
    txtPackageName->setText(rs.text(QStringLiteral("Package")));
}

void frmPERegister::Load_PackageDetails(const QString &packageCode)
{
    const platform::Recordset rs = db().call(QStringLiteral("VesTrel..spVes_SearchPackageDetails"), {packageCode});
    // The overlay could otherwise stand over a cell whose line was just replaced.
    txtEntry->hide();  // the lines it stood over are replaced
    if (rs.isEmpty()) {
        grdDetails->clearData();
        // An empty package leaves the grid cleared to two rows.
        grdDetails->setRows(2);
        return;
    }
    grdDetails->fillFromRecordset(rs);
    // Grid row r shows record r - 1, because loop starts below row 0. Each amount is rewritten
    // from the record's fourth column in plain money format.
    for (int r = 1; r < grdDetails->rows(); ++r)
        grdDetails->setTextMatrix(r, kAmount, Money::fromValue(rs.at(r - 1, 3)).format(Money::PlainFormat));
}

QString frmPERegister::Sum_AmountsDetails()
{
    const platform::Recordset rs = db().call(QStringLiteral("Vestrel..getTotalPAckageAmount"), {txtPackageCode->text()});
    // No row counts as zero. The leading space matches lblTotal's text; showTotal compares both
    // trimmed.
    const Money total = rs.isEmpty() ? Money() : Money::fromValue(rs.value(QStringLiteral("totalgross")));
    return QLatin1Char(' ') + total.format(Money::GroupedFormat);
}

app::PackagePick::Result frmPERegister::pickPackage(const QString &after)
{
    // The sex option decides which packages the examinee may take: F when Female is checked,
    // otherwise M.
    const app::PackagePick pick =
        app::pickPackage(txtPackageCode->text(), optSex[1]->isChecked() ? QStringLiteral("F") : QStringLiteral("M"));
    if (pick.result == app::PackagePick::Refused) {
        // The package shown before stands beside a code that is not its
        // own: it goes, and Save waits for a code the examinee may take.
        showNoPackage();
        // Set before offerSave, so Save is already disabled when the message appears.
        m_codeRefused = true;
        offerSave();
        // after adds the caller's closing words, such as the save's " Nothing was saved.".
        msgBox(pick.refusal + QStringLiteral(" Pick one from the list of packages.") + after, MsgButtons::OK,
               MsgIcon::Exclamation, kMessage);
    }
    // Any result other than Picked leaves the boxes and the grid as they were, and hands the
    // result back to the caller.
    if (pick.result != app::PackagePick::Picked)
        return pick.result;
    m_codeRefused = false;
    offerSave();
    // The pick's own code replaces what was typed.
    txtPackageCode->setText(pick.code);
    txtPackageName->setText(pick.description);
    Load_PackageDetails(pick.code);
    // Trimmed, as refusePackageNotShown trims the typed code before comparing.
    m_shownPackage = pick.code.trimmed();
    grdDetails->setFormatString(ChargeGridVariant::of(ChargeGrid::Package).formatString);
    // Taken after the grid is filled, so showTotal compares the fresh lines with the fresh price.
    m_packagePrice = Sum_AmountsDetails();
    showTotal();
    return pick.result;
}

// Clears the grid and the name, forgets the shown package and its price, and updates the total to
// match.
void frmPERegister::showNoPackage()
{
    txtPackageName->clear();
    txtEntry->hide();
    grdDetails->clearData();
    grdDetails->setRows(2);
    m_shownPackage.clear();
    m_packagePrice.clear();
    showTotal();
}

// True when the save must stop, always after a message has been given.
bool frmPERegister::refusePackageNotShown()
{
    const QString typed = txtPackageCode->text().trimmed();
    const QString nothingSaved = QStringLiteral(" Nothing was saved.");
    // A code equal to the one shown skips the lookup and goes straight to the empty-grid check.
    if (typed != m_shownPackage) {
        // The grid holds another package's lines (or none looked up): the
        // code is looked up as Enter does, and the clerk sees what it bills.
        const app::PackagePick::Result picked = pickPackage(nothingSaved);
        // Closed gets its message here; Refused got its own message inside pickPackage.
        if (picked == app::PackagePick::Closed)
            msgBox(QStringLiteral("There is no package %1. Pick one from the list of packages.").arg(typed) + nothingSaved,
                   MsgButtons::OK, MsgIcon::Exclamation, kMessage);
        if (picked != app::PackagePick::Picked) {
            txtPackageCode->setFocus();
            txtPackageCode->selectAll();
            return true;
        }
        // A package without a line is refused at once, not shown first.
        if (!postedLines().isEmpty()) {
            // The lines were just loaded, so the clerk is made to look before the next Save; a
            // package without lines falls through to the refusal below.
            msgBox(QStringLiteral("The lines of package %1 (%2) are now shown, total%3. Look them over and save again. "
                                  "Nothing was saved yet.")
                       .arg(txtPackageCode->text().trimmed(), txtPackageName->text().trimmed(), lblTotal->text()),
                   MsgButtons::OK, MsgIcon::Information, kMessage);
            return true;
        }
    }
    // Also catches a shown package whose lines have all been blanked out.
    if (postedLines().isEmpty()) {
        msgBox(QStringLiteral("Package %1 has no charge line to bill.").arg(txtPackageCode->text().trimmed()) + nothingSaved,
               MsgButtons::OK, MsgIcon::Exclamation, kMessage);
        return true;
    }
    return false;
}

QList<frmPERegister::Line> frmPERegister::postedLines() const
{
    QList<Line> lines;
    // Starts below the fixed rows. A row with no description is skipped, whatever its amount says.
    for (int r = grdDetails->fixedRows(); r < grdDetails->rows(); ++r) {
        if (grdDetails->textMatrix(r, kDescription).trimmed().isEmpty())
            continue;
        lines << Line{r, grdDetails->textMatrix(r, kCentre).trimmed(), grdDetails->textMatrix(r, kCode).trimmed(),
                      grdDetails->textMatrix(r, kDescription).trimmed(), grdDetails->textMatrix(r, kAmount).trimmed()};
    }
    return lines;
}

void frmPERegister::showTotal()
{
    // The total of the lines the save posts (a text that is no amount
    // counts nothing here; the save refuses it), and the package's price
    // beside it when the two differ.
    Money total;
    // lineAmount gives nothing for a text that is not an amount, and that line adds zero.
    for (const Line &line : postedLines())
        total += ChargeLineEditor::lineAmount(line.amountText).value_or(Money());
    const QString shown = QLatin1Char(' ') + total.format(Money::GroupedFormat);
    lblTotal->setText(shown);
    // Both texts are compared trimmed. With no package price recorded, the label stays hidden.
    const bool differs = !m_packagePrice.isEmpty() && m_packagePrice.trimmed() != shown.trimmed();
    lblPackagePrice->setText(differs ? QStringLiteral("Package price %1").arg(m_packagePrice.trimmed()) : QString());
    lblPackagePrice->setVisible(differs);
}

void frmPERegister::otherRequest()
{
    // Reads the raw box, trimmed, not controlNumber().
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
    // A form the runtime cannot provide has already been reported by the runtime.
    platform::Form *list = platform::Forms::instance().formOrSayNotAvailable(QStringLiteral("frmOtherRequest"));
    if (!list)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Each value is written into the other window's box that has the same object name.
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
        // The amount goes to the server as Money's server text, not as a displayed amount.
        db().call(QStringLiteral("VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster"),
                  {hospNum, idNum, requestNum, itemId, amount.serverText(), doctorId, userId, refNum, accountNum, revenueId,
                   packageId});
        return true;
    } catch (const platform::DbError &e) {
        // Only a DbError is caught here; any other exception reaches Save_Charges' outer catch.
        m_refusal = e.message();  // shown by the save once its transaction is rolled back
        return false;
    }
}

platform::SaveName frmPERegister::saveName(const QString &control) const
{
    // The slip number is part of the text only once RefNum has been drawn.
    QStringList numbers{QStringLiteral("Case # ") + txtAdmNo->text().trimmed(), QStringLiteral("Control No. ") + control};
    if (!RefNum.isEmpty())
        numbers << QStringLiteral("slip # ") + RefNum;
    // Keyed by admission number, so this window's saves for one admission share a name.
    return m_saveOwner.name(QStringLiteral("package|") + txtAdmNo->text().trimmed(),
                            QStringLiteral("The package %1 posted for %2 (%3)")
                                .arg(txtPackageCode->text().trimmed(), examinee(), numbers.join(QStringLiteral(", "))));
}

bool frmPERegister::Save_Charges()
{
    const QString packageCode = txtPackageCode->text().trimmed();
    const QString hospNum = txtHospNo->text().trimmed();
    const QString idNum = txtAdmNo->text().trimmed();
    // An empty package code stops the save before anything is looked up.
    if (packageCode.isEmpty()) {
        msgBox(QStringLiteral("Please enter Charge Slip Number"), MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    // Starts as refused: when the check throws before assigning, the save still stops, and guarded
    // has already shown the error.
    bool packageRefused = true;
    if (!guarded([&] { packageRefused = refusePackageNotShown(); }) || packageRefused)
        return false;
    // The blank checks run first; the walk-in account is looked up only when both boxes are
    // filled.
    if (refuseBlankControlOrExaminer() || refuseWalkInAccount())
        return false;
    // The hospital number is checked first, so when both are blank only its message shows.
    if (hospNum.isEmpty() || idNum.isEmpty()) {
        msgBox(hospNum.isEmpty() ? QStringLiteral("Cannot proceed if HOSPITAL No. is blank")
                                 : QStringLiteral("Cannot proceed if ADMISSION No. is blank"),
               MsgButtons::OK, MsgIcon::Exclamation, kMessage);
        return false;
    }

    // The lines: every row with a description, its amount read whole.
    struct Posted {
        QString centre, item;
        Money amount;
    };
    QList<Posted> lines;
    // Every amount is read before anything is written, so one bad line stops the save with nothing
    // sent.
    for (const Line &line : postedLines()) {
        const std::optional<Money> amount = ChargeLineEditor::lineAmount(line.amountText);
        if (!amount) {
            msgBox(QStringLiteral("The amount of line %1 (%2) is not an amount: \"%3\".")
                       .arg(line.row)
                       .arg(line.description, line.amountText),
                   MsgButtons::OK, MsgIcon::Exclamation, kMessage);
            return false;
        }
        lines << Posted{line.centre, line.item, *amount};
    }

    const QString controlNum = controlNumber();
    const QString doctorId = txtDoctorID->text().trimmed();
    const QString account = txtCode->text().trimmed();
    // The window's own proposal is checked by the request's save, under
    // the lock every save of a control number takes: taken meanwhile by
    // another desk's window, which was offered the same, the next one is
    // stored in its place. A number the clerk typed is refused when taken.
    const bool proposal = isOwnProposal(controlNum);
    // Every message of the save waits until its transaction is over, so no
    // workstation waits for the counters while the clerk reads it.
    m_refusal.clear();
    // Cleared so that a note left from an earlier save is not shown for this one.
    m_renumbered.clear();
    try {
        // This window's save whose commit the link cut, stored after all, is
        // the save it goes on with (its control number is its own, not
        // another's): its slip offered, nothing stored again.
        if (db().learnBeforeSave(saveName(controlNum)) == platform::Database::EarlierSave::Stored) {
            // The numbers recorded at that earlier commit are used instead of new ones.
            RefNum = m_committedSlip;
            // The server may have stored another number than the one the box shows; the box takes
            // the stored number, and the note waits for save().
            if (m_committedControl != controlNum) {
                txtControlNo->setText(m_committedControl);
                m_renumbered = QStringLiteral("Control No. %1 was taken meanwhile by another registration; this "
                                              "registration was saved under Control No. %2.")
                                   .arg(controlNum, m_committedControl);
            }
            return true;
        }
        // Only a typed number is checked here. A proposal is left to the request's procedure,
        // which is told by the last argument "1".
        if (!proposal && refuseDuplicateControlNumber())
            return false;
        {
            platform::Transaction transaction(db());
            // Drawn inside the transaction, request number first.
            const SlipNumbers numbers = drawSlipNumbers();
            RequestNum = numbers.request;
            RefNum = numbers.slip;
            // Stops at the first line the server refuses; m_refusal then stops the request from
            // being written.
            for (const Posted &line : lines)
                if (!SavePackage_ToBillingandMaster(hospNum, idNum, RequestNum, line.item, line.amount, doctorId,
                                                    suite::currentUser().employeeCode(), RefNum, account, line.centre,
                                                    packageCode))
                    break;
            if (m_refusal.isEmpty()) {
                const platform::Recordset stored = db().call(
                    QStringLiteral("VESTREL..spVes_SaveRequest_New"),
                    {hospNum, idNum, controlNum, txtSname->text().trimmed(), txtFname->text().trimmed(),
                     txtMname->text().trimmed(), account, doctorId, caseTypeLetter(), QString(), packageCode, RefNum,
                     proposal ? QStringLiteral("1") : QString()});
                // When the server does not answer, the number that was sent is taken as the one
                // stored.
                const QString storedNum = stored.isEmpty() ? controlNum : stored.text(QStringLiteral("ControlNum"));
                // Named inside the transaction, with the number actually stored, so
                // learnBeforeSave can recognise this save later.
                db().nameSave(saveName(storedNum));
                // Recorded before the commit, so a link cut during the commit can be resumed from
                // these values.
                m_committedSlip = RefNum;
                m_committedControl = storedNum;
                transaction.commit();
                // The box takes the stored number after the commit; the note waits for save().
                if (storedNum != controlNum) {
                    txtControlNo->setText(storedNum);
                    m_renumbered = QStringLiteral("Control No. %1 was taken meanwhile by another registration; this "
                                                  "registration was saved under Control No. %2.")
                                       .arg(controlNum, storedNum);
                }
                return true;
            }
        }
        msgBox(m_refusal, MsgButtons::OK, MsgIcon::Critical, kMessage);  // nothing of this save is kept
        return false;
    } catch (const std::exception &e) {
        // A refusal may be another examinee's taking the control number
        // meanwhile, said as the box says it; a broken link is said in its
        // own words alone: asking the server again would only meet it, or
        // the server still away, once more. One message either way.
        bool duplicate = false;
        // The duplicate check is skipped when the link is down or the number was the window's own
        // proposal.
        if (!platform::linkDown(e) && !proposal) {
            try {
                duplicate = refuseDuplicateControlNumber();
            } catch (const std::exception &) {
                // The save's own failure is what is said.
            }
        }
        // A duplicate has already shown its message, so the error is shown only when there was
        // none.
        if (!duplicate)
            msgBox(platform::linkDown(e) ? QString::fromUtf8(e.what()) : QStringLiteral("ERROR : ") + QString::fromUtf8(e.what()),
                   MsgButtons::OK, MsgIcon::Critical, kMessage);
        return false;
    }
}

void frmPERegister::save()
{
    // A failed save has already given its own message and leaves the window open.
    if (!Save_Charges())
        return;
    // Shown after the transaction is over, before the slip question.
    if (!m_renumbered.isEmpty())
        msgBox(m_renumbered, MsgButtons::OK, MsgIcon::Information, kMessage);
    // The window closes after the slip question, whatever the answer.
    offerChargeSlip(RefNum);
}

}  // namespace packages
