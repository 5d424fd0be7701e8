/*
 * Supports the database tests. TestDatabase gives each test a fresh data set, either a SQLite
 * folder in m_dir or a uniquely named PostgreSQL database made through an admin connection, and
 * makes it the current database. When a template folder is named, the first test of each kind
 * publishes its seeded set and later tests copy it. Each copy gets a new installation identity.
 * The free helpers record the statements a callback runs, pick out the counting ones, show query
 * plans, and drop trigger-derived data.
 */
#include "support/TestDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "platform/db/StatementObserver.h"
#include "server/Server.h"

using platform::DbConfig;

static QString pgServer()
{
    // Empty means no PostgreSQL server is given; testBackends then lists SQLite alone.
    return qEnvironmentVariable("OSTREVANIC_TEST_PG");
}

platform::Recordset callWithTexts(platform::Database &db, const char *procedure, const QStringList &args)
{
    QVariantList values;
    for (const QString &a : args)
        values << a;
    return db.call(QString::fromLatin1(procedure), values);
}

QList<RanStatement> statementsRun(const std::function<void()> &run)
{
    QList<RanStatement> ran;
    // The observer holds ran by reference, so it must be removed before returning. Stop's
    // destructor does that even if run throws.
    platform::setStatementObserver([&ran](const QString &sql, const QVariantList &params) { ran.push_back({sql, params}); });
    struct Stop {
        ~Stop() { platform::setStatementObserver({}); }
    } stop;
    run();
    return ran;
}

QList<RanStatement> countsRun(const std::function<void()> &run)
{
    QList<RanStatement> counts;
    for (const RanStatement &s : statementsRun(run))
        if (s.sql.startsWith(QLatin1String("SELECT COUNT(*) FROM (")) || s.sql.startsWith(QLatin1String("SELECT COUNT(*), ")))
            counts << s;
    return counts;
}

