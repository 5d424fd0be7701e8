/*
 * The pick list behind clsHelp. prepare runs the search statement into the grid and seeds the
 * search box. Each change of the box's text moves the highlight to the first row whose trimmed
 * description starts with that text. Select, Enter or a double click copies that row's code and
 * description and accepts. m_dataRows counts the data rows below the header and bounds every row
 * the form highlights or takes. The window hides on close, so isSelectOk, code and Description can
 * still be read after showModal returns.
 */
#include "app/frmHelpSearch.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ModFunc.h"
#include "platform/db/Database.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "suite/CurrentUser.h"

namespace {

// Matches pattern[p..] against text[t..].
bool likeFrom(const QString &text, qsizetype t, const QString &pattern, qsizetype p)
{
    // Walks the pattern and the text together: every step except a star consumes one text
    // character, and the loop ends when the pattern is used up.
    while (p < pattern.size()) {
        const QChar pc = pattern.at(p);
        if (pc == QLatin1Char('*')) {
            // A run of stars acts as one star, and a trailing run matches whatever text is left.
            while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
                ++p;
            if (p == pattern.size())
                return true;
            // Tries every split point, including the empty rest at text.size(), so a star can
            // match nothing; e.g. "A*C" against "ABBC" fails at B and B, then matches from C.
            for (qsizetype k = t; k <= text.size(); ++k)
                if (likeFrom(text, k, pattern, p))
                    return true;
            return false;
        }
        // Any other pattern character needs a text character, so running out of text fails the
        // match.
        if (t >= text.size())
            return false;
        const QChar tc = text.at(t);
        if (pc == QLatin1Char('?')) {
            ++p;
        } else if (pc == QLatin1Char('#')) {
            if (!tc.isDigit())
                return false;
            ++p;
        } else if (pc == QLatin1Char('[') && pattern.indexOf(QLatin1Char(']'), p + 1) > p + 1) {
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), p + 1);
            QString list = pattern.mid(p + 1, close - p - 1);
            const bool negate = list.startsWith(QLatin1Char('!'));
            if (negate)
                list.remove(0, 1);
            bool found = false;
            for (qsizetype i = 0; i < list.size() && !found; ++i) {
                // A range needs a character on each side of "-", e.g. "A-F" tests A through F by
                // code point; a "-" at the end of the list matches itself.
                if (i + 2 < list.size() && list.at(i + 1) == QLatin1Char('-')) {
                    found = tc >= list.at(i) && tc <= list.at(i + 2);
                    i += 2;
                } else {
                    found = tc == list.at(i);
                }
            }
            // found equals negate when the character is outside a plain list or inside a negated
            // one; either way the match fails.
            if (found == negate)
                return false;
            p = close + 1;
        } else {
            // Everything else, an unclosed "[" too, matches only itself.
            if (tc != pc)
                return false;
            ++p;
        }
        ++t;
    }
    // Once the pattern is used up, the match holds only if the text is used up too, so "AB" does
    // not match "ABC".
    return t == text.size();
}

}  // namespace

bool ModFunc_LikeMatch(const QString &text, const QString &pattern)
{
    return likeFrom(text, 0, pattern, 0);
}

