#include "suite/Suite.h"

namespace suite {

void registerForms()
{
}

}  // namespace suite
