/*
 * Opens a benchmark database twice: once through the client's layer, and once as a raw SQLite or
 * libpq connection with the same settings. Queries run on the raw connection, which reads every
 * value in place. Environment variables pick the SQLite folder and the PostgreSQL server. A
 * PostgreSQL database is recreated by dropping it, creating it and then opening it through the
 * layer, which lays down the schema. Raw statements are prepared on first use and cached by SQL
 * text. Each result is walked to its end before its row count is returned.
 */
#include "BenchDb.h"

#include <libpq-fe.h>

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <QDir>
#include <QRegularExpression>
#include <stdexcept>
#include <string>

#include "server/Server.h"

QString benchDataDir()
{
    // An unset variable and an empty one both throw here.
    const QString dir = qEnvironmentVariable("OSTREVANIC_BENCH_DATA");
    if (dir.isEmpty())
        throw std::runtime_error("OSTREVANIC_BENCH_DATA names no folder (run scripts/bench)");
    return dir;
}

QString benchPgConfig(const QString &database)
{
    QString server = qEnvironmentVariable("OSTREVANIC_TEST_PG");
    // Without the variable the result is empty even when a database is named, so an empty string
    // means no server is set.
    if (server.isEmpty())
        return {};
    if (!database.isEmpty())
        server += QStringLiteral(" dbname=") + database;  // a later keyword wins in libpq
    return server;
}

platform::DbConfig benchPgDbConfig(const QString &database)
{
    platform::DbConfig config = platform::DbConfig::fromConnectionString(qEnvironmentVariable("OSTREVANIC_TEST_PG"));
    // The database in the variable's own string is replaced, so the same server can host any
    // database named here.
    config.database = database;
    return config;
}

void recreatePgDatabase(const QString &database)
{
    // A name, never a value: it cannot be bound, so only a plain one is taken.
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    // For example "bench_1m" passes, while "Bench" or "x-y" throws before any connection is made.
    if (!plain.match(database).hasMatch())
        throw std::runtime_error("a PostgreSQL database name of small letters, digits and _ only: " + database.toStdString());
    // With an empty name no dbname is appended, so the admin connection uses the variable's own
    // database.
    PGconn *admin = PQconnectdb(benchPgConfig(QString()).toUtf8().constData());
    const auto run = [admin](const QString &sql) {
        PGresult *r = PQexec(admin, sql.toUtf8().constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        const std::string error = PQresultErrorMessage(r);
        PQclear(r);
        // Returns an empty string on success. Otherwise it returns the server's message, or
        // "failed" when there is none. The calls below chain on that empty string.
        return ok ? std::string() : error.empty() ? std::string("failed") : error;
    };
    std::string error = PQstatus(admin) == CONNECTION_OK ? std::string() : std::string(PQerrorMessage(admin));
    if (error.empty())
        error = run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    if (error.empty())
        error = run(QStringLiteral("CREATE DATABASE %1").arg(database));
    // The admin connection is finished before any throw, so a failed drop or create does not leave
    // it open.
    PQfinish(admin);
    if (!error.empty())
        throw std::runtime_error(error);
    // The returned handle is a temporary, so that connection closes as soon as the schema and rows
    // are in place.
    server::openDatabase(benchPgDbConfig(database));  // schema, triggers and first-run rows
}

BenchDb &BenchDb::instance()
{
    // Built on the first call. If benchDataDir throws, the static stays unbuilt and the next call
    // tries again.
    static BenchDb db = sqlite(benchDataDir());
    return db;
}

sqlite3 *openBareSqlite(const QString &dataDir)
{
    const QDir dir(dataDir);
    sqlite3 *bare = nullptr;
    // The flags are READWRITE without CREATE, so a missing file fails here instead of being made
    // empty.
    if (sqlite3_open_v2(dir.filePath(QStringLiteral("ostrevanic.sqlite")).toUtf8().constData(), &bare,
                        SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, so it is closed before throwing.
        sqlite3_close(bare);
        throw std::runtime_error("cannot open the bench database in " + dataDir.toStdString());
    }
    const auto run = [bare](const QString &sql) {
        if (sqlite3_exec(bare, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(bare)) + " in " + sql.toStdString());
    };
    run(QStringLiteral("PRAGMA journal_mode = DELETE"));
    run(QStringLiteral("PRAGMA foreign_keys = ON"));
    for (const QString &name : server::databaseNames()) {
        // %Q quotes the path as an SQL string literal and doubles any single quote in it.
        char *path = sqlite3_mprintf("%Q", dir.filePath(name + QStringLiteral(".sqlite")).toUtf8().constData());
        const QString attach = QStringLiteral("ATTACH DATABASE %1 AS %2").arg(QString::fromUtf8(path), name);
        sqlite3_free(path);
        run(attach);
        // Journal mode is set per attached schema, as it was for the main file above.
        run(QStringLiteral("PRAGMA %1.journal_mode = DELETE").arg(name));
        // The page cache the client's connection keeps per file (16 MiB).
        run(QStringLiteral("PRAGMA %1.cache_size = -16384").arg(name));
    }
    // Waits up to 15,000 ms on a lock held elsewhere, such as by the layer's connection, instead
    // of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(bare, 15000);
    return bare;
}

QString barePgConninfo(const QString &database)
{
    // The client's driver joins its options with blanks for libpq.
    platform::DbConfig config;
    // The options come from a default DbConfig. Each ';' becomes a blank, so "a=1;b=2" turns into
    // "a=1 b=2".
    return benchPgConfig(database) + QLatin1Char(' ') + config.postgresOptions().replace(QLatin1Char(';'), QLatin1Char(' '));
}

BenchDb BenchDb::sqlite(const QString &dataDir)
{
    BenchDb b;
    platform::DbConfig config;
    config.dataDir = dataDir;
    // The layer opens first, because openBareSqlite cannot create files and needs them to exist
    // already.
    b.m_layer = server::openDatabase(config);
    b.m_bare = openBareSqlite(dataDir);
    return b;
}

BenchDb BenchDb::postgres(const QString &database)
{
    BenchDb b;
    b.m_layer = server::openDatabase(benchPgDbConfig(database));
    // Planned for each run's values and without JIT, as the layer's connection.
    b.m_pg = PQconnectdb(barePgConninfo(database).toUtf8().constData());
    // On failure, b is destroyed as the exception leaves, and its destructor finishes the
    // half-made connection.
    if (PQstatus(b.m_pg) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(b.m_pg));
    return b;
}

BenchDb::BenchDb(BenchDb &&other) noexcept
    : m_layer(std::move(other.m_layer)), m_bare(other.m_bare), m_pg(other.m_pg),
      m_sqliteStatements(std::move(other.m_sqliteStatements)), m_pgStatements(std::move(other.m_pgStatements))
{
    // Cleared so that the moved-from object's destructor closes neither connection.
    other.m_bare = nullptr;
    other.m_pg = nullptr;
}

BenchDb::~BenchDb()
{
    // Statements are finalized before the connection closes, because SQLite will not close a
    // connection that still has open statements.
    for (sqlite3_stmt *s : std::as_const(m_sqliteStatements))
        sqlite3_finalize(s);
    if (m_bare)
        sqlite3_close(m_bare);
    if (m_pg)
        PQfinish(m_pg);
}

int BenchDb::bareQuery(const char *sql, const QVariantList &params)
{
    // The path depends only on whether a PostgreSQL connection was opened.
    return m_pg ? barePostgres(sql, params) : bareSqlite(sql, params);
}

int BenchDb::bareSqlite(const char *sql, const QVariantList &params)
{
    // operator[] inserts a null entry for new SQL, and prepare writes straight into it. A failed
    // prepare leaves the entry null, so the next call prepares again.
    sqlite3_stmt *&stmt = m_sqliteStatements[QByteArray(sql)];
    if (!stmt && sqlite3_prepare_v2(m_bare, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_bare));
    // Resets the previous run's cursor. The old bindings stay until they are rebound below.
    sqlite3_reset(stmt);
    for (int i = 0; i < params.size(); ++i) {
        // Bound as the layer binds them (dates as the engine stores them).
        const QByteArray text = m_layer->dialect().bindValue(params.at(i)).toString().toUtf8();
        // Every value is bound as text at the 1-based index i + 1. SQLITE_TRANSIENT makes SQLite
        // copy it, because text dies at the end of the iteration.
        sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    return readBareRows(m_bare, stmt);
}

int readBareRows(sqlite3 *db, sqlite3_stmt *stmt)
{
    const int columns = sqlite3_column_count(stmt);
    int rows = 0;
    size_t bytes = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c)
            if (const unsigned char *text = sqlite3_column_text(stmt, c))
                bytes += size_t(sqlite3_column_bytes(stmt, c)) + text[0];
        ++rows;
    }
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    // The volatile store keeps the sum, and with it the reads, from being optimised away.
    volatile size_t sink = bytes;
    (void)sink;
    return rows;
}

int readBareRows(PGresult *r)
{
    // The message is copied before PQclear, because clearing the result frees the string.
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string error = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(error);
    }
    const int rows = PQntuples(r);
    const int columns = PQnfields(r);
    size_t bytes = 0;
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < columns; ++c)
            bytes += size_t(PQgetlength(r, i, c)) + size_t(PQgetvalue(r, i, c)[0]);
    volatile size_t sink = bytes;
    (void)sink;
    PQclear(r);
    return rows;
}

