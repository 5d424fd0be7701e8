#include "platform/Forms.h"
#include "seafarer/frmMedicalHistory.h"
#include "seafarer/frmSearchPost.h"

namespace seafarer {

void registerWorklistForms()
{
    auto &forms = platform::Forms::instance();
    forms.registerForm(QStringLiteral("frmSearchPost"), [] { return new frmSearchPost; });
    registerMedicalHistory();
}

}  // namespace seafarer
