#include "app/App.h"

#include "app/CodePicks.h"

namespace app {

// Each group of windows registers itself (main window and dispatch, lookups
// and pick lists, report dialogs).
void registerMainForms();
void registerLookupForms();
void registerReportForms();

void registerForms()
{
    registerMainForms();
    registerLookupForms();
    registerReportForms();
    registerPickActions();
}

}  // namespace app
