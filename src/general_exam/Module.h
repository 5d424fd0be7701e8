#pragma once

namespace general_exam {

// Registers this subsystem's windows with the forms runtime.
void registerForms();

}  // namespace general_exam
