/*
 * Gives the count of a grid's data rows as text, with a "+" when the list was cut short at a cap.
 */
#include "platform/ListCount.h"

#include "platform/Grid.h"

namespace platform {

namespace {

int listedRows(const Grid *grid)
{
    const int rows = grid->rows() - grid->fixedRows();
    // A single data row may be the blank row left by clearData or an empty fill, so it counts only
    // when a data cell has text.
    if (rows != 1)
        return std::max(rows, 0);
    for (int c = grid->fixedCols(); c < grid->cols(); ++c)
        if (!grid->textMatrix(grid->fixedRows(), c).isEmpty())
            return 1;
    return 0;
}

}  // namespace

QString listCountText(const Grid *grid, bool cut)
{
    const int rows = listedRows(grid);
    return QString::number(rows) + (cut && rows > 0 ? QStringLiteral("+") : QString());
}

QString cappedListCountText(const Grid *grid, int cap)
{
    // With cap 50 and 50 rows listed this gives "50+".
    return listCountText(grid, cap > 0 && listedRows(grid) >= cap);
}

}  // namespace platform
