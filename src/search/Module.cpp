#include "search/Module.h"

namespace search {

void registerForms()
{
}

}  // namespace search
