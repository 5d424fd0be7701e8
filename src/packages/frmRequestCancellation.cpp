/*
 * Lists the charges a search text finds, through one stored procedure per option (per package or
 * per exam), and shows them with amounts and dates reformatted once by shownRows before the grid
 * is filled. The recordset's columns are the grid's columns less the one fixed column, so the
 * Column enum addresses both. Cancelling first checks that the current row is an open charge and
 * asks the clerk to confirm. It then asks the database whether this window's earlier, interrupted
 * cancellation was stored after all; if not, it calls the cancel procedure, names the save and
 * commits in one transaction. The list is then searched again and the cursor returned to the same
 * charge.
 */
#include "packages/frmRequestCancellation.h"

#include <QDate>
#include <QFontMetrics>
#include <QLocale>
#include <QTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "packages/ChargeSlip.h"
#include "packages/Shared.h"
#include "platform/Money.h"
#include "platform/db/Database.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/db/ListCount.h"
#include "platform/db/Procedures.h"
#include "platform/fields/Builder.h"
#include "search/SearchControls.h"
#include "suite/CurrentUser.h"

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using platform::msgBox;

namespace packages {

namespace {

// Shown both when the listed row already has a status and when the cancel procedure reports that
// nothing was cancelled.
const QString kNotOpen = QStringLiteral("You cannot cancel request.(Cancelled/With Result Status)");

const QString kPerPackageFormat = QStringLiteral(
    "    |Adm #      | Patients Name                        |PackageID   |Package                                                "
    "|Chargeslip           |>Amount             |Status                    |Transaction Date      |Hosp #        ");
// The trailing separator adds a tenth data column after Hosp #, which is kLine; the per-package
// heading stops at Hosp #, so its grid has no kLine column.
const QString kPerExamFormat = QStringLiteral(
    "    |Adm #      | Patients Name                        |ItemID      |Description                                            "
    "|Chargeslip           |>Amount             |Status                    |Transaction Date      |Hosp #        |");
// The heading the window opens with: the per-package one with wider status and date.
const QString kDesignFormat = QStringLiteral(
    "    |Adm #      | Patients Name                        |PackageID   |Package                                                "
    "|Chargeslip           |Amount             |Status                               |Transaction Date         ");

// The caller guarantees that from + count lies within s; transactionDate checks the length before
// calling this.
bool digitsAt(const QString &s, int from, int count)
{
    for (int i = from; i < from + count; ++i)
        if (!s.at(i).isDigit())
            return false;
    return true;
}

// A stored transaction time ("yyyy-MM-dd hh:mm:ss", or with a "T") as its
// date, mm/dd/yyyy, rearranged as it stands (read as a local time, each row
// cost a time-zone look-up); any other text stays as it is.
QString transactionDate(const QString &stored)
{
    // Anything past the seconds, such as a fractional part, is dropped before the shape check.
    const QString s = stored.left(19);
    // The size test comes first, so the at() calls and digitsAt that follow never read past the
    // end.
    if (s.size() != 19 || !digitsAt(s, 0, 4) || s.at(4) != u'-' || !digitsAt(s, 5, 2) || s.at(7) != u'-'
        || !digitsAt(s, 8, 2) || (s.at(10) != u' ' && s.at(10) != u'T') || !digitsAt(s, 11, 2) || s.at(13) != u':'
        || !digitsAt(s, 14, 2) || s.at(16) != u':' || !digitsAt(s, 17, 2))
        return stored;
    // A well-shaped value with an impossible month, day or hour, such as month 13 or hour 24, is
    // returned unchanged rather than rearranged.
    if (!QDate::isValid(s.left(4).toInt(), s.mid(5, 2).toInt(), s.mid(8, 2).toInt())
        || !QTime::isValid(s.mid(11, 2).toInt(), s.mid(14, 2).toInt(), s.mid(17, 2).toInt()))
        return stored;
    // Only the date is kept, and the time is dropped: the characters at 5–6, 8–9 and 0–3 become
    // month/day/year.
    return s.mid(5, 2) + u'/' + s.mid(8, 2) + u'/' + s.left(4);
}

}  // namespace

frmRequestCancellation::frmRequestCancellation() : Form(QStringLiteral("frmRequestCancellation"))
{
    setWindowTitle(QStringLiteral("Request Cancellation"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    txtSearch = platform::fields::textBox(QStringLiteral("txtSearch"));
    txtSearch->setMinimumWidth(260);
    cmdSearch = platform::commandButton(QStringLiteral("cmdSearch"), QStringLiteral("&Search"));
    optPerPack = new QRadioButton(QStringLiteral("Per Package"));
    optPerExam = new QRadioButton(QStringLiteral("Per Exam"));
    optPerPack->setObjectName(QStringLiteral("optPerPack"));
    optPerExam->setObjectName(QStringLiteral("optPerExam"));
    // The two options are grouped so that only one is ever checked; Per Package starts checked,
    // and search reads it to pick the procedure.
    platform::fields::exclusive(this, {optPerPack, optPerExam});
    optPerPack->setChecked(true);
    auto *options = new QHBoxLayout;
    options->addWidget(optPerPack);
    options->addWidget(optPerExam);

    auto *top = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("Search"));
    caption->setBuddy(txtSearch);
    top->addWidget(caption);
    top->addWidget(txtSearch, 1);
    top->addWidget(cmdSearch);
    top->addWidget(platform::fields::frame(QStringLiteral("Cancel Options"), options));

    grdDetails = new platform::Grid;
    grdDetails->setObjectName(QStringLiteral("grdDetails"));
    // The single fixed row and column are what shownRows' "less one" offset and the fixedRows()
    // loops rely on.
    grdDetails->setFixedRows(1);
    grdDetails->setFixedCols(1);
    search::resetToHeading(grdDetails, kDesignFormat);

    cmdClose = platform::commandButton(QStringLiteral("cmdClose"), QStringLiteral("Close"));
    cmdCancel = platform::commandButton(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    cmdReprint = platform::commandButton(QStringLiteral("cmdReprint"), QStringLiteral("&Reprint"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {cmdClose, cmdCancel, cmdReprint})
        buttons->addWidget(b);
    buttons->addStretch();

    // The count of the list, "1000+" when the search stopped at its length.
    QHBoxLayout *countRow = platform::listCountRow(lblNumber, QStringLiteral("No. of Records Searched"));
    // The stretch pushes the record count to the right edge.
    countRow->insertStretch(0);
    lblNumber->setText(QStringLiteral("0"));

    auto *body = new QHBoxLayout;
    body->addWidget(grdDetails, 1);
    body->addLayout(buttons);
    auto *page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addLayout(body, 1);
    page->addLayout(countRow);
    resize(1180, 560);

    // Lets eventFilter catch Enter in the search box.
    txtSearch->installEventFilter(this);
    // Each action runs inside reportFailures, so an error thrown by search, cancel or reprint is
    // reported instead of escaping the slot.
    connect(cmdSearch, &QPushButton::clicked, this, [this] { search::reportFailures([this] { search(); }); });
    // Each click on an option lists anew by it, the one already chosen too.
    for (QRadioButton *option : {optPerPack, optPerExam})
        connect(option, &QRadioButton::clicked, this, [this] { search::reportFailures([this] { search(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { search::reportFailures([this] { cancel(); }); });
    connect(cmdReprint, &QPushButton::clicked, this, [this] { search::reportFailures([this] { reprint(); }); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { unload(); });
}

void frmRequestCancellation::keyPressEvent(QKeyEvent *event)
{
    // Going through the button's click means Esc closes exactly as the button does.
    if (event->key() == Qt::Key_Escape) {
        cmdClose->click();
        return;
    }
    Form::keyPressEvent(event);
}

bool frmRequestCancellation::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the search box searches, the focus staying there.
    if (watched == txtSearch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            search::reportFailures([this] { search(); });
            // Returning true consumes the key, so Enter does not also reach the form's own
            // handling.
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

QString frmRequestCancellation::cell(int col) const
{
    // Always reads the grid's current row; cancel and reprint act on whatever row the cursor is
    // on.
    return grdDetails->textMatrix(grdDetails->row(), col);
}

void frmRequestCancellation::search()
{
    // The search text is trimmed before it is sent, and the option decides both the procedure and
    // the heading used below.
    const bool perPackage = optPerPack->isChecked();
    const platform::Recordset rows =
        db().call(perPackage ? QStringLiteral("Vestrel..spVes_SearchRequestForCancellation")
                             : QStringLiteral("Vestrel..spVes_SearchRequestCancellationPerExam"),
                  {txtSearch->text().trimmed()});
    if (rows.isEmpty()) {
        // The rows stay, emptied.
        const int count = grdDetails->rows();
        grdDetails->clearData();
        grdDetails->setRows(count);
    } else {
        grdDetails->fillFromRecordset(shownRows(rows));
    }
    // The heading is set after filling, so each option's column names replace those of the
    // previous list.
    grdDetails->setFormatString(perPackage ? kPerPackageFormat : kPerExamFormat);
    if (!perPackage)
        grdDetails->setColWidth(kLine, 0);  // the line's key: sent, never shown
    // Every amount shows whole: the column widens to its widest.
    const QFontMetrics metrics(grdDetails->font());
    // The column starts from its current width, so it only ever widens. Each amount adds 16 pixels
    // of margin: an amount 90 pixels wide needs 106.
    int widest = grdDetails->colWidth(kAmount);
    for (int r = grdDetails->fixedRows(); r < grdDetails->rows(); ++r)
        widest = std::max(widest, metrics.horizontalAdvance(grdDetails->textMatrix(r, kAmount)) + 16);
    grdDetails->setColWidth(kAmount, widest);
    // Puts the cursor on the first data cell so that cancel and reprint have a row to read.
    grdDetails->setCurrentCell(grdDetails->fixedRows(), grdDetails->fixedCols());
    // The emptied rows are no records: nothing found counts 0.
    lblNumber->setText(rows.isEmpty() ? QStringLiteral("0")
                                      : platform::listCountText(grdDetails, rows.recordCount() > platform::kListLimit));
}

namespace {

// A line's amount or a slip's total as the clerk reads it ("1,500.00"). A
// slip of many lines may hold more than one line takes: shown whole too.
QString slipAmountText(const QVariant &value)
{
    try {
        // A value Money cannot take, such as a slip total beyond its range, throws DbError and
        // falls through to the plain number formatting.
        return platform::Money::fromValue(platform::toText(value)).format(platform::Money::GroupedFormat);
    } catch (const platform::DbError &) {
        bool ok = false;
        const double d = platform::toText(value).toDouble(&ok);
        // US English grouping keeps the same "1,500.00" look; text that is not a number is shown
        // as it came.
        return ok ? QLocale(QLocale::English, QLocale::UnitedStates).toString(d, 'f', 2) : platform::toText(value);
    }
}

}  // namespace

platform::Recordset frmRequestCancellation::shownRows(const platform::Recordset &rows)
{
    // Recordset columns: the grid's, less its one fixed column.
    const int refNum = kRefNum - 1, amount = kAmount - 1, transDate = kTransDate - 1;
    // Rows beyond kListLimit are dropped here; search's count label flags that more were found.
    const int count = std::min(rows.recordCount(), platform::kListLimit);
    QVector<QVector<QVariant>> shown;
    shown.reserve(count);
    for (int r = 0; r < count; ++r) {
        QVector<QVariant> row = rows.row(r);
        // A slip whose lines are all cancelled has no open amount: 0.00.
        if (amount < row.size() && !platform::toText(row.at(refNum)).isEmpty())
            row[amount] = slipAmountText(row.at(amount));
        if (transDate < row.size())
            row[transDate] = transactionDate(platform::toText(row.at(transDate)));
        shown.append(std::move(row));
    }
    return platform::Recordset(rows.columns(), shown);
}

bool frmRequestCancellation::currentRowHoldsCharge()
{
    // Both the slip and the admission are needed, because the cancel procedures and
    // printChargeSlip take both.
    if (!cell(kRefNum).trimmed().isEmpty() && !cell(kIDNum).trimmed().isEmpty())
        return true;
    msgBox(QStringLiteral("Please select a charge from the list first."), MsgButtons::OK, MsgIcon::Information, kMessage);
    return false;
}

void frmRequestCancellation::cancel()
{
    if (!currentRowHoldsCharge())
        return;
    // Only a blank status is open; any status text means the request is cancelled or has a result.
    if (!cell(kStatus).isEmpty()) {
        msgBox(kNotOpen, MsgButtons::OK, MsgIcon::Information, kMessage);
        return;
    }
    if (msgBox(QStringLiteral("Do you want to cancel this request? "), MsgButtons::YesNo, MsgIcon::Question, kMessage)
        != MsgResult::Yes)
        return;
    const QString user = suite::currentUser().employeeCode();
    const bool perPack = optPerPack->isChecked();
    // The save name joins the kind, slip, admission and, per exam, the line key with "|". Per
    // package the last part is empty, so the whole slip shares one name; the second text is how
    // the clerk is told of it.
    const platform::SaveName name = m_saveOwner.name(
        QStringList{QStringLiteral("cancellation"), cell(kRefNum).trimmed(), cell(kIDNum).trimmed(),
                    perPack ? QString() : cell(kLine).trimmed()}
            .join(QLatin1Char('|')),
        perPack ? QStringLiteral("The cancellation of charge slip # %1 (Case # %2)").arg(cell(kRefNum).trimmed(), cell(kIDNum).trimmed())
                : QStringLiteral("The cancellation of %1 %2 of charge slip # %3 (Case # %4)")
                      .arg(cell(kItem).trimmed(), cell(kDescription).trimmed(), cell(kRefNum).trimmed(), cell(kIDNum).trimmed()));
    platform::Recordset done;
    try {
        // This window's cancellation whose commit the link cut, stored after
        // all, is said cancelled; nothing is cancelled again.
        if (db().learnBeforeSave(name) == platform::Database::EarlierSave::Stored)
            done = platform::Recordset({QStringLiteral("Cancelled")}, {{1}});
        else {
            platform::Transaction transaction(db());
            // Per exam also sends the item, the date as the grid shows it (mm/dd/yyyy after
            // reformatting), the user and the hidden line key.
            done = perPack
                   ? db().call(QStringLiteral("VesTrel..spVes_CancelRequest"),
                               {cell(kRefNum).trimmed(), cell(kIDNum).trimmed(), user})
                   : db().call(QStringLiteral("VesTrel..spVes_CancelRequestPerExam"),
                               {cell(kRefNum).trimmed(), cell(kIDNum).trimmed(), cell(kItem).trimmed(),
                                cell(kTransDate).trimmed(), user, cell(kLine).trimmed()});
            // The save is named inside the same transaction, before the commit, so a later
            // learnBeforeSave can tell whether this cancellation was stored.
            db().nameSave(name);
            transaction.commit();
        }
    } catch (const platform::DbError &e) {
        // The refusal text is prefixed so the clerk knows nothing was cancelled; the list is left
        // as it was.
        msgBox(platform::saveRefusal(QStringLiteral("The request was not cancelled: "), e), MsgButtons::OK, MsgIcon::Critical,
               kMessage);
        return;
    }
    // Another workstation may have cancelled it, or a result come in, since it was listed.
    if (done.isEmpty() || done.value(QStringLiteral("Cancelled")).toInt() == 0)
        msgBox(kNotOpen, MsgButtons::OK, MsgIcon::Information, kMessage);
    else if (optPerPack->isChecked())
        msgBox(QStringLiteral("Data successfuly cancelled."), MsgButtons::OK, MsgIcon::Information, kMessage);
    else  // exactly the line chosen
        msgBox(QStringLiteral("Data successfuly cancelled: %1 %2 (%3) of charge slip %4.")
                   .arg(cell(kItem).trimmed(), cell(kDescription).trimmed(), cell(kAmount).trimmed(), cell(kRefNum).trimmed()),
               MsgButtons::OK, MsgIcon::Information, kMessage);
    // Listed again with the place kept: the row just cancelled (found by
    // its slip, admission, item and line), else the same row number.
    const int place = grdDetails->row(), col = grdDetails->col();
    // The key is taken before search() replaces the rows it reads.
    const QStringList key = rowKey(place);
    search();
    // If the charge is no longer listed, the same row number is used, clamped to the new last row.
    int row = qMin(place, grdDetails->rows() - 1);
    for (int r = grdDetails->fixedRows(); r < grdDetails->rows(); ++r)
        if (rowKey(r) == key) {
            row = r;
            break;
        }
    // A list that holds only its heading row gets no cursor move.
    if (row >= grdDetails->fixedRows())
        grdDetails->setCurrentCell(row, col);
}

QStringList frmRequestCancellation::rowKey(int row) const
{
    QStringList key;
    // The per-package grid has no kLine column, so that part of its key is always empty.
    for (int col : {kRefNum, kIDNum, kItem, kLine})
        key << (col < grdDetails->cols() ? grdDetails->textMatrix(row, col).trimmed() : QString());
    return key;
}

void frmRequestCancellation::reprint()
{
    if (!currentRowHoldsCharge())
        return;
    // The slip kind follows the option; clicking an option re-lists, so the rows shown always
    // match it.
    printChargeSlip(cell(kRefNum).trimmed(), cell(kIDNum).trimmed(), optPerPack->isChecked() ? kPackageSlip : kAdditionalSlip);
}

}  // namespace packages
