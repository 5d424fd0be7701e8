/*
 * Implements ItemGrid, a Grid whose rows come from a database item list in SequenceNum order, with
 * row 0 as headings and column 0 fixed. In yes/no mode answers are set by the Y, N and Delete keys
 * and by double-clicks. Otherwise a single QLineEdit lies over the answer cell: placeEditor opens
 * it on cell entry or click, and commitEdit writes its text back when the cell is left, focus goes
 * or Enter is pressed. m_editRow ties the editor to the row it was opened on and is -1 whenever
 * the editor is hidden. keepWhole sizes the widget so that nothing scrolls, when the spec asks for
 * it.
 */
#include "platform/fields/ItemGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <stdexcept>

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/Schema.h"
#include "platform/fields/Builder.h"

namespace platform::fields {

namespace {

// One heading row, so data rows start at index 1.
constexpr int kHeadings = 1;

// The rows a list fills: every item, a row for each stored answer, one empty row.
int rowsFor(int items, int answers)
{
    return kHeadings + std::max(items, answers) + 1;
}

}  // namespace

ItemGrid::ItemGrid(const Node &node, QWidget *parent) : Grid(parent), m_spec(node.field)
{
    setObjectName(node.name);
    setCols(3);
    // No items are loaded yet, so the grid first has room for the stored answers only.
    setRows(rowsFor(0, answerRows()));
    setFixedRows(kHeadings);
    setFixedCols(1);
    for (int c = 0; c < 3; ++c)
        setTextMatrix(0, c, m_spec.headings.value(c));
    const QFontMetrics metrics(font());
    // A yes/no answer gets the width of three M characters; a typed answer gets sixteen.
    const int answerWidth = m_spec.yesNoAnswers ? metrics.horizontalAdvance(QStringLiteral("MMM"))
                                                : metrics.horizontalAdvance(QLatin1Char('M')) * 16;
    setColWidth(0, metrics.horizontalAdvance(QStringLiteral("0000")));
    setColWidth(m_spec.descriptionColumn, metrics.horizontalAdvance(QLatin1Char('M')) * 14);
    setColWidth(m_spec.answerColumn, answerWidth);
    // keepWhole uses this saved width for the answer column, because the stretched last section
    // can make colWidth differ from it.
    m_answerWidth = answerWidth;
    horizontalHeader()->setStretchLastSection(true);
    keepWhole();

    if (m_spec.yesNoAnswers) {
        // Any answer other than Y, an empty one included, becomes Y.
        connect(this, &Grid::rowDoubleClicked, this, [this] {
            const QString now = textMatrix(row(), m_spec.answerColumn);
            setTextMatrix(row(), m_spec.answerColumn, now == QLatin1String("Y") ? QStringLiteral("N") : QStringLiteral("Y"));
        });
        // Yes/no grids build no editor: m_editor stays null, and every editor method returns
        // early.
        return;
    }
    setSelectionByRow(false);
    // A child of the grid, so Qt deletes it with the grid.
    m_editor = new QLineEdit(this);
    m_editor->setObjectName(m_spec.box);
    limitTyping(m_editor, m_spec.boxMaxLength);
    m_editor->setStyleSheet(QStringLiteral("QLineEdit { background: #ffffe1; }"));
    m_editor->hide();
    // Its events pass through eventFilter first, which handles Enter, the arrows, Tab and focus
    // loss.
    m_editor->installEventFilter(this);
    addCellEditor(m_editor);
    connect(this, &Grid::leaveCell, this, &ItemGrid::commitEdit);
    connect(this, &Grid::enterCell, this, &ItemGrid::placeEditor);
    connect(this, &Grid::cellClicked, this, &ItemGrid::placeEditor);
}

void ItemGrid::fillItems(Database &db)
{
    // "db.list" splits into "db" and "list". Without a dot the second part is empty and fails the
    // identifier check. Both parts are checked because they are formatted into the SQL text.
    const QString database = m_spec.itemTable.section(QLatin1Char('.'), 0, 0);
    const QString table = m_spec.itemTable.section(QLatin1Char('.'), 1);
    if (!isIdentifier(database) || !isIdentifier(table))
        throw std::logic_error(QStringLiteral("%1 names no item list").arg(objectName()).toStdString());
    const Recordset items = db.query(QStringLiteral("SELECT * FROM %1.%2 ORDER BY SequenceNum").arg(database, table));
    // The editor is hidden without a commit, so typed text not yet committed is dropped.
    if (m_editor) {
        m_editor->hide();
        m_editRow = -1;
    }
    // Shrinking to the headings first drops every earlier row before the new count is set.
    setRows(kHeadings);
    setRows(rowsFor(items.recordCount(), answerRows()));
    for (int i = 0; i < items.recordCount(); ++i) {
        setTextMatrix(kHeadings + i, 0, items.textAt(i, QStringLiteral("SequenceNum")));
        setTextMatrix(kHeadings + i, m_spec.descriptionColumn, items.textAt(i, QStringLiteral("Description")));
        // itemDefault names a column of the item list whose value fills the answer in advance.
        if (!m_spec.itemDefault.isEmpty())
            setTextMatrix(kHeadings + i, m_spec.answerColumn, items.textAt(i, m_spec.itemDefault));
    }
    // Every description is read whole.
    const QFontMetrics metrics(font());
    int widest = colWidth(m_spec.descriptionColumn);
    // Each description gets 12 pixels beyond its text width, and the column never becomes narrower
    // than it already is.
    for (int i = 0; i < items.recordCount(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(items.textAt(i, QStringLiteral("Description"))) + 12);
    setColWidth(m_spec.descriptionColumn, widest);
    keepWhole();
}

void ItemGrid::keepWhole()
{
    if (!m_spec.shownWhole)
        return;
    // The room of every shown row and column, the headers and the frame:
    // nothing scrolls, so an item's name stays beside the finding typed.
    // Column 0 is the numbers' header when it is fixed: its width is the header's.
    int width = 2 * frameWidth();
    // Column 0 counts even when hidden if it is the fixed column. For example, widths 30, 120 and
    // 80 with a frame width of 1 give 2 + 230 = 232.
    for (int c = 0; c < cols(); ++c)
        if (!isColumnHidden(c) || (c == 0 && fixedCols() > 0))
            width += c == m_spec.answerColumn ? m_answerWidth : colWidth(c);
    int height = 2 * frameWidth() + (fixedRows() > 0 ? horizontalHeader()->sizeHint().height() : 0);
    for (int r = 0; r < rows(); ++r)
        if (!isRowHidden(r))
            height += rowHeight(r);
    // With the scroll bars off and the minimum size forced, the layout has to give the grid its
    // whole size.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumSize(width, height);
}

void ItemGrid::keyPressEvent(QKeyEvent *event)
{
    if (!m_spec.yesNoAnswers) {
        Grid::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    if (key != Qt::Key_Y && key != Qt::Key_N && key != Qt::Key_Delete) {
        Grid::keyPressEvent(event);
        return;
    }
    // A row without an item takes no answer by key.
    if (row() < kHeadings || textMatrix(row(), m_spec.descriptionColumn).isEmpty())
        return;
    if (key == Qt::Key_Delete) {
        setTextMatrix(row(), m_spec.answerColumn, QString());
        return;
    }
    answer(key == Qt::Key_Y ? QStringLiteral("Y") : QStringLiteral("N"));
}

void ItemGrid::answer(const QString &text)
{
    setTextMatrix(row(), m_spec.answerColumn, text);
    // On the last row the current row stays where it is.
    if (row() < rows() - 1)
        moveDownInView();
}

void ItemGrid::moveDownInView()
{
    const int next = row() + 1;
    setRow(next);
    // The rows above stay in sight while the answers go down the list.
    if (next > 13)
        setTopRow(std::max(kHeadings, next - 15));
    // From row 14 on, the top row trails 15 rows behind: next = 20 puts row 5 at the top, and
    // never a row above the first data row. The loop then scrolls one row at a time while next is
    // still out of sight.
    while (!rowIsVisible(next) && topRow() < next)
        setTopRow(topRow() + 1);
}

void ItemGrid::placeEditor()
{
    if (!m_editor)
        return;
    const int r = row(), c = col();
    // Headings, the description column and fixed columns close the editor. Any other column opens
    // it over the answer cell, whichever column was clicked.
    if (r < kHeadings || c == m_spec.descriptionColumn || c < fixedCols()) {
        m_editor->hide();
        m_editRow = -1;
        return;
    }
    m_editRow = r;
    m_editor->setText(textMatrix(r, m_spec.answerColumn));
    const QRect cell = cellRect(r, m_spec.answerColumn);
    // An empty rect leaves the editor where it was, and the 8-pixel minimum keeps it visible in
    // thin cells.
    if (!cell.isEmpty())
        m_editor->setGeometry(cell.x(), cell.y(), std::max(8, cell.width() - 2), std::max(8, cell.height() - 2));
    m_editor->show();
    m_editor->selectAll();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void ItemGrid::commitEdit()
{
    // Text the user has not typed (isModified false) is never written, so opening the editor alone
    // changes no answer.
    if (!m_editor || m_editRow < kHeadings || !m_editor->isModified())
        return;
    setTextMatrix(m_editRow, m_spec.answerColumn, m_editor->text().trimmed());
    m_editor->setModified(false);
}

void ItemGrid::moveEditorTo(int target)
{
    commitEdit();
    // The commit comes first, so the old row keeps what was typed before the current cell moves.
    setCurrentCell(target, m_spec.answerColumn);
    // Selecting all means typing replaces the target cell's answer.
    m_editor->selectAll();
}

bool ItemGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_editor)
        return Grid::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        commitEdit();
        // Returns false so the editor still handles its own focus-out.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_editor->setModified(true);  // Enter stores the text as it stands, trimmed
        commitEdit();
        // On the last row Enter reopens the editor in place, since there is no row below to move
        // to.
        if (row() < rows() - 1)
            setCurrentCell(row() + 1, m_spec.answerColumn);
        else
            placeEditor();
        return true;
    case Qt::Key_Down:
        if (row() < rows() - 1)
            moveEditorTo(row() + 1);
        return true;
    case Qt::Key_Up:
        if (row() > kHeadings)
            moveEditorTo(row() - 1);
        return true;
    case Qt::Key_Tab:
        // Without a Tab target the key passes on to the editor as usual.
        if (m_spec.editorTab.isEmpty())
            return false;
        commitEdit();
        // The target is searched by object name in the whole window; if none matches, focus stays
        // where it is.
        if (QWidget *next = window()->findChild<QWidget *>(m_spec.editorTab))
            next->setFocus(Qt::TabFocusReason);
        return true;
    default:
        return false;
    }
}

void fillItemGrids(QWidget *window, Database &db)
{
    // Every ItemGrid in the window, at any depth, queries the database, and an invalid item table
    // name throws from fillItems.
    for (ItemGrid *grid : window->findChildren<ItemGrid *>())
        grid->fillItems(db);
}

}  // namespace platform::fields
