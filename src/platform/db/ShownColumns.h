#pragma once

#include <QHash>
#include <QString>

namespace platform {

class Grid;

// The lists of patients, requests and results show their columns as the
// forms show them, whatever the engine: the column names a search returns
// (PostgreSQL gives them in lower case) become headings in words, civil
// status and sex codes become words, stored dates read mm/dd/yyyy. What a
// window picks from a row is the stored text (Grid::storedText).

// Renames the heading row and sets how each named column shows its data
// rows. `headings` (keys in lower case) names columns a window words its own
// way; a name neither knows keeps its text. Call it after each fill.
void showColumnsAsTheFormsDo(Grid *grid, const QHash<QString, QString> &headings = {});

// A stored date or date and time ("yyyy-MM-dd...", or mm/dd/yyyy already) as
// mm/dd/yyyy; any other text as it is.
QString shownDate(const QString &stored);
// "M" and "F" as "Male" and "Female"; the department's civil status codes
// ("1" single, "2" married, "3" separated, "4" widow/er) as words; any
// other text (a word already) as it is.
QString shownSex(const QString &stored);
QString shownCivilStatus(const QString &stored);

}  // namespace platform
