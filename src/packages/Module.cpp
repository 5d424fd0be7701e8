#include "packages/Module.h"

#include "packages/requests/RequestForms.h"

namespace packages {

void registerForms()
{
    registerRequestForms();
}

}  // namespace packages
