#pragma once

#include "server/records/Record.h"

namespace server::records {

// The earlier general examination (Vestrel.tbVestrelPEResult, key IDNum),
// its columns in the order of the 114 values of VESTREL..spVes_SavePEResult:
// the sheet (1-96), the final result (97-113) and the examination date.
// Every value is kept as sent: the regions and colour vision as "Y"/"N"/"".
const RecordDef &earlierExamination();

// The earlier examination as spVesSearchPhyExam returns it: one column per
// property of its record class, in the class's order, each read from the
// stored row as its kind says.
struct EarlierProperty {
    enum Kind {
        Text,          // the stored column's text (null stays null)
        Flag,          // 1 for a stored "Y", 0 for any other text, null for null
        Date,          // the stored date as "MM/dd/yyyy"
        ExaminerName,  // the examiner's name, "Last, First Middle"
        DeptHeadName,  // the department head's name
        CompanyName,   // the company of the stored account
        Blank,         // nothing is kept for it: an empty text
    };
    QString name;
    Kind kind = Text;
    QString column;  // Text, Flag, Date
};
const QList<EarlierProperty> &earlierProperties();

}  // namespace server::records
