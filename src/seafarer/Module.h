#pragma once

namespace seafarer {

// Registers this subsystem's windows with the forms runtime.
void registerForms();

}  // namespace seafarer
