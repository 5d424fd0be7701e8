#include "platform/start/DbConfig.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <algorithm>
#include <functional>
#include <optional>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/start/CommandLine.h"
#include "platform/start/DataFolder.h"
#include "platform/start/PrivateFiles.h"
#include "platform/db/Recordset.h"
#include "platform/db/TimeZones.h"

namespace platform {

QString DbConfig::defaultDataDir()
{
    // Cleaned: with HOME=/ the location would begin "//".
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/data"));
}

QString DbConfig::settingsFile()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                           + QStringLiteral("/ZORVIK/ostrevanic.ini"));
}

void DbConfig::ignoreRelativeXdgFolders()
{
    // One that begins with a blank or an invisible character (a byte-order
    // mark too) was meant as a whole path: it is refused with the other
    // paths (homeFolderProblem), not passed over.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        if (const QString folder = environmentText(name);
            qEnvironmentVariableIsSet(name) && !QDir::isAbsolutePath(folder) && pathTextProblem(folder).isEmpty())
            qunsetenv(name);
}

namespace {

// The settings of the database link and how each source names them: the
// settings file's [database] group, the environment, the command line.
struct Setting {
    const char *file;
    const char *environment;
    const char *option;
};
enum SettingKey { kBackend, kData, kHost, kPort, kName, kUser, kPasswordFile, kSslMode, kSslRootCert, kTimeZone, kSettingCount };
const Setting kSettings[kSettingCount] = {
    {"backend", "OSTREVANIC_DB_BACKEND", "--db-backend"},
    {"data", "OSTREVANIC_DATA", "--data"},
    {"host", "OSTREVANIC_DB_HOST", "--db-host"},
    {"port", "OSTREVANIC_DB_PORT", "--db-port"},
    {"name", "OSTREVANIC_DB_NAME", "--db-name"},
    {"user", "OSTREVANIC_DB_USER", "--db-user"},
    {"passwordFile", "OSTREVANIC_DB_PASSWORD_FILE", "--db-password-file"},
    {"sslmode", "OSTREVANIC_DB_SSLMODE", "--db-sslmode"},
    {"sslrootcert", "OSTREVANIC_DB_SSLROOTCERT", "--db-sslrootcert"},
    {"timezone", "OSTREVANIC_DB_TIMEZONE", "--db-timezone"},
};
// The settings that only a server link uses.
constexpr SettingKey kServerSettings[] = {kHost, kPort, kName, kUser, kPasswordFile, kSslMode, kSslRootCert};

QStringList settingNames(const char *Setting::*source)
{
    QStringList names;
    for (const Setting &s : kSettings)
        names << QLatin1String(s.*source);
    return names;
}

QString meantText(const QString &name, const QStringList &known)
{
    const QString meant = likelyMeant(name, known);
    return meant.isEmpty() ? QString() : QStringLiteral(" (did you mean %1?)").arg(meant);
}

// What stands at a path the client reads whole (the settings file, the
// password file): a plain file, of which no more than `limit` + 1 bytes are
// read. What stands there is looked at first, without opening it: a named
// pipe or a device (or a link to one) is refused unopened, as is a link
// that leads nowhere; the file is then opened where its links lead, no
// link followed and without waiting, and read only when it is what was
// looked at.
struct PlainFile {
    bool missing = false;  // nothing is there, not even a link
    QString problem;       // why it was not read, to follow its name ("does not exist")
    QByteArray content;
    qint64 size = 0;
    mode_t mode = 0;
    struct stat info {};  // what stands there (a link followed)
};

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString nodeKind(const struct stat &info)
{
    return QLatin1String(S_ISDIR(info.st_mode)    ? "a folder"
                         : S_ISFIFO(info.st_mode) ? "a named pipe"
                         : S_ISSOCK(info.st_mode) ? "a socket"
                                                  : "a device");
}

// What stands at `path`, found without opening anything.
PlainFile lookAtPlainFile(const QString &path)
{
    PlainFile file;
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        file.missing = errno == ENOENT;
        file.problem = file.missing ? QStringLiteral("does not exist") : QStringLiteral("cannot be read: %1").arg(systemError(errno));
        return file;
    }
    const bool link = S_ISLNK(info.st_mode);
    file.problem = followLink(path, info);
    if (!file.problem.isEmpty())
        return file;
    file.info = info;
    file.size = info.st_size;
    file.mode = info.st_mode;
    if (!S_ISREG(info.st_mode))
        file.problem = link ? QStringLiteral("is a link to %1, which is not a plain file but %2: name the file itself")
                                  .arg(QDir::toNativeSeparators(QFileInfo(path).canonicalFilePath()), nodeKind(info))
                            : QStringLiteral("is not a plain file but %1: name the file itself").arg(nodeKind(info));
    return file;
}

PlainFile readPlainFile(const QString &path, qint64 limit)
{
    PlainFile file = lookAtPlainFile(path);
    if (!file.problem.isEmpty())
        return file;
    const QString real = QFileInfo(path).canonicalFilePath();
    const int fd = real.isEmpty() ? -1
                                  : ::open(QFile::encodeName(real).constData(),
                                           O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        file.problem = QStringLiteral("cannot be read: %1").arg(systemError(real.isEmpty() ? ENOENT : errno));
        return file;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != file.info.st_dev
        || opened.st_ino != file.info.st_ino) {
        file.problem = QStringLiteral("was replaced while the client read it: start again");
        ::close(fd);
        return file;
    }
    file.size = opened.st_size;
    file.mode = opened.st_mode;
    file.info = opened;
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        file.problem = QStringLiteral("cannot be read: %1").arg(f.errorString());
        return file;
    }
    file.content = f.read(limit + 1);
    if (f.error() != QFileDevice::NoError)
        file.problem = QStringLiteral("cannot be read: %1").arg(f.errorString());
    return file;
}

// A settings file larger than this is no settings file of the client's
// (its whole group is a few hundred bytes).
constexpr qint64 kSettingsFileLimit = 64 * 1024;

