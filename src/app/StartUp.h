#pragma once

namespace platform {
struct DbConfig;
}

namespace app {

class frmOstrevanic;

// How a start ended: its main window shown; the login given up (cancelled,
// or failed as often as it may); or refused in words: a step could not read
// or write the database (the link to the server lost, the server away), or
// the hospital record is missing. Given up and refused show no window.
enum class StartEnd { Shown, GivenUp, Refused };
struct Started {
    frmOstrevanic *window = nullptr;  // shown, or nullptr
    StartEnd end = StartEnd::GivenUp;
};

// The program's start: the main window's start-up (login, hospital record,
// code search, status bar, "SeaFarer" switch, form slots). A failure of the
// database at any of its steps ends it, said in a box in the words of the
// step it met (frmOstrevanic::startStep); the main window is then gone.
Started start();
// The shown main window of start(), or nullptr when the program must end.
frmOstrevanic *startUp();

// The prompt for the password of the server's database user, asked once,
// without echo, when the server wants one nobody gave; the password is
// kept in `config` alone, in memory. A prompt left empty says in a box that
// no password was given; a cancelled one is the user's choice and says
// nothing.
enum class PasswordPrompt { Given, LeftEmpty, Cancelled };
PasswordPrompt askServerPassword(platform::DbConfig &config);

}  // namespace app
