#include "platform/start/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/start/PrivateFiles.h"

namespace platform {

QString dataFolderMarkFile(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("ostrevanic.set-up"));
}

namespace {

QString markOf(const QString &dataDir)
{
    return dataFolderMarkFile(dataDir);
}

// The names of the databases the mark holds, upper case.
QStringList markedDatabases(const QString &dataDir)
{
    QFile mark(markOf(dataDir));
    QStringList names;
    if (!mark.open(QIODevice::ReadOnly))
        return names;
    for (const QByteArray &line : mark.readAll().split('\n')) {
        const QString name = QString::fromUtf8(line).trimmed().toUpper();
        if (!name.isEmpty() && !name.startsWith(QLatin1Char('#')))
            names << name;
    }
    return names;
}

}  // namespace

bool dataFolderMarkedSetUp(const QString &dataDir, const QStringList &databases)
{
    const QStringList marked = markedDatabases(dataDir);
    return std::any_of(databases.begin(), databases.end(),
                       [&](const QString &name) { return marked.contains(name.toUpper()); });
}

bool anyHoldsData(const QStringList &databaseFiles)
{
    return std::any_of(databaseFiles.begin(), databaseFiles.end(),
                       [](const QString &file) { return QFileInfo(file).size() > 0; });
}

void markDataFolderSetUp(const QString &dataDir, const QStringList &databases)
{
    QStringList marked = markedDatabases(dataDir);
    const qsizetype before = marked.size();
    for (const QString &name : databases)
        if (!marked.contains(name.toUpper()))
            marked << name.toUpper();
    if (marked.size() == before && QFileInfo::exists(markOf(dataDir)))
        return;
    const QByteArray text = "# These databases of the folder were set up: a missing or empty one is restored from a backup.\n"
                            + marked.join(QLatin1Char('\n')).toUtf8() + '\n';
    writePrivateFile(markOf(dataDir), [&](QIODevice &out, QString *) { return out.write(text) == text.size(); }, nullptr);
}

}  // namespace platform