// The [database] group of the settings file, as written. The file is read
// here, line by line, and nothing in it is passed over: a line is empty, a
// comment (it begins with "#" or ";"), a [group] or a key=value of the
// group; a value is taken whole, or in double quotes, where "," and ";"
// are text and \" and \\ stand for " and \.
struct SettingsFile {
    QString values[kSettingCount];   // as the client takes them (a path from "~/" made whole)
    QString written[kSettingCount];  // as written, for the messages
    int line[kSettingCount] = {};    // the line each is written on
    QStringList problems;
};

// The settings that name a file or folder.
bool isPath(int k)
{
    return k == kData || k == kPasswordFile || k == kSslRootCert;
}

// What a refusal of a connection string given as a path says after naming
// the setting (readsAsConnectionString).
QString connectionStringRefused(int k)
{
    const QString what = k == kData           ? QStringLiteral("the data folder")
                         : k == kPasswordFile ? QStringLiteral("the password file")
                                              : QStringLiteral("the root certificate's file");
    return QStringLiteral("reads as a connection string (a URL or key=value pairs), not as the path of %1: give the path "
                          "alone. A server is named by its own settings (host, port, name, user), and its password "
                          "goes in a password file.")
        .arg(what);
}

// The encoding of a file saved as UTF-32 or UTF-16 (a Windows editor's
// "Unicode"), or nothing: told by its byte-order mark, or without one by
// where its NUL bytes stand. A settings file is mostly ASCII, whose
// characters are in UTF-16 one byte and a NUL (in UTF-32 one byte and three
// NULs), on the same side of each unit whatever its first character is;
// the odd NUL of a text file stands nowhere in particular.
QString wideEncoding(const QByteArray &content)
{
    if (content.startsWith(QByteArray("\xFF\xFE\0\0", 4)) || content.startsWith(QByteArray("\0\0\xFE\xFF", 4)))
        return QStringLiteral("UTF-32");
    if (content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16");
    // Units whose every byte but the low one is NUL, low end first and last.
    auto asciiUnits = [&](int width) {
        int first = 0, last = 0;
        const qsizetype units = content.size() / width;
        for (qsizetype i = 0; i < units; ++i) {
            const char *unit = content.constData() + i * width;
            auto nulsBut = [&](int kept) {
                if (unit[kept] == 0)
                    return false;
                for (int b = 0; b < width; ++b)
                    if (b != kept && unit[b] != 0)
                        return false;
                return true;
            };
            first += nulsBut(0);
            last += nulsBut(width - 1);
        }
        return std::max(first, last);
    };
    // A quarter of the units ASCII: a file of one language's letters still
    // has its [group], keys, "=" and line ends. A file cut a byte or two
    // short (a last unit half written) is one still.
    for (const int width : {4, 2})
        if (content.size() >= width && asciiUnits(width) * 4 >= content.size() / width)
            return width == 4 ? QStringLiteral("UTF-32") : QStringLiteral("UTF-16");
    return {};
}

SettingsFile readSettingsFile(const QString &path, const QString &shown)
{
    SettingsFile settings;
    // Who may change it and what stands there come first: nothing is
    // opened, a named pipe's writer is not woken, before both are known.
    const PlainFile there = lookAtPlainFile(path);
    if (there.missing)
        return settings;
    settings.problems << trustProblems(path, TrustedPath::settingsFile());
    if (!there.problem.isEmpty())
        settings.problems << QStringLiteral("The settings file %1 %2.").arg(shown, there.problem);
    if (!settings.problems.isEmpty())
        return settings;
    const PlainFile file = readPlainFile(path, kSettingsFileLimit);
    if (!file.problem.isEmpty()) {
        settings.problems << QStringLiteral("The settings file %1 %2.").arg(shown, file.problem);
        return settings;
    }
    if (file.content.size() > kSettingsFileLimit) {
        settings.problems << QStringLiteral("The settings file %1 is larger than any settings file (%2 bytes, where the "
                                            "client's hold a few hundred): name the client's settings file.")
                                 .arg(shown)
                                 .arg(file.size);
        return settings;
    }
    if (const QString encoding = wideEncoding(file.content); !encoding.isEmpty()) {
        settings.problems << QStringLiteral("The settings file %1 is saved as %2, which the client does not read: save "
                                            "it as UTF-8.")
                                 .arg(shown, encoding == QLatin1String("UTF-16")
                                                 ? QStringLiteral("UTF-16 (what Windows editors call \"Unicode\")")
                                                 : encoding);
        return settings;
    }
    QStringList &problems = settings.problems;
    const QString databaseGroup = QStringLiteral("database");
    const QStringList fileKeys = settingNames(&Setting::file);
    QByteArray content = file.content;
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);
    QString group;  // empty: before the first [group] line
    int groupLine = 0;
    bool groupRefused = false;  // its [group] line was refused: its lines are not read
    QStringList groupsSaid;
    int *lineOf = settings.line;
    int number = 0;
    for (const QByteArray &raw : content.split('\n')) {
        ++number;
        // A comment is passed over in whatever it is written.
        const QByteArray bytes = raw.trimmed();
        if (bytes.isEmpty() || bytes.startsWith('#') || bytes.startsWith(';'))
            continue;
        // An editor that saved the file in its own encoding (Latin-1,
        // Windows' "ANSI") would have each of its letters read as another:
        // a folder or a user named otherwise than meant. The line is not
        // shown: it is no text.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = QString(utf8(bytes)).trimmed();
        // A line refused as a whole: a group it opens is refused with it.
        auto refuseLine = [&](const QString &why) {
            problems << QStringLiteral("Line %1 of the settings file %2 %3").arg(QString::number(number), shown, why);
            if (bytes.startsWith('['))
                groupRefused = true;
        };
        if (utf8.hasError()) {
            refuseLine(QStringLiteral("is not UTF-8 text (an editor saved it in another encoding, such as Latin-1 or what "
                                      "Windows calls \"ANSI\"): save the file as UTF-8."));
            continue;
        }
        if (line.contains(QChar(u'\0'))) {
            refuseLine(QStringLiteral("holds a NUL byte, which no setting holds: write the line again in a text editor."));
            continue;
        }
        const QString where = QStringLiteral("%1 (line %2)").arg(shown).arg(number);
        if (line.startsWith(QLatin1Char('['))) {
            groupLine = number;
            groupRefused = !line.endsWith(QLatin1Char(']'));
            if (groupRefused) {
                problems << QStringLiteral("Line %1 of the settings file %2%3 opens a [group] without closing it "
                                           "with \"]\".")
                                .arg(number)
                                .arg(shown, mayHoldSecret(line) ? QString() : QStringLiteral(", \"%1\",").arg(printable(line)));
                continue;
            }
            group = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        // The line is not repeated: it may be a password written where
        // none belongs ("password: ...").
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            problems << QStringLiteral("Line %1 of the settings file %2 is neither a [group] nor a key=value line (it is "
                                       "not shown here, as it may hold a password): write the setting as key=value, "
                                       "or make the line a comment with # at its start.")
                            .arg(number)
                            .arg(shown);
            continue;
        }
        if (groupRefused)
            continue;
        const QString keyWritten = line.left(eq).trimmed();
        const QString key = printable(keyWritten);
        const QString text = line.mid(eq + 1).trimmed();
        if (group != databaseGroup) {
            if (groupsSaid.contains(group))
                continue;
            groupsSaid << group;
            const QString groupWhere = QStringLiteral("%1 (line %2)").arg(shown).arg(groupLine);
            if (mayHoldSecret(group))
                problems << QStringLiteral("The group of %1 is not one the client reads (it is not shown here, as it "
                                           "may hold a password): its settings belong in the [database] group.")
                                .arg(groupWhere);
            else if (group.compare(databaseGroup, Qt::CaseInsensitive) == 0)
                problems << QStringLiteral("The group [%1] of %2 differs from [database] only in case: the client reads "
                                           "[database] alone; write it so.")
                                .arg(printable(group), groupWhere);
            else if (group.isEmpty() || group == QLatin1String("General"))
                problems << QStringLiteral("The settings file %1 holds settings before its first [group] line or in "
                                           "[General]: the client reads them from its [database] group alone.")
                                .arg(where);
            else
                problems << QStringLiteral("The group [%1] of %2 is not one the client reads: its settings belong in the "
                                           "[database] group.")
                                .arg(printable(group), groupWhere);
            continue;
        }
        const int k = int(fileKeys.indexOf(key));
        if (k < 0 && (mayHoldSecret(keyWritten) || keyWritten.contains(QLatin1Char(' ')))) {
            // A URL or a "password: ..." line with a "=" in it: the text
            // left of the "=" is no key.
            problems << QStringLiteral("Line %1 of the settings file %2 holds no key of the client's before its \"=\" (it "
                                       "is not shown here, as it may hold a password): its settings are %3, written "
                                       "key=value.")
                            .arg(number)
                            .arg(shown, fileKeys.join(QStringLiteral(", ")));
            continue;
        }
        if (k < 0) {
            if (const QString meant = likelyMeant(key, fileKeys); !meant.isEmpty() && meant.compare(key, Qt::CaseInsensitive) == 0)
                problems << QStringLiteral("The key %1 in the [database] group of %2 differs from %3 only in case: write %3.")
                                .arg(key, where, meant);
            else
                problems << QStringLiteral("The key %1 in the [database] group of %2 is not a setting of the client%3; its "
                                           "settings are %4.")
                                .arg(key, where, meantText(key, fileKeys), fileKeys.join(QStringLiteral(", ")));
            continue;
        }
        if (lineOf[k] != 0) {
            problems << QStringLiteral("The setting %1 is given twice in the [database] group of %2 (lines %3 and %4): "
                                       "give it once.")
                            .arg(key, shown)
                            .arg(lineOf[k])
                            .arg(number);
            continue;
        }
        lineOf[k] = number;

        QString value;
        if (text.startsWith(QLatin1Char('"'))) {
            qsizetype i = 1;
            bool closed = false;
            for (; i < text.size(); ++i) {
                const QChar c = text.at(i);
                if (c == QLatin1Char('\\') && i + 1 < text.size()
                    && (text.at(i + 1) == QLatin1Char('"') || text.at(i + 1) == QLatin1Char('\\'))) {
                    value += text.at(++i);
                } else if (c == QLatin1Char('"')) {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            if (!closed || i + 1 < text.size()) {
                problems << QStringLiteral("The setting %1 in the [database] group of %2, %3, %4: a value in double quotes "
                                           "is the line's last word.")
                                .arg(key, where, settingAsWritten(key, text),
                                     closed ? QStringLiteral("has more after its closing double quote")
                                            : QStringLiteral("opens a double quote it does not close"));
                continue;
            }
        } else {
            value = text;
            // A path is taken as written up to the line's end: a blank
            // after it (a no-break space or a tab too), or an invisible one
            // before it, is refused as it is in double quotes, not trimmed
            // into another name. Blanks around the "=" are the line's layout.
            if (isPath(k)) {
                QByteArray whole = raw;
                if (whole.endsWith('\r'))
                    whole.chop(1);
                const QString written = QString::fromUtf8(whole);
                const QString after = written.mid(written.indexOf(QLatin1Char('=')) + 1);
                qsizetype from = 0;
                while (from < after.size() && (after.at(from) == QLatin1Char(' ') || after.at(from) == QLatin1Char('\t')))
                    ++from;
                value = after.mid(from);
            }
            // The file's comments are whole lines: "data=~/clinic  # evening
            // copy" would name a folder of that whole name.
            // A blank of any kind before it: a no-break space too, and
            // the invisible zero-width ones.
            static const QRegularExpression comment(QStringLiteral("[\\s\\x{200B}\\x{2060}\\x{FEFF}][#;]"),
                                                    QRegularExpression::UseUnicodePropertiesOption);
            if (value.contains(comment)) {
                problems << QStringLiteral("The setting %1 in the [database] group of %2 has a comment after its value: a "
                                           "comment goes on a line of its own, beginning with # or ;. A \"#\" or \";\" "
                                           "that belongs to the value goes inside double quotes (%1=\"...\").")
                                .arg(key, where);
                continue;
            }
            if (value.contains(QLatin1Char(','))) {
                const QStringList parts = value.split(QLatin1Char(','));
                QStringList shownParts;
                for (const QString &part : parts)
                    shownParts << part.trimmed();
                problems << QStringLiteral("The setting %1 in the [database] group of %2 holds a comma, which would make it "
                                           "a list of %3 values%4: give one value; a comma that belongs to the value "
                                           "goes inside double quotes (%1=\"...\").")
                                .arg(key, where)
                                .arg(parts.size())
                                .arg(mayHoldSecret(value)
                                         ? QString()
                                         : QStringLiteral(" (\"%1\")").arg(printable(shownParts.join(QStringLiteral("\", \"")))));
                continue;
            }
            if (value.contains(QLatin1Char(';'))) {
                // Not shown: a connection string pasted whole holds its password so.
                problems << QStringLiteral("The setting %1 in the [database] group of %2 holds a \";\" (its value is not "
                                           "shown, as it may hold a password), where the value would have ended in earlier "
                                           "builds: a \";\" that belongs to the value goes inside double quotes "
                                           "(%1=\"...\"), and a comment on a line of its own.")
                                .arg(key, where);
                continue;
            }
        }
        if (value.isEmpty()) {
            problems << QStringLiteral("The setting %1 in the [database] group of %2 has no value (%1=): give it one, "
                                       "or remove the line.")
                            .arg(key, where);
            continue;
        }
        settings.written[k] = value;
        if (isPath(k)) {
            if (readsAsConnectionString(value)) {
                problems << QStringLiteral("The setting %1 in the [database] group of %2 %3")
                                .arg(settingAsWritten(key, value), where, connectionStringRefused(k));
                continue;
            }
            if (const QString problem = pathTextProblem(value); !problem.isEmpty()) {
                problems << QStringLiteral("The setting %1 in the [database] group of %2 %3")
                                .arg(mayHoldSecret(value) ? settingAsWritten(key, value) : key + QLatin1Char('=') + quotedPath(value),
                                     where, problem);
                continue;
            }
            // The settings file is read wherever the client is started: a
            // path in it is whole, or from the home folder ("~/").
            if (const auto path = pathFromHome(value); !path) {
                problems << QStringLiteral("The setting %1 in the [database] group of %2 %3")
                                .arg(settingAsWritten(key, value), where, pathFromHomeRefused());
                continue;
            } else if (value.startsWith(QLatin1Char('~'))) {
                value = *path;
            } else if (!QDir::isAbsolutePath(value)) {
                problems << QStringLiteral("The setting %1 in the [database] group of %2 is not a whole path: it would "
                                           "be taken from the folder the client is started in. Give it from / or from the "
                                           "home folder (~/...).")
                                .arg(settingAsWritten(key, value), where);
                continue;
            }
        }
        settings.values[k] = value;
    }
    return settings;
}
// The values one source gives (empty: not given) and how a message names them.
struct SourceValues {
    QString values[kSettingCount];
    std::function<QString(SettingKey, const QString &)> named;
};

// The backend a value names; none for a value no backend has.
std::optional<DbConfig::Backend> backendNamed(const QString &value)
{
    const QString v = value.trimmed();
    if (v.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0)
        return DbConfig::Backend::Sqlite;
    if (v.compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0
        || v.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0)
        return DbConfig::Backend::Postgres;
    return std::nullopt;
}

}  // namespace

QString DbConfig::homeFolderProblem()
{
    const QByteArray home = qgetenv("HOME");
    const QString path = textOfBytes(home);
    const QString named = QStringLiteral("The home folder HOME=%1").arg(quotedPath(path));
    const QString start = QStringLiteral("Start the client with HOME naming the user's home folder");
    if (home.isEmpty())
        return QStringLiteral("The home folder is not set (HOME is missing from the environment or empty): the client "
                              "reads its settings and keeps its data there. %1 (a service or a cron job too: /root for "
                              "root).")
            .arg(start);
    if (const QString problem = pathTextProblem(path); !problem.isEmpty())
        return QStringLiteral("%1 %2").arg(named, problem);
    if (!QDir::isAbsolutePath(path))
        return QStringLiteral("%1 is not a whole path: it would be taken from the folder the client is started in. %2, "
                              "from /.")
            .arg(named, start);
    struct stat info {};
    if (::stat(home.constData(), &info) != 0)
        return QStringLiteral("%1 %2; the client makes no home folder. %3.")
            .arg(named,
                 errno == ENOENT || errno == ENOTDIR ? QStringLiteral("does not exist")
                                                     : QStringLiteral("cannot be looked into (%1)").arg(systemError(errno)),
                 start);
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder. %2.").arg(named, start);
    // What init gives a service, and what sudo -E or su without "-" keep:
    // a HOME that is not the user's. The user's own, as the system's list
    // of users has it, is what to start with.
    const uid_t self = ::geteuid();
    const passwd *user = ::getpwuid(self);
    const QString listed = user && user->pw_dir ? QDir::cleanPath(QFile::decodeName(user->pw_dir)) : QString();
    const QString real = QFileInfo(path).canonicalFilePath();
    const bool isListed = !listed.isEmpty() && (QDir::cleanPath(path) == listed || real == QFileInfo(listed).canonicalFilePath());
    if (QDir::cleanPath(path) == QLatin1String("/") && !isListed)
        return QStringLiteral("%1 is not the home folder of %2 (%3 in the system's list of users), but what a service or "
                              "a cron job started without one is given: the client would pass over the user's settings "
                              "and set up new databases in /. Start the client with HOME=%3.")
            .arg(named, QStringLiteral("the user ") + userName(self), listed.isEmpty() ? QStringLiteral("none") : listed);
    // Root's home is another user's too for anyone else (sudo -E -u nurse
    // leaves HOME=/root): the settings in it could not even be read. A
    // folder of root's that is nobody's home (a kiosk's) may be meant.
    const passwd *owner = ::getpwuid(info.st_uid);
    const QString ownersHome = owner && owner->pw_dir ? QFileInfo(QFile::decodeName(owner->pw_dir)).canonicalFilePath() : QString();
    const bool anothersHome = info.st_uid != self && !isListed
                              && (info.st_uid != 0 || (!ownersHome.isEmpty() && ownersHome == real)
                                  || ::access(home.constData(), R_OK | X_OK) != 0);
    if (anothersHome)
        return QStringLiteral("%1 belongs to the user %2, not to the user %3 running the client: HOME names another "
                              "user's home, as sudo -E and su without \"-\" leave it. Start the client with sudo -H or "
                              "su - (HOME then names %4)%5.")
            .arg(named, userName(info.st_uid), userName(self), listed.isEmpty() ? QStringLiteral("your own") : listed,
                 info.st_uid == 0 ? QString() : QStringLiteral(", or as %1 itself").arg(userName(info.st_uid)));
    // The folders the XDG rules put the settings and the data in, when set:
    // held to the rules of every other path.
    QStringList problems;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        const QString folder = environmentText(name);
        if (const QString problem = folder.isEmpty() ? QString() : pathTextProblem(folder); !problem.isEmpty())
            problems << QStringLiteral("The folder %1=%2 in the environment %3")
                            .arg(QLatin1String(name), quotedPath(folder), problem);
    }
    return problems.join(QLatin1Char('\n'));
}

