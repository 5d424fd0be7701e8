/*
 * Records which databases of an embedded data folder were set up, in a mark file of upper-case
 * names, and explains why a named data folder cannot be made. markDataFolderSetUp merges the given
 * names into those already marked and rewrites the mark. dataFolderMarkedSetUp reads the same mark
 * back and compares names without regard to case.
 */
#include "platform/start/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

#include "platform/start/CommandLine.h"

#include "platform/start/PrivateFiles.h"

namespace platform {

QString dataFolderParentProblem(const QString &dataDir)
{
    // Made absolute against the working folder, so a relative "clinic/data" gets the real parent
    // "/home/x/clinic" rather than "clinic".
    const QString whole = QDir::cleanPath(QDir::current().absoluteFilePath(dataDir));
    struct stat info {};
    // lstat, so a dangling link counts as standing; any error but ENOENT is left to the attempt to
    // make the folder.
    if (::lstat(QFile::encodeName(whole).constData(), &info) == 0 || errno != ENOENT)
        return {};
    const QString parent = QFileInfo(whole).path();
    // The parent is looked up through links: a link to an existing folder counts as its folder.
    if (::stat(QFile::encodeName(parent).constData(), &info) == 0 || errno != ENOENT)
        return {};
    const QString advice = QStringLiteral("the client makes the data folder alone, as mkdir does, not the folders above "
                                          "it. Name the folder meant, or make the folder above it first");
    // The advice is kept, but neither path is shown.
    if (mayHoldSecret(dataDir))
        return QStringLiteral("(not shown: it %1), which does not exist, nor does the folder it would be made in: %2.")
            .arg(mayHoldSecretReason(), advice);
    return QStringLiteral("%1, which does not exist, nor does the folder %2 it would be made in: %3 (mkdir -p %4).")
        .arg(QDir::toNativeSeparators(printable(dataDir)), QDir::toNativeSeparators(printable(parent)), advice,
             printable(shellWord(parent)));
}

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
        // An unreadable or missing mark gives no names, so the folder counts as never set up.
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
    // Upper-cased on both sides: "clinic" matches a marked "CLINIC". An empty list gives false.
    return std::any_of(databases.begin(), databases.end(),
                       [&](const QString &name) { return marked.contains(name.toUpper()); });
}

bool anyHoldsData(const QStringList &databaseFiles)
{
    // QFileInfo gives size 0 for a missing file, so a file not made yet counts as empty.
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
    // Nothing is rewritten when every name was marked already, e.g. marked {A}, given {a}.
    if (marked.size() == before && QFileInfo::exists(markOf(dataDir)))
        return;
    const QByteArray text = "# These databases of the folder were set up: a missing or empty one is restored from a backup.\n"
                            + marked.join(QLatin1Char('\n')).toUtf8() + '\n';
    // Succeeds only when every byte of the text was written.
    writePrivateFile(markOf(dataDir), [&](QIODevice &out, QString *) { return out.write(text) == text.size(); }, nullptr);
}

}  // namespace platform
