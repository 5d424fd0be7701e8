#pragma once

#include <QStringList>

namespace general_exam {

// Re-opens the stored general result of the inquiry's current results row
// (cell k = grid column k: 1 the key, 4 the examiner's name, 6 the company's
// account code, 7 its name) in the sheet and its companion, then shows the
// sheet modal. A key without a stored result, or a physical-exam slot that
// holds another window, is reported and nothing opens.
void LoadPEResult(const QStringList &resultRow);

}  // namespace general_exam
