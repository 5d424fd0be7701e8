/*
 * Finds and deletes leftover SQLite journal files in a data folder. staleSuperJournals reads every
 * database journal and reports each super-journal whose file name occurs in none of them.
 * removeStaleSuperJournals deletes exactly that list. removeDeadJournals separately deletes
 * database journals that are empty or whose first byte is zero.
 */
#include "platform/db/SqliteJournals.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace platform {

QStringList staleSuperJournals(const QString &dataDir)
{
    const QDir dir(dataDir);
    const QStringList superJournals =
        dir.entryList({QStringLiteral("ostrevanic.sqlite-mj*")}, QDir::Files | QDir::Hidden, QDir::Name);
    // With no super-journal there is nothing to match, so the journals are never read.
    if (superJournals.isEmpty())
        return {};
    // The journals of the database files: each ends with the name of the
    // super-journal of its commit, when it has one.
    QList<QByteArray> journals;
    for (const QString &name : dir.entryList({QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden)) {
        QFile f(dir.filePath(name));
        // A journal that cannot be opened is left out of the match, so a super-journal only it
        // names is reported stale.
        if (f.open(QIODevice::ReadOnly))
            journals << f.readAll();
    }
    QStringList stale;
    for (const QString &name : superJournals) {
        const QByteArray key = QFile::encodeName(name);
        // A super-journal counts as named when its file-system-encoded name occurs anywhere in a
        // journal's whole content.
        const bool named = std::any_of(journals.cbegin(), journals.cend(),
                                       [&key](const QByteArray &journal) { return journal.contains(key); });
        if (!named)
            stale << dir.filePath(name);
    }
    return stale;
}

void removeStaleSuperJournals(const QString &dataDir)
{
    for (const QString &path : staleSuperJournals(dataDir))
        QFile::remove(path);
}

QStringList removeDeadJournals(const QString &dataDir)
{
    const QDir dir(dataDir);
    QStringList removed;
    for (const QString &name : dir.entryList({QStringLiteral("*.sqlite-journal")}, QDir::Files | QDir::Hidden)) {
        QFile journal(dir.filePath(name));
        if (!journal.open(QIODevice::ReadOnly))
            continue;
        // Only the first byte is read: an empty file or one starting with a zero byte is taken as
        // dead.
        const QByteArray first = journal.read(1);
        journal.close();
        // A path is reported only when its removal succeeded.
        if ((first.isEmpty() || first.at(0) == '\0') && QFile::remove(dir.filePath(name)))
            removed << dir.filePath(name);
    }
    return removed;
}

}  // namespace platform
