#pragma once

namespace app {

class frmOstrevanic;

// The program's start: the main window's start-up (login, hospital record,
// code search, status bar, "SeaFarer" switch, form slots). Returns the shown
// main window, or nullptr when the program must end; then no window is
// shown and the main window is gone.
frmOstrevanic *startUp();

}  // namespace app
