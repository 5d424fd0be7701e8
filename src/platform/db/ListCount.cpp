/*
 * Counts the data rows a grid lists, as text with "+" for a cut list, and builds the
 * caption-and-label row that shows it.
 */
#include "platform/db/ListCount.h"

#include "platform/ui/Grid.h"

#include <QHBoxLayout>
#include <QLabel>

namespace platform {

namespace {

// A lone data row counts only if one of its non-fixed cells has text: rows 2, fixedRows 1, all
// cells empty gives 0.
int listedRows(const Grid *grid)
{
    const int rows = grid->rows() - grid->fixedRows();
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
    // An empty list shows "0" even when cut.
    return QString::number(rows) + (cut && rows > 0 ? QStringLiteral("+") : QString());
}

QHBoxLayout *listCountRow(QLabel *&number, const QString &caption)
{
    number = new QLabel;
    number->setObjectName(QStringLiteral("lblNumber"));
    number->setMinimumWidth(60);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(caption));
    row->addWidget(number);
    return row;
}

}  // namespace platform
