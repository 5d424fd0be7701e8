#include "packages/Module.h"

#include "packages/frmPERegister.h"
#include "packages/frmPERegisterEditing.h"
#include "packages/requests/RequestForms.h"
#include "platform/Forms.h"

namespace packages {

void registerForms()
{
    auto &forms = platform::Forms::instance();
    forms.registerForm(QStringLiteral("frmPERegister"), [] { return new frmPERegister; });
    forms.registerForm(QStringLiteral("frmPERegisterEditing"), [] { return new frmPERegisterEditing; });
    registerRequestForms();
}

}  // namespace packages
