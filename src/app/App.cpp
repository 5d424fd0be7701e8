#include "app/App.h"

namespace app {

void registerForms()
{
}

}  // namespace app
