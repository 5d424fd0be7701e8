#include "platform/start/PrivateFiles.h"

#include <QRegularExpression>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <cstdint>
#include <fcntl.h>
#include <grp.h>
#include <acl/libacl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/acl.h>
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

QString shellWord(const QString &path)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9/._+~-]+$"));
    if (plain.match(path).hasMatch())
        return path;
    QString quoted = path;
    return QLatin1Char('\'') + quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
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

QString permText(bool read, bool write, bool execute)
{
    return QString(QLatin1Char(read ? 'r' : '-')) + QLatin1Char(write ? 'w' : '-') + QLatin1Char(execute ? 'x' : '-');
}

// One entry of an ACL as libacl hands it out.
struct AclEntry {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    bool read = false, write = false, execute = false;
    id_t id = 0;  // the user or group of a named entry
};

// The entries of `path`'s ACL of `type`, read whole whatever its length; an
// empty list where the file system keeps no ACLs. False with the system's
// reason when it cannot be read.
bool readAcl(const QByteArray &native, acl_type_t type, QList<AclEntry> *entries, QString *why)
{
    acl_t acl = ::acl_get_file(native.constData(), type);
    if (!acl) {
        if (errno == ENOTSUP || errno == ENODATA)
            return true;
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    acl_entry_t entry;
    for (int got = ::acl_get_entry(acl, ACL_FIRST_ENTRY, &entry); got == 1;
         got = ::acl_get_entry(acl, ACL_NEXT_ENTRY, &entry)) {
        AclEntry e;
        acl_permset_t perms;
        if (::acl_get_tag_type(entry, &e.tag) != 0 || ::acl_get_permset(entry, &perms) != 0) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            ::acl_free(acl);
            return false;
        }
        e.read = ::acl_get_perm(perms, ACL_READ) == 1;
        e.write = ::acl_get_perm(perms, ACL_WRITE) == 1;
        e.execute = ::acl_get_perm(perms, ACL_EXECUTE) == 1;
        if (e.tag == ACL_USER || e.tag == ACL_GROUP) {
            void *qualifier = ::acl_get_qualifier(entry);
            if (!qualifier) {
                *why = QString::fromLocal8Bit(std::strerror(errno));
                ::acl_free(acl);
                return false;
            }
            e.id = e.tag == ACL_USER ? id_t(*static_cast<uid_t *>(qualifier)) : id_t(*static_cast<gid_t *>(qualifier));
            ::acl_free(qualifier);
        }
        entries->push_back(e);
    }
    ::acl_free(acl);
    return true;
}

}  // namespace

