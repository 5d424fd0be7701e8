#include "platform/DbConfig.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <sys/stat.h>

#include "platform/Recordset.h"

namespace platform {

QString DbConfig::defaultDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/data");
}

static QString argumentValue(const QStringList &arguments, const QString &name)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == name && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (a.startsWith(name + QLatin1Char('=')))
            return a.mid(name.size() + 1);
    }
    return {};
}

DbConfig DbConfig::fromEnvironment(const QStringList &arguments)
{
    DbConfig c;
    c.dataDir = defaultDataDir();

    QSettings file(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ZORVIK"), QStringLiteral("ostrevanic"));
    file.beginGroup(QStringLiteral("database"));
    auto applySsl = [&c](const QString &mode, const QString &rootCert) {
        if (!mode.isEmpty())
            c.sslMode = mode.trimmed();
        if (!rootCert.isEmpty())
            c.sslRootCert = rootCert;
    };
    auto apply = [&c](const QString &backend, const QString &dir, const QString &host, const QString &port,
                      const QString &name, const QString &user, const QString &pwFile) {
        if (!backend.isEmpty())
            c.backend = backend.compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0
                                || backend.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0
                            ? Backend::Postgres
                            : Backend::Sqlite;
        if (!dir.isEmpty())
            c.dataDir = dir;
        if (!host.isEmpty()) {
            c.host = host;
            if (backend.isEmpty())
                c.backend = Backend::Postgres;
        }
        if (!port.isEmpty())
            c.port = port.toInt();
        if (!name.isEmpty())
            c.database = name;
        if (!user.isEmpty())
            c.user = user;
        if (!pwFile.isEmpty())
            c.passwordFile = pwFile;
    };
    apply(file.value(QStringLiteral("backend")).toString(), file.value(QStringLiteral("data")).toString(),
          file.value(QStringLiteral("host")).toString(), file.value(QStringLiteral("port")).toString(),
          file.value(QStringLiteral("name")).toString(), file.value(QStringLiteral("user")).toString(),
          file.value(QStringLiteral("passwordFile")).toString());
    applySsl(file.value(QStringLiteral("sslmode")).toString(), file.value(QStringLiteral("sslrootcert")).toString());
    file.endGroup();

    const auto env = QProcessEnvironment::systemEnvironment();
    apply(env.value(QStringLiteral("OSTREVANIC_DB_BACKEND")), env.value(QStringLiteral("OSTREVANIC_DATA")),
          env.value(QStringLiteral("OSTREVANIC_DB_HOST")), env.value(QStringLiteral("OSTREVANIC_DB_PORT")),
          env.value(QStringLiteral("OSTREVANIC_DB_NAME")), env.value(QStringLiteral("OSTREVANIC_DB_USER")),
          env.value(QStringLiteral("OSTREVANIC_DB_PASSWORD_FILE")));
    applySsl(env.value(QStringLiteral("OSTREVANIC_DB_SSLMODE")), env.value(QStringLiteral("OSTREVANIC_DB_SSLROOTCERT")));

    apply(argumentValue(arguments, QStringLiteral("--db-backend")), argumentValue(arguments, QStringLiteral("--data")),
          argumentValue(arguments, QStringLiteral("--db-host")), argumentValue(arguments, QStringLiteral("--db-port")),
          argumentValue(arguments, QStringLiteral("--db-name")), argumentValue(arguments, QStringLiteral("--db-user")),
          argumentValue(arguments, QStringLiteral("--db-password-file")));
    applySsl(argumentValue(arguments, QStringLiteral("--db-sslmode")), argumentValue(arguments, QStringLiteral("--db-sslrootcert")));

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
        QFile f(passwordFile);
        if (f.open(QIODevice::ReadOnly))
            password = QString::fromUtf8(f.readLine()).trimmed();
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