frmHelpSearch::frmHelpSearch() : platform::Form(QStringLiteral("frmHelpSearch"))
{
    setWindowTitle(QStringLiteral("Search"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    // One window for the run: closing hides it, so the choice stays readable.
    setHideOnClose(true);

    lblCaption = new QLabel;
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setAutoFillBackground(true);
    QPalette band = lblCaption->palette();
    band.setColor(QPalette::Window, band.color(QPalette::Highlight));
    band.setColor(QPalette::WindowText, band.color(QPalette::HighlightedText));
    lblCaption->setPalette(band);
    lblCaption->setMargin(6);
    QFont bold = lblCaption->font();
    bold.setBold(true);
    lblCaption->setFont(bold);

    auto *lblSearch = new QLabel(QStringLiteral("Search:"));
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    txtSearch = new QLineEdit;
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    lblSearch->setBuddy(txtSearch);

    gridRecord = new platform::Grid;
    gridRecord->setObjectName(QStringLiteral("gridRecord"));
    gridRecord->setMinimumSize(520, 300);

    cmdSelect = platform::commandButton(QStringLiteral("cmdSelect"), QStringLiteral("&Select"));
    cmdCancel = platform::commandButton(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(lblSearch);
    searchRow->addWidget(txtSearch, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblCaption);
    layout->addLayout(searchRow);
    layout->addWidget(gridRecord, 1);
    layout->addLayout(buttons);

    ModFunc_AttachKeyFilter(txtSearch, ModFunc_UpperCaseFilter());
    // The box and the grid both send their events through eventFilter, which routes Enter, the
    // arrow keys and Tab focus between them.
    txtSearch->installEventFilter(this);
    gridRecord->installEventFilter(this);
    // Every text change re-runs FindInGrid, so typing moves the highlight as the user types.
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { FindInGrid(); });
    connect(gridRecord, &platform::Grid::rowDoubleClicked, this, [this] { selectRow(); });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { selectRow(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

std::optional<platform::Recordset> frmHelpSearch::Load_GridRecord()
{
    // Runs on the current user's connection; a DbError propagates to the caller.
    platform::Recordset rs = SQL_Command.run(suite::currentUser().SQLConnection());
    if (rs.recordCount() == 0)
        return std::nullopt;
    return rs;
}

void frmHelpSearch::showEvent(QShowEvent *event)
{
    // Each showing lists afresh; a failure here has no caller to go to.
    if (!m_prepared) {
        // When prepare ran before showModal, m_prepared skips this reload. A show without prepare
        // lists here and can only report a server error.
        try {
            prepare();
        } catch (const platform::DbError &e) {
            platform::msgBox(QStringLiteral("ERROR : ") + e.message(), platform::MsgButtons::OK, platform::MsgIcon::Critical,
                             QStringLiteral("Error"));
        }
    }
    // Cleared after every show, so the next show reloads unless prepare is called again first.
    m_prepared = false;
    platform::Form::showEvent(event);
}

namespace {

// The pick lists' columns headed as their statements name them: an engine
// that gives unquoted names in small letters lists "description" otherwise.
void headAsNamed(platform::Grid *grid)
{
    // Maps lower-cased headings back to the two names callers use; every other column keeps its
    // heading.
    static const QHash<QString, QString> named{{QStringLiteral("code"), QStringLiteral("code")},
                                               {QStringLiteral("description"), QStringLiteral("Description")}};
    // Starts after the fixed columns, and does nothing when the grid has no header row.
    for (int c = grid->fixedCols(); c < grid->cols() && grid->fixedRows() > 0; ++c) {
        const auto heading = named.constFind(grid->textMatrix(0, c).toLower());
        if (heading != named.constEnd())
            grid->setTextMatrix(0, c, *heading);
    }
}

}  // namespace

void frmHelpSearch::prepare()
{
    // Reset first, so a DbError from Load_GridRecord leaves the form unprepared and does not
    // report an earlier choice as made.
    m_prepared = false;
    isSelectOk = false;
    lblCaption->setText(GetCaption);
    {
        // The blocker keeps the clear from running FindInGrid against the rows of the previous
        // listing.
        const QSignalBlocker quiet(txtSearch);
        txtSearch->clear();
    }
    gridRecord->clearData();
    // Zeroed before the load, so if the load throws, no stale count lets FindInGrid or Select
    // reach rows of the cleared grid.
    m_dataRows = 0;
    const std::optional<platform::Recordset> rs = Load_GridRecord();
    if (rs) {
        gridRecord->fillFromRecordset(*rs);
        headAsNamed(gridRecord);
        gridRecord->fitColumnsToText();  // every code and description whole, as the other lists
        m_dataRows = rs->recordCount();
        // Row 1 is the first data row below the header.
        highlightRow(1);
    }
    if (m_dataRows == 0)
        gridRecord->setRows(gridRecord->fixedRows());  // no blank line to land on when nothing is found
    // Set after the rows are in, so this change runs FindInGrid on the new rows, e.g. "CB" jumps
    // to the first description starting with "CB".
    txtSearch->setText(SearchString.toUpper());
    txtSearch->setFocus();
    m_prepared = true;
}

void frmHelpSearch::highlightRow(int row)
{
    // Rows outside 1..m_dataRows are ignored, so the header and an empty list are never
    // highlighted.
    if (row < 1 || row > m_dataRows)
        return;
    // Column 1, which selectRow reads as the code, becomes current, and the selection runs to the
    // last column so the whole row shows as picked.
    gridRecord->setCurrentCell(row, 1);
    gridRecord->selectToLastColumn();
    gridRecord->setTopRow(row);
}

void frmHelpSearch::FindInGrid()
{
    // The added "*" makes this a prefix match, while wildcards typed by the user still work, e.g.
    // "A?C" finds "ABC HOSPITAL".
    const QString pattern = txtSearch->text().toUpper() + QLatin1Char('*');
    for (int row = 1; row <= m_dataRows; ++row) {
        // Column 2 holds the description. Only the first matching row is highlighted, and with no
        // match the highlight stays where it was.
        if (ModFunc_LikeMatch(ModFunc_Trim(gridRecord->textMatrix(row, 2)).toUpper(), pattern)) {
            highlightRow(row);
            return;
        }
    }
}

bool frmHelpSearch::hasCurrentDataRow() const
{
    const int row = gridRecord->row();
    return row >= 1 && row <= m_dataRows;
}

void frmHelpSearch::selectRow()
{
    // With no row to take, Select changes nothing; the user may pick or cancel.
    if (!hasCurrentDataRow())
        return;
    const int row = gridRecord->row();
    // Both texts are trimmed and upper-cased before they reach the caller.
    code = ModFunc_Trim(gridRecord->textMatrix(row, 1)).toUpper();
    Description = ModFunc_Trim(gridRecord->textMatrix(row, 2)).toUpper();
    isSelectOk = true;
    // done closes with Accepted; the window only hides, so the selected values stay readable to
    // the caller.
    done(QDialog::Accepted);
}

void frmHelpSearch::reject()
{
    // Cleared before closing, so a cancel after an earlier Select is not read as a choice; code
    // and Description keep their earlier values.
    isSelectOk = false;
    platform::Form::reject();
}

void frmHelpSearch::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    platform::Form::keyPressEvent(event);
}

bool frmHelpSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtSearch && event->type() == QEvent::FocusIn
        && static_cast<QFocusEvent *>(event)->reason() == Qt::TabFocusReason) {
        // Entering the box keeps the typed code and puts the caret after it,
        // so the user types on instead of over it.
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        // The replacement event goes straight to the box, and returning true drops the Tab focus
        // event.
        QCoreApplication::sendEvent(txtSearch, &plain);
        return true;
    }
    // Events other than key presses go to the base filter untouched.
    if (event->type() != QEvent::KeyPress)
        return platform::Form::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == txtSearch) {
        if (enter) {
            selectRow();
            return true;
        }
        if (key == Qt::Key_Down) {
            gridRecord->setFocus();
            // Down from the box keeps a valid current row or else starts at row 1; with no rows,
            // nothing is highlighted.
            highlightRow(hasCurrentDataRow() ? gridRecord->row() : 1);
            return true;
        }
    } else if (watched == gridRecord) {
        if (enter) {
            selectRow();
            return true;
        }
        // Up or Page Up on the first row, or with no current row, sends focus back to the box;
        // elsewhere the grid moves as usual.
        if ((key == Qt::Key_Up || key == Qt::Key_PageUp) && gridRecord->row() <= 1) {
            txtSearch->setFocus();
            return true;
        }
    }
    return platform::Form::eventFilter(watched, event);
}
