#pragma once

#include <QString>

#include "platform/fields/FieldTable.h"

namespace platform {
class Database;
class Form;
}

namespace seafarer {

// frmPhysicalExamSeamens.SaveExamination: stores page 1 (the given window)
// and page 2 (gExamForm) into the examinee's row of
// REGISTER.tbPhysicalExamination through gPhysicalExamRecordset: the row is
// created with HospNum and idnum when missing, otherwise updated in place,
// in one transaction, then the examinee's picture file is written. The
// outcome is told under the title "Messsage". True only when the row was
// stored. Refused, with a message, when page 1 holds no registration number.
// A user without the release right never changes the stored release.
bool SaveExamination(platform::Form &physicalExamPage);

// The save's writing of the row alone, without messages or the picture, as
// a user holding the release right makes it: the two pages (page 1, page 2)
// stored into `db`. The reason when nothing was stored.
QString storeExaminationWithEveryRight(platform::Database &db, const platform::fields::Pages &pages);

// "Save and &Print": the save, then, only when it stored the row, the three
// seafarer reports with the registration number (the first also with the
// user's employee code).
void SaveAndPrintExamination(platform::Form &physicalExamPage);

// "Pri&nt": writes the picture file and shows the three reports with the
// registration number alone, without saving.
void PrintExamination(platform::Form &physicalExamPage);

// The three report files, in the order they are shown.
extern const char *const kExaminationReports[3];

// Hangs the three above on the page's "&Save", "Save and &Print", "Pri&nt".
void installExaminationActions();

}  // namespace seafarer
