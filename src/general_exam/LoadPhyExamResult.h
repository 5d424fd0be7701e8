#pragma once

#include <QStringList>

#include "platform/db/Recordset.h"

namespace platform {
class Form;
}

namespace general_exam {

// Re-opens a stored earlier general examination in frmPhyExam: cell k of
// `resultRow` is column k of a results list in this loader's layout (1 the
// key, 3 the status "FIT"/"UNFIT"/"PENDING", 4 and 5 the examiner's name and
// code, 6 and 7 the department head's, 8 the company's account code, 9 its
// name). Fills the final-result buffer and the sheet, then shows the sheet
// modal and returns when it closes. Cell 13 is the charge slip that keys a
// walk-in's result. Returns the patient's (`hospNum`) results listed again
// once the sheet has closed (selector '4' of VESTREL..spVes_SearchResult),
// for the caller's list. A key without a stored result opens the sheet as
// it stands; a row of the general sheet's store is refused with a message
// and opens nothing (no list then).
platform::Recordset LoadPhyExamResult(const QStringList &resultRow, const QString &hospNum = {});
// The entry list's opening: the stored earlier result of the sheet's ID No.
// and Transaction No. written into the sheet and the final-result buffer,
// the doctors' names looked up from their stored codes.
void OpenStoredPhyExamResult(platform::Form *sheet);

}  // namespace general_exam
