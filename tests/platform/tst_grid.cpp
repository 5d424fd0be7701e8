/*
 * Tests of the Grid widget. They cover the leave, enter and click signals it raises when the
 * current cell moves by code, mouse or keyboard. They also cover how a format string sets
 * headings, widths and alignments, scrolling and cell rectangles, selection to the last column,
 * and filling from a Recordset. The ChargeGridTest fixture shows a grid inside a Form and logs
 * each signal with the cell that is current when it fires; tests read and clear that log with
 * takeLog after each action, so each check sees only that action's events. The GridRows tests use
 * a bare Grid that is not shown.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QVBoxLayout>

#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/db/Recordset.h"

namespace tst_grid {

using namespace platform;

namespace {

// The charge grid of the additional-charges window: one fixed row and one
// fixed column, nine empty lines, its format string. Every leave and enter
// is logged with the cell that is current at that moment.
class ChargeGridTest : public testing::Test {
public:
    // Setting the first current cell before the three connections keeps that move out of the log,
    // so the first step's expected "leave 1,1" is the first entry. The window is shown and made
    // active so that simulated clicks and key presses reach the grid.
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        grid = new Grid;
        layout->addWidget(grid);
        grid->setRows(10);
        grid->setCols(5);
        // Five fields between the bars give the five columns; the blanks inside each field count
        // toward its width.
        grid->setFormatString(QStringLiteral("   |Revenue Center|Code   |Description                        |Amount   "));
        window.resize(700, 260);
        window.show();
        QApplication::setActiveWindow(&window);
        grid->setCurrentCell(1, 1);
        // Each lambda reads row() and col() when the signal fires; the expectations show leaveCell
        // fires while the old cell is still current and enterCell after the new one is.
        QObject::connect(grid, &Grid::leaveCell, grid, [this] { log << QStringLiteral("leave %1,%2").arg(grid->row()).arg(grid->col()); });
        QObject::connect(grid, &Grid::enterCell, grid, [this] { log << QStringLiteral("enter %1,%2").arg(grid->row()).arg(grid->col()); });
        QObject::connect(grid, &Grid::cellClicked, grid, [this] { log << QStringLiteral("click %1,%2").arg(grid->row()).arg(grid->col()); });
    }
    // std::exchange hands back the collected entries and leaves the log empty for the next action.
    QStringList takeLog() { return std::exchange(log, {}); }
    void clickCell(int row, int col)
    {
        // cellRect is in the grid's coordinates, while mouse events go to the viewport, so the
        // cell's centre is mapped into the viewport first.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->mapFrom(grid, grid->cellRect(row, col).center()));
    }

    Form window{QStringLiteral("frmGrid")};
    Grid *grid = nullptr;
    QStringList log;
};

// Row i holds NAMEi, i visits and i * 0.5 as the amount; row 3, for example, has 1.5, which the
// recordset test reads back as "1.5".
Recordset numberedRows(int count)
{
    QVector<QVector<QVariant>> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({QStringLiteral("NAME%1").arg(i), i, i * 0.5});
    return Recordset({QStringLiteral("LastName"), QStringLiteral("Visits"), QStringLiteral("Amount")}, rows);
}

}  // namespace

// Each step starts from the cell the step before it left, so the table is run in order and each
// step's name is added to a failing check.
TEST_F(ChargeGridTest, LeaveAndEnterCellComeFromCodeAndFromTheUserAlike)
{
    struct Step {
        const char *what;
        std::function<void(ChargeGridTest &)> act;
        QStringList expected;
    };
    const Step steps[] = {
        {"Col", [](ChargeGridTest &t) { t.grid->setCol(4); }, {"leave 1,1", "enter 1,4"}},
        {"the same Col", [](ChargeGridTest &t) { t.grid->setCol(4); }, {}},
        {"Row keeps Col", [](ChargeGridTest &t) { t.grid->setRow(3); }, {"leave 1,4", "enter 3,4"}},
        {"outside the grid", [](ChargeGridTest &t) { t.grid->setRow(10); }, {}},
        {"a click", [](ChargeGridTest &t) { t.clickCell(2, 2); }, {"leave 3,4", "enter 2,2", "click 2,2"}},
        {"a click on the current cell", [](ChargeGridTest &t) { t.clickCell(2, 2); }, {"click 2,2"}},
        {"arrow down", [](ChargeGridTest &t) { QTest::keyClick(t.grid, Qt::Key_Down); }, {"leave 2,2", "enter 3,2"}},
        {"arrow left stops at the fixed column",
         [](ChargeGridTest &t) {
             // Starting at column 2, the first Left press moves to column 1; the second logs
             // nothing because column 0 is the fixed column.
             QTest::keyClick(t.grid, Qt::Key_Left);
             QTest::keyClick(t.grid, Qt::Key_Left);
         },
         {"leave 3,2", "enter 3,1"}},
        {"code may stand on a heading", [](ChargeGridTest &t) { t.grid->setCurrentCell(0, 1); }, {"leave 3,1", "enter 0,1"}},
    };
    for (const Step &s : steps) {
        s.act(*this);
        EXPECT_EQ(takeLog(), s.expected) << s.what;
    }
}

// This handler is connected after the logger, so each enter is logged before the handler moves the
// row. Trace: the click enters 4,1; row 3 column 1 is empty, so the row becomes 3; row 2 is empty,
// so it becomes 2; row 1 holds "LB", so the climb stops. The click signal comes after all the
// nested events.
TEST_F(ChargeGridTest, AHandlerThatMovesTheCellRaisesTheEventsAgain)
{
    // The previous-line rule: entering a line below an incomplete one climbs.
    grid->setCurrentCell(4, 4);
    // Discards the events of the setCurrentCell above.
    takeLog();
    grid->setTextMatrix(1, 1, QStringLiteral("LB"));
    QObject::connect(grid, &Grid::enterCell, grid, [this] {
        if (grid->row() > 1 && grid->textMatrix(grid->row() - 1, 1).isEmpty())
            grid->setRow(grid->row() - 1);
    });
    clickCell(4, 1);
    EXPECT_EQ(takeLog(), (QStringList{"leave 4,4", "enter 4,1", "leave 4,1", "enter 3,1", "leave 3,1", "enter 2,1", "click 2,1"}));
    EXPECT_EQ(grid->row(), 2);
}

// Row 8 disappears when the grid shrinks to five rows, so the grid is left with no current cell
// (-1) and raises no leave. The next click therefore logs an enter with no leave before it.
TEST_F(ChargeGridTest, CuttingTheCurrentRowOffLeavesNoCurrentCellQuietly)
{
    grid->setCurrentCell(8, 2);
    takeLog();
    grid->setRows(5);
    EXPECT_EQ(grid->row(), -1);
    EXPECT_EQ(takeLog(), QStringList());
    clickCell(4, 2);
    EXPECT_EQ(takeLog(), (QStringList{"enter 4,2", "click 4,2"}));
    grid->setRows(20);  // growing keeps the current cell
    EXPECT_EQ(grid->row(), 4);
    EXPECT_EQ(takeLog(), QStringList());
}

TEST_F(ChargeGridTest, FormatStringGivesHeadingsWidthsAndAlignments)
{
    EXPECT_EQ(grid->cols(), 5);
    EXPECT_EQ(grid->textMatrix(0, 1), QStringLiteral("Revenue Center"));
    EXPECT_EQ(grid->textMatrix(0, 2), QStringLiteral("Code   "));  // the blanks are the width
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Revenue Center"));
    // Widths follow the headings' texts, blanks included; the fixed column is drawn at its width.
    EXPECT_GT(grid->colWidth(2), grid->fontMetrics().horizontalAdvance(QStringLiteral("Code")));
    // Description has the longest heading, and Revenue Center's 14 characters outrun Amount's
    // field of 9, blanks included.
    EXPECT_GT(grid->colWidth(3), grid->colWidth(1));
    EXPECT_GT(grid->colWidth(1), grid->colWidth(4));
    EXPECT_EQ(grid->cellRect(1, 0).width(), grid->colWidth(0));
    EXPECT_EQ(grid->cellRect(1, 3).width(), grid->colWidth(3));

    // The prefixes <, ^ and > set left, centred and right alignment. The new string replaces the
    // five columns with three.
    grid->setFormatString(QStringLiteral("<Code|^Company Name|>Amount"));
    EXPECT_EQ(grid->cols(), 3);
    EXPECT_EQ(grid->textMatrix(0, 1), QStringLiteral("Company Name"));
    const auto align = [this](int col) { return grid->model()->index(1, col).data(Qt::TextAlignmentRole).value<Qt::Alignment>(); };
    EXPECT_TRUE(align(1) & Qt::AlignHCenter);
    EXPECT_TRUE(align(2) & Qt::AlignRight);
}

TEST_F(ChargeGridTest, CellsAreWhereTheyAreDrawnAndRowsScroll)
{
    // Sixty rows do not fit the grid's 260-pixel window, so the last row starts out of view.
    grid->setRows(60);
    EXPECT_EQ(grid->topRow(), 1);
    EXPECT_TRUE(grid->rowIsVisible(0));  // the heading stays
    EXPECT_TRUE(grid->rowIsVisible(1));
    EXPECT_FALSE(grid->rowIsVisible(59));

    // Scrolling moves the first line shown below the heading to row 40; the fixed heading row
    // stays visible.
    grid->setTopRow(40);
    EXPECT_EQ(grid->topRow(), 40);
    EXPECT_TRUE(grid->rowIsVisible(40));
    EXPECT_FALSE(grid->rowIsVisible(39));
    EXPECT_TRUE(grid->rowIsVisible(0));
    // A cell's rectangle lies under the heading, in the grid's coordinates.
    const QRect heading = grid->cellRect(0, 2);
    const QRect cell = grid->cellRect(40, 2);
    EXPECT_EQ(cell.left(), heading.left());
    // The cell's top sits on the pixel just below the heading's bottom, so the scrolled rows start
    // right under the heading.
    EXPECT_EQ(cell.top(), heading.bottom() + 1);
    clickCell(41, 3);
    EXPECT_EQ(grid->row(), 41);
    EXPECT_EQ(grid->col(), 3);
}

TEST_F(ChargeGridTest, SelectionRunsToTheLastColumn)
{
    // With selection by cell, moving the current cell selects that one cell; selectToLastColumn
    // then widens it along row 2 from column 2 through the last column, 4.
    grid->setSelectionByRow(false);
    grid->setCurrentCell(2, 2);
    EXPECT_EQ(grid->selectionModel()->selectedIndexes().size(), 1);
    grid->selectToLastColumn();
    QList<int> cols;
    for (const QModelIndex &i : grid->selectionModel()->selectedIndexes()) {
        EXPECT_EQ(i.row(), 2);
        cols << i.column();
    }
    std::sort(cols.begin(), cols.end());
    EXPECT_EQ(cols, (QList<int>{2, 3, 4}));
}

// Column 0 is the fixed column, so the recordset's three fields land in columns 1 to 3, and its
// 1000 rows come after the heading row, 1001 rows in all.
TEST(GridRows, ARecordsetIsShownThroughTheGridAndWrittenCellsOverlayIt)
{
    Grid grid;
    grid.setCols(4);
    grid.setColWidth(2, 123);
    grid.setColumnHidden(3, true);
    grid.fillFromRecordset(numberedRows(1000));
    EXPECT_EQ(grid.rows(), 1001);
    EXPECT_EQ(grid.cols(), 4);
    EXPECT_EQ(grid.textMatrix(0, 1), QStringLiteral("LastName"));
    EXPECT_EQ(grid.textMatrix(1000, 1), QStringLiteral("NAME1000"));
    EXPECT_EQ(grid.textMatrix(1000, 2), QStringLiteral("1000"));
    EXPECT_EQ(grid.textMatrix(3, 3), QStringLiteral("1.5"));
    EXPECT_EQ(grid.textMatrix(1001, 1), QString());
    EXPECT_EQ(grid.row(), -1);
    // The window's widths and hidden columns outlive the rows.
    EXPECT_EQ(grid.colWidth(2), 123);
    EXPECT_TRUE(grid.isColumnHidden(3));

    grid.setTextMatrix(5, 1, QStringLiteral("CHANGED"));
    EXPECT_EQ(grid.textMatrix(5, 1), QStringLiteral("CHANGED"));
    EXPECT_EQ(grid.model()->index(5, 1).data().toString(), QStringLiteral("CHANGED"));

    // Rows cut off are gone, also the recordset's: growing again gives empty rows.
    grid.setRows(4);
    // Shrinking to four rows keeps rows 0 to 3; growing back to six gives empty rows 4 and 5, not
    // NAME4 and NAME5.
    grid.setRows(6);
    EXPECT_EQ(grid.textMatrix(3, 1), QStringLiteral("NAME3"));
    EXPECT_EQ(grid.textMatrix(4, 1), QString());
    EXPECT_EQ(grid.textMatrix(5, 1), QString());

    // clearData keeps the heading row and one empty line, two rows in all.
    grid.clearData();
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.textMatrix(1, 1), QString());
    EXPECT_EQ(grid.textMatrix(0, 1), QStringLiteral("LastName"));
}

// With no fixed column the fields start at column 0, the row header is hidden, and moving to a row
// puts the current cell in column 0.
TEST(GridRows, AGridWithoutFixedColumnShowsTheRecordsetFromColumnZero)
{
    Grid grid;
    grid.setFixedCols(0);
    grid.fillFromRecordset(numberedRows(2));
    EXPECT_EQ(grid.cols(), 3);
    EXPECT_EQ(grid.textMatrix(0, 0), QStringLiteral("LastName"));
    EXPECT_EQ(grid.textMatrix(2, 0), QStringLiteral("NAME2"));
    EXPECT_FALSE(grid.isColumnHidden(0));
    EXPECT_FALSE(grid.verticalHeader()->isVisible());
    grid.setRow(1);
    EXPECT_EQ(grid.col(), 0);
}

}  // namespace tst_grid
