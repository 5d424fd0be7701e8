#include "suite/Suite.h"

#include "platform/db/Database.h"
#include "platform/ui/Forms.h"
#include "suite/CodeSearch.h"
#include "suite/CurrentUser.h"
#include "suite/frmCodeSearch.h"
#include "suite/frmLogin.h"
#include "suite/frmPatientSearch.h"

namespace suite {

// The suite's own windows. The components open fresh instances of their own;
// these names reach a default instance on the current connection.
void registerForms()
{
    auto &forms = platform::Forms::instance();
    forms.registerForm(QStringLiteral("frmLogin"), [] {
        return new frmLogin(platform::currentDatabase(), currentUser().PasswordDeptCode);
    });
    forms.registerForm(QStringLiteral("frmFirstUser"), [] {
        return new frmFirstUser(platform::currentDatabase(), currentUser().PasswordDeptCode);
    });
    forms.registerForm(QStringLiteral("frmPatientSearch"), [] { return new frmPatientSearch(platform::currentDatabase()); });
}

}  // namespace suite