AclRights aclRights(const QString &path, uid_t self)
{
    AclRights rights;
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return rights;
    rights.groupWrites = info.st_mode & S_IWGRP;
    for (const bool isDefault : {false, true}) {
        if (isDefault && !S_ISDIR(info.st_mode))
            break;
        QList<AclEntry> entries;
        QString why;
        if (!readAcl(native, isDefault ? ACL_TYPE_DEFAULT : ACL_TYPE_ACCESS, &entries, &why)) {
            rights.unreadable = why;
            return rights;
        }
        // An entry gives write only where the mask lets it through: the
        // mask bounds the named entries and the owning group's, never the
        // owner's or others'.
        bool hasMask = false, maskWrites = true;
        for (const AclEntry &e : entries)
            if (e.tag == ACL_MASK) {
                hasMask = true;
                maskWrites = e.write;
            }
        if (!isDefault)
            rights.extended = hasMask;
        const QString prefix = isDefault ? QStringLiteral("default:") : QString();
        const QString removalPrefix = isDefault ? QStringLiteral("d:") : QString();
        for (const AclEntry &e : entries) {
            const bool writes = e.write && (e.tag == ACL_USER_OBJ || e.tag == ACL_OTHER || maskWrites);
            // With named entries the mode's group bits are the mask: what
            // the owning group may do is its own entry through the mask.
            if (!isDefault && e.tag == ACL_GROUP_OBJ && hasMask) {
                rights.groupWrites = writes;
                rights.groupEntry = permText(e.read, false, e.execute);
            }
            if (!writes)
                continue;
            const QString perms = permText(e.read, e.write, e.execute);
            // The access ACL's owner, group and others entries are the mode
            // bits, which the mode's own check reads; a default ACL's give
            // what is made in the folder its mode.
            if (e.tag == ACL_USER && uid_t(e.id) != info.st_uid && uid_t(e.id) != self) {
                const QString name = userName(uid_t(e.id));
                rights.writers.push_back({prefix + QStringLiteral("user:%1:%2").arg(name, perms), removalPrefix + QStringLiteral("u:") + name});
            } else if (e.tag == ACL_GROUP && !othersInGroup(gid_t(e.id), self).isEmpty()) {
                const QString name = groupName(gid_t(e.id));
                rights.writers.push_back({prefix + QStringLiteral("group:%1:%2").arg(name, perms), removalPrefix + QStringLiteral("g:") + name});
            } else if (isDefault && e.tag == ACL_OTHER) {
                rights.writers.push_back({prefix + QStringLiteral("other::") + perms, QString()});
            } else if (isDefault && e.tag == ACL_GROUP_OBJ && !othersInGroup(info.st_gid, self).isEmpty()) {
                rights.writers.push_back({prefix + QStringLiteral("group::") + perms, QString()});
            }
        }
    }
    return rights;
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

QString aclProblemText(const AclRights &rights, const QString &word)
{
    if (!rights.unreadable.isEmpty())
        return QStringLiteral("its ACL cannot be read (%1), so who else may write it is not known: look at it "
                              "(getfacl %2) and remove the entries of others (setfacl -x), or the whole ACL (setfacl -b %2)")
            .arg(rights.unreadable, word);
    return rights.writers.isEmpty() ? QString() : aclWritersText(rights.writers, word);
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
    // With an ACL the group bits are its mask: the group's own entry says
    // whether the group may write.
    const AclRights acl = aclRights(path, ::geteuid());
    const bool groupWrites = acl.groupWrites;
    const bool othersWrite = groupWrites || (info.st_mode & S_IWOTH);
    if ((info.st_mode & S_ISVTX) && (info.st_mode & S_IWOTH))
        return QStringLiteral("is a folder shared by every user (permissions %1, with the sticky bit, as /tmp has them)")
            .arg(modeText(info.st_mode));
    if ((info.st_mode & S_ISVTX) && othersWrite)
        return QStringLiteral("is a folder shared by its group (permissions %1, with the sticky bit)").arg(modeText(info.st_mode));
    // The setgid bit gives what is made in the folder its group: a folder
    // set up for a group to work in, which narrowing would lock it out of.
    if ((info.st_mode & S_ISGID) && groupWrites)
        return QStringLiteral("is a folder shared by its group (permissions %1, with the setgid bit)").arg(modeText(info.st_mode));
    // Narrowed and written only by its owner: root too leaves another
    // user's folder as it is, whatever it could change.
    if (info.st_uid != ::geteuid())
        return QStringLiteral("belongs to %1 (permissions %2), not to %3 running the client: a start never narrows or "
                              "writes another user's folder")
            .arg(theUser(info.st_uid), modeText(info.st_mode), theUser(::geteuid()));
    // Narrowing sets an ACL's mask, not its default ACL, through which the
    // files made there would be written by the users it names.
    if (const QString problem = aclProblemText(acl, QDir::toNativeSeparators(path)); !problem.isEmpty())
        return QStringLiteral("may be written by other users: %1").arg(problem);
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

QString shownPath(const QString &path)
{
    const QString home = QDir::homePath();
    QString shown = path;
    if (!home.isEmpty() && home != QLatin1String("/") && (path == home || path.startsWith(home + QLatin1Char('/'))))
        shown = QStringLiteral("~") + path.mid(home.size());
    return QDir::toNativeSeparators(shown);
}

// How a shell names a path in a command the user is told to give: as
// shown ("~/..."), or whole in single quotes where a character of it would
// mean something else to the shell.
static QString shellWord(const QString &path, const QString &shown)
{
    static const QString plain = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+~");
    if (std::all_of(shown.cbegin(), shown.cend(), [](QChar c) { return plain.contains(c); }))
        return shown;
    QString quoted = path;
    return QLatin1Char('\'') + quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

TrustedPath TrustedPath::settingsFile()
{
    return {QStringLiteral("settings file"), QStringLiteral("point the client at another server")};
}

TrustedPath TrustedPath::passwordFile()
{
    return {QStringLiteral("password file"), QStringLiteral("change the password the client sends")};
}

TrustedPath TrustedPath::dataFolder()
{
    return {QStringLiteral("data folder"),
            QStringLiteral("have the next start set up empty databases, or work on theirs"), true};
}

TrustedPath TrustedPath::pictureFolder()
{
    return {QStringLiteral("picture folder"), QStringLiteral("have the patients' pictures kept where they chose"), true};
}

QStringList trustProblems(const QString &path, const TrustedPath &kind)
{
    const uid_t self = ::geteuid();
    const QString selfName = userName(self);
    const QString homeWritten = QDir::cleanPath(QDir::homePath());
    const QString homeReal = QDir(homeWritten).canonicalPath();
    auto within = [&](const QString &p) {
        for (const QString &home : {homeWritten, homeReal})
            if (!home.isEmpty() && home != QLatin1String("/") && (p == home || p.startsWith(home + QLatin1Char('/'))))
                return true;
        return false;
    };
    QStringList problems;
    auto permissions = [](const struct stat &info) {
        return QStringLiteral("permissions %1, owner %2, group %3")
            .arg(modeText(info.st_mode), userName(info.st_uid), groupName(info.st_gid));
    };
    // `what` names the entry at `entry` ("the folder ~/.config of the
    // settings file"). The advice is what this user can do without harm to
    // another account: in the user's own folder the user (or root) mends
    // it; elsewhere, and where the entry is not the user's to change, the
    // file moves to a folder of the user's own.
    auto check = [&](const QString &entry, const QString &what, const struct stat &info) {
        const QString shown = shownPath(entry);
        const QString word = shellWord(entry, shown);
        const bool ours = within(entry);
        const QString moveOut = QStringLiteral("keep the %1 in a folder of your own, not reached through %2").arg(kind.what, shown);
        if (info.st_uid != self && info.st_uid != 0) {
            QString mend;
            if (!ours)
                mend = QStringLiteral("It is another user's: %1.").arg(moveOut);
            else if (self == 0)
                mend = QStringLiteral("Make it yours (chown %1%2 %3), or remove it if you did not make it.")
                           .arg(S_ISLNK(info.st_mode) ? QStringLiteral("-h ") : QString(), selfName, word);
            else if (S_ISDIR(info.st_mode))
                mend = QStringLiteral("Move it out of the way (mv %1 %2) and make your own: only root could make it yours.")
                           .arg(word, shellWord(entry + QStringLiteral(".not-mine"), shown + QStringLiteral(".not-mine")));
            else
                mend = QStringLiteral("Remove it (rm %1) and write your own: only root could make it yours.").arg(word);
            problems << QStringLiteral("The %1 belongs to another user (%2): its owner could %3. %4")
                            .arg(what, permissions(info), kind.harm, mend);
            return;
        }
        // A link's own permissions mean nothing: it is changed through its folder.
        if (S_ISLNK(info.st_mode))
            return;
        // In a folder with the sticky bit only the owner of an entry (or of
        // the folder) may rename or remove it: the user's folder or root's
        // below it stays where it is, whoever else may write there (/tmp).
        if (kind.folder && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX))
            return;
        const QString rewrite = S_ISDIR(info.st_mode) ? QStringLiteral("put a %1 of their own in its place").arg(kind.what)
                                                      : QStringLiteral("rewrite it");
        // The owner mends it in the user's own folder; root's folders
        // elsewhere (/srv, /tmp) others may be using as they are.
        const bool mayMend = ours ? info.st_uid == self || self == 0 : info.st_uid == self && self != 0;
        const AclRights acl = aclRights(entry, self);
        // Where every user may write it, who else its group holds says
        // nothing ("the group root holds root too").
        const QStringList groupOthers =
            acl.groupWrites && !(info.st_mode & S_IWOTH) ? othersInGroup(info.st_gid, self) : QStringList();
        if ((info.st_mode & S_IWOTH) || !groupOthers.isEmpty()) {
            QString mend;
            if (S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) && (info.st_mode & S_IWOTH))
                mend = QStringLiteral("It is a folder every user shares (with the sticky bit, as /tmp): move the %1 out of "
                                      "it, into a folder of your own.")
                           .arg(kind.what);
            else if (!mayMend)
                mend = QStringLiteral("It is not yours to change: %1.").arg(moveOut);
            // With an ACL, chmod would set its mask and cut the write of the
            // entries it names, the user's own among them: the group's
            // entry alone loses its write.
            else if (acl.extended && !groupOthers.isEmpty() && !(info.st_mode & S_IWOTH))
                mend = QStringLiteral("Take the group's write away (setfacl -m g::%1 %2).").arg(acl.groupEntry, word);
            else
                mend = QStringLiteral("Make it writable by its owner alone (chmod %1 %2).")
                           .arg(QStringLiteral("%1").arg(info.st_mode & 0755, 3, 8, QLatin1Char('0')), word);
            problems << QStringLiteral("The %1 may be written by other users (%2)%3: any of them could %4 and %5. %6")
                            .arg(what, permissions(info),
                                 groupOthers.isEmpty() ? QString()
                                                       : QStringLiteral("; the group %1 holds %2 too")
                                                             .arg(groupName(info.st_gid), groupOthers.join(QStringLiteral(", "))),
                                 rewrite, kind.harm, mend);
            return;
        }
        // An ACL gives write past the mode bits: to a user or group it
        // names (under its mask, which ls shows as the group's bits), and
        // through a folder's default ACL to everything made there; one that
        // cannot be read may give it to anyone.
        if (const QString problem = aclProblemText(acl, word); !problem.isEmpty())
            problems << QStringLiteral("The %1 may be written by other users (%2): %3. Any of them could %4 and %5.%6")
                            .arg(what, permissions(info), problem, rewrite, kind.harm,
                                 mayMend ? QString() : QStringLiteral(" It is not yours to change: %1.").arg(moveOut));
    };
    auto folderNamed = [&](const QString &folder) {
        return QStringLiteral("folder %1 of the %2").arg(shownPath(folder), kind.what);
    };
    auto checkFolder = [&](const QString &folder, QStringList &checked) {
        if (checked.contains(folder))
            return;
        checked << folder;
        struct stat info {};
        if (::lstat(QFile::encodeName(folder).constData(), &info) == 0)
            check(folder, folderNamed(folder), info);
    };

    // A relative path is taken from the working folder, as the system takes it.
    const QString whole = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString resolved = QStringLiteral("/");  // the folder reached so far, with no link in it
    QStringList rest = whole.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    bool guardAll = !within(whole);
    QStringList checked;  // the folders checked already
    struct stat info {};
    int links = 0;
    while (!rest.isEmpty()) {
        const QString name = rest.takeFirst();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            resolved = QFileInfo(resolved).path();
            continue;
        }
        const QString entry = resolved == QLatin1String("/") ? resolved + name : resolved + QLatin1Char('/') + name;
        const bool guarded = guardAll || within(resolved);
        if (::lstat(QFile::encodeName(entry).constData(), &info) != 0) {
            // A folder still to be made is made in the last one that
            // exists: whoever may change that one could move it away later.
            if (kind.folder && guarded && (errno == ENOENT || errno == ENOTDIR))
                checkFolder(resolved, checked);
            return problems;
        }
        const bool last = rest.isEmpty();
        if (guarded)
            checkFolder(resolved, checked);
        if (!S_ISLNK(info.st_mode)) {
            resolved = entry;
            continue;
        }
        // A link: its owner, then where it leads (a loop is said by the file's reading).
        check(entry, last ? QStringLiteral("%1 %2, a link,").arg(kind.what, shownPath(entry))
                          : QStringLiteral("link %1 on the way to the %2").arg(shownPath(entry), kind.what),
              info);
        if (++links > 40)
            return problems;
        QByteArray buffer(PATH_MAX, '\0');
        const ssize_t size = ::readlink(QFile::encodeName(entry).constData(), buffer.data(), buffer.size());
        if (size <= 0)
            return problems;
        const QString to = QFile::decodeName(buffer.left(size));
        const QString target = QDir::cleanPath(QDir::isAbsolutePath(to) ? to : resolved + QLatin1Char('/') + to);
        if (!within(target))
            guardAll = true;
        if (QDir::isAbsolutePath(to))
            resolved = QStringLiteral("/");
        rest = to.split(QLatin1Char('/'), Qt::SkipEmptyParts) + rest;
    }
    // The file itself, which the walk ended on (a folder's own mode and
    // ACL are privateFolderProblem's).
    if (!S_ISLNK(info.st_mode) && !kind.folder)
        check(resolved, QStringLiteral("%1 %2").arg(kind.what, shownPath(resolved)), info);
    return problems;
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
