/*
 * Registers three form names, each with a factory that makes a new window. frmOtherRequest and
 * frmOutRequest both build frmSectionRequest, with the package and out-patient roads respectively,
 * and frmOutConsultation builds the consultation form.
 */
#include "packages/requests/RequestForms.h"

#include "packages/requests/frmOutConsultation.h"
#include "packages/requests/frmSectionRequest.h"
#include "platform/ui/Forms.h"

namespace packages {

void registerRequestForms()
{
    auto &forms = platform::Forms::instance();
    forms.registerForm(QStringLiteral("frmOtherRequest"),
                       [] { return new frmSectionRequest(frmSectionRequest::Road::Package); });
    forms.registerForm(QStringLiteral("frmOutRequest"),
                       [] { return new frmSectionRequest(frmSectionRequest::Road::OutPatient); });
    forms.registerForm(QStringLiteral("frmOutConsultation"), [] { return new frmOutConsultation; });
}

}  // namespace packages
