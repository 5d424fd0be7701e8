#pragma once

namespace platform {
struct DbConfig;
}

namespace app {

class frmOstrevanic;

// The program's start: the main window's start-up (login, hospital record,
// code search, status bar, "SeaFarer" switch, form slots). Returns the shown
// main window, or nullptr when the program must end; then no window is
// shown and the main window is gone.
frmOstrevanic *startUp();

// The prompt for the password of the server's database user, asked once,
// without echo, when the server wants one nobody gave; the password is
// kept in `config` alone, in memory. A prompt left empty says in a box that
// no password was given; a cancelled one is the user's choice and says
// nothing.
enum class PasswordPrompt { Given, LeftEmpty, Cancelled };
PasswordPrompt askServerPassword(platform::DbConfig &config);

}  // namespace app
