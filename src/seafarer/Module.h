#pragma once

namespace seafarer {

// Registers this subsystem's windows with the forms runtime.
void registerForms();
// Registers the medical history (part of registerForms). The result-entry
// worklist that opens the examination is a search window
// (search::registerForms).
void registerWorklistForms();

}  // namespace seafarer
