#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;

namespace platform {

class Grid;

// The count a window shows beside a list: the data rows of the grid as
// decimal text (the one empty row of a search that found nothing counts as
// none), followed by "+" when the list was cut and more rows matched than it
// shows ("1000+").
QString listCountText(const Grid *grid, bool cut);

// The row that shows a list's count: its caption, then the count's label
// (`lblNumber`, made into `number`), which the windows find by that name.
QHBoxLayout *listCountRow(QLabel *&number, const QString &caption);

}  // namespace platform
