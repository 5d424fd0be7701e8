#pragma once

#include "platform/ui/Forms.h"

namespace app {

// "Information": employer, the one responsible for the bill and the
// informant. Nothing opens, fills or reads it; "&Ok" unloads it.
class frmInformant : public platform::Form {
    Q_OBJECT
public:
    frmInformant();
};

}  // namespace app
