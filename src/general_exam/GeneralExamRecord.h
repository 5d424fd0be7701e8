#pragma once

#include <optional>

#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/db/Recordset.h"
#include "platform/fields/FormCodec.h"
#include "server/records/Record.h"

namespace general_exam {

inline const QString kCompanionName = QStringLiteral("frmResultEntry");

// The companion's default instance, loaded in its initial state when it is not.
platform::Form *resultCompanion();

// The 66 values of VESTREL..spVes_SavePhysicalExamination: the sheet (page
// 0) and the companion (page 1), in the columns of the general record.
const platform::fields::FormCodec &generalExamCodec();

// The stored general result of the key (a walk-in's by its charge slip),
// type "0" of VESTREL..spVes_ViewResult, which reads both sheets' stores.
// Nothing, after saying why, when the look-up fails or the row belongs to
// another sheet than `sheet` (`otherSheet` says so; no `sheet`: either
// sheet's row). An empty recordset when none is stored.
// A message box of the result windows ("Message", OK).
void say(const QString &text, platform::MsgIcon icon);

std::optional<platform::Recordset> storedGeneralResult(const QString &key, const QString &slip,
                                                       const server::records::RecordDef *sheet,
                                                       const QString &otherSheet = {});

}  // namespace general_exam
