#pragma once

#include <QStringList>

#include "app/ClientFamily.h"
#include "platform/fields/FormCodec.h"

namespace client_exams {

// The Selbrook row of the family table.
const app::ClientFamily &selbrook();

// The 92 values of VESTREL..spVes_SavePESelbrook, from the one window, in
// the columns of the Selbrook record.
const platform::fields::FormCodec &selbrookCodec();

// Re-opens a stored Selbrook result: the key is cell 1 of the company
// result inquiry's results row; cell 3 (the remarks) and cells 4 to 7
// (examiner's name and code, department head's name and code) go to the
// window. Shows it modal and returns when it has closed.
void ReadBackSelbrook(const QStringList &resultRow);

}  // namespace client_exams
