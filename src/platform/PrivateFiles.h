#pragma once

#include <QString>

// Patient data on disk is for the user running the client alone: its
// folders 0700, its files 0600, whatever the umask. A folder or file found
// wider is narrowed, with a line on standard error saying so.
namespace platform {

// Creates the folder (and its parents) when missing, private; narrows an
// existing one. False when it cannot be created.
bool makePrivateFolder(const QString &path);

// Narrows a file that the group or others may use to 0600; `announce` says
// so on standard error (a file found so, not one the client just made).
void makePrivateFile(const QString &path, bool announce);

}  // namespace platform
