#pragma once

#include "platform/ui/Forms.h"

namespace general_exam {

// The general road's listing slot (gListingForm): a borderless window titled
// "List of Patients" that nothing shows and that does nothing.
class frmListingA : public platform::Form {
    Q_OBJECT
public:
    frmListingA();
};

}  // namespace general_exam
