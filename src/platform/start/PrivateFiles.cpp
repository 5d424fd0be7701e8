#include "platform/start/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <cstdint>
#include <grp.h>
#include <acl/libacl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/acl.h>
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
        const QStringList groupOthers = acl.groupWrites ? othersInGroup(info.st_gid, self) : QStringList();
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
