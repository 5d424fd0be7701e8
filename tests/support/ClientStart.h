#pragma once

#include <QString>

#include "suite/Users.h"

class ScriptedMessages;
namespace app {
class frmOstrevanic;
}
namespace platform {
class Database;
}

// The client started as its user starts it: the user is created with
// access to the department, the login dialog is answered with the code and
// the password, and the start-up runs. The main window, or nullptr when
// the start-up ended.
app::frmOstrevanic *startAsUser(platform::Database &db, ScriptedMessages &script, const suite::users::NewUser &user,
                                const QString &password);
