#include "platform/start/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <cstdint>
#include <grp.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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

QStringList othersInGroup(gid_t gid, uid_t self)
{
    const group *g = ::getgrgid(gid);
    if (!g)
        return {QStringLiteral("anyone")};
    const passwd *user = ::getpwuid(self);
    const QByteArray selfName = user ? QByteArray(user->pw_name) : QByteArray();
    QStringList others;
    for (char **member = g->gr_mem; *member; ++member)
        if (selfName != *member)
            others << QString::fromLocal8Bit(*member);
    ::setpwent();
    while (const passwd *entry = ::getpwent())
        if (entry->pw_gid == gid && entry->pw_uid != self && !others.contains(QString::fromLocal8Bit(entry->pw_name)))
            others << QString::fromLocal8Bit(entry->pw_name);
    ::endpwent();
    return others;
}

namespace {

// The entries of one ACL attribute, as the kernel keeps them: a header
// (the version) and entries of a tag, the permissions and an id, little
// endian.
struct AclEntry {
    unsigned tag = 0, perm = 0;
    std::uint32_t id = 0;
};

QList<AclEntry> aclOf(const QByteArray &native, const char *attribute)
{
    QList<AclEntry> entries;
    QByteArray value(4096, '\0');
    const ssize_t size = ::getxattr(native.constData(), attribute, value.data(), value.size());
    if (size < ssize_t(sizeof(posix_acl_xattr_header)))
        return entries;
    auto word = [&](qsizetype at, int bytes) {
        std::uint32_t v = 0;
        for (int b = bytes - 1; b >= 0; --b)
            v = (v << 8) | std::uint8_t(value.at(at + b));
        return v;
    };
    if (word(0, 4) != POSIX_ACL_XATTR_VERSION)
        return entries;
    for (qsizetype at = sizeof(posix_acl_xattr_header); at + qsizetype(sizeof(posix_acl_xattr_entry)) <= size;
         at += sizeof(posix_acl_xattr_entry))
        entries.push_back({word(at, 2), word(at + 2, 2), word(at + 4, 4)});
    return entries;
}

QString permText(unsigned perm)
{
    return QString(QLatin1Char(perm & ACL_READ ? 'r' : '-')) + QLatin1Char(perm & ACL_WRITE ? 'w' : '-')
           + QLatin1Char(perm & ACL_EXECUTE ? 'x' : '-');
}

}  // namespace

QList<AclWriter> aclWriters(const QString &path, uid_t self)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return {};
    QList<AclWriter> writers;
    for (const bool isDefault : {false, true}) {
        if (isDefault && !S_ISDIR(info.st_mode))
            break;
        const QList<AclEntry> entries = aclOf(native, isDefault ? "system.posix_acl_default" : "system.posix_acl_access");
        unsigned mask = ACL_READ | ACL_WRITE | ACL_EXECUTE;
        for (const AclEntry &e : entries)
            if (e.tag == ACL_MASK)
                mask = e.perm;
        const QString prefix = isDefault ? QStringLiteral("default:") : QString();
        const QString removalPrefix = isDefault ? QStringLiteral("d:") : QString();
        for (const AclEntry &e : entries) {
            if (!(e.perm & ACL_WRITE))
                continue;
            // The access ACL's owner, group and others entries are the mode
            // bits, which the mode's own check reads; a default ACL's give
            // what is made in the folder its mode.
            if (e.tag == ACL_USER && (e.perm & mask & ACL_WRITE) && e.id != info.st_uid && e.id != self) {
                const QString name = userName(e.id);
                writers.push_back({prefix + QStringLiteral("user:%1:%2").arg(name, permText(e.perm)),
                                   removalPrefix + QStringLiteral("u:") + name});
            } else if (e.tag == ACL_GROUP && (e.perm & mask & ACL_WRITE) && !othersInGroup(e.id, self).isEmpty()) {
                const QString name = groupName(e.id);
                writers.push_back({prefix + QStringLiteral("group:%1:%2").arg(name, permText(e.perm)),
                                   removalPrefix + QStringLiteral("g:") + name});
            } else if (isDefault && e.tag == ACL_OTHER) {
                writers.push_back({prefix + QStringLiteral("other::") + permText(e.perm), QString()});
            } else if (isDefault && e.tag == ACL_GROUP_OBJ && !othersInGroup(info.st_gid, self).isEmpty()) {
                writers.push_back({prefix + QStringLiteral("group::") + permText(e.perm), QString()});
            }
        }
    }
    return writers;
}