int BenchDb::barePostgres(const char *sql, const QVariantList &params)
{
    QByteArray &name = m_pgStatements[QByteArray(sql)];
    if (name.isEmpty()) {
        // The entry was inserted just above, so the size already counts it: the first statement is
        // bench1, the second bench2.
        name = "bench" + QByteArray::number(m_pgStatements.size());
        // No parameter types are passed, so the server infers each one.
        PGresult *r = PQprepare(m_pg, name.constData(), platform::numberedParameters(QByteArray(sql)).constData(), 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        const std::string error = PQresultErrorMessage(r);
        PQclear(r);
        if (!ok) {
            // Removing the entry lets a later call prepare the same SQL again, instead of running
            // a name that was never prepared.
            m_pgStatements.remove(QByteArray(sql));
            throw std::runtime_error(error);
        }
    }
    QList<QByteArray> values;
    std::vector<const char *> pointers;
    for (const QVariant &v : params)
        values << m_layer->dialect().bindValue(v).toString().toUtf8();
    for (int i = 0; i < values.size(); ++i)
        pointers.push_back(params.at(i).isNull() ? nullptr : values.at(i).constData());
    return readBareRows(PQexecPrepared(m_pg, name.constData(), int(pointers.size()), pointers.data(), nullptr, nullptr, 0));
}

void BenchDb::usePlans(Plans plans)
{
    if (!m_pg)
        return;
    // SET lasts for the session, so it governs every later execution on this connection.
    PGresult *r = PQexec(m_pg, plans == Plans::Generic ? "SET plan_cache_mode = force_generic_plan"
                                                       : "SET plan_cache_mode = force_custom_plan");
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string error = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok)
        throw std::runtime_error(error);
}

int runDatabaseBenchmarks(int argc, char **argv)
{
    // The application object lives across every benchmark, all of which run inside
    // RunSpecifiedBenchmarks.
    QCoreApplication application(argc, argv);
    // Initialize removes its own flags from argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Returns 0 whatever the benchmarks did.
    return 0;
}
