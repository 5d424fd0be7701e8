/*
 * Makes the package windows known to the shared forms runtime by name. Each factory builds a new
 * window whenever the runtime asks for that name. registerRequestForms then adds the request
 * windows in the same way.
 */
#include "packages/Module.h"

#include "packages/frmPERegister.h"
#include "packages/frmPERegisterEditing.h"
#include "packages/frmPostCharge.h"
#include "packages/frmRequestCancellation.h"
#include "packages/requests/RequestForms.h"
#include "platform/ui/Forms.h"

namespace packages {

void registerForms()
{
    auto &forms = platform::Forms::instance();
    forms.registerForm(QStringLiteral("frmPERegister"), [] { return new frmPERegister; });
    forms.registerForm(QStringLiteral("frmPERegisterEditing"), [] { return new frmPERegisterEditing; });
    forms.registerForm(QStringLiteral("frmPostCharge"), [] { return new frmPostCharge; });
    forms.registerForm(QStringLiteral("frmRequestCancellation"), [] { return new frmRequestCancellation; });
    registerRequestForms();
}

}  // namespace packages
