#include "platform/ui/Grid.h"

#include <QFontMetrics>
#include <QStyle>

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QSet>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <functional>

#include "platform/db/Recordset.h"

namespace platform {

namespace {

// Blanks either side of a heading's text, so the widest text still fits.
constexpr int kCellPadding = 8;

quint64 cellKey(int row, int col)
{
    return (quint64(quint32(row)) << 32) | quint32(col);
}

// Takes Escape in a grid's cell editors before the editor passes it on to
// its window, whose Escape would press the window's Cancel or Close.
class EditorEscape : public QObject {
public:
    explicit EditorEscape(Grid *grid) : QObject(grid), m_grid(grid) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || !m_grid->openCellEditor())
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();  // no shortcut of the window takes it either
            return true;
        }
        m_grid->cancelEdit();
        return true;
    }

private:
    Grid *m_grid;
};

// Puts a text back into a cell editor as code, so it counts as not typed.
void putBack(QWidget *editor, const QString &text)
{
    if (auto *box = qobject_cast<QLineEdit *>(editor))
        box->setText(text);
    else if (auto *list = qobject_cast<QComboBox *>(editor))
        list->setCurrentText(text);
}

}  // namespace

// Every cell of the grid, fixed ones included, at its grid coordinates. A
// cell's text is what was written into it, else the value of the kept
// recordset that lies under it, else empty.
class GridModel : public QAbstractTableModel {
    friend class Grid;  // resets the rows

public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : cols; }

    bool isFixed(int r, int c) const { return r < fixedRows || c < fixedCols; }

    // What the cell shows: its stored text through its column's way of
    // showing data rows, if it has one.
    QString text(int r, int c) const
    {
        if (r >= fixedRows) {
            const auto shown = shownAs.constFind(c);
            if (shown != shownAs.constEnd())
                return (*shown)(storedText(r, c));
        }
        return storedText(r, c);
    }

    QString storedText(int r, int c) const
    {
        const auto it = texts.constFind(cellKey(r, c));
        if (it != texts.constEnd())
            return *it;
        const int rr = r - rsTop;
        const int rc = c - rsLeft;
        if (rr >= 0 && rr < rsRows && rc >= 0 && rc < rsCols)
            return toText(rs.at(rr, rc));
        return {};
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
            return text(index.row(), index.column());
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(alignments.value(index.column(), Qt::AlignLeft | Qt::AlignVCenter));
        case Qt::BackgroundRole:
            if (isFixed(index.row(), index.column()))
                return fixedBrush;
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        // Heading row 0 is the horizontal header, heading column 0 the vertical one.
        if (orientation == Qt::Horizontal)
            return rows > 0 ? text(0, section) : QString();
        return cols > 0 ? text(section, 0) : QString();
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (isFixed(index.row(), index.column()))
            return Qt::ItemIsEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

    void changed(int r, int c)
    {
        emit dataChanged(index(r, c), index(r, c), {Qt::DisplayRole});
        if (r == 0)
            emit headerDataChanged(Qt::Horizontal, c, c);
        if (c == 0)
            emit headerDataChanged(Qt::Vertical, r, r);
    }

    void dropTexts(const std::function<bool(int, int)> &drop)
    {
        for (auto it = texts.begin(); it != texts.end();) {
            if (drop(int(it.key() >> 32), int(it.key() & 0xffffffffu)))
                it = texts.erase(it);
            else
                ++it;
        }
    }

    void setRows(int n)
    {
        n = std::max(n, 0);
        if (n > rows) {
            beginInsertRows({}, rows, n - 1);
            rows = n;
            endInsertRows();
        } else if (n < rows) {
            beginRemoveRows({}, n, rows - 1);
            rows = n;
            rsRows = std::clamp(n - rsTop, 0, rsRows);
            dropTexts([n](int r, int) { return r >= n; });
            endRemoveRows();
        }
    }

    void setCols(int n)
    {
        n = std::max(n, 0);
        if (n > cols) {
            beginInsertColumns({}, cols, n - 1);
            cols = n;
            endInsertColumns();
        } else if (n < cols) {
            beginRemoveColumns({}, n, cols - 1);
            cols = n;
            rsCols = std::clamp(n - rsLeft, 0, rsCols);
            dropTexts([n](int, int c) { return c >= n; });
            endRemoveColumns();
        }
    }

    int rows = 0;
    int cols = 0;
    int fixedRows = 1;
    int fixedCols = 1;
    Recordset rs;       // the kept rows, shared with the caller's recordset
    int rsTop = 0;      // grid row and column of its first value
    int rsLeft = 0;
    int rsRows = 0;     // its rows and columns still inside the grid
    int rsCols = 0;
    QHash<quint64, QString> texts;
    QHash<int, Qt::Alignment> alignments;
    QHash<int, Grid::Shown> shownAs;
    QBrush fixedBrush;
};

