#pragma once

namespace overseas_exams {

// Registers this subsystem's windows with the forms runtime.
void registerForms();

}  // namespace overseas_exams
