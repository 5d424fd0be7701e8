#pragma once

#include <QString>
#include <optional>

#include "platform/Recordset.h"

// Reads the record of a code through a server procedure: true when it has
// one (in `into`), false when it has none, nothing when the read failed (the
// failure has been shown to the user).
std::optional<bool> loadCodeRecord(const QString &procedure, const QString &code, platform::Recordset &into);
