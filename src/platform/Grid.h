#pragma once

#include <QTableWidget>

namespace platform {

class Recordset;

// A grid addressed like the clinic's flex grids: TextMatrix(row, col) over
// every cell, the first FixedRows rows and FixedCols columns being headers
// drawn grey and not selectable, Rows/Cols counts, and a current row.
class Grid : public QTableWidget {
    Q_OBJECT
public:
    explicit Grid(QWidget *parent = nullptr);

    int rows() const { return rowCount(); }
    int cols() const { return columnCount(); }
    void setRows(int rows);
    void setCols(int cols);
    int fixedRows() const { return m_fixedRows; }
    int fixedCols() const { return m_fixedCols; }
    void setFixedRows(int n);
    void setFixedCols(int n);

    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);

    int row() const;  // the current row, or -1
    void setRow(int row);

    void setColWidth(int col, int width) { setColumnWidth(col, width); }

    // Shows every row of the recordset: a header row of column names, data
    // from row fixedRows(); with one fixed column, grid column k shows the
    // recordset's k-th column (k from 1). The rows stay after the recordset
    // is gone.
    void fillFromRecordset(const Recordset &rs);
    // Removes the data rows, keeping the fixed ones (at least one empty data row).
    void clearData();

signals:
    void rowDoubleClicked(int row);

private:
    void styleCell(int row, int col);

    int m_fixedRows = 1;
    int m_fixedCols = 1;
};

}  // namespace platform
