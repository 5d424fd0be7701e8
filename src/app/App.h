#pragma once

// The main window, dispatch and the shared services of the client.
namespace app {

void registerForms();

}  // namespace app