QString aclWritersText(const QList<AclWriter> &writers, const QString &word)
{
    QStringList entries, removals;
    bool wholeDefault = false;
    for (const AclWriter &w : writers) {
        entries << w.entry;
        if (w.removal.isEmpty())
            wholeDefault = true;
        else
            removals << w.removal;
    }
    QStringList commands;
    if (!removals.isEmpty())
        commands << QStringLiteral("setfacl -x %1 %2").arg(removals.join(QLatin1Char(',')), word);
    if (wholeDefault)
        commands << QStringLiteral("setfacl -k %1").arg(word);
    return QStringLiteral("its ACL lets others write it (%1 %2): remove %3 (%4)")
        .arg(entries.size() == 1 ? QStringLiteral("entry") : QStringLiteral("entries"), entries.join(QStringLiteral(", ")),
             entries.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"), commands.join(QStringLiteral("; ")));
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

// Where the link at `path` leads, as the system follows it: a relative
// target from the folder the link stands in, that folder's own links
// followed first ("../x" in a folder reached through a link is beside
// where that link leads, not beside the link).
static QString linkTarget(const QString &path)
{
    QByteArray buffer(PATH_MAX, '\0');
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), buffer.data(), buffer.size());
    if (size <= 0)
        return QFileInfo(path).symLinkTarget();
    const QString to = QFile::decodeName(buffer.left(size));
    if (QDir::isAbsolutePath(to))
        return QDir::cleanPath(to);
    QString folder = QFileInfo(path).absolutePath();
    if (const QString real = QFileInfo(folder).canonicalFilePath(); !real.isEmpty())
        folder = real;
    // What of the target exists is resolved by the system, step by step.
    QString part = folder;
    QStringList names = to.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    while (!names.isEmpty()) {
        const QString real = QFileInfo(part + QLatin1Char('/') + names.first()).canonicalFilePath();
        if (real.isEmpty())
            break;
        part = real;
        names.removeFirst();
    }
    return names.isEmpty() ? part : QDir::cleanPath(part + QLatin1Char('/') + names.join(QLatin1Char('/')));
}

QString followLink(const QString &path, struct stat &info)
{
    if (!S_ISLNK(info.st_mode) || ::stat(QFile::encodeName(path).constData(), &info) == 0)
        return {};
    if (errno == ELOOP)
        return QStringLiteral("is a link that leads back to itself (a loop of links)");
    if (errno == ENOENT)
        return QStringLiteral("is a link to %1, which does not exist").arg(QDir::toNativeSeparators(linkTarget(path)));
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
    // Narrowing sets an ACL's mask, not its default ACL, through which the
    // files made there would be written by the users it names.
    if (const QList<AclWriter> writers = aclWriters(path, ::geteuid()); !writers.isEmpty())
        return QStringLiteral("may be written by other users: %1")
            .arg(aclWritersText(writers, QDir::toNativeSeparators(path)));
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

// Why a file may not be written at `path` as the user's own: a file there
// (a link followed, as the write follows it) is another user's, or a new
// one would be made in another user's folder.
static QString othersWriteProblem(const QString &path, const struct stat *existing)
{
    const uid_t self = ::geteuid();
    if (existing) {
        if (existing->st_uid == self)
            return {};
        return QStringLiteral("it belongs to %1 (permissions %2), not to %3 running the client: a file of another user is "
                              "never replaced. Name a file of your own.")
            .arg(theUser(existing->st_uid), modeText(existing->st_mode), theUser(self));
    }
    struct stat info {};
    const bool link = ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
    const QString folder = QFileInfo(link ? linkTarget(path) : path).absolutePath();
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || info.st_uid == self || info.st_uid == 0)
        return {};  // a folder that cannot be written is said by the write
    return QStringLiteral("it would be made in the folder %1, which belongs to %2 (permissions %3), not to %4 running "
                          "the client: no file is made in another user's folder. Name a folder of your own.")
        .arg(QDir::toNativeSeparators(folder), theUser(info.st_uid), modeText(info.st_mode), theUser(self));
}

bool writePrivateFile(const QString &path, const std::function<bool(QIODevice &, QString *error)> &write,
                      QString *error)
{
    struct stat target {};
    const bool exists = ::stat(QFile::encodeName(path).constData(), &target) == 0;
    if (exists && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode))
        return writeIntoNode(path, write, error);
    if (const QString problem = othersWriteProblem(path, exists ? &target : nullptr); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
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
