#include "platform/Forms.h"

namespace app {

void registerReportForms()
{
}

}  // namespace app
