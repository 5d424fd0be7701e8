#pragma once

namespace client_exams {

// Registers this subsystem's windows with the forms runtime.
void registerForms();

}  // namespace client_exams
