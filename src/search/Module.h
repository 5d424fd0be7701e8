#pragma once

namespace search {

// Registers this subsystem's windows with the forms runtime.
void registerForms();

}  // namespace search
