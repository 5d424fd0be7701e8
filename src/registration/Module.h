#pragma once

namespace registration {

// Registers this subsystem's windows with the forms runtime.
void registerForms();

}  // namespace registration
