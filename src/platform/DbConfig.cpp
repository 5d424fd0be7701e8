#include "platform/DbConfig.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <functional>
#include <optional>
#include <sys/stat.h>

#include "platform/CommandLine.h"
#include "platform/Recordset.h"

namespace platform {

QString DbConfig::defaultDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/data");
}

namespace {

// The settings of the database link and how each source names them: the
// settings file's [database] group, the environment, the command line.
struct Setting {
    const char *file;
    const char *environment;
    const char *option;
};
enum SettingKey { kBackend, kData, kHost, kPort, kName, kUser, kPasswordFile, kSslMode, kSslRootCert, kSettingCount };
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
};
// The settings that only a server link uses.
constexpr SettingKey kServerSettings[] = {kHost, kPort, kName, kUser, kPasswordFile, kSslMode, kSslRootCert};

// How a message names the settings file: the home folder as "~", as the
// user knows the path.
QString shownPath(const QString &path)
{
    const QString home = QDir::homePath();
    QString shown = path;
    if (!home.isEmpty() && home != QLatin1String("/") && path.startsWith(home + QLatin1Char('/')))
        shown = QStringLiteral("~") + path.mid(home.size());
    return QDir::toNativeSeparators(shown);
}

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

// The lines of the settings file that the settings reader passes over
// without a word: neither a [group], a key=value, a comment nor empty.
QStringList linesPassedOver(const QString &path, const QString &shown)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList problems;
    bool continued = false;  // a value continued from the line before ("\" at its end)
    int number = 0;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        ++number;
        const bool wasContinued = continued;
        continued = line.endsWith(QLatin1Char('\\'));
        if (wasContinued || line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))
            || line.startsWith(QLatin1Char('[')) || line.contains(QLatin1Char('=')))
            continue;
        problems << QStringLiteral("Line %1 of the settings file %2, \"%3\", is neither a [group] nor a key=value line.")
                        .arg(number)
                        .arg(shown, line);
    }
    return problems;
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

