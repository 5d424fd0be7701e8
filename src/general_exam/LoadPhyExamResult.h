#pragma once

#include <QStringList>

namespace general_exam {

// Re-opens a stored earlier general examination in frmPhyExam: cell k of
// `resultRow` is column k of a results list in this loader's layout (1 the
// key, 3 the status "FIT"/"UNFIT"/"PENDING", 4 and 5 the examiner's name and
// code, 6 and 7 the department head's, 8 the company's account code, 9 its
// name). Fills the final-result buffer and the sheet, then shows the sheet
// modal and returns when it closes; the caller lists the patient's results
// again. A key without a stored result opens the sheet as it stands; a row
// of the general sheet's store is refused with a message and opens nothing.
void LoadPhyExamResult(const QStringList &resultRow);

}  // namespace general_exam
