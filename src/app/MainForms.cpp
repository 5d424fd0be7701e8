#include "platform/Forms.h"

namespace app {

void registerMainForms()
{
}

}  // namespace app
