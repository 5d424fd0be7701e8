#pragma once

namespace hospital_record {

// Registers this subsystem's windows with the forms runtime.
void registerForms();

}  // namespace hospital_record
