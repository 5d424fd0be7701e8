/*
 * Edits charge lines in place over a platform::Grid, and ChargeGridVariant holds, as data, what
 * differs between the package grid and the additional-charges grid. The constructor hooks the
 * grid's cell-entry, leave, click and cancel signals, and it filters Enter on each overlay.
 * Entering a cell lays the matching overlay over it. Enter then drives the line forward: the
 * centre by lookup or combo, the item picked from that centre's code-search list with a check
 * against repeated items, then the amount, which moves to the next line and adds a row after the
 * last one. Each cell entry recomputes the total, widens the amount column and emits linesChanged.
 * The editability callback gates every step.
 */
#include "packages/ChargeLineEditor.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>

#include "app/clsHelp.h"
#include "packages/Shared.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "suite/CodeSearch.h"

using platform::Money;
using platform::MsgButtons;
using platform::MsgIcon;
using suite::CodeSearch;

namespace packages {

namespace {

// An item as a centre's pick list hands it over.
struct PickedItem {
    // The rate comes as text and goes straight into the amount column, but only when hasRate is
    // true.
    QString code, description, rate;
    bool hasRate = true;
};

// The pick list of the code search that serves a centre's items, and how
// the chosen row is read from its record.
struct CentreList {
    const char *centre;  // nullptr: any other centre (list 21, narrowed to the centre)
    int listType;
    // Reads the chosen row out of whichever record of the search this list fills.
    PickedItem (*read)(const CodeSearch &);
};

template <class Fields>
PickedItem item(const Fields &f, QString Fields::*name)
{
    // The pointer to member lets one helper serve every record type, whose description fields have
    // different names; ResultCode and RateF are common to all of them.
    return {f.ResultCode, f.*name, f.RateF};
}

const QList<CentreList> &centreLists()
{
    // Built once; listOf matches these codes exactly against a centre already in capitals.
    static const QList<CentreList> lists = {
        {"CT", CodeSearch::CTExam, [](const CodeSearch &s) { return item(s.CTExamRecord, &suite::CTExamFields::CTExam); }},
        {"LB", CodeSearch::LabExam, [](const CodeSearch &s) { return item(s.LABExamRecord, &suite::LABExamFields::LabExam); }},
        {"US", CodeSearch::UltraSound, [](const CodeSearch &s) { return item(s.UltraSoundRecord, &suite::UltraSoundFields::UltraExam); }},
        {"XR", CodeSearch::XRayExam, [](const CodeSearch &s) { return item(s.XRayExamRecord, &suite::XRayExamFields::XrayExam); }},
        {"HS", CodeSearch::HSExam, [](const CodeSearch &s) { return item(s.HSExamRecord, &suite::HSExamFields::HSExam); }},
        {"PT", CodeSearch::PTExam, [](const CodeSearch &s) { return item(s.PTExamRecord, &suite::PTExamFields::PTExam); }},
        {"NU", CodeSearch::NuclearExam, [](const CodeSearch &s) { return item(s.NuclearExamRecord, &suite::NuclearExamFields::NuclearExam); }},
        {"PA", CodeSearch::RTSExam, [](const CodeSearch &s) { return item(s.RTSExamRecord, &suite::RTSExamFields::RTSExam); }},
        {"AU", CodeSearch::AudioExam, [](const CodeSearch &s) { return item(s.AudioExamRecord, &suite::AudioExamFields::AudioExam); }},
    };
    return lists;
}

// A doctor's fee: the name joined as the list gives it, the fee typed by the clerk.
const CentreList kDoctors = {"MD", CodeSearch::Doctor, [](const CodeSearch &s) {
                                 // hasRate is false, so picking a doctor leaves the amount cell as
                                 // it was, for the clerk to type the fee.
                                 const suite::DoctorFields &d = s.DoctorRecord;
                                 return PickedItem{d.ResultCode, d.LastName + QStringLiteral(", ") + d.FirstName + QLatin1Char(' ') + d.MiddleName,
                                                   QString(), false};
                             }};
// Its null centre marks it as the fallback: examLookup then sets OtherSectionID to the line's
// centre before searching.
const CentreList kOther = {nullptr, CodeSearch::OtherRevenue, [](const CodeSearch &s) {
                               return item(s.OtherRevenueRecord, &suite::OtherRevenueFields::OtherRevenue);
                           }};

// A centre code as it is stored and compared: in capitals, so "xr" is "XR".
QString centreCode(const QString &typed)
{
    return typed.trimmed().toUpper();
}

// The list of a centre (its code in capitals).
const CentreList &listOf(const QString &centre, bool doctorLines)
{
    // Doctors are tried first and only on a grid with doctor lines, so on the package grid "MD"
    // falls through to kOther.
    if (doctorLines && centre == QLatin1String(kDoctors.centre))
        return kDoctors;
    for (const CentreList &l : centreLists())
        if (centre == QLatin1String(l.centre))
            return l;
    return kOther;
}

bool isEnter(QEvent *event)
{
    // The type is checked before the cast, so only real key presses are read as QKeyEvent; both
    // the main Return key and the keypad Enter key count.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

const ChargeGridVariant &ChargeGridVariant::of(ChargeGrid grid)
{
    // Package grid: two rows in its design (the heading and one line), every typed cell in
    // txtEntry, no total, and overlays 2 pixels smaller than the cell each way.
    static const ChargeGridVariant package{
        QStringLiteral("    |Revenue Center | Code    | Description                                                      |Amount           "),
        2,
        /*centreByCombo*/ false, /*amountBox*/ false, /*storeOnLeave*/ false, /*doctorLines*/ false,
        /*amountAsTyped*/ false, /*keepsTotal*/ false, /*previousLineRule*/ false, /*clickOpensOverlay*/ true,
        /*backToFinishedLine*/ false, 2, 2};
    static const ChargeGridVariant additional{
        QStringLiteral("   |Revenue Center|Code   |Description                                            |Amount   "),
        10,
        /*centreByCombo*/ true, /*amountBox*/ true, /*storeOnLeave*/ true, /*doctorLines*/ true,
        /*amountAsTyped*/ true, /*keepsTotal*/ true, /*previousLineRule*/ true, /*clickOpensOverlay*/ false,
        /*backToFinishedLine*/ true, 0, 0};
    // Any kind other than Package gets the additional-charges variant.
    return grid == ChargeGrid::Package ? package : additional;
}

ChargeLineEditor::ChargeLineEditor(ChargeGrid kind, platform::Grid *grid, const ChargeOverlays &overlays, QObject *parent)
    : QObject(parent), m_kind(kind), m_grid(grid), m_overlays(overlays)
{
    const ChargeGridVariant &v = variant();
    m_grid->setSelectionByRow(false);
    connect(m_grid, &platform::Grid::enterCell, this, &ChargeLineEditor::enterCell);
    // Only grids that store on leave listen for leaving a cell; the package grid stores its cells
    // through the Enter steps instead.
    if (v.storeOnLeave)
        connect(m_grid, &platform::Grid::leaveCell, this, &ChargeLineEditor::leaveCell);
    connect(m_grid, &platform::Grid::cellClicked, this, &ChargeLineEditor::clicked);
    connect(m_grid, &platform::Grid::editCancelled, this, [this] { m_cancelled = true; });
    // A missing overlay is skipped, since the package grid supplies only txtEntry.
    for (QWidget *overlay : {static_cast<QWidget *>(m_overlays.entry), static_cast<QWidget *>(m_overlays.charge),
                             static_cast<QWidget *>(m_overlays.amount)}) {
        if (!overlay)
            continue;
        overlay->installEventFilter(this);
        overlay->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 192);"));
        overlay->hide();
        m_grid->addCellEditor(overlay);  // Escape closes it, the cell keeping its value
    }
    // The editable combo's typing happens in its line edit, so Enter is filtered there too, and
    // the centre is kept in capitals as it is typed.
    if (m_overlays.charge && m_overlays.charge->lineEdit()) {
        m_overlays.charge->lineEdit()->installEventFilter(this);
        platform::keepCapitals(m_overlays.charge->lineEdit());
    }
}

void ChargeLineEditor::layOut(ChargeGrid kind, platform::Grid *grid)
{
    const ChargeGridVariant &v = ChargeGridVariant::of(kind);
    // One fixed row for the headings and one fixed column, the blank first column of the format
    // string.
    grid->setFixedRows(1);
    grid->setFixedCols(1);
    grid->setFormatString(v.formatString);
    grid->setRows(v.designRows);
}

std::optional<Money> ChargeLineEditor::lineAmount(const QString &text)
{
    // Empty text parses as zero rather than failing, so an unpriced line counts as 0.
    return Money::parse(text, Money::Empty::Zero);
}

QString ChargeLineEditor::amountRefusal(const QString &text)
{
    // The too-large case is checked first, so a figure that is only too big gets the message that
    // names the largest amount instead of "not an amount".
    if (Money::isBeyondLargest(text))
        return QStringLiteral("%1 is more than a charge line takes: the largest amount of a line is %2.")
            .arg(text.trimmed(), Money::largestText());
    return QStringLiteral("\"%1\" is not an amount. Type the amount in figures, such as 1500 or 1,500.00.").arg(text.trimmed());
}

Money ChargeLineEditor::total() const
{
    Money sum;
    // Starts below the heading row; a row whose text is no amount adds 0 through value_or.
    for (int r = m_grid->fixedRows(); r < m_grid->rows(); ++r)
        sum += lineAmount(m_grid->textMatrix(r, kAmount)).value_or(Money());
    return sum;
}

bool ChargeLineEditor::Valid_PreviewsRow() const
{
    const int above = m_grid->row() - 1;
    // Only the centre, code and description are checked; an empty amount does not make the line
    // above incomplete.
    for (int c : {kCentre, kCode, kDescription})
        if (m_grid->textMatrix(above, c).isEmpty())
            return false;
    return true;
}

void ChargeLineEditor::showTotal()
{
    // Only the additional-charges grid has a total box; showAmountsWhole and linesChanged still
    // run for both grids.
    if (variant().keepsTotal && m_overlays.total)
        m_overlays.total->setText(total().format(Money::TotalFormat));
    showAmountsWhole();
    emit linesChanged();
}

void ChargeLineEditor::showAmountsWhole()
{
    if (!variant().keepsTotal)
        return;
    // The room a cell and a box keep around their text.
    constexpr int kCellRoom = 12, kBoxRoom = 16;
    // Widths are captured on the first call, as laid out, and serve as floors. Example: laid out
    // at 80 px, a text 90 px wide plus 12 of room sets the column to 102; once that text is gone
    // the column goes back to 80.
    if (m_amountWidth == 0)
        m_amountWidth = m_grid->colWidth(kAmount);
    const QFontMetrics cell(m_grid->font());
    int widest = m_amountWidth;
    for (int r = m_grid->fixedRows(); r < m_grid->rows(); ++r)
        widest = std::max(widest, cell.horizontalAdvance(m_grid->textMatrix(r, kAmount)) + kCellRoom);
    if (widest != m_grid->colWidth(kAmount))
        m_grid->setColWidth(kAmount, widest);
    if (QLineEdit *box = m_overlays.total) {
        if (m_totalWidth == 0)
            m_totalWidth = box->maximumWidth();
        const int needed = std::max(m_totalWidth, QFontMetrics(box->font()).horizontalAdvance(box->text()) + kBoxRoom);
        if (needed != box->maximumWidth()) {
            box->setMaximumWidth(needed);
            // The minimum is raised only while the box must be wider than laid out; otherwise it
            // is reset to 0 so the layout can shrink the box back.
            box->setMinimumWidth(needed > m_totalWidth ? needed : 0);
        }
    }
}

bool ChargeLineEditor::storeOpenCell()
{
    // Returns true when nothing can be open to store: no grid, a grid that stores through Enter,
    // or a grid that is not editable.
    if (!m_grid || !variant().storeOnLeave || !editable())
        return true;
    const int row = m_grid->row();
    if (m_grid->col() == kCentre && m_overlays.charge->isVisible()) {
        m_grid->setTextMatrix(row, kCentre, centreCode(m_overlays.charge->currentText()));
    } else if (m_grid->col() == kAmount && m_overlays.amount->isVisible()) {
        const QString typed = m_overlays.amount->text();
        // An unchanged amount is not checked again; a refused one returns before showTotal, so
        // both the cell and the total stay as they were.
        if (typed != m_grid->textMatrix(row, kAmount)) {
            if (refuseAmount(typed))
                return false;
            m_grid->setTextMatrix(row, kAmount, typed);
        }
    }
    showTotal();
    return true;
}

void ChargeLineEditor::hideOverlays()
{
    for (QWidget *overlay : {static_cast<QWidget *>(m_overlays.entry), static_cast<QWidget *>(m_overlays.charge),
                             static_cast<QWidget *>(m_overlays.amount)})
        if (overlay)
            overlay->hide();
}

void ChargeLineEditor::place(QWidget *overlay, bool fullHeight)
{
    const ChargeGridVariant &v = variant();
    const QRect cell = m_grid->cellRect(m_grid->row(), m_grid->col());
    QWidget *parent = overlay->parentWidget();
    const QPoint at = parent ? parent->mapFromGlobal(m_grid->mapToGlobal(cell.topLeft())) : cell.topLeft();
    // The combo is placed with its own preferred height, while text boxes fill the cell's height
    // less the variant's margin; the cell's position is mapped through global coordinates into the
    // overlay's parent.
    const int height = fullHeight ? cell.height() - v.overlayHeightLess : overlay->sizeHint().height();
    overlay->setGeometry(at.x(), at.y(), cell.width() - v.overlayWidthLess, height);
    overlay->raise();
    overlay->show();
    overlay->setFocus(Qt::OtherFocusReason);
}

void ChargeLineEditor::enterCell()
{
    if (!m_grid || !editable())
        return;
    // Cleared on each entry, so a later click reopens an overlay only after a fresh Escape.
    m_cancelled = false;
    const ChargeGridVariant &v = variant();
    // Runs before the fixed-cell check, so linesChanged fires on every cell entry, even onto the
    // heading row or the first column.
    showTotal();
    const int row = m_grid->row(), col = m_grid->col();
    if (row < m_grid->fixedRows() || col < m_grid->fixedCols())
        return;
    const QString text = m_grid->textMatrix(row, col);
    // Additional-charges grid: centre in the combo, amount in the amount box, code in txtEntry,
    // description with nothing. Package grid: centre, code and amount all in txtEntry.
    if (col == kCentre && v.centreByCombo) {
        m_overlays.charge->setCurrentText(text);
        place(m_overlays.charge, false);
    } else if (col == kAmount && v.amountBox) {
        m_overlays.amount->setText(text);
        place(m_overlays.amount, true);
        m_overlays.amount->selectAll();
    } else if (col == kCentre || col == kCode || col == kAmount) {
        m_overlays.entry->setText(text);
        place(m_overlays.entry, true);
        m_overlays.entry->selectAll();
    } else if (!v.storeOnLeave) {
        m_overlays.entry->hide();  // the description is never typed
    }
    // The cursor climbs until the line above it is complete.
    if (v.previousLineRule && row > m_grid->fixedRows() && !Valid_PreviewsRow())
        m_grid->setRow(row - 1);
}

void ChargeLineEditor::leaveCell()
{
    if (!m_grid || !editable())
        return;
    const int row = m_grid->row();
    switch (m_grid->col()) {
    case kCentre:
        // The combo's text is stored in capitals whatever was typed; the grid's own cell value is
        // overwritten.
        m_grid->setTextMatrix(row, kCentre, centreCode(m_overlays.charge->currentText()));
        m_overlays.charge->hide();
        break;
    case kCode:
        m_overlays.entry->hide();  // a typed code is kept only through the pick list
        break;
    case kAmount: {
        const QString typed = m_overlays.amount->text();
        m_overlays.amount->hide();
        // The overlay is hidden first; a refused amount shows its message and leaves the cell's
        // old value.
        if (typed != m_grid->textMatrix(row, kAmount) && !refuseAmount(typed))
            m_grid->setTextMatrix(row, kAmount, typed);
        break;
    }
    default:
        break;
    }
}

void ChargeLineEditor::clicked()
{
    // A grid whose clicks only move the cursor still opens the cell's
    // overlay again when Escape closed it.
    if (variant().clickOpensOverlay || m_cancelled)
        enterCell();
}

void ChargeLineEditor::moveTo(int row, int col)
{
    // When the cell is already current, enterCell is called directly rather than through
    // setCurrentCell, so its overlay opens again.
    if (m_grid->row() == row && m_grid->col() == col)
        enterCell();
    else
        m_grid->setCurrentCell(row, col);
}

bool ChargeLineEditor::refuseAmount(const QString &text)
{
    // True means refused: the message has been shown and the caller must not store the text.
    if (lineAmount(text))
        return false;
    platform::msgBox(amountRefusal(text), MsgButtons::OK, MsgIcon::Exclamation, kMessage);
    return true;
}

bool ChargeLineEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Enter is handled only while the grid is editable; otherwise the key passes on untouched.
    if (isEnter(event) && m_grid && editable())
        return enterPressed(watched);
    return QObject::eventFilter(watched, event);
}

bool ChargeLineEditor::enterPressed(QObject *overlay)
{
    const ChargeGridVariant &v = variant();
    const int col = m_grid->col();
    // Enter may come from the combo itself or from its line edit.
    const bool fromCombo = m_overlays.charge && (overlay == m_overlays.charge || overlay == m_overlays.charge->lineEdit());
    if (fromCombo) {
        if (col == kCentre)
            m_grid->setCol(kCode);  // the leave step stores the combo's text
    } else if (overlay == m_overlays.amount) {
        if (col == kAmount)
            amountStep();
    } else if (overlay == m_overlays.entry) {
        // On the additional-charges grid txtEntry only holds codes, so the centre lookup and the
        // amount step through txtEntry run for the package grid only.
        if (col == kCentre && !v.centreByCombo)
            centreLookup();
        else if (col == kCode)
            examLookup();
        else if (col == kAmount && !v.amountBox)
            amountStep();
    } else {
        // Any other watched object lets Enter pass on; from a known overlay Enter is consumed,
        // even in a column where it does nothing.
        return false;
    }
    return true;
}

void ChargeLineEditor::centreLookup()
{
    const QString typed = m_overlays.entry->text().trimmed();
    const QString procedure = QStringLiteral("Build_file.dbo.Help_SearchRevenueCode");
    clsHelp &help = gHelp();
    // Both help statements call the same procedure with the typed text and differ only in their
    // first argument.
    help.sqlQuery = HelpStatement::procedure(procedure, {QStringLiteral("7"), typed});
    help.SQLQuerySearch = HelpStatement::procedure(procedure, {QStringLiteral("8"), typed});
    help.HelpCaption = QStringLiteral(" List of RevenueCode");
    if (!help.Help_FindItem(typed, QString()))
        return;  // the overlay keeps the typed text
    const int row = m_grid->row();
    m_overlays.entry->setText(centreCode(help.ItemCode));
    m_grid->setTextMatrix(row, kCentre, centreCode(help.ItemCode));
    moveTo(row, kCode);
}

void ChargeLineEditor::examLookup()
{
    const ChargeGridVariant &v = variant();
    const int row = m_grid->row();
    const QString centre = centreCode(m_grid->textMatrix(row, kCentre));
    const CentreList &list = listOf(centre, v.doctorLines);
    CodeSearch &search = suite::codeSearch();
    // Only the fallback list is narrowed, and it is narrowed by the line's own centre.
    if (!list.centre)
        search.OtherSectionID = centre;
    if (!search.SearchListing(m_overlays.entry->text().trimmed(), list.listType)) {
        // When the search yields nothing, the cursor still moves on to the amount and the code
        // cell keeps its old text.
        moveTo(row, kAmount);
        return;
    }
    const PickedItem picked = list.read(search);
    // The scan stops at the first line with an empty code, so lines below a gap are not compared.
    // Codes are compared trimmed and without regard to case, only under the same centre and only
    // on other rows.
    for (int j = m_grid->fixedRows(); j < m_grid->rows(); ++j) {
        if (m_grid->textMatrix(j, kCode).isEmpty())
            break;
        if (j != row && centreCode(m_grid->textMatrix(j, kCentre)) == centre
            && m_grid->textMatrix(j, kCode).trimmed().compare(picked.code.trimmed(), Qt::CaseInsensitive) == 0) {
            platform::msgBox(QStringLiteral("Examination already selected."), MsgButtons::OK, MsgIcon::Exclamation, kMessage);
            moveTo(row, kCode);
            return;
        }
    }
    m_grid->setTextMatrix(row, kCode, picked.code);
    m_grid->setTextMatrix(row, kDescription, picked.description);
    // A picked doctor keeps whatever amount the line already had.
    if (picked.hasRate)
        m_grid->setTextMatrix(row, kAmount, picked.rate);
    moveTo(row, kAmount);
}

void ChargeLineEditor::amountStep()
{
    const ChargeGridVariant &v = variant();
    const int row = m_grid->row();
    const bool last = row == m_grid->rows() - 1;
    // Package grid: the amount is read from txtEntry; a refused one keeps the focus there with the
    // text selected, and nothing moves.
    if (!v.amountAsTyped) {
        const QString typed = m_overlays.entry->text().trimmed();
        if (refuseAmount(typed)) {
            m_overlays.entry->setFocus();
            m_overlays.entry->selectAll();
            return;
        }
        // Written as the package's loaded lines show theirs ("750.00").
        m_grid->setTextMatrix(row, kAmount, lineAmount(typed)->format(Money::PlainFormat));
        if (last)
            m_grid->setRows(m_grid->rows() + 1);
        // moveTo opens the next line's centre cell, which runs the cell-entry step there.
        moveTo(row + 1, kCentre);
        return;
    }
    const QString typed = m_overlays.amount->text();
    if (refuseAmount(typed)) {
        m_overlays.amount->setFocus();
        m_overlays.amount->selectAll();
        return;
    }
    // Stores the amount as typed and hides the amount box before the cursor moves.
    leaveCell();
    if (last) {
        m_grid->setRows(m_grid->rows() + 1);
        // Example: on row 9 of 10 a row 10 is added; if it is out of sight the row is set to 8, so
        // the step below lands back on row 9.
        if (v.backToFinishedLine && !m_grid->rowIsVisible(row + 1))
            m_grid->setRow(row - 1);
    }
    m_grid->setRow(m_grid->row() + 1);
    m_grid->setCol(kCentre);
}

}  // namespace packages
