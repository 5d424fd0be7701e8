#pragma once

#include <QString>
#include <QStringList>

// A commit that touches several database files first writes a super-journal
// beside the main file ("ostrevanic.sqlite-mj..."), naming the files'
// journals; each journal names the super-journal in turn. A process killed
// at the wrong moment leaves super-journals that no journal names any more,
// and SQLite never removes those.
namespace platform {

// The super-journals in the data folder that no journal there names.
QStringList staleSuperJournals(const QString &dataDir);

// Removes them; call only while holding a write transaction on every file
// of the folder, so that no commit is under way.
void removeStaleSuperJournals(const QString &dataDir);

// A commit killed while it began or ended can leave a file's journal whose
// header is zero: SQLite takes it for no journal (nothing to roll back) and
// leaves it until that file is written again. Removes those of the folder's
// database files; the same condition as removeStaleSuperJournals (a journal
// that held a commit to roll back was rolled back when the transaction
// began). Returns the journals removed.
QStringList removeDeadJournals(const QString &dataDir);

}  // namespace platform
