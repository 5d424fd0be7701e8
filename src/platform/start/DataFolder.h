#pragma once

#include <QString>
#include <QStringList>

// Whether an embedded data folder was ever set up. A first start creates
// the database files one after the other before it fills them in one
// transaction; killed in between, it leaves some files, all empty, and
// others not made yet. Such a folder is set up again at the next start. A
// folder that was once set up is marked so (the mark names its databases),
// and from then on a missing or emptied file of them is a loss to restore
// from a backup, never made anew.
namespace platform {

// Why a data folder the user named cannot be made where it is named: it
// does not exist, nor does the folder it would be made in. The client
// makes the data folder alone, as mkdir does, never the folders above it
// (the default data folder is made with its parents). The text follows
// the folder's name ("names the data folder ..."); empty when the folder
// or its parent stands (or something else is in the way, which making it
// says). A path that may hold a secret (mayHoldSecret) is not shown.
QString dataFolderParentProblem(const QString &dataDir);

// The file that marks the folder set up.
QString dataFolderMarkFile(const QString &dataDir);
// True when the folder is marked set up for one of the databases.
bool dataFolderMarkedSetUp(const QString &dataDir, const QStringList &databases);
// True when one of the database files holds data (a file SQLite only
// opened is empty; creating the databases writes them).
bool anyHoldsData(const QStringList &databaseFiles);
// Marks the folder set up for the databases (once they were created and
// committed); the mark keeps the names it held before.
void markDataFolderSetUp(const QString &dataDir, const QStringList &databases);

}  // namespace platform