// The files the driver reads for a server link that decide whom the client
// trusts and what it sends, held to the settings file's rule before any
// connection: the certificate authority the server's certificate is
// checked against (sslrootcert, else PGSSLROOTCERT, else the driver's
// ~/.postgresql/root.crt, which it reads whenever it tries an encrypted
// link and the file is there), the client certificate and its key
// (PGSSLCERT, PGSSLKEY, else ~/.postgresql/postgresql.crt and .key; the key
// only with a certificate), and, where no password is given, the driver's
// password file (PGPASSFILE, else ~/.pgpass). The password file of the
// client's own settings is held to it where it is read (passwordFromFile).
// None is read with sslmode=disable, save the driver's password file.
static QStringList serverFileProblems(const DbConfig &c)
{
    const QString driverFolder = QDir::homePath() + QStringLiteral("/.postgresql/");
    // The driver takes a relative path from the folder the client runs in;
    // "system" as the root certificate names the system's own authorities,
    // which only root changes.
    auto whole = [](const QString &path) {
        return path == QLatin1String("system") ? path : QFileInfo(path).absoluteFilePath();
    };
    auto driverPath = [&](const char *name, const QString &otherwise) {
        const QString value = qEnvironmentVariable(name);
        return value.isEmpty() ? otherwise : whole(value);
    };
    QStringList problems;
    auto hold = [&](const QString &path, const QString &what, const QString &harm) {
        problems << trustProblems(path, TrustedPath{what, harm});
    };
    const QString mode = !c.sslMode.isEmpty()                   ? c.sslMode
                         : qEnvironmentVariableIsEmpty("PGSSLMODE") ? QStringLiteral("prefer")
                                                                 : qEnvironmentVariable("PGSSLMODE");
    if (mode != QLatin1String("disable")) {
        const QString rootCert = c.sslRootCert.isEmpty()
                                     ? driverPath("PGSSLROOTCERT", driverFolder + QStringLiteral("root.crt"))
                                     : whole(c.sslRootCert);
        if (rootCert != QLatin1String("system"))
            hold(rootCert, QStringLiteral("root certificate file"),
                 QStringLiteral("have the client trust a server of theirs, which would be sent the password"));
        const QString cert = driverPath("PGSSLCERT", driverFolder + QStringLiteral("postgresql.crt"));
        hold(cert, QStringLiteral("client certificate file"),
             QStringLiteral("change the certificate the client shows the server"));
        if (QFileInfo::exists(cert))
            hold(driverPath("PGSSLKEY", driverFolder + QStringLiteral("postgresql.key")),
                 QStringLiteral("client key file"), QStringLiteral("change the key the client signs in with"));
    }
    if (c.password.isEmpty() && c.passwordFile.isEmpty() && qEnvironmentVariableIsEmpty("PGPASSWORD"))
        hold(driverPath("PGPASSFILE", QDir::homePath() + QStringLiteral("/.pgpass")),
             QStringLiteral("driver's password file"),
             QStringLiteral("change the password the client sends"));
    return problems;
}

