/*
 * Shows text in a QTableWidget addressed by row and column, where the first m_fixedRows rows and
 * m_fixedCols columns are headers. Each cell that is created, or that moves across that header
 * boundary, goes through styleCell, which makes the item if it is missing and gives it header or
 * data flags. fillFromRecordset sizes the grid from a recordset, writes the column names into row
 * 0 and the values below them, and keeps one blank data row when there are no records.
 */
#include "platform/Grid.h"

#include <QHeaderView>

#include "platform/Recordset.h"

namespace platform {

Grid::Grid(QWidget *parent) : QTableWidget(parent)
{
    horizontalHeader()->setVisible(false);
    verticalHeader()->setVisible(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid starts with no rows or columns, so setRows styles nothing here and setCols then
    // styles all four cells.
    setRows(2);
    setCols(2);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int r, int) {
        if (r >= m_fixedRows)
            emit rowDoubleClicked(r);
    });
}

void Grid::styleCell(int row, int col)
{
    QTableWidgetItem *it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(row, col, it);
    }
    // Header cells take the button colour and cannot be selected.
    if (row < m_fixedRows || col < m_fixedCols) {
        it->setBackground(palette().button());
        it->setFlags(Qt::ItemIsEnabled);
    } else {
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
}

void Grid::setRows(int rows)
{
    const int old = rowCount();
    setRowCount(rows);
    // Only the added rows are styled; shrinking the grid restyles nothing.
    for (int r = old; r < rows; ++r)
        for (int c = 0; c < columnCount(); ++c)
            styleCell(r, c);
}

void Grid::setCols(int cols)
{
    const int old = columnCount();
    setColumnCount(cols);
    for (int r = 0; r < rowCount(); ++r)
        for (int c = old; c < cols; ++c)
            styleCell(r, c);
}

void Grid::setFixedRows(int n)
{
    m_fixedRows = n;
    // The header boundary moved, so every cell is restyled.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            styleCell(r, c);
}

void Grid::setFixedCols(int n)
{
    m_fixedCols = n;
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            styleCell(r, c);
}

QString Grid::textMatrix(int row, int col) const
{
    const QTableWidgetItem *it = item(row, col);
    return it ? it->text() : QString();
}

void Grid::setTextMatrix(int row, int col, const QString &text)
{
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount())
        return;
    styleCell(row, col);
    item(row, col)->setText(text);
}

int Grid::row() const
{
    return currentRow();
}

void Grid::setRow(int row)
{
    // With one fixed column the current cell goes to column 1; when the fixed columns cover the
    // whole grid it goes to column 0.
    setCurrentCell(row, qMax(m_fixedCols, 0) < columnCount() ? m_fixedCols : 0);
}

void Grid::fillFromRecordset(const Recordset &rs)
{
    setUpdatesEnabled(false);
    // With one fixed column and three fields the grid gets four columns, and fields land in
    // columns 1 to 3.
    setCols(rs.fieldCount() + m_fixedCols);
    setRows(m_fixedRows + qMax(rs.recordCount(), 1));
    if (m_fixedRows > 0)
        for (int c = 0; c < rs.fieldCount(); ++c)
            setTextMatrix(0, c + m_fixedCols, rs.fieldName(c));
    for (int r = 0; r < rs.recordCount(); ++r)
        for (int c = 0; c < rs.fieldCount(); ++c)
            setTextMatrix(r + m_fixedRows, c + m_fixedCols, toText(rs.at(r, c)));
    // Existing rows keep their items, so the lone data row is blanked to drop any text from an
    // earlier fill.
    if (rs.recordCount() == 0)
        for (int c = 0; c < columnCount(); ++c)
            setTextMatrix(m_fixedRows, c, QString());
    setUpdatesEnabled(true);
}

void Grid::clearData()
{
    // Cutting back to the fixed rows first drops the data items, so the row that setRows adds next
    // is blank.
    setRowCount(m_fixedRows);
    setRows(m_fixedRows + 1);
}

}  // namespace platform