QString planOf(platform::Database &db, const RanStatement &statement, bool analyze)
{
    QStringList lines;
    // SQLite takes the parameters bound and gives one plan line per row in its detail column.
    if (db.config().backend == DbConfig::Backend::Sqlite) {
        const platform::Recordset rs = db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, statement.params);
        for (int i = 0; i < rs.recordCount(); ++i)
            lines << rs.textAt(i, QStringLiteral("detail"));
        return lines.join(QLatin1Char('\n'));
    }
    QString sql;
    int next = 0;
    // For PostgreSQL each ? is replaced by its value as a quoted literal, and date-times as
    // TIMESTAMP literals. Example: "WHERE Name = ?" with O'Neil becomes "WHERE Name = 'O''Neil'";
    // numbers are quoted too.
    for (const QChar c : statement.sql) {
        if (c != QLatin1Char('?')) {
            sql += c;
            continue;
        }
        // Past the last parameter, value() gives an invalid QVariant, which turns into ''. The
        // check below then reports the mismatch.
        const QVariant v = statement.params.value(next++);
        if (v.typeId() == QMetaType::QDateTime)
            sql += QStringLiteral("TIMESTAMP '%1'").arg(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        else
            sql += QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
    EXPECT_EQ(next, statement.params.size()) << statement.sql.toStdString();
    // ANALYZE runs the query to give actual row counts; TIMING OFF leaves out per-node timing.
    const platform::Recordset rs =
        db.query((analyze ? QStringLiteral("EXPLAIN (ANALYZE, TIMING OFF) ") : QStringLiteral("EXPLAIN ")) + sql);
    for (int i = 0; i < rs.recordCount(); ++i)
        lines << rs.at(i, 0).toString();
    return lines.join(QLatin1Char('\n'));
}

void dropDerivedData(platform::Database &db, const QString &database, const QString &keyTable)
{
    // Drops the triggers that server::schema lists for that database, matched without regard to
    // case, before the key table itself.
    for (const platform::DatabaseDef &def : server::schema())
        if (def.name.compare(database, Qt::CaseInsensitive) == 0)
            for (const platform::TriggerDef &trigger : def.triggers)
                db.exec(db.dialect().dropTriggerSql(def.name, trigger));
    db.exec(QStringLiteral("DROP TABLE %1.%2").arg(database, keyTable));
    // Prepared statements are dropped so later ones are prepared anew.
    db.forgetPreparedStatements();
}

std::vector<DbConfig::Backend> testBackends()
{
    // SQLite is always tested; PostgreSQL only when a server is given.
    std::vector<DbConfig::Backend> backends{DbConfig::Backend::Sqlite};
    if (!pgServer().isEmpty())
        backends.push_back(DbConfig::Backend::Postgres);
    return backends;
}

std::string backendName(const testing::TestParamInfo<DbConfig::Backend> &info)
{
    // Becomes the suffix of each parameterized test's name.
    return info.param == DbConfig::Backend::Postgres ? "Postgres" : "Sqlite";
}

// Runs one statement on the server's maintenance connection, its values
// bound; whether it returned a row.
static bool adminRun(const QString &sql, const QVariantList &values = {})
{
    // The handle and query live in the inner block, so no copy of the connection is alive when
    // removeDatabase runs.
    const QString name = QStringLiteral("ostrevanic-test-admin");
    bool row = false;
    {
        const DbConfig admin = DbConfig::fromConnectionString(pgServer());
        QSqlDatabase handle = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        handle.setHostName(admin.host);
        handle.setPort(admin.port);
        // With no database in the connection string, it connects to postgres.
        handle.setDatabaseName(admin.database.isEmpty() ? QStringLiteral("postgres") : admin.database);
        handle.setUserName(admin.user);
        handle.setPassword(admin.password);
        if (!handle.open())
            throw platform::DbError(handle.lastError().text());
        QSqlQuery q(handle);
        // A statement with no values runs as it is: the server prepares no
        // CREATE or DROP DATABASE.
        bool ran = false;
        if (values.isEmpty()) {
            ran = q.exec(sql);
        } else {
            ran = q.prepare(sql);
            for (const QVariant &value : values)
                q.addBindValue(value);
            // A failed prepare leaves ran false even when exec is skipped.
            ran = ran && q.exec();
        }
        if (!ran)
            throw platform::DbError(q.lastError().text(), sql);
        // Whether a first row came back; false for statements that return none.
        row = q.next();
        handle.close();
    }
    QSqlDatabase::removeDatabase(name);
    return row;
}

static void adminExec(const QString &sql)
{
    adminRun(sql);
}

// Seeding a set is most of a short test's time. A run of the suite names a
// folder in OSTREVANIC_TEST_TEMPLATES (scripts/test does): the first test of
// each kind seeds its set as usual and keeps a copy there (SQLite: the data
// folder; PostgreSQL: a template database named after the folder), which
// later tests copy instead of seeding. Each copy takes an installation
// identity of its own, as a set seeded anew has.
static QString templateFolder()
{
    return qEnvironmentVariable("OSTREVANIC_TEST_TEMPLATES");
}

static QString templateKind(DbConfig::Backend backend, TestDatabase::DemoDates demoDates)
{
    // Example: PostgreSQL with pinned dates gives "pg_pinned". Dates from today give
    // "sqlite_today" followed by the current yyyyMMdd, so such a template is only reused on the
    // day it was made.
    return QStringLiteral("%1_%2").arg(backend == DbConfig::Backend::Postgres ? QStringLiteral("pg") : QStringLiteral("sqlite"),
                                       demoDates == TestDatabase::DemoDates::Pinned
                                           ? QStringLiteral("pinned")
                                           : QStringLiteral("today%1").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
}

// The template database of a kind on the server: the run's folder named by
// a hash, as a database name is short.
static QString pgTemplateName(const QString &kind)
{
    // The first 10 hex digits of the folder path's SHA-1, giving "ost_tpl_<10 hex>_pg_pinned".
    // Runs with different folders get different templates.
    const QByteArray run = QCryptographicHash::hash(templateFolder().toUtf8(), QCryptographicHash::Sha1).toHex().left(10);
    return QStringLiteral("ost_tpl_%1_%2").arg(QString::fromLatin1(run), kind);
}

static bool pgDatabaseExists(const QString &name)
{
    return adminRun(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name});
}

static QStringList filesOf(const QString &folder)
{
    // Hidden and system files are included; subfolders are not.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

static bool copyFiles(const QString &from, const QString &to)
{
    for (const QString &name : filesOf(from))
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            return false;
    return true;
}

TestDatabase::TestDatabase(DbConfig::Backend backend, DemoDates demoDates)
{
    // A null date is set unless dates are pinned.
    server::setDemoDay(demoDates == DemoDates::Pinned ? kDemoDay : QDate());
    const QString templates = templateFolder();
    const QString kind = templateKind(backend, demoDates);
    bool copied = false;
    if (backend == DbConfig::Backend::Postgres) {
        static QAtomicInt counter;
        m_config = DbConfig::fromConnectionString(pgServer());
        // The process id plus a counter shared by all tests in the process. Example: process 4242
        // makes ost_test_4242_0, then ost_test_4242_1.
        m_pgDatabase = QStringLiteral("ost_test_%1_%2")
                           .arg(QCoreApplication::applicationPid())
                           .arg(counter.fetchAndAddRelaxed(1));
        // Removes a leftover database of the same name.
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_pgDatabase));
        copied = !templates.isEmpty() && pgDatabaseExists(pgTemplateName(kind));
        adminExec(copied ? QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_pgDatabase, pgTemplateName(kind))
                         : QStringLiteral("CREATE DATABASE %1").arg(m_pgDatabase));
        m_config.database = m_pgDatabase;
    } else {
        m_config.backend = DbConfig::Backend::Sqlite;
        m_config.dataDir = m_dir.path();
        const QString folder = QDir(templates).filePath(kind);
        // Counts as copied only if the kind's folder exists and every file copied.
        copied = !templates.isEmpty() && QFileInfo::exists(folder) && copyFiles(folder, m_dir.path());
    }
    if (copied) {
        // A bare connection through platform::Database::open. Every database of the set gets one
        // new InstallationID.
        const std::unique_ptr<platform::Database> raw = platform::Database::open(m_config, server::databaseNames());
        const QString identity = QUuid::createUuid().toString(QUuid::WithoutBraces);
        for (const QString &name : server::databaseNames())
            raw->exec(QStringLiteral("UPDATE %1.tbInstallation SET InstallationID = ?").arg(name), {identity});
    }
    open();
    // Nothing to publish when the set was copied or no template folder is named.
    if (copied || templates.isEmpty())
        return;
    // The first of its kind in the run: kept as the template, published
    // whole (a rename) so that no test copies half of it.
    close();
    if (backend == DbConfig::Backend::Postgres) {
        const QString staging = QStringLiteral("%1_new").arg(m_pgDatabase);
        // Built under a staging name and then renamed, so a template appears complete or not at
        // all. A failed rename means one already exists, and the staging database is dropped.
        adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(staging, m_pgDatabase));
        try {
            adminExec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(staging, pgTemplateName(kind)));
        } catch (const platform::DbError &) {  // another test published it first
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(staging));
        }
    } else {
        // A temporary folder beside the target. setAutoRemove(false) is called only when the
        // rename succeeded; otherwise the folder is removed when staging goes.
        QTemporaryDir staging(QDir(templates).filePath(kind + QStringLiteral("-XXXXXX")));
        if (staging.isValid() && copyFiles(m_dir.path(), staging.path())
            && QDir().rename(staging.path(), QDir(templates).filePath(kind)))
            staging.setAutoRemove(false);
    }
    // Reopened as the test's current database.
    open();
}

