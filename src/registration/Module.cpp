#include "registration/Module.h"

namespace registration {

void registerForms()
{
}

}  // namespace registration
