#pragma once

#include <QList>
#include <QPointer>
#include <QTableView>
#include <climits>
#include <functional>

namespace platform {

class Recordset;
class GridModel;

// A grid addressed like the clinic's flex grids: TextMatrix(row, col) over
// every cell, Rows/Cols counts, the first FixedRows rows and FixedCols
// columns being grey headings that cannot be selected, and a current cell
// (Row, Col). Heading row 0 and heading column 0 stay in place while the
// rows scroll. The cells are shown through a model over the rows kept from
// a recordset plus the texts written into cells, so filling a thousand rows
// creates nothing per cell.
class Grid : public QTableView {
    Q_OBJECT
public:
    explicit Grid(QWidget *parent = nullptr);
    ~Grid() override;

    int rows() const;
    int cols() const;
    void setRows(int rows);  // new rows are empty; rows cut off are gone
    void setCols(int cols);
    int fixedRows() const;
    int fixedCols() const;
    void setFixedRows(int n);
    void setFixedCols(int n);

    QString textMatrix(int row, int col) const;  // "" outside the grid
    void setTextMatrix(int row, int col, const QString &text);

    // How a column shows its data rows: `shown` turns the text a cell holds
    // (written into it, or the recordset's value under it) into what the
    // screen and textMatrix give, a code as its word or a stored date as
    // mm/dd/yyyy; storedText gives the text held. An empty function shows
    // the texts as they are. The way stays with the column over refills.
    using Shown = std::function<QString(const QString &)>;
    void setColumnShown(int col, Shown shown);
    QString storedText(int row, int col) const;  // "" outside the grid

    // The current cell; -1 while there is none. Assigning it (also to a
    // heading cell) raises leaveCell with the old cell still current, then
    // enterCell with the new one, as a click or an arrow key does; nothing
    // when the cell does not change. Setting the row keeps the column (the
    // first non-fixed one while there is none), and the other way round.
    int row() const;
    int col() const;
    void setRow(int row);
    void setCol(int col);
    void setCurrentCell(int row, int col);

    // Headings and widths in one text, the flex grids' way: "|" separates
    // the columns; each part is its column's heading, and its text, blanks
    // included, sets the column's width. A leading "<", "^" or ">" aligns
    // the column left, centred or right. Sets the number of columns.
    void setFormatString(const QString &format);
    void setColWidth(int col, int width);
    int colWidth(int col) const;
    void setColAlignment(int col, Qt::Alignment alignment);

    // The first non-fixed row shown at the top, and scrolling it there.
    int topRow() const;
    void setTopRow(int row);
    // True when the whole row is inside the visible part of the grid.
    bool rowIsVisible(int row) const;
    // Where a cell is drawn, in the grid's own coordinates (CellLeft,
    // CellTop, CellWidth, CellHeight); empty for a cell scrolled out of
    // sight or hidden. An overlay editor goes at grid->mapTo(parent, r.topLeft()).
    QRect cellRect(int row, int col) const;

    // Whole rows light up as the current row moves (the default), or only
    // the current cell.
    void setSelectionByRow(bool byRow);
    // Selects the current row from the current column to the last one.
    void selectToLastColumn();

    // Shows every row of the recordset: a heading row of column names, data
    // from row fixedRows(); with one fixed column, grid column k shows the
    // recordset's k-th column (k from 1). The grid keeps the rows (shared,
    // not copied) and makes no item per cell. There is no current cell
    // afterwards. Rows after the first `maxRows` are not shown.
    void fillFromRecordset(const Recordset &rs, int maxRows = INT_MAX);
    // Removes the data rows, keeping the fixed ones (at least one empty data row).
    void clearData();
    // Fits every column to the width of its texts in the fixed rows and the
    // first `rows` data rows: the texts are measured, not laid out as cells,
    // so a full page fits in a millisecond or two. (Qt's own
    // resizeColumnsToContents lays out every cell: most of a second for a
    // thousand rows.)
    void fitColumnsToText(int rows = 100);

    // A control its owner lays over the current cell to edit it (a box, or
    // a drop-down whose text is typed), filled from the cell and shown as
    // the cell is entered. Escape in an open cell editor closes only the
    // editor (cancelEdit); the window's Escape (its Cancel or Close) is not
    // reached until nothing is open.
    void addCellEditor(QWidget *editor);
    QList<QWidget *> cellEditors() const;
    // The cell editor shown now; nullptr when none is.
    QWidget *openCellEditor() const;
    // Closes the open cell editor without storing what was typed: it gets
    // back the text of the current cell, which keeps its value, and hides;
    // the focus goes back to the grid. Raises editCancelled. False when no
    // editor was open.
    bool cancelEdit();

signals:
    void rowDoubleClicked(int row);
    void leaveCell();
    void enterCell();
    // A click on a cell (the current one included), after the current cell
    // moved and its enterCell handlers ran.
    void cellClicked();
    // An open cell editor was closed by Escape (cancelEdit).
    void editCancelled();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void moveTo(int row, int col);
    void showCurrent();
    void applyFixedLayout();
    void forgetCurrentOutside();
    void layOutNow() const;
    void resetRows(const std::function<void(GridModel &)> &change);

    GridModel *m_model;
    QList<QPointer<QWidget>> m_editors;
    QObject *m_escapeFilter = nullptr;
    int m_row = -1;
    int m_col = -1;
    bool m_byRow = true;
    bool m_placing = false;  // the view's current index follows ours
};

}  // namespace platform
