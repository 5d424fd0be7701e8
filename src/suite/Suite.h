#pragma once

// The suite's shared components: the login component, the class library
// (patient search) and the code-search component.
namespace suite {

void registerForms();

}  // namespace suite
