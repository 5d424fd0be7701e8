#pragma once

#include "app/ClientFamily.h"
#include "platform/fields/FormCodec.h"

namespace client_exams {

// The Quaylo row of the family table.
const app::ClientFamily &quaylo();

// The 113 values of VESTREL..spVes_SavePEQuaylo: the sheet (page 0) and the
// companion (page 1), in the columns of the Quaylo record.
const platform::fields::FormCodec &quayloCodec();

}  // namespace client_exams
