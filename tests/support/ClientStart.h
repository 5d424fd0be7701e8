#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "suite/Users.h"

class QProcess;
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

// Runs the client's program `program` in `p` (its environment and folder
// set by the caller) with `arguments`, writes `input` to its standard input
// and closes it, and waits up to `waitMs` for it to end, killing it when it
// does not (a failure of the test). True when it ended by itself.
bool runClientToItsEnd(QProcess &p, const QString &program, const QStringList &arguments, const QByteArray &input,
                       int waitMs);
