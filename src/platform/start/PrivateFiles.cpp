#include "platform/start/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <cstdint>
#include <fcntl.h>
#include <grp.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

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

namespace {

// A descriptor, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(Descriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { reset(); }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString entryPath(const QString &folder, const QByteArray &name)
{
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + QFile::decodeName(name);
}

// Where a file is to be written, found by walking its path one name at a
// time from a folder held open, as the system would, but by the client
// itself, so that each link met is looked at before it is followed: a link
// is followed only when the user running the client or root made it. A
// link another user made (in a folder every user may write, as /tmp, or in
// that user's own) would let them choose which file is replaced, or where
// a new one is made. Each link is opened itself (O_PATH | O_NOFOLLOW) and
// its owner and target read from that descriptor, so what is checked is
// what is followed, and the file is then made or opened relative to the
// folder held open: no name is looked up twice.
struct ExportTarget {
    Descriptor folder;   // the folder the file is in, or would be made in
    QString folderPath;  // its path, each link on the way replaced by where it leads
    QByteArray name;     // the file's name in it
    Descriptor file;     // what stands at the name (O_PATH, never a link), if anything
    struct stat info {};  // and what fstat() found on it
    QString problem;     // why nothing may be written there
};

// Like the system's limit on the links one lookup follows.
constexpr int kMostLinks = 40;

ExportTarget findExportTarget(const QString &path)
{
    ExportTarget target;
    const uid_t self = ::geteuid();
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty()) {
        target.problem = QStringLiteral("no file was named");
        return target;
    }
    auto fail = [&](const QString &problem) {
        target.problem = problem;
        target.folder.reset();
        target.file.reset();
        return std::move(target);
    };
    auto openRoot = [] { return Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)); };
    QList<QByteArray> pending = native.split('/');
    Descriptor folder = native.startsWith('/') ? openRoot() : Descriptor(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    QString folderPath = native.startsWith('/') ? QStringLiteral("/") : QDir::currentPath();
    if (!folder.valid())
        return fail(QStringLiteral("the folder %1 cannot be reached: %2").arg(folderPath, errnoText(errno)));
    int links = 0;
    while (!pending.isEmpty()) {
        const QByteArray name = pending.takeFirst();
        while (!pending.isEmpty() && (pending.first().isEmpty() || pending.first() == "."))
            pending.removeFirst();
        const bool last = pending.isEmpty();
        if (name.isEmpty() || name == ".") {
            if (last)
                return fail(QStringLiteral("%1 is a folder, not a file").arg(folderPath));
            continue;
        }
        const QString here = name == ".." ? QFileInfo(folderPath).path() : entryPath(folderPath, name);
        Descriptor node(::openat(folder.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!node.valid()) {
            if (errno == ENOENT && last) {
                target.folder = std::move(folder);
                target.folderPath = folderPath;
                target.name = name;
                return target;
            }
            if (errno == ENOENT)
                return fail(QStringLiteral("the folder %1 does not exist").arg(here));
            if (errno == ENOTDIR)
                return fail(QStringLiteral("%1 is not a folder").arg(folderPath));
            return fail(QStringLiteral("%1 cannot be reached: %2").arg(here, errnoText(errno)));
        }
        struct stat info {};
        if (::fstat(node.get(), &info) != 0)
            return fail(QStringLiteral("%1 cannot be reached: %2").arg(here, errnoText(errno)));
        if (S_ISLNK(info.st_mode)) {
            if (info.st_uid != self && info.st_uid != 0)
                return fail(
                    QStringLiteral("its path passes through the link %1, made by %2: an export follows no link another "
                                   "user made (only those of %3 running the client%4), so nothing was written. Name a "
                                   "path without that link.")
                        .arg(here, theUser(info.st_uid), theUser(self), self == 0 ? QString() : QStringLiteral(" or of root")));
            if (++links > kMostLinks)
                return fail(QStringLiteral("its path passes through more than %1 links (a loop of links): %2")
                                .arg(kMostLinks)
                                .arg(here));
            QByteArray to(PATH_MAX, '\0');
            const ssize_t size = ::readlinkat(node.get(), "", to.data(), to.size());
            if (size <= 0 || size >= to.size())
                return fail(QStringLiteral("the link %1 cannot be read: %2").arg(here, errnoText(size < 0 ? errno : size == 0 ? ENOENT : ENAMETOOLONG)));
            to.truncate(size);
            pending = to.split('/') + pending;
            if (to.startsWith('/')) {
                folder = openRoot();
                folderPath = QStringLiteral("/");
                if (!folder.valid())
                    return fail(QStringLiteral("the folder / cannot be reached: %1").arg(errnoText(errno)));
            }
            continue;
        }
        if (last && name != "..") {
            target.folder = std::move(folder);
            target.folderPath = folderPath;
            target.name = name;
            target.file = std::move(node);
            target.info = info;
            return target;
        }
        if (!S_ISDIR(info.st_mode))
            return fail(QStringLiteral("%1 is not a folder").arg(here));
        if (last)
            return fail(QStringLiteral("%1 is a folder, not a file").arg(here));
        folder = std::move(node);
        folderPath = here;
    }
    return fail(QStringLiteral("%1 is a folder, not a file").arg(folderPath));
}

// Why a file may not be written there as the user's own: the file there is
// another user's, or a new one would be made in another user's folder
// (root's are the system's, /tmp among them, where any user makes files).
QString othersWriteProblem(const ExportTarget &target)
{
    const uid_t self = ::geteuid();
    if (target.file.valid()) {
        if (target.info.st_uid == self)
            return {};
        return QStringLiteral("it belongs to %1 (permissions %2), not to %3 running the client: a file of another user is "
                              "never replaced. Name a file of your own.")
            .arg(theUser(target.info.st_uid), modeText(target.info.st_mode), theUser(self));
    }
    struct stat info {};
    if (::fstat(target.folder.get(), &info) != 0 || info.st_uid == self || info.st_uid == 0)
        return {};  // a folder that cannot be written is said by the write
    return QStringLiteral("it would be made in the folder %1, which belongs to %2 (permissions %3), not to %4 running "
                          "the client: no file is made in another user's folder. Name a folder of your own.")
        .arg(target.folderPath, theUser(info.st_uid), modeText(info.st_mode), theUser(self));
}

// `write` into the open descriptor `fd`; false with the reason in `error`.
bool writeThrough(int fd, const std::function<bool(QIODevice &, QString *error)> &write, QIODevice::OpenMode mode,
                  QString *error)
{
    QFile out;
    QString reason;
    bool written = out.open(fd, QIODevice::WriteOnly | mode, QFileDevice::DontCloseHandle);
    written = written && write(out, &reason) && out.flush() && out.error() == QFileDevice::NoError;
    if (written)
        return true;
    if (reason.isEmpty())
        reason = out.errorString();
    if (error)
        *error = reason;
    return false;
}

// A device or a pipe named as the target (a printer's, /dev/null) is written
// into as it stands: a file put in its place would take the name the
// machine expects its node under, and the permissions of the node are not
// the client's to change. It is opened by its name in the folder held open,
// never through a link, and written only when it is the node looked at.
bool writeIntoNode(const ExportTarget &target, const std::function<bool(QIODevice &, QString *error)> &write,
                   QString *error)
{
    Descriptor node(::openat(target.folder.get(), target.name.constData(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!node.valid() || ::fstat(node.get(), &info) != 0) {
        if (error)
            *error = errnoText(errno);
        return false;
    }
    if (info.st_dev != target.info.st_dev || info.st_ino != target.info.st_ino) {
        if (error)
            *error = QStringLiteral("it was replaced while the report was being written, so nothing was written");
        return false;
    }
    return writeThrough(node.get(), write, QIODevice::Unbuffered, error);
}

// A new file beside the target in the folder held open, 0600 from its
// creation: its name and descriptor.
QByteArray makeTemporary(const ExportTarget &target, Descriptor &file)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = target.name + '.';
        for (int i = 0; i < 6; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        file = Descriptor(::openat(target.folder.get(), name.constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (file.valid())
            return name;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// Puts the written `temporary` at the target's name: over the regular file
// of the user's that was found there, or as a new name, which it never
// takes from anything that came there meanwhile.
bool putInPlace(const ExportTarget &target, const QByteArray &temporary, QString *reason)
{
    const int folder = target.folder.get();
    if (target.file.valid()) {
        if (::renameat(folder, temporary.constData(), folder, target.name.constData()) == 0)
            return true;
        *reason = errnoText(errno);
        return false;
    }
    if (::renameat2(folder, temporary.constData(), folder, target.name.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system that cannot rename so still makes a name only once.
    if ((errno == EINVAL || errno == ENOSYS)
        && ::linkat(folder, temporary.constData(), folder, target.name.constData(), 0) == 0) {
        ::unlinkat(folder, temporary.constData(), 0);
        return true;
    }
    *reason = errno == EEXIST ? QStringLiteral("something was put at that name while the report was being written, "
                                               "so nothing was written")
                              : errnoText(errno);
    return false;
}

}  // namespace

bool writePrivateFile(const QString &path, const std::function<bool(QIODevice &, QString *error)> &write,
                      QString *error)
{
    auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const ExportTarget target = findExportTarget(path);
    if (!target.problem.isEmpty())
        return refuse(target.problem);
    if (target.file.valid() && S_ISDIR(target.info.st_mode))
        return refuse(QStringLiteral("it is a folder, not a file"));
    if (target.file.valid() && !S_ISREG(target.info.st_mode)) {
        // Another user's pipe (in /tmp, say) would hand them the report.
        const uid_t self = ::geteuid(), owner = target.info.st_uid;
        if (owner != self && owner != 0)
            return refuse(QStringLiteral("it is %1 of %2, not of %3 running the client or of root: an export writes into "
                                         "no pipe or device of another user. Name a file of your own.")
                              .arg(S_ISFIFO(target.info.st_mode)   ? QStringLiteral("a named pipe")
                                   : S_ISSOCK(target.info.st_mode) ? QStringLiteral("a socket")
                                                                   : QStringLiteral("a device"),
                                   theUser(owner), theUser(self)));
        return writeIntoNode(target, write, error);
    }
    if (const QString problem = othersWriteProblem(target); !problem.isEmpty())
        return refuse(problem);
    Descriptor file;
    const QByteArray temporary = makeTemporary(target, file);
    if (temporary.isEmpty())
        return refuse(errnoText(errno));
    QString reason;
    bool written = true;
    if (::fchmod(file.get(), S_IRUSR | S_IWUSR) != 0) {
        reason = errnoText(errno);
        written = false;
    }
    written = written && writeThrough(file.get(), write, {}, &reason);
    // Everything on the disk before the name is taken: a failure (a full
    // disk) leaves an earlier file of the name whole.
    if (written && ::fsync(file.get()) != 0) {
        reason = errnoText(errno);
        written = false;
    }
    written = written && putInPlace(target, temporary, &reason);
    if (written)
        return true;
    ::unlinkat(target.folder.get(), temporary.constData(), 0);
    return refuse(reason);
}

}  // namespace platform
