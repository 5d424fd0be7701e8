#pragma once

namespace packages {

// Registers the section-exam check-lists (frmOtherRequest, frmOutRequest)
// and the out-patient consultation form (frmOutConsultation).
void registerRequestForms();

}  // namespace packages
