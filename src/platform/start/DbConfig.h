#pragma once

#include <QString>
#include <QStringList>

namespace platform {

class CommandLine;

// Where the client's databases live. The embedded default keeps one SQLite
// file per database in a data folder; a clinic with several workstations
// points every one of them at one PostgreSQL server instead.
struct DbConfig {
    enum class Backend { Sqlite, Postgres };
    Backend backend = Backend::Sqlite;

    QString dataDir;  // SQLite: the folder holding the database files
    // The data folder was named (--data, OSTREVANIC_DATA, data= in the
    // settings file), not the default: it is made where its folder stands,
    // as mkdir makes it (dataFolderParentProblem).
    bool dataDirNamed = false;

    QString host;  // PostgreSQL
    int port = 5432;
    QString database;
    QString user;
    QString password;  // never read from the settings file; see resolvePassword()
    QString passwordFile;
    // Why the password file was not read (it is missing, cannot be read,
    // may be read by other users, is no plain file, or holds more or less
    // than a password); the connection is then refused with this text.
    QString passwordFileProblem;
    // The encryption of the server link, as libpq takes it: sslmode
    // (disable, allow, prefer, require, verify-ca, verify-full; empty: the
    // driver's default) and the root certificate the server's is checked
    // against.
    QString sslMode;
    QString sslRootCert;
    // The clinic's time zone (an IANA name, "Asia/Manila"), when the site
    // names one: the client's clock and, on a server, the session's. Empty:
    // the workstation's own zone.
    QString timeZone;

    // The per-user data folder of the embedded default.
    static QString defaultDataDir();
    // The settings file, the only one the client reads its database
    // settings from: ZORVIK/ostrevanic.ini in the user's configuration
    // folder ($XDG_CONFIG_HOME, else ~/.config).
    static QString settingsFile();
    // Why the home folder (HOME) cannot be used: it is not set, holds bytes
    // that are not UTF-8 or a blank at either end, is not a whole path,
    // does not exist or is no folder. Empty when it can.
    static QString homeFolderProblem();
    // A relative XDG_CONFIG_HOME or XDG_DATA_HOME names no folder (the XDG
    // rules say to ignore it): it would be taken from the folder the client
    // is started in. Unsets it, so that every file of the client is found
    // where it is without one; called once at start.
    static void ignoreRelativeXdgFolders();

    // Refuses a home folder that cannot be used (homeFolderProblem) before
    // anything else, and a path from the environment or the command line
    // with a blank at either end or bytes that are not UTF-8
    // (pathTextProblem). Builds the configuration from, in rising order of precedence: the
    // settings file's [database] group, the environment (OSTREVANIC_DATA,
    // OSTREVANIC_DB_* and OSTREVANIC_DB_PASSWORD / _PASSWORD_FILE) and the
    // command line (--data, --db-host, --db-port, --db-name, --db-user,
    // --db-password-file, --db-sslmode, --db-sslrootcert, --db-timezone; in
    // the settings file sslmode, sslrootcert and timezone, in the
    // environment OSTREVANIC_DB_SSLMODE, OSTREVANIC_DB_SSLROOTCERT and
    // OSTREVANIC_DB_TIMEZONE). The backend is sqlite or postgres (also
    // postgresql, any case); a host without a backend in the same place
    // means postgres. Throws a DbError naming each setting as written, where
    // it came from (the settings file's line), its value and what it may be,
    // when: the settings file cannot be read (a link that leads nowhere, no
    // plain file), it or a folder it is reached through (up from the home
    // folder, a link's too) belongs to another user than the user and root
    // or may be written by another, is saved as UTF-16 or UTF-32, holds a
    // line that is not UTF-8 or holds
    // a NUL byte, a key or group the client does not read (one that differs
    // from its own only in case too: the file is read case-sensitively), a
    // [group] not closed, a line that is no key=value, comment or [group]
    // (not repeated: it may be a password), a key given twice, an unquoted
    // value with a comma or a ";" or a comment after it, an empty one, or a path that is neither
    // whole nor from the home folder ("~/", made whole here, as it is in the
    // environment's paths and the command line's); a path anywhere begins
    // with "~" but not "~/"; the environment holds an OSTREVANIC_DB_
    // variable that is none of the client's, or one of its names in another case; the
    // backend is not one of these; the port is not a number from 1 to
    // 65535; the time zone is none this system knows; or a server's setting (host, port, name, user, password file,
    // sslmode, sslrootcert) is given while the backend is sqlite; or, for
    // a server link, a file the driver would read to decide whom it trusts
    // or what it sends (the root certificate, the client certificate and
    // key, its own password file) is not held to the settings file's rule
    // (platform::trustProblems). Nothing may be opened or created then.
    static DbConfig fromEnvironment(const CommandLine &commandLine);

    // Parses a libpq-style "host=... port=... dbname=... user=... password=..."
    // string (used by the tests to name a server).
    static DbConfig fromConnectionString(const QString &text);

    // Password from the environment or the password file, when not set. A
    // password file that is missing, cannot be read or is no plain file (a
    // link that leads nowhere, a named pipe), that the settings file's rule
    // refuses (another user may change it or a folder on its way: checked
    // before it is opened), that others than its owner may read, that is larger than kPasswordFileLimit, that holds more than one
    // line or no password gives no password (see passwordFileProblem).
    void resolvePassword();
    static constexpr int kPasswordFileLimit = 1024;

    // The driver's connection options for the server link ("key=value;..."):
    // the time-out, the session's settings and the encryption, all in the
    // one connection; a DbError for an sslmode libpq does not know or a path
    // it cannot take.
    QString postgresOptions() const;

    QString describe() const;  // for messages and logs: never shows the password
    // How a message names a value of the link: printable, or "(not shown:
    // it may hold a password)" where it may hold a secret (mayHoldSecret),
    // which is then hidden in every text after it too; the server and the
    // user so (a user not given as the system user's name, which libpq
    // logs in as).
    static QString shownValue(const QString &value);
    QString shownHost() const;
    QString shownUser() const;
};

}  // namespace platform
