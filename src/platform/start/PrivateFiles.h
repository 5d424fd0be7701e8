#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <sys/stat.h>

class QIODevice;

// Patient data on disk is for the user running the client alone: its
// folders 0700, its files 0600, whatever the umask. A folder or file of the
// user's found wider is narrowed, with a line on standard error saying so;
// another user's is refused, never narrowed or written.
namespace platform {

// How a message names a user or a group: by name, by number where the
// system has no entry for it; and a mode as four octal digits ("0755").
QString userName(uid_t uid);
QString groupName(gid_t gid);
QString modeText(mode_t mode);
// How advice names a path in a command for the shell: as written, or whole
// in single quotes where a character of it would mean something else to
// the shell (a "~" only where it is written: "~/pw" is the home's).
QString shellWord(const QString &path);

// The users other than `self` that the group `gid` holds: its members, and
// the users whose primary group it is, by name. A group of the user alone
// (as systems that give each user a group of their own make it, with a
// umask of 002 leaving files writable by it) holds nobody else; one the
// system does not know may hold anyone, and is named as "anyone".
QStringList othersInGroup(gid_t gid, uid_t self);

// An entry of a POSIX ACL that lets someone other than the owner of a file
// or folder write it: a named user or group whose write the mask lets
// through, or on a folder an entry of its default ACL, which everything
// made in it takes. `entry` is as getfacl writes it ("user:bob:rw-",
// "default:group:staff:rwx"); `removal` is what setfacl -x takes to remove
// it ("u:bob", "d:g:staff"), empty where only the whole default ACL can go
// (setfacl -k: its group or others entry).
struct AclWriter {
    QString entry;
    QString removal;
};
// What the ACLs of `path` (a link followed) let others do, read whole
// through libacl whatever their length. Each entry is read through its
// mask: a named entry's or the owning group's write that the mask takes
// away is none, and a default ACL's group entry under a default mask
// without write gives what is made in the folder none either.
struct AclRights {
    // Why an ACL could not be read (the system's words): whoever may write
    // the file is then not known, and it is refused. Empty where it was
    // read, or where the file system keeps no ACLs.
    QString unreadable;
    // It has a mask (it names users or groups): the mode's group bits then
    // show the mask, not what the owning group may do.
    bool extended = false;
    // The owning group may write it: its entry through the mask where the
    // ACL is extended, the mode's group bits otherwise.
    bool groupWrites = false;
    // For an extended ACL, the owning group's entry without write ("r-x"):
    // what setfacl -m g::... leaves it, the named entries kept.
    QString groupEntry;
    // The named users and groups, and the default ACL's entries, that let
    // others write it. A user named who is the owner or `self`, and a group
    // that holds no other user than `self` (othersInGroup), are no others.
    QList<AclWriter> writers;
};
AclRights aclRights(const QString &path, uid_t self);
// How a refusal says them: the entries, and the setfacl that removes them
// from `word` (the path as a shell takes it).
QString aclWritersText(const QList<AclWriter> &writers, const QString &word);
// How a refusal says what aclRights found: an ACL that cannot be read, or
// its writers; empty when neither.
QString aclProblemText(const AclRights &rights, const QString &word);

// `info` holds what lstat() found at `path`: a link is followed, `info`
// then describing what it leads to. Empty when it is no link or leads to
// something; otherwise why not, to follow the path's name ("is a link that
// leads back to itself (a loop of links)").
QString followLink(const QString &path, struct stat &info);

// Why `path` cannot be made a folder of the user's alone, found without
// changing anything: it names a file or other node, a link that leads
// nowhere, a folder its group or every user shares (the sticky bit, as /tmp
// has it, or the setgid bit with the group's right to write), or a folder of
// another user than the one running the client, root too (a folder nobody
// or a colleague may write is not narrowed, nor a private one written);
// when it does not exist, the folder it would be made in belongs to another
// user than this one or root. Empty when it is a folder to use or one to
// make. The text follows the path's name ("... is a file, not a folder").
// A folder of the user's own whose ACL lets another user write it (a named
// user or group, a default ACL), or whose ACL cannot be read, is refused
// the same way, naming the entry and the setfacl that removes it. The
// folders above it are trustProblems' (TrustedPath::dataFolder()).
QString privateFolderProblem(const QString &path);

// Why the file at `path` (a link followed) may not be used as the user's
// own: it belongs to another user ("belongs to the user ..."). Empty when it
// is this user's or does not exist.
QString othersFileProblem(const QString &path);

// How a message names a path: the home folder as "~", as the user knows it.
QString shownPath(const QString &path);

// Something a start reads to decide where it connects, whom it trusts or
// what it sends (the settings file, the server's certificate authority, a
// client certificate or key, a password file), or where it keeps patient
// data (the data and picture folders), as a refusal names it: `what`
// ("settings file", "root certificate file (sslrootcert)"), and `harm`,
// what whoever may change it could do ("point the client at another
// server").
struct TrustedPath {
    QString what;
    QString harm;
    // A folder of the user's own, whose own mode and ACL are
    // privateFolderProblem's (it is narrowed): only the folders above it
    // and the links on the way are checked, the last folder that exists
    // too when it is still to be made.
    bool folder = false;
    static TrustedPath settingsFile();
    static TrustedPath passwordFile();
    static TrustedPath dataFolder();
    static TrustedPath pictureFolder();
};

// Why `path`, and the folders it is reached through, may not be trusted, in
// sentences that name each entry, its owner, group and permissions and what
// this user can do without harm to another account. Each belongs to the
// user or to root and no other user may write it: whoever may write a
// folder on the way may put an entry of their own in place of the next
// (renaming the user's away), and whoever owns one may change it at will.
// A group-writable one only when the group holds the user alone
// (othersInGroup); no ACL entry may let another write it, nor may an ACL be
// unreadable. The path is walked from the home folder down (the home
// folder too), each link followed where it leads and the folder it stands
// in checked; a path or a link that leads outside the home folder is
// checked from / down. A file that others may only read is fine. Nothing
// is opened, and nothing missing on the way is said here (the file is then
// not read at all). For a folder (`kind.folder`) a folder on the way with
// the sticky bit passes: only the owner of an entry there may move it.
QStringList trustProblems(const QString &path, const TrustedPath &kind);

// Creates the folder (and its parents) when missing, private; narrows an
// existing one. False when it cannot be created, or when it is not one to
// narrow (privateFolderProblem), which is then left as it was.
bool makePrivateFolder(const QString &path);

// Narrows a file that the group or others may use to 0600; `announce` says
// so on standard error (a file found so, not one the client just made).
void makePrivateFile(const QString &path, bool announce);

// Writes a file the user's alone, without harm to what stood there: the
// content goes to a new file beside `path`, 0600 from its creation, which
// replaces `path` only once `write` returned true and everything reached
// the disk. On a failure `path` is as it was, nothing is left beside it, and
// the return is false with the reason in `error` (`write` may set it).
// Only a new file or a regular one is replaced so: a device or a pipe
// (`path` or what a link there points to) is written into as it stands,
// and stays what it was. Another user's file there (a link followed) is
// never replaced, nor a new file made in another user's folder, whoever
// runs the client (root too: a colleague's file replaced by one of root's,
// 0600, would be lost to them); the reason then says whose it is.
// The path is walked one name at a time from a folder held open, and a
// link on it, anywhere (a folder's too), is followed only when the user
// running the client or root made it: another user's link, in /tmp or in
// their own folder, would let them choose the file replaced or made, and
// is refused, naming it and its maker. What is checked is what is written:
// each link is read through a descriptor of the link itself, and the file
// is made or opened relative to the folder held open, never by its path.
bool writePrivateFile(const QString &path, const std::function<bool(QIODevice &, QString *error)> &write,
                      QString *error);

}  // namespace platform
