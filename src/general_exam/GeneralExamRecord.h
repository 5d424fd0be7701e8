#pragma once

#include "platform/Forms.h"
#include "platform/fields/FormCodec.h"

namespace general_exam {

inline const QString kCompanionName = QStringLiteral("frmResultEntry");

// The companion's default instance, loaded in its initial state when it is not.
platform::Form *resultCompanion();

// The 66 values of VESTREL..spVes_SavePhysicalExamination: the sheet (page
// 0) and the companion (page 1), in the columns of the general record.
const platform::fields::FormCodec &generalExamCodec();

}  // namespace general_exam