DbConfig DbConfig::fromEnvironment(const CommandLine &commandLine)
{
    // Every path of the client's own starts from the home folder: without
    // one, Qt would take / for it and set up new databases there.
    if (const QString problem = homeFolderProblem(); !problem.isEmpty())
        throw DbError(problem);
    DbConfig c;
    c.dataDir = defaultDataDir();
    QStringList problems;

    // The settings file, and no other: every key in it is one the client
    // reads, written as the client reads it; anything else would be passed
    // over, and the workstation would start on its own database.
    const QString fileName = shownPath(settingsFile());
    const SettingsFile file = readSettingsFile(settingsFile(), fileName);
    problems << file.problems;

    // The environment: a variable of the client's that is not one of its
    // settings would be passed over the same way. An empty one is unset.
    const auto env = QProcessEnvironment::systemEnvironment();
    QStringList environmentNames = settingNames(&Setting::environment);
    environmentNames << QStringLiteral("OSTREVANIC_DB_PASSWORD");
    for (const QString &name : env.keys()) {
        if (environmentNames.contains(name) || env.value(name).isEmpty())
            continue;
        const auto same = std::find_if(environmentNames.cbegin(), environmentNames.cend(), [&](const QString &known) {
            return known.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (same != environmentNames.cend())
            problems << QStringLiteral("The variable %1 in the environment differs from %2 only in case: write %2.")
                            .arg(printable(name), *same);
        else if (name.startsWith(QLatin1String("OSTREVANIC_DB_"), Qt::CaseInsensitive) && mayHoldSecret(name))
            problems << QStringLiteral("A variable in the environment whose name begins with OSTREVANIC_DB_ (not shown: "
                                       "it %1) is not a setting of the client.")
                            .arg((hideInMessages(name), mayHoldSecretReason()));
        else if (name.startsWith(QLatin1String("OSTREVANIC_DB_"), Qt::CaseInsensitive))
            problems << QStringLiteral("The variable %1 in the environment is not a setting of the client%2.")
                            .arg(printable(name), meantText(name, environmentNames));
    }

    // In rising order of precedence.
    SourceValues sources[3];
    for (int k = 0; k < kSettingCount; ++k) {
        sources[0].values[k] = file.values[k];
        sources[1].values[k] = environmentText(kSettings[k].environment);
        sources[2].values[k] = commandLine.value(QLatin1String(kSettings[k].option));
    }
    // Every value that is not shown where it is named is not shown in the
    // driver's or the server's words either (a user's name quoted whole by
    // "password authentication failed for user ..."), as written and as
    // made whole.
    auto hideSecrets = [&] {
        for (int k = 0; k < kSettingCount; ++k)
            for (const QString &value : {file.written[k], sources[0].values[k], sources[1].values[k], sources[2].values[k]})
                if (mayHoldSecret(value) && !(k == kTimeZone && zones::isOffset(value.trimmed())))
                    hideInMessages(value);
    };
    hideSecrets();
    // A path in the environment starts from the home folder as in the
    // settings file: a shell does not make "~/" whole after "=", nor does a
    // desktop file or a service unit. (The command line's are made whole as
    // it is read.) A connection string pasted where a path belongs, there
    // or on the command line, would be taken for a relative path: a data
    // folder made with its name under the working folder, while the
    // clinic's server was meant.
    for (int source : {1, 2}) {
        for (int k = 0; k < kSettingCount; ++k) {
            QString &value = sources[source].values[k];
            if (!isPath(k) || value.isEmpty())
                continue;
            if (readsAsConnectionString(value)) {
                problems << QStringLiteral("The %1 %2 %3 %4")
                                .arg(source == 1 ? QStringLiteral("variable") : QStringLiteral("option"),
                                     source == 1 ? settingAsWritten(QLatin1String(kSettings[k].environment), value)
                                                 : settingAsWritten(QLatin1String(kSettings[k].option), value),
                                     source == 1 ? QStringLiteral("in the environment") : QStringLiteral("on the command line"),
                                     connectionStringRefused(k));
                value.clear();
                continue;
            }
            if (source != 1)
                continue;
            const QString name = QLatin1String(kSettings[k].environment);
            const QString named = mayHoldSecret(value) ? settingAsWritten(name, value) : name + QLatin1Char('=') + quotedPath(value);
            if (const QString problem = pathTextProblem(value); !problem.isEmpty()) {
                problems << QStringLiteral("The variable %1 in the environment %2").arg(named, problem);
                value.clear();
            } else if (const auto path = pathFromHome(value)) {
                value = *path;
            } else {
                problems << QStringLiteral("The variable %1 in the environment %2").arg(named, pathFromHomeRefused());
                value.clear();
            }
        }
    }
    hideSecrets();
    // A time zone written as an offset ("UTC+08:00") holds a ":" and no
    // secret: it is shown, and quoted in the advice that follows.
    auto namedAs = [](SettingKey k, const QString &name, const QString &v, const QString &joint) {
        if (k == kTimeZone && zones::isOffset(v.trimmed()))
            return printable(name) + joint + printable(v);
        return settingAsWritten(name, v, joint);
    };
    sources[0].named = [fileName, &file, namedAs](SettingKey k, const QString &) {
        return QStringLiteral("%1 in the [database] group of %2 (line %3)")
            .arg(namedAs(k, QLatin1String(kSettings[k].file), file.written[k], QStringLiteral("=")), fileName,
                 QString::number(file.line[k]));
    };
    sources[1].named = [namedAs](SettingKey k, const QString &v) {
        return QStringLiteral("%1 in the environment")
            .arg(namedAs(k, QLatin1String(kSettings[k].environment), v, QStringLiteral("=")));
    };
    sources[2].named = [namedAs](SettingKey k, const QString &v) {
        return QStringLiteral("%1 on the command line").arg(namedAs(k, QLatin1String(kSettings[k].option), v, QStringLiteral(" ")));
    };

    QString dataNamedBy;  // the setting that named the data folder; empty: the default
    QString backendSetBy;  // the setting that chose the backend; empty: the default
    QStringList serverSettings;  // the server's settings given, as a message names them
    for (const SourceValues &s : sources) {
        const QString *v = s.values;
        if (!v[kBackend].isEmpty()) {
            if (const auto backend = backendNamed(v[kBackend])) {
                c.backend = *backend;
                backendSetBy = s.named(kBackend, v[kBackend]);
            } else {
                problems << QStringLiteral("The setting %1 is not a database backend: use sqlite (the embedded "
                                           "database of this workstation) or postgres (a PostgreSQL server).")
                                .arg(s.named(kBackend, v[kBackend]));
            }
        } else if (!v[kHost].isEmpty()) {
            // A server named without a backend is the backend.
            c.backend = Backend::Postgres;
            backendSetBy = s.named(kHost, v[kHost]);
        }
        if (!v[kData].isEmpty()) {
            c.dataDir = v[kData];
            c.dataDirNamed = true;
            dataNamedBy = s.named(kData, v[kData]);
        }
        // A connection string pasted into one setting ("host=db port=5432
        // password=...") would be taken whole as the server's name, and
        // printed with every message of the link. A database's name may
        // hold a blank (in double quotes in the file), not a "=".
        for (const SettingKey k : {kHost, kName}) {
            static const QRegularExpression hostApart(QStringLiteral("[\\s=\\p{Cc}\\p{Cf}]"),
                                                      QRegularExpression::UseUnicodePropertiesOption);
            static const QRegularExpression nameApart(QStringLiteral("[=\\p{Cc}\\p{Cf}]"),
                                                      QRegularExpression::UseUnicodePropertiesOption);
            if (!v[k].isEmpty() && v[k].contains(k == kHost ? hostApart : nameApart))
                problems << QStringLiteral("The setting %1 holds %2, which no %3 holds (a connection string pasted into "
                                           "one setting?): give the %3 alone, the port, name and user as settings of "
                                           "their own, and the password in a password file.")
                                .arg(s.named(k, v[k]),
                                     k == kHost ? QStringLiteral("a blank, a \"=\" or a control character")
                                                : QStringLiteral("a \"=\" or a control character"),
                                     k == kHost ? QStringLiteral("server's name or address") : QStringLiteral("database's name"));
        }
        if (!v[kHost].isEmpty())
            c.host = v[kHost];
        if (!v[kPort].isEmpty()) {
            bool number = false;
            const int port = v[kPort].trimmed().toInt(&number);
            if (number && port >= 1 && port <= 65535)
                c.port = port;
            else
                problems << QStringLiteral("The setting %1 is not a port number: use a whole number from 1 to 65535.")
                                .arg(s.named(kPort, v[kPort]));
        }
        if (!v[kName].isEmpty())
            c.database = v[kName];
        if (!v[kUser].isEmpty())
            c.user = v[kUser];
        if (!v[kPasswordFile].isEmpty())
            c.passwordFile = v[kPasswordFile];
        if (!v[kSslMode].isEmpty())
            c.sslMode = v[kSslMode].trimmed();
        if (!v[kSslRootCert].isEmpty())
            c.sslRootCert = v[kSslRootCert];
        if (!v[kTimeZone].isEmpty()) {
            const QString zone = v[kTimeZone].trimmed();
            const QString problem = zones::problemOf(zone);
            if (problem.isEmpty())
                c.timeZone = zone;
            else
                problems << QStringLiteral("The setting %1 %2").arg(s.named(kTimeZone, v[kTimeZone]), problem);
        }
        for (const SettingKey k : kServerSettings)
            if (!v[k].isEmpty())
                serverSettings << s.named(k, v[k]);
    }
    // A server's settings beside the embedded database would be lost
    // without a word, and the workstation would work apart from the rest.
    if (c.backend == Backend::Sqlite && !serverSettings.isEmpty() && problems.isEmpty())
        problems << QStringLiteral("Settings of a PostgreSQL server were given (%1), but the database backend is sqlite (%2): "
                                   "use backend postgres for the server, or remove the server's settings to work on the "
                                   "embedded database.")
                        .arg(serverSettings.join(QStringLiteral("; ")),
                             backendSetBy.isEmpty() ? QStringLiteral("as none was set") : QStringLiteral("set by ") + backendSetBy);
    // A data folder the user names is made where its folder stands, as
    // mkdir makes it: a name mistyped or pasted wrong would otherwise set
    // up new databases in a tree of folders nobody meant.
    if (c.backend == Backend::Sqlite && !dataNamedBy.isEmpty() && problems.isEmpty())
        if (const QString problem = dataFolderParentProblem(c.dataDir); !problem.isEmpty())
            problems << QStringLiteral("The setting %1 names the data folder %2").arg(dataNamedBy, problem);
    if (!problems.isEmpty())
        throw DbError(problems.join(QLatin1Char('\n')));

    if (c.database.isEmpty())
        c.database = QStringLiteral("ostrevanic");
    c.resolvePassword();
    if (c.backend == Backend::Postgres)
        if (const QStringList untrusted = serverFileProblems(c); !untrusted.isEmpty())
            throw DbError(untrusted.join(QLatin1Char('\n')));
    return c;
}

DbConfig DbConfig::fromConnectionString(const QString &text)
{
    DbConfig c;
    c.backend = Backend::Postgres;
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed();
        const QString value = part.mid(eq + 1).trimmed();
        if (key == QLatin1String("host"))
            c.host = value;
        else if (key == QLatin1String("port"))
            c.port = value.toInt();
        else if (key == QLatin1String("dbname"))
            c.database = value;
        else if (key == QLatin1String("user"))
            c.user = value;
        else if (key == QLatin1String("password"))
            c.password = value;
        else if (key == QLatin1String("sslmode"))
            c.sslMode = value;
        else if (key == QLatin1String("sslrootcert"))
            c.sslRootCert = value;
    }
    c.resolvePassword();
    return c;
}

// The password a password file holds: its one line, a single line end
// after it allowed. A file larger than any password (it is not the file
// meant, and hashing it would keep the start busy for minutes), an empty
// one, one that is no plain file or that the group or others may use (as
// libpq treats its own password file) is refused by name; no more than
// the limit and a byte is read.
static QString passwordFromFile(const QString &path, QString *problem)
{
    constexpr int kPasswordFileLimit = DbConfig::kPasswordFileLimit;
    // A path that may hold a secret is not shown (nor in the driver's words
    // that follow: hideInMessages).
    const bool hidden = mayHoldSecret(path);
    if (hidden)
        hideInMessages(path);
    const QString shown = hidden ? QStringLiteral("(its name not shown: it %1)").arg(mayHoldSecretReason())
                                 : printable(QDir::toNativeSeparators(path));
    // Held to the settings file's rule before anything is opened.
    const PlainFile there = lookAtPlainFile(path);
    QStringList problems;
    if (!there.missing)
        problems << trustProblems(path, TrustedPath::passwordFile());
    if (!there.problem.isEmpty())
        problems << QStringLiteral("The password file %1 %2.").arg(shown, there.problem);
    if (!problems.isEmpty()) {
        *problem = problems.join(QLatin1Char('\n'));
        return {};
    }
    const PlainFile file = readPlainFile(path, kPasswordFileLimit);
    if (!file.problem.isEmpty()) {
        *problem = QStringLiteral("The password file %1 %2.").arg(shown, file.problem);
        return {};
    }
    if ((file.mode & (S_IRWXG | S_IRWXO)) != 0) {
        // Only its owner (or root) can narrow it: a colleague's file is
        // theirs to mend, and the user keeps a password file of their own.
        const uid_t self = ::geteuid();
        const QString mend =
            file.info.st_uid == self || self == 0
                ? QStringLiteral("Make it readable by its owner only (chmod 600 %1).")
                      .arg(hidden ? QStringLiteral("FILE") : printable(shellWord(QDir::toNativeSeparators(path))))
                : QStringLiteral("It belongs to the user %1, who alone can make it readable by its owner only: keep the "
                                 "password in a file of your own, readable by you alone (chmod 600), and name that one.")
                      .arg(userName(file.info.st_uid));
        *problem = QStringLiteral("The password file %1 may be read by other users (permissions %2). %3")
                       .arg(shown, modeText(file.mode), mend);
        return {};
    }
    if (file.content.size() > kPasswordFileLimit) {
        *problem = QStringLiteral("The password file %1 is larger than any password: it holds %2, where a password "
                                  "file holds one line of at most %3 bytes. Name the file that holds the password alone.")
                       .arg(shown,
                            file.size > kPasswordFileLimit ? QStringLiteral("%1 bytes").arg(file.size)
                                                           : QStringLiteral("more than %1 bytes").arg(kPasswordFileLimit))
                       .arg(kPasswordFileLimit);
        return {};
    }
    QByteArray line = file.content;
    if (line.endsWith('\n'))
        line.chop(line.endsWith("\r\n") ? 2 : 1);
    if (line.contains('\n') || line.contains('\r')) {
        *problem = QStringLiteral("The password file %1 holds more than one line: it holds the password alone, on "
                                  "one line.")
                       .arg(shown);
        return {};
    }
    const QString password = QString::fromUtf8(line).trimmed();
    if (password.isEmpty())
        *problem = QStringLiteral("The password file %1 is empty: it holds the password, on one line.").arg(shown);
    return password;
}

void DbConfig::resolvePassword()
{
    if (!password.isEmpty())
        return;
    const auto env = QProcessEnvironment::systemEnvironment();
    password = env.value(QStringLiteral("OSTREVANIC_DB_PASSWORD"));
    if (!password.isEmpty())
        return;
    if (!passwordFile.isEmpty())
        password = passwordFromFile(passwordFile, &passwordFileProblem);
}

QString DbConfig::postgresOptions() const
{
    // The session's settings travel in the connection itself: a later SET
    // would be lost when the connection is opened again, and a second
    // connection would have sent the password before the link's settings
    // applied. Kept statements are planned for the values of each run (a
    // common prefix and a rare one want different plans); the short
    // searches gain nothing from JIT compiling and lose its start-up time,
    // nor from parallel workers: every statement of the client reads a
    // list of at most 1,001 rows, a key's rows or a save's, which one
    // process reads sooner than it can start helpers on a busy server (a
    // plan that would read a table whole is a fault of the statement, and
    // tst_searchplans looks for one). The server's other users, and its
    // own index builds, keep their parallel workers.
    // The server's notices ("... does not exist, skipping" of the schema's
    // upgrade) are not for the user: only warnings and errors come back.
    QStringList options{QStringLiteral("connect_timeout=10"),
                        QStringLiteral("options='-c plan_cache_mode=force_custom_plan -c jit=off "
                                       "-c max_parallel_workers_per_gather=0 -c client_min_messages=warning'")};
    if (!sslMode.isEmpty()) {
        static const QStringList modes{QStringLiteral("disable"), QStringLiteral("allow"),     QStringLiteral("prefer"),
                                       QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
        if (!modes.contains(sslMode))
            throw DbError(QStringLiteral("Unknown %1: use one of %2.")
                              .arg(settingAsWritten(QStringLiteral("sslmode"), sslMode, QStringLiteral(" ")),
                                   modes.join(QStringLiteral(", "))));
        options << QStringLiteral("sslmode=") + sslMode;
    }
    if (!sslRootCert.isEmpty()) {
        // The driver joins the options with blanks for libpq: a value is
        // quoted, and ";" (its own separator) cannot be passed at all.
        if (sslRootCert.contains(QLatin1Char(';')))
            throw DbError(QStringLiteral("The root certificate's path (sslrootcert) may not hold \";\"."));
        QString quoted = sslRootCert;
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
        options << QStringLiteral("sslrootcert='%1'").arg(quoted);
    }
    return options.join(QLatin1Char(';'));
}

QString DbConfig::describe() const
{
    if (backend == Backend::Sqlite)
        return QStringLiteral("embedded database in %1").arg(QDir::toNativeSeparators(dataDir));
    QString text = QStringLiteral("PostgreSQL database %1 on %2:%3 as %4").arg(shownValue(database), shownHost()).arg(port).arg(shownUser());
    if (!sslMode.isEmpty())
        text += QStringLiteral(", sslmode=") + shownValue(sslMode);
    return text;
}

// Shown on standard error and in a box: a value that may hold a secret
// is not, nor in any text after it.
QString DbConfig::shownValue(const QString &value)
{
    if (!mayHoldSecret(value))
        return printable(value);
    hideInMessages(value);
    return notShownWords();
}

QString DbConfig::shownHost() const
{
    return shownValue(host);
}

QString DbConfig::shownUser() const
{
    // Without a user libpq logs in as the system user's name.
    if (user.isEmpty())
        return QStringLiteral("%1 (no user was given: the system user's name)").arg(userName(::geteuid()));
    return shownValue(user);
}

}  // namespace platform
