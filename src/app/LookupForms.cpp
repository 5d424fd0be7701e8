#include "platform/Forms.h"

namespace app {

void registerLookupForms()
{
}

}  // namespace app
