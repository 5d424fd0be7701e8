#pragma once

#include <QStringList>

#include "app/ClientFamily.h"
#include "platform/fields/FormCodec.h"

namespace client_exams {

// The Dunmor row of the family table.
const app::ClientFamily &dunmor();

// The 105 values of VESTREL..spVes_SavePEDunmor: the sheet (page 0) and the
// companion (page 1), in the columns of the Dunmor record.
const platform::fields::FormCodec &dunmorCodec();

// Re-opens a stored Dunmor result: the key is cell 1 of the company result
// inquiry's results row; cells 4 to 7 (examiner's name and code, department
// head's name and code) go to the companion. Shows the sheet modal and
// returns when it has closed.
void ReadBackDunmor(const QStringList &resultRow);

}  // namespace client_exams
