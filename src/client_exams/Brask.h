#pragma once

#include <QStringList>

#include "app/ClientFamily.h"
#include "platform/fields/FormCodec.h"

namespace client_exams {

// The Brask row of the family table.
const app::ClientFamily &brask();

// The 99 values of VESTREL..spVes_SavePEBrask: the examination page (page
// 0) and the companion (page 1), in the columns of the Brask record.
const platform::fields::FormCodec &braskCodec();

// Re-opens a stored Brask result: the key is cell 1 of the company result
// inquiry's results row; cells 4 to 7 (examiner's name and code, department
// head's name and code) go to the companion. Shows the examination page
// modal and returns when it has closed.
void ReadBackBrask(const QStringList &resultRow);

}  // namespace client_exams