Grid::Grid(QWidget *parent) : QTableView(parent), m_model(new GridModel(this))
{
    m_model->fixedBrush = palette().button();
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next control, as on the flex grids.
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setSectionsClickable(false);
    verticalHeader()->setHighlightSections(false);
    // Rows of one height: nothing is measured per row, however many there are.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("   ")) + kCellPadding);
    setRows(2);
    setCols(2);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.row() >= m_model->fixedRows)
            emit rowDoubleClicked(index.row());
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (!m_model->isFixed(index.row(), index.column()) && m_row >= 0)
            emit cellClicked();
    });
}

Grid::~Grid() = default;

int Grid::rows() const { return m_model->rows; }
int Grid::cols() const { return m_model->cols; }
int Grid::fixedRows() const { return m_model->fixedRows; }
int Grid::fixedCols() const { return m_model->fixedCols; }

void Grid::applyFixedLayout()
{
    // Heading row 0 and column 0 are drawn by the headers, which stay put
    // while the rows scroll; further fixed rows and columns are grey cells.
    horizontalHeader()->setVisible(m_model->fixedRows > 0);
    verticalHeader()->setVisible(m_model->fixedCols > 0);
    if (m_model->rows > 0)
        setRowHidden(0, m_model->fixedRows > 0);
    if (m_model->cols > 0)
        setColumnHidden(0, m_model->fixedCols > 0);
}

void Grid::forgetCurrentOutside()
{
    // Qt moves its current index off removed rows with a change signal;
    // here a cut-off current cell is simply gone, without leave or enter.
    if (m_row >= m_model->rows || m_col >= m_model->cols) {
        m_row = -1;
        m_col = -1;
        m_placing = true;
        selectionModel()->clear();
        m_placing = false;
    } else if (m_row >= 0) {
        showCurrent();
    }
}

void Grid::setRows(int rows)
{
    m_placing = true;
    m_model->setRows(rows);
    m_placing = false;
    applyFixedLayout();
    forgetCurrentOutside();
}

void Grid::setCols(int cols)
{
    m_placing = true;
    m_model->setCols(cols);
    m_placing = false;
    applyFixedLayout();
    forgetCurrentOutside();
}

void Grid::setFixedRows(int n)
{
    m_model->fixedRows = std::max(n, 0);
    if (m_model->rows > 0 && m_model->cols > 0)
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(m_model->rows - 1, m_model->cols - 1));
    applyFixedLayout();
}

void Grid::setFixedCols(int n)
{
    m_model->fixedCols = std::max(n, 0);
    if (m_model->rows > 0 && m_model->cols > 0)
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(m_model->rows - 1, m_model->cols - 1));
    applyFixedLayout();
}

QString Grid::textMatrix(int row, int col) const
{
    if (row < 0 || col < 0 || row >= m_model->rows || col >= m_model->cols)
        return {};
    return m_model->text(row, col);
}

QString Grid::storedText(int row, int col) const
{
    if (row < 0 || col < 0 || row >= m_model->rows || col >= m_model->cols)
        return {};
    return m_model->storedText(row, col);
}

void Grid::setColumnShown(int col, Shown shown)
{
    if (shown)
        m_model->shownAs.insert(col, std::move(shown));
    else if (!m_model->shownAs.remove(col))
        return;
    if (m_model->rows > m_model->fixedRows && col >= 0 && col < m_model->cols)
        emit m_model->dataChanged(m_model->index(m_model->fixedRows, col), m_model->index(m_model->rows - 1, col),
                                  {Qt::DisplayRole});
}

void Grid::setTextMatrix(int row, int col, const QString &text)
{
    if (row < 0 || col < 0 || row >= m_model->rows || col >= m_model->cols)
        return;
    m_model->texts.insert(cellKey(row, col), text);
    m_model->changed(row, col);
}

int Grid::row() const { return m_row; }
int Grid::col() const { return m_col; }

void Grid::setRow(int row)
{
    moveTo(row, m_col >= 0 ? m_col : std::min(m_model->fixedCols, m_model->cols - 1));
}

void Grid::setCol(int col)
{
    moveTo(m_row >= 0 ? m_row : std::min(m_model->fixedRows, m_model->rows - 1), col);
}

void Grid::setCurrentCell(int row, int col)
{
    moveTo(row, col);
}

void Grid::moveTo(int row, int col)
{
    if (row < 0 || col < 0 || row >= m_model->rows || col >= m_model->cols || (row == m_row && col == m_col))
        return;
    if (m_row >= 0)
        emit leaveCell();
    m_row = row;
    m_col = col;
    showCurrent();
    emit enterCell();
}

