/*
 * Registers each of the search subsystem's six windows with the shared forms runtime under its
 * class name. Each is paired with a factory that builds a new instance, so the runtime can make
 * that window when asked for it by name.
 */
#include "search/Module.h"

#include "platform/ui/Forms.h"
#include "search/frmDataEntry.h"
#include "search/frmSearchCompany.h"
#include "search/frmSearchCompanyResult.h"
#include "search/frmSearchPost.h"
#include "search/frmSearchResultSeamens.h"
#include "search/frmSearcher.h"

namespace search {

void registerForms()
{
    // The string key is the name the window is later asked for, so it must stay equal to the class
    // name the factory builds.
    auto &forms = platform::Forms::instance();
    forms.registerForm(QStringLiteral("frmSearcher"), [] { return new frmSearcher; });
    forms.registerForm(QStringLiteral("frmSearchCompany"), [] { return new frmSearchCompany; });
    forms.registerForm(QStringLiteral("frmSearchCompanyResult"), [] { return new frmSearchCompanyResult; });
    forms.registerForm(QStringLiteral("frmSearchResultSeamens"), [] { return new frmSearchResultSeamens; });
    forms.registerForm(QStringLiteral("frmSearchPost"), [] { return new frmSearchPost; });
    forms.registerForm(QStringLiteral("frmDataEntry"), [] { return new frmDataEntry; });
}

}  // namespace search
