#include "platform/start/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

namespace platform {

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

// CAP_FOWNER: the process may change the mode of a file it does not own.
bool mayChangeEveryonesModes()
{
#ifdef __linux__
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) == 0)
        return data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER);
#endif
    return ::geteuid() == 0;
}

QString userName(uid_t uid)
{
    if (const struct passwd *entry = ::getpwuid(uid))
        return QStringLiteral("the user %1").arg(QString::fromLocal8Bit(entry->pw_name));
    return QStringLiteral("the user with the number %1").arg(uid);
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
        return {};  // made when needed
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
            .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    if ((info.st_mode & S_ISVTX) && othersWrite)
        return QStringLiteral("is a folder shared by its group (permissions %1, with the sticky bit)")
            .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    // Narrowed when used, which only its owner may do (or a process with
    // the right to change anyone's files).
    if (othersWrite && info.st_uid != ::geteuid() && !mayChangeEveryonesModes())
        return QStringLiteral("is a folder other users may write (permissions %1) that belongs to %2: this user "
                              "cannot make it private")
            .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'))
            .arg(userName(info.st_uid));
    return {};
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