void Grid::showCurrent()
{
    m_placing = true;
    const QModelIndex index = m_model->index(m_row, m_col);
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (m_model->isFixed(m_row, m_col))
        flags = QItemSelectionModel::Clear;
    else if (m_byRow)
        flags |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(index, flags);
    m_placing = false;
}

void Grid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_placing || !current.isValid() || (current.row() == m_row && current.column() == m_col))
        return;
    // A click or key never lands on a heading cell; code may put it there.
    if (m_model->isFixed(current.row(), current.column())) {
        if (m_row >= 0)
            showCurrent();
        return;
    }
    if (m_row >= 0)
        emit leaveCell();
    m_row = current.row();
    m_col = current.column();
    emit enterCell();
}

void Grid::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    // The view selects where the press was; a cell-enter handler may have
    // moved the current cell elsewhere meanwhile.
    if (m_row >= 0)
        showCurrent();
}

void Grid::setFormatString(const QString &format)
{
    const QStringList parts = format.split(QLatin1Char('|'));
    setCols(int(parts.size()));
    const QFontMetrics metrics(font());
    for (int c = 0; c < parts.size(); ++c) {
        QString heading = parts.at(c);
        if (!heading.isEmpty()) {
            const QChar mark = heading.front();
            const Qt::Alignment align = mark == QLatin1Char('<')   ? Qt::AlignLeft
                                        : mark == QLatin1Char('^') ? Qt::AlignHCenter
                                        : mark == QLatin1Char('>') ? Qt::AlignRight
                                                                   : Qt::Alignment();
            if (align) {
                setColAlignment(c, align | Qt::AlignVCenter);
                heading.remove(0, 1);
            }
        }
        if (m_model->fixedRows > 0 && m_model->rows > 0)
            setTextMatrix(0, c, heading);
        setColWidth(c, metrics.horizontalAdvance(heading) + kCellPadding);
    }
}

void Grid::setColWidth(int col, int width)
{
    if (col == 0 && m_model->fixedCols > 0)
        verticalHeader()->setFixedWidth(width);
    setColumnWidth(col, width);
}

int Grid::colWidth(int col) const
{
    if (col == 0 && m_model->fixedCols > 0)
        return verticalHeader()->width();
    return columnWidth(col);
}

void Grid::setColAlignment(int col, Qt::Alignment alignment)
{
    m_model->alignments.insert(col, alignment);
    if (m_model->rows > 0 && col < m_model->cols)
        emit m_model->dataChanged(m_model->index(0, col), m_model->index(m_model->rows - 1, col));
}

void Grid::layOutNow() const
{
    // Rows added or removed are laid out later by Qt; geometry asked for now
    // (scroll range, positions) must see them.
    const_cast<Grid *>(this)->executeDelayedItemsLayout();
}

int Grid::topRow() const
{
    layOutNow();
    const int r = rowAt(0);
    return r < 0 ? m_model->fixedRows : std::max(r, m_model->fixedRows);
}

void Grid::setTopRow(int row)
{
    if (row < 0 || row >= m_model->rows)
        return;
    layOutNow();
    int col = 0;
    while (col < m_model->cols && isColumnHidden(col))
        ++col;
    if (col < m_model->cols)
        scrollTo(m_model->index(row, col), QAbstractItemView::PositionAtTop);
}

bool Grid::rowIsVisible(int row) const
{
    if (row < 0 || row >= m_model->rows)
        return false;
    if (row == 0 && m_model->fixedRows > 0)
        return true;  // the heading row never scrolls
    layOutNow();
    if (isRowHidden(row))
        return false;
    const int top = rowViewportPosition(row);
    return top >= 0 && top + rowHeight(row) <= viewport()->height();
}

QRect Grid::cellRect(int row, int col) const
{
    if (row < 0 || col < 0 || row >= m_model->rows || col >= m_model->cols)
        return {};
    layOutNow();
    QRect r;
    if (col == 0 && m_model->fixedCols > 0) {
        r.setLeft(verticalHeader()->x());
        r.setWidth(verticalHeader()->width());
    } else if (isColumnHidden(col)) {
        return {};
    } else {
        r.setLeft(viewport()->x() + columnViewportPosition(col));
        r.setWidth(columnWidth(col));
    }
    if (row == 0 && m_model->fixedRows > 0) {
        r.setTop(horizontalHeader()->y());
        r.setHeight(horizontalHeader()->height());
    } else if (isRowHidden(row)) {
        return {};
    } else {
        r.setTop(viewport()->y() + rowViewportPosition(row));
        r.setHeight(rowHeight(row));
    }
    return r;
}

