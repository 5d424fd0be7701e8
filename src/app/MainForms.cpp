/*
 * Registers the main window and frmInformant with platform::Forms under their names, each factory
 * making a new instance when asked.
 */
#include "app/frmInformant.h"
#include "app/frmOstrevanic.h"
#include "platform/ui/Forms.h"

namespace app {

void registerMainForms()
{
    auto &forms = platform::Forms::instance();
    forms.registerForm(QStringLiteral("frmOstrevanic"), [] { return new frmOstrevanic; });
    forms.registerForm(QStringLiteral("frmInformant"), [] { return new frmInformant; });
}

}  // namespace app