DbConfig DbConfig::fromEnvironment(const CommandLine &commandLine)
{
    DbConfig c;
    c.dataDir = defaultDataDir();
    QStringList problems;

    // The settings file: every key in it is one the client reads, written as
    // the client reads it; anything else would be passed over, and the
    // workstation would start on its own database.
    QSettings file(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ZORVIK"), QStringLiteral("ostrevanic"));
    const QString fileName = shownPath(file.fileName());
    const QString group = QStringLiteral("database");
    const QStringList fileKeys = settingNames(&Setting::file);
    if (file.status() == QSettings::AccessError)
        problems << QStringLiteral("The settings file %1 cannot be read.").arg(fileName);
    else if (file.status() == QSettings::FormatError)
        problems << QStringLiteral("The settings file %1 is not in the settings format (a [group] line not closed "
                                   "with \"]\"?).").arg(fileName);
    problems << linesPassedOver(file.fileName(), fileName);
    QStringList otherGroups;
    for (const QString &key : file.allKeys()) {
        const int slash = key.indexOf(QLatin1Char('/'));
        const QString keyGroup = slash < 0 ? QString() : key.left(slash);
        const QString name = key.mid(slash + 1);
        if (keyGroup == group) {
            if (fileKeys.contains(name))
                continue;
            if (const QString meant = likelyMeant(name, fileKeys); !meant.isEmpty() && meant.compare(name, Qt::CaseInsensitive) == 0)
                problems << QStringLiteral("The key %1 in the [database] group of %2 differs from %3 only in case: write %3.")
                                .arg(name, fileName, meant);
            else
                problems << QStringLiteral("The key %1 in the [database] group of %2 is not a setting of the client%3; its "
                                           "settings are %4.")
                                .arg(name, fileName, meantText(name, fileKeys), fileKeys.join(QStringLiteral(", ")));
        } else if (!otherGroups.contains(keyGroup)) {
            otherGroups << keyGroup;
        }
    }
    for (const QString &other : otherGroups) {
        if (other.compare(group, Qt::CaseInsensitive) == 0)
            problems << QStringLiteral("The group [%1] of %2 differs from [database] only in case: the client reads "
                                       "[database] alone; write it so.")
                            .arg(other, fileName);
        else if (other.isEmpty())
            problems << QStringLiteral("The settings file %1 holds settings before its first [group] line or in [General]: "
                                       "the client reads them from its [database] group alone.")
                            .arg(fileName);
        else
            problems << QStringLiteral("The group [%1] of %2 is not one the client reads: its settings belong in the "
                                       "[database] group.")
                            .arg(other, fileName);
    }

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
            problems << QStringLiteral("The variable %1 in the environment differs from %2 only in case: write %2.").arg(name, *same);
        else if (name.startsWith(QLatin1String("OSTREVANIC_DB_"), Qt::CaseInsensitive))
            problems << QStringLiteral("The variable %1 in the environment is not a setting of the client%2.")
                            .arg(name, meantText(name, environmentNames));
    }

    // In rising order of precedence. A value the settings file reads as a
    // list (it holds a comma) or that is empty is no setting's value.
    SourceValues sources[3];
    file.beginGroup(group);
    for (int k = 0; k < kSettingCount; ++k) {
        const QString key = QLatin1String(kSettings[k].file);
        if (file.contains(key)) {
            const QVariant value = file.value(key);
            if (value.typeId() == QMetaType::QStringList)
                problems << QStringLiteral("The setting %1 in the [database] group of %2 holds a comma, which makes it a "
                                           "list of %3 values (\"%4\"): give one value; a comma that belongs to the value "
                                           "goes inside double quotes (%1=\"...\").")
                                .arg(key, fileName)
                                .arg(value.toStringList().size())
                                .arg(value.toStringList().join(QStringLiteral("\", \"")));
            else if (value.toString().isEmpty())
                problems << QStringLiteral("The setting %1 in the [database] group of %2 has no value (%1=): give it one, "
                                           "or remove the line.")
                                .arg(key, fileName);
            else
                sources[0].values[k] = value.toString();
        }
        sources[1].values[k] = env.value(QLatin1String(kSettings[k].environment));
        sources[2].values[k] = commandLine.value(QLatin1String(kSettings[k].option));
    }
    file.endGroup();
    sources[0].named = [fileName](SettingKey k, const QString &v) {
        return QStringLiteral("%1=%2 in the [database] group of %3").arg(QLatin1String(kSettings[k].file), v, fileName);
    };
    sources[1].named = [](SettingKey k, const QString &v) {
        return QStringLiteral("%1=%2 in the environment").arg(QLatin1String(kSettings[k].environment), v);
    };
    sources[2].named = [](SettingKey k, const QString &v) {
        return QStringLiteral("%1 %2 on the command line").arg(QLatin1String(kSettings[k].option), v);
    };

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
        if (!v[kData].isEmpty())
            c.dataDir = v[kData];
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
    if (!problems.isEmpty())
        throw DbError(problems.join(QLatin1Char('\n')));

    if (c.database.isEmpty())
        c.database = QStringLiteral("ostrevanic");
    c.resolvePassword();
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
// meant, and hashing it would keep the start busy for minutes) or holding
// more lines is refused by name; no more than that is read.
static QString passwordFromFile(QFile &f, QString *problem)
{
    constexpr int kPasswordFileLimit = DbConfig::kPasswordFileLimit;
    const QByteArray content = f.read(kPasswordFileLimit + 1);
    const QString shown = QDir::toNativeSeparators(f.fileName());
    if (content.size() > kPasswordFileLimit || f.size() > kPasswordFileLimit) {
        *problem = QStringLiteral("The password file %1 is larger than any password: it holds %2, where a password "
                                  "file holds one line of at most %3 bytes. Name the file that holds the password alone.")
                       .arg(shown,
                            f.size() > kPasswordFileLimit ? QStringLiteral("%1 bytes").arg(f.size())
                                                          : QStringLiteral("more than %1 bytes").arg(kPasswordFileLimit))
                       .arg(kPasswordFileLimit);
        return {};
    }
    QByteArray line = content;
    if (line.endsWith('\n'))
        line.chop(line.endsWith("\r\n") ? 2 : 1);
    if (line.contains('\n') || line.contains('\r')) {
        *problem = QStringLiteral("The password file %1 holds more than one line: it holds the password alone, on "
                                  "one line.")
                       .arg(shown);
        return {};
    }
    return QString::fromUtf8(line).trimmed();
}

void DbConfig::resolvePassword()
{
    if (!password.isEmpty())
        return;
    const auto env = QProcessEnvironment::systemEnvironment();
    password = env.value(QStringLiteral("OSTREVANIC_DB_PASSWORD"));
    if (!password.isEmpty())
        return;
    if (!passwordFile.isEmpty()) {
        // As libpq treats its own password file: one that the group or
        // others may read, or write, is not trusted with the password.
        struct stat info {};
        const QByteArray path = QFile::encodeName(passwordFile);
        if (::stat(path.constData(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
            passwordFileProblem = QStringLiteral("The password file %1 may be read by other users (permissions %2). "
                                                 "Make it readable by its owner only (chmod 600 %1).")
                                      .arg(QDir::toNativeSeparators(passwordFile))
                                      .arg(info.st_mode & 0777, 4, 8, QLatin1Char('0'));
            return;
        }
        // A file that is not there is said, not taken for an empty password.
        QFile f(passwordFile);
        if (!f.exists())
            passwordFileProblem = QStringLiteral("The password file %1 does not exist.").arg(QDir::toNativeSeparators(passwordFile));
        else if (!f.open(QIODevice::ReadOnly))
            passwordFileProblem = QStringLiteral("The password file %1 cannot be read: %2.")
                                      .arg(QDir::toNativeSeparators(passwordFile), f.errorString());
        else
            password = passwordFromFile(f, &passwordFileProblem);
    }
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
            throw DbError(QStringLiteral("Unknown sslmode \"%1\": use one of %2.").arg(sslMode, modes.join(QStringLiteral(", "))));
        options << QStringLiteral("sslmode=") + sslMode;
    }
    if (!sslRootCert.isEmpty()) {
        // The driver joins the options with blanks for libpq: a value is
        // quoted, and ";" (its own separator) cannot be passed at all.
        if (sslRootCert.contains(QLatin1Char(';')))
            throw DbError(QStringLiteral("The root certificate's path may not hold \";\": %1").arg(sslRootCert));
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
    QString text = QStringLiteral("PostgreSQL database %1 on %2:%3 as %4").arg(database, host).arg(port).arg(user);
    if (!sslMode.isEmpty())
        text += QStringLiteral(", sslmode=") + sslMode;
    return text;
}

}  // namespace platform
