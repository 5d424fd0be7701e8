#include "app/frmAddVessel.h"
#include "app/frmHelpSearch.h"
#include "app/frmListingSeamens.h"
#include "platform/ui/Forms.h"

namespace app {

// The code lookups' pick list, the listing dialog and its vessel entry.
void registerLookupForms()
{
    auto &forms = platform::Forms::instance();
    forms.registerForm(QStringLiteral("frmHelpSearch"), [] { return new frmHelpSearch; });
    forms.registerForm(QStringLiteral("frmListingSeamens"), [] { return new frmListingSeamens; });
    forms.registerForm(QStringLiteral("frmAddVessel"), [] { return new frmAddVessel; });
}

}  // namespace app
