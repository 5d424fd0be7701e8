/*
 * Marks a data folder as set up by writing a marker file into it, and checks for that marker and
 * for database files that hold any bytes. Marking writes the marker through writePrivateFile only
 * when it is not already there.
 */
#include "platform/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/PrivateFiles.h"

namespace platform {

namespace {

QString markOf(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("ostrevanic.set-up"));
}

}  // namespace

bool dataFolderMarkedSetUp(const QString &dataDir)
{
    return QFileInfo::exists(markOf(dataDir));
}

bool anyHoldsData(const QStringList &databaseFiles)
{
    // A missing file reports size 0, so it counts as holding no data; an empty list gives false.
    return std::any_of(databaseFiles.begin(), databaseFiles.end(),
                       [](const QString &file) { return QFileInfo(file).size() > 0; });
}

void markDataFolderSetUp(const QString &dataDir)
{
    const QString mark = markOf(dataDir);
    // An existing marker is left untouched, so repeated calls write nothing.
    if (QFileInfo::exists(mark))
        return;
    writePrivateFile(
        mark,
        [](QIODevice &out, QString *) {
            return out.write("The databases of this folder were set up: a missing or empty one is restored from a backup.\n") > 0;
        },
        nullptr);
}

}  // namespace platform
