#include "app/StartUp.h"

#include "app/frmOstrevanic.h"
#include "platform/Forms.h"

namespace app {

void registerMainForms();

frmOstrevanic *startUp()
{
    auto &forms = platform::Forms::instance();
    if (!forms.isRegistered(QStringLiteral("frmOstrevanic")))
        registerMainForms();
    auto *main = forms.get<frmOstrevanic>(QStringLiteral("frmOstrevanic"));
    if (!main)
        return nullptr;
    if (!main->startUp()) {
        // Nothing was shown; the window goes without running its closing step.
        delete main;
        return nullptr;
    }
    return main;
}

}  // namespace app
