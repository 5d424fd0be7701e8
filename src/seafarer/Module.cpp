#include "seafarer/Module.h"

namespace seafarer {

void registerForms()
{
}

}  // namespace seafarer
