#include "platform/start/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString userName(uid_t uid)
{
    const struct passwd *user = ::getpwuid(uid);
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(uid);
}

QString groupName(gid_t gid)
{
    const struct group *g = ::getgrgid(gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);
}

QString modeText(mode_t mode)
{
    return QStringLiteral("%1").arg(mode & 07777, 4, 8, QLatin1Char('0'));
}

namespace {

// Narrows `path` to `mode` when it allows the group or others anything.
void narrow(const QString &path, mode_t mode, bool announce)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0 || (info.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return;
    if (::chmod(native.constData(), mode) != 0) {
        std::fprintf(stderr, "ostrevanic: %s may be read by other users (permissions %04o) and could not be narrowed\n",
                     native.constData(), unsigned(info.st_mode & 07777));
        return;
    }
    if (announce)
        std::fprintf(stderr, "ostrevanic: %s could be read by other users (permissions %04o); narrowed to %04o\n",
                     native.constData(), unsigned(info.st_mode & 07777), unsigned(mode));
}

// "the user NAME", or "the user with the number N" where the system has no
// entry for it.
QString theUser(uid_t uid)
{
    if (::getpwuid(uid))
        return QStringLiteral("the user %1").arg(userName(uid));
    return QStringLiteral("the user with the number %1").arg(uid);
}

// Why a folder that does not exist may not be made: the folder it would be
// made in (the nearest one of its path that exists) belongs to another
// user. Root's are the system's (/srv, /home, /tmp), where any user makes
// folders of their own.
QString madeInOthersFolder(const QString &path)
{
    QString part = QDir::cleanPath(QDir(path).absolutePath());
    struct stat info {};
    while (::lstat(QFile::encodeName(part).constData(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return {};
        const QString up = QFileInfo(part).path();
        if (up == part)
            return {};
        part = up;
    }
    if (::stat(QFile::encodeName(part).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return {};  // said when the folder cannot be made
    if (info.st_uid == ::geteuid() || info.st_uid == 0)
        return {};
    return QStringLiteral("does not exist, and would be made in the folder %1, which belongs to %2 (permissions %3), "
                          "not to %4 running the client: a start makes nothing in another user's folder")
        .arg(QDir::toNativeSeparators(part), theUser(info.st_uid), modeText(info.st_mode), theUser(::geteuid()));
}

}  // namespace

QString followLink(const QString &path, struct stat &info)
{
    if (!S_ISLNK(info.st_mode) || ::stat(QFile::encodeName(path).constData(), &info) == 0)
        return {};
    if (errno == ELOOP)
        return QStringLiteral("is a link that leads back to itself (a loop of links)");
    if (errno == ENOENT)
        return QStringLiteral("is a link to %1, which does not exist")
            .arg(QDir::toNativeSeparators(QFileInfo(path).symLinkTarget()));
    return QStringLiteral("is a link that cannot be followed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
}

QString privateFolderProblem(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return madeInOthersFolder(path);  // otherwise made when needed
    if (const QString problem = followLink(path, info); !problem.isEmpty())
        return problem;
    if (S_ISREG(info.st_mode))
        return QStringLiteral("is a file, not a folder");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("is not a folder (it is a device, a pipe or a socket)");
    // The sticky bit on a folder only its owner may write changes nothing.
    const bool othersWrite = info.st_mode & (S_IWGRP | S_IWOTH);
    if ((info.st_mode & S_ISVTX) && (info.st_mode & S_IWOTH))
        return QStringLiteral("is a folder shared by every user (permissions %1, with the sticky bit, as /tmp has them)")
            .arg(modeText(info.st_mode));
    if ((info.st_mode & S_ISVTX) && othersWrite)
        return QStringLiteral("is a folder shared by its group (permissions %1, with the sticky bit)").arg(modeText(info.st_mode));
    // The setgid bit gives what is made in the folder its group: a folder
    // set up for a group to work in, which narrowing would lock it out of.
    if ((info.st_mode & S_ISGID) && (info.st_mode & S_IWGRP))
        return QStringLiteral("is a folder shared by its group (permissions %1, with the setgid bit)").arg(modeText(info.st_mode));
    // Narrowed and written only by its owner: root too leaves another
    // user's folder as it is, whatever it could change.
    if (info.st_uid != ::geteuid())
        return QStringLiteral("belongs to %1 (permissions %2), not to %3 running the client: a start never narrows or "
                              "writes another user's folder")
            .arg(theUser(info.st_uid), modeText(info.st_mode), theUser(::geteuid()));
    return {};
}

QString othersFileProblem(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || info.st_uid == ::geteuid())
        return {};
    return QStringLiteral("belongs to %1 (permissions %2), not to %3 running the client: a start never narrows or "
                          "writes another user's file")
        .arg(theUser(info.st_uid), modeText(info.st_mode), theUser(::geteuid()));
}

bool makePrivateFolder(const QString &path)
{
    if (!privateFolderProblem(path).isEmpty())
        return false;
    const bool existed = QFileInfo::exists(path);
    if (!existed && !QDir().mkpath(path))
        return false;
    narrow(path, S_IRWXU, existed);
    return true;
}

void makePrivateFile(const QString &path, bool announce)
{
    narrow(path, S_IRUSR | S_IWUSR, announce);
}

// A device or a pipe named as the target (a printer's, /dev/null) is written
// into as it stands: a file put in its place would take the name the
// machine expects its node under, and the permissions of the node are not
// the client's to change.
static bool writeIntoNode(const QString &path, const std::function<bool(QIODevice &, QString *error)> &write,
                          QString *error)
{
    QFile node(path);
    QString reason;
    bool written = node.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    written = written && write(node, &reason);
    if (written && node.error() == QFileDevice::NoError)
        return true;
    if (reason.isEmpty())
        reason = node.errorString();
    if (error)
        *error = reason;
    return false;
}

bool writePrivateFile(const QString &path, const std::function<bool(QIODevice &, QString *error)> &write,
                      QString *error)
{
    struct stat target {};
    if (::stat(QFile::encodeName(path).constData(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode))
        return writeIntoNode(path, write, error);
    QSaveFile file(path);
    QString reason;
    bool written = file.open(QIODevice::WriteOnly);
    if (written && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        written = false;
    }
    written = written && write(file, &reason);
    // commit() fails too when any write failed on the way (a full disk).
    if (written && file.commit())
        return true;
    if (reason.isEmpty())
        reason = file.errorString();
    file.cancelWriting();
    if (error)
        *error = reason;
    return false;
}

}  // namespace platform
