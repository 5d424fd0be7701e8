#include "packages/Module.h"

namespace packages {

void registerForms()
{
}

}  // namespace packages