void Grid::setSelectionByRow(bool byRow)
{
    m_byRow = byRow;
    setSelectionBehavior(byRow ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void Grid::selectToLastColumn()
{
    if (m_row < m_model->fixedRows || m_model->cols == 0)
        return;
    const int from = std::max(m_col, m_model->fixedCols);
    selectionModel()->select(QItemSelection(m_model->index(m_row, from), m_model->index(m_row, m_model->cols - 1)),
                             QItemSelectionModel::ClearAndSelect);
}

void Grid::resetRows(const std::function<void(GridModel &)> &change)
{
    // Widths and hidden columns belong to the window, not to the rows.
    QVector<int> widths;
    QVector<bool> hidden;
    for (int c = 0; c < m_model->cols; ++c) {
        widths << columnWidth(c);
        hidden << isColumnHidden(c);
    }
    m_model->beginResetModel();
    change(*m_model);
    m_model->endResetModel();
    m_row = -1;
    m_col = -1;
    for (int c = 0; c < m_model->cols && c < widths.size(); ++c) {
        setColumnWidth(c, widths.at(c));
        setColumnHidden(c, hidden.at(c));
    }
    applyFixedLayout();
}

void Grid::fillFromRecordset(const Recordset &rs, int maxRows)
{
    const int shown = std::clamp(rs.recordCount(), 0, std::max(maxRows, 0));
    resetRows([&rs, shown](GridModel &m) {
        m.rs = rs;
        m.rsTop = m.fixedRows;
        m.rsLeft = m.fixedCols;
        m.rsRows = shown;
        m.rsCols = rs.fieldCount();
        m.cols = rs.fieldCount() + m.fixedCols;
        m.rows = m.fixedRows + std::max(shown, 1);
        const int fixedRows = m.fixedRows;
        const int cols = m.cols;
        m.dropTexts([fixedRows, cols](int r, int c) { return r >= fixedRows || c >= cols; });
        if (m.fixedRows > 0)
            for (int c = 0; c < rs.fieldCount(); ++c)
                m.texts.insert(cellKey(0, c + m.fixedCols), rs.fieldName(c));
    });
}

void Grid::fitColumnsToText(int rows)
{
    const QFontMetrics metrics(font());
    const QFontMetrics headingMetrics(horizontalHeader()->font());
    // The room a cell keeps around its text: the style's margins either side.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    const int last = std::min(this->rows(), fixedRows() + std::max(rows, 0));
    // Shaping a text is most of the cost: a text a column repeats (a date,
    // a status, a company, a common name) is measured once.
    QSet<QString> measured;
    for (int c = 0; c < cols(); ++c) {
        int width = 0;
        for (int r = 0; r < fixedRows() && r < last; ++r)
            width = std::max(width, headingMetrics.horizontalAdvance(textMatrix(r, c)));
        measured.clear();
        for (int r = fixedRows(); r < last; ++r) {
            const QString text = textMatrix(r, c);
            if (!text.isEmpty() && !measured.contains(text)) {
                measured.insert(text);
                width = std::max(width, metrics.horizontalAdvance(text));
            }
        }
        setColWidth(c, width + margin);
    }
}

void Grid::addCellEditor(QWidget *editor)
{
    if (!editor || m_editors.contains(editor))
        return;
    if (!m_escapeFilter)
        m_escapeFilter = new EditorEscape(this);
    m_editors << editor;
    editor->installEventFilter(m_escapeFilter);
    // An editable drop-down hands the keys typed into it to its text box.
    if (auto *list = qobject_cast<QComboBox *>(editor); list && list->lineEdit())
        list->lineEdit()->installEventFilter(m_escapeFilter);
}

QList<QWidget *> Grid::cellEditors() const
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &e : m_editors)
        if (e)
            out << e.data();
    return out;
}

QWidget *Grid::openCellEditor() const
{
    for (const QPointer<QWidget> &e : m_editors)
        if (e && e->isVisible())
            return e.data();
    return nullptr;
}

bool Grid::cancelEdit()
{
    QWidget *open = openCellEditor();
    if (!open)
        return false;
    // The text it was opened with: what was typed is never stored later
    // (on leaving the cell or on a save).
    putBack(open, textMatrix(m_row, m_col));
    // The focus goes to the grid before the editor hides, so hiding it moves
    // the focus nowhere else (and runs no window's leaving check).
    const QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == open || open->isAncestorOf(focus)))
        setFocus(Qt::OtherFocusReason);
    open->hide();
    emit editCancelled();
    return true;
}

void Grid::clearData()
{
    resetRows([](GridModel &m) {
        m.rs = Recordset();
        m.rsRows = 0;
        m.rsCols = 0;
        m.rows = m.fixedRows + 1;
        const int fixedRows = m.fixedRows;
        m.dropTexts([fixedRows](int r, int) { return r >= fixedRows; });
    });
}

}  // namespace platform
