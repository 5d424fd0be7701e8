#pragma once

#include <exception>

#include "platform/db/Recordset.h"

namespace app {

// Whether a step failed because the server link broke or the server cannot
// be reached, a save's commit among them (DbError::mayHaveStored: whether it
// was stored not yet known, or stored after all). The windows say such a
// failure in the link's own words, which say what became of the step; it is
// never taken for a refusal of what the step was doing (a counter's draw, a
// charge line).
inline bool linkDown(const std::exception &e)
{
    const auto *failure = dynamic_cast<const platform::DbError *>(&e);
    return failure
           && (failure->kind() == platform::DbError::Kind::ConnectionLost
               || failure->kind() == platform::DbError::Kind::Unreachable || failure->mayHaveStored());
}

}  // namespace app
