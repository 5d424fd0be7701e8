/*
 * Registers both registration windows with the forms runtime by name, each paired with a function
 * that builds a new window.
 */
#include "registration/Module.h"

#include "platform/ui/Forms.h"
#include "registration/frmOutPatientIndex.h"
#include "registration/frmRegistration.h"

namespace registration {

void registerForms()
{
    platform::Forms &forms = platform::Forms::instance();
    forms.registerForm(QStringLiteral("frmOutPatientIndex"), [] { return new frmOutPatientIndex; });
    forms.registerForm(QStringLiteral("frmRegistration"), [] { return new frmRegistration; });
}

}  // namespace registration
