#pragma once

#include <QStringList>

namespace platform {
class Form;
}

namespace general_exam {

// Re-opens the stored general result of the inquiry's current results row
// (cell k = grid column k: 1 the key, 4 the examiner's name, 6 the company's
// account code, 7 its name) in the sheet and its companion, then shows the
// sheet modal. A key without a stored result, or a physical-exam slot that
// holds another window, is reported and nothing opens.
// Cell 13 is the charge slip that keys a walk-in's result.
void LoadPEResult(const QStringList &resultRow);
// The entry list's opening: the stored result of the sheet's ID No. and
// Transaction No. written into the sheet and its companion (nothing when
// none is stored; a row of the earlier sheet is reported and not written).
void OpenStoredPEResult(platform::Form *sheet);

}  // namespace general_exam