TestDatabase::~TestDatabase()
{
    // The connection is closed before the drop. FORCE ends any other sessions, and errors are
    // swallowed because a destructor must not throw.
    close();
    if (!m_pgDatabase.isEmpty()) {
        try {
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgDatabase));
        } catch (const platform::DbError &) {
        }
    }
}

void TestDatabase::open()
{
    m_db = server::openDatabase(m_config);
    platform::setCurrentDatabase(m_db.get());
}

void TestDatabase::close()
{
    // Clears the current database only if it is this one, so a current database the test set
    // elsewhere stays.
    if (m_db && platform::hasCurrentDatabase() && &platform::currentDatabase() == m_db.get())
        platform::setCurrentDatabase(nullptr);
    m_db.reset();
}

std::unique_ptr<platform::Database> TestDatabase::openAnother() const
{
    return platform::Database::open(m_config, server::databaseNames());
}

std::unique_ptr<platform::Database> TestDatabase::holdWriteLock(const QString &table)
{
    // A second connection whose transaction stays open until the returned object ends it or is
    // destroyed.
    std::unique_ptr<platform::Database> other = openAnother();
    other->begin();
    if (m_config.backend == platform::DbConfig::Backend::Sqlite) {
        // On SQLite, m_db waits at most 200 ms on a busy database before failing.
        m_db->exec(QStringLiteral("PRAGMA busy_timeout = 200"));
    } else {
        // ACCESS EXCLUSIVE blocks even reads of the table. lock_timeout makes m_db's statements
        // fail after 200 ms instead of waiting.
        other->exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table));
        m_db->exec(QStringLiteral("SET lock_timeout = '200ms'"));
    }
    return other;
}
