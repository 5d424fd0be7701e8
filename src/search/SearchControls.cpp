/*
 * Builds the widgets the patient search windows share, and the helpers that fill and read their
 * grids. A search box limits its length, types in capitals, and has a key filter that turns Enter
 * into the window's search and Up or Down into a move to the grid. bindRows fills a grid from a
 * recordset and records in a dynamic property whether the list was cut at platform::kListLimit;
 * showRowCount reads that property to word the count. CompanyPane lists the active companies and
 * emits the chosen account. SearchCategoryPane stacks the four boxes, the search button and a link
 * that swaps places with the company pane.
 */
#include "search/SearchControls.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ModFunc.h"
#include "platform/db/Procedures.h"
#include "platform/db/Database.h"
#include "platform/fields/Builder.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/db/ListCount.h"
#include "platform/ui/Messages.h"
#include "platform/db/ShownColumns.h"
#include "suite/CurrentUser.h"

namespace search {

namespace {

// Runs the search on Enter and moves to the grid on the arrows; the box's
// own key filter has already upper-cased what was typed.
class SearchKeys : public QObject {
public:
    // The filter is a child of the box, so it is destroyed with it and needs no other owner.
    SearchKeys(QLineEdit *box, std::function<void()> search, QWidget *arrowsTo)
        : QObject(box), m_search(std::move(search)), m_arrowsTo(arrowsTo)
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only key presses are handled here; every other event reaches the box unchanged.
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both the main Return and the keypad Enter run the search. Returning true consumes the
        // key, so the box does nothing further with it and keeps the focus.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_search)
                m_search();
            return true;
        }
        if (m_arrowsTo && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            m_arrowsTo->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_search;
    QWidget *m_arrowsTo;
};

}  // namespace

QLabel *caption(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

QLineEdit *searchBox(const QString &name, int maxLength, const std::function<void()> &search, QWidget *arrowsTo)
{
    auto *box = new QLineEdit;
    box->setObjectName(name);
    platform::fields::limitTyping(box, maxLength);
    ModFunc_AttachKeyFilter(box, ModFunc_UpperCaseFilter());
    new SearchKeys(box, search, arrowsTo);
    return box;
}

void reportFailures(const std::function<void()> &handler)
{
    // Only std::exception is caught; any other thrown type passes on to the caller.
    try {
        handler();
    } catch (const std::exception &e) {
        platform::msgBox(QString::fromStdString(e.what()), platform::MsgButtons::OK);
    }
}

QString patientHeading(bool hospitalNumber)
{
    // A negative field width in QString::arg pads the text with blanks on the right up to that
    // width. For example, "Lastname" (8 characters) becomes 37 characters, and setDesignHeading
    // reads those trailing blanks as the column width. The leading "   " heads the fixed column.
    QString heading = QStringLiteral("   |%1|%2|%3|%4")
                          .arg(QStringLiteral("Lastname"), -37)
                          .arg(QStringLiteral("Firstname"), -35)
                          .arg(QStringLiteral("Middlename"), -25)
                          .arg(QStringLiteral("Control No."), -17);
    if (hospitalNumber)
        heading += QStringLiteral("|%1").arg(QStringLiteral("Hosp. No."), -18);
    return heading;
}

QPushButton *linkButton(const QString &name, const QString &caption)
{
    QPushButton *b = platform::commandButton(name, caption);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: blue; text-decoration: underline; border: none; text-align: left; }"));
    return b;
}

void setDesignHeading(platform::Grid *grid, const QString &format)
{
    // The column count is read before the format is applied, because setFormatString may leave
    // fewer columns, one per named heading. For example, a 5-column grid given a 3-heading format
    // gets its 5 columns back, and the last two stay unheaded.
    const int cols = grid->cols();
    grid->setFormatString(format);
    // Columns the heading does not name stay, empty.
    if (grid->cols() < cols)
        grid->setCols(cols);
}

void resetToHeading(platform::Grid *grid, const QString &format, int rows)
{
    // Dropping to zero rows first discards every old cell, so the rows set next come back empty
    // instead of keeping the last search's data.
    grid->setRows(0);
    grid->setRows(rows);
    setDesignHeading(grid, format);
}

platform::Grid *titledGrid(const QString &name, const QString &heading)
{
    auto *grid = new platform::Grid;
    grid->setObjectName(name);
    grid->setFixedRows(1);
    grid->setFixedCols(1);
    resetToHeading(grid, heading);
    return grid;
}

namespace {
// The name of the dynamic property through which bindRows tells showRowCount that the search
// returned more rows than the grid shows.
const char *const kMoreMatched = "moreMatched";
}

void bindRows(platform::Grid *grid, const platform::Recordset &rows, const QHash<QString, QString> &headings)
{
    // At most kListLimit rows are copied. The property records whether the recordset held more,
    // since a full grid alone cannot tell a complete list from a cut one.
    grid->fillFromRecordset(rows, platform::kListLimit);
    platform::showColumnsAsTheFormsDo(grid, headings);
    grid->setProperty(kMoreMatched, rows.recordCount() > platform::kListLimit);
    grid->fitColumnsToText();
    // The first row after the fixed ones becomes current, so each new search starts on its first
    // match.
    grid->setRow(grid->fixedRows());
}

bool rowHasData(const platform::Grid *grid, int row)
{
    // The heading rows and rows past the end never count as data. Only columns past the fixed ones
    // are read, so text in the fixed column does not make a row count as filled.
    if (row < grid->fixedRows() || row >= grid->rows())
        return false;
    for (int c = grid->fixedCols(); c < grid->cols(); ++c)
        if (!grid->textMatrix(row, c).isEmpty())
            return true;
    return false;
}

QStringList rowTexts(const platform::Grid *grid, int row)
{
    QStringList texts;
    // Unlike rowHasData, this reads every column from 0, so the list index equals the grid column,
    // which is how route writes address cells.
    for (int c = 0; c < grid->cols(); ++c)
        texts << grid->storedText(row, c);
    return texts;
}

void showRowCount(QLabel *count, const platform::Grid *grid)
{
    // Both conditions must hold: the flag set by bindRows, and a data-row count still equal to the
    // limit. A grid later refilled with fewer rows therefore never claims that more matched.
    const bool more = grid->property(kMoreMatched).toBool() && grid->rows() - grid->fixedRows() == platform::kListLimit;
    count->setText(platform::listCountText(grid, more));
}

QHBoxLayout *patientCountRow(QLabel *&number)
{
    QHBoxLayout *row = platform::listCountRow(number, QStringLiteral("No. of Patients Searched"));
    row->addStretch();
    return row;
}

// --- Company pane ----------------------------------------------------------

CompanyPane::CompanyPane(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pctCompany"));
    setFrameShape(QFrame::StyledPanel);

    auto *back = linkButton(QStringLiteral("lblBack"), QStringLiteral(" Search By Company <<"));
    back->setStyleSheet(QStringLiteral("QPushButton { color: white; background: black; border: none; "
                                       "text-align: left; padding: 3px; font-weight: bold; }"));
    // This only hides the pane; SearchCategoryPane connects to the same button to show its link
    // again.
    connect(back, &QPushButton::clicked, this, &QWidget::hide);

    m_grid = new platform::Grid;
    m_grid->setObjectName(QStringLiteral("grdCompany"));
    // With no fixed column, the heading names column 0 Code and column 1 Company; the account
    // bound into column 2 has no heading text.
    m_grid->setFixedCols(0);
    setDesignHeading(m_grid, QStringLiteral("Code            |Company Name                                          "));
    // The pane filters the grid's keys, so letters and Enter are handled here before the grid sees
    // them.
    m_grid->installEventFilter(this);
    connect(m_grid, &platform::Grid::rowDoubleClicked, this, &CompanyPane::choose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(back);
    layout->addWidget(m_grid, 1);
}

void CompanyPane::loadActiveCompanies()
{
    // The status is bound as a parameter. Ordering by Company makes the match jumpToLetter finds
    // for a letter the alphabetically first.
    const platform::Recordset rows = suite::currentUser().SQLConnection().query(
        QStringLiteral("SELECT CompanyID AS \"Code\", Company AS \"Company\", AccountNum AS \"Accountnum\" "
                       "FROM BUILD_FILE.tbCoCompany "
                       "WHERE Status = ? ORDER BY Company"),
        {QStringLiteral("A")});
    bindRows(m_grid, rows);
}

bool CompanyPane::jumpToLetter(QChar letter)
{
    // The scan reads column 1, the company name, and the comparison is case-sensitive, so a name
    // that starts in lower case never matches the capital a key gives.
    for (int r = 1; r < m_grid->rows(); ++r) {
        if (m_grid->textMatrix(r, 1).startsWith(letter, Qt::CaseSensitive)) {
            m_grid->setRow(r);
            m_grid->setTopRow(r);
            m_grid->selectToLastColumn();
            return true;
        }
    }
    return false;
}

QString CompanyPane::currentAccount() const
{
    const int row = m_grid->row();
    // A negative row means no current row, which yields an empty account.
    return row < 0 ? QString() : m_grid->textMatrix(row, 2).trimmed();
}

void CompanyPane::choose()
{
    if (!rowHasData(m_grid, m_grid->row()))
        return;
    emit companyChosen(currentAccount());
}

bool CompanyPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt's letter key codes run consecutively from Key_A to Key_Z, so the key minus Key_A
        // gives the offset; for example, Key_D becomes 'D'.
        if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            // The heading row is current only while the list is empty.
            if (m_grid->row() >= m_grid->fixedRows())
                jumpToLetter(QLatin1Char(char('A' + (key - Qt::Key_A))));
            return true;  // no search by typed text of its own
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// --- Search category pane ---------------------------------------------------

SearchCategoryPane::SearchCategoryPane(const Labels &labels, const std::function<void()> &search,
                                       QWidget *patientGrid, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("pctMenu"));
    setFrameShape(QFrame::StyledPanel);

    auto *heading = new QLabel(QStringLiteral("Search Category"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; padding: 3px;"));

    m_choices = new QVBoxLayout;

    // Only the last-name box moves to the patient grid on Up and Down; the other three boxes keep
    // the arrows for themselves.
    m_lastName = searchBox(QStringLiteral("txtLastname"), 30, search, patientGrid);
    m_firstName = searchBox(QStringLiteral("txtFirstname"), 30, search);
    m_hospNo = searchBox(QStringLiteral("txtHospNo"), 8, search);
    m_controlNo = searchBox(QStringLiteral("txtControlNo"), 10, search);
    auto *boxes = new QGridLayout;
    boxes->addWidget(caption(labels.lastName, m_lastName), 0, 0);
    boxes->addWidget(m_lastName, 1, 0);
    boxes->addWidget(caption(labels.firstName, m_firstName), 2, 0);
    boxes->addWidget(m_firstName, 3, 0);
    boxes->addWidget(caption(labels.hospNo, m_hospNo), 4, 0);
    boxes->addWidget(m_hospNo, 5, 0);
    boxes->addWidget(caption(labels.controlNo, m_controlNo), 6, 0);
    boxes->addWidget(m_controlNo, 7, 0);

    m_search = platform::commandButton(QStringLiteral("cmdSearch"), QStringLiteral("&Search"));
    connect(m_search, &QPushButton::clicked, this, [search] { search(); });

    m_go = linkButton(QStringLiteral("lblGo"), QStringLiteral("Search By Company >>"));
    connect(m_go, &QPushButton::clicked, this, [this] {
        showCompanies();
        emit companiesShown();
    });
    // The company list starts hidden and empty; it is filled only when loadActiveCompanies is
    // called.
    m_companies = new CompanyPane;
    m_companies->hide();
    // The pane lies over the link while it is open.
    connect(m_companies->findChild<QPushButton *>(QStringLiteral("lblBack")), &QPushButton::clicked, this,
            &SearchCategoryPane::hideCompanies);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(m_choices);
    layout->addLayout(boxes);
    layout->addWidget(m_search, 0, Qt::AlignLeft);
    layout->addWidget(m_go, 0, Qt::AlignLeft);
    layout->addWidget(m_companies, 1);
    layout->addStretch(0);
}

void SearchCategoryPane::showCompanies()
{
    m_go->hide();
    m_companies->show();
}

void SearchCategoryPane::hideCompanies()
{
    m_companies->hide();
    m_go->show();
}

}  // namespace search
