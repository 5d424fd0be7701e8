#pragma once

namespace packages {

// Registers this subsystem's windows with the forms runtime.
void registerForms();

}  // namespace packages
