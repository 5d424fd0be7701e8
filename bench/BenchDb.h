#pragma once

#include <sqlite3.h>

#include <QHash>
#include <QString>
#include <QVariantList>
#include <memory>

#include "platform/db/Database.h"

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// A generated database the benchmarks read, opened once through the
// client's layer and once through the engine's bare library: SQLite files
// (OSTREVANIC_BENCH_DATA, made by ostrevanic-generate) with the same files
// attached, or a PostgreSQL database that ostrevanic-load-pg filled on the
// server OSTREVANIC_TEST_PG names, as for the tests.
class BenchDb {
public:
    static BenchDb &instance();  // the large SQLite set
    static BenchDb sqlite(const QString &dataDir);
    static BenchDb postgres(const QString &database);
    BenchDb(BenchDb &&other) noexcept;
    BenchDb &operator=(BenchDb &&) = delete;
    ~BenchDb();

    bool isPostgres() const { return m_pg != nullptr; }
    platform::Database &layer() { return *m_layer; }
    sqlite3 *bare() { return m_bare; }

    // The engine's floor: runs a query through the bare library (statements
    // prepared once, values bound as the layer binds them) and reads every
    // value of every row in place, copying none. Returns the row count.
    int bareQuery(const char *sql, const QVariantList &params);

    // PostgreSQL: how the bare connection plans its prepared statements from
    // now on: each run for its own values (the client's setting,
    // plan_cache_mode = force_custom_plan) or one generic plan a statement
    // (force_generic_plan). SQLite has one kind; nothing changes there.
    enum class Plans { Custom, Generic };
    void usePlans(Plans plans);

private:
    BenchDb() = default;
    int bareSqlite(const char *sql, const QVariantList &params);
    int barePostgres(const char *sql, const QVariantList &params);

    std::unique_ptr<platform::Database> m_layer;
    sqlite3 *m_bare = nullptr;
    PGconn *m_pg = nullptr;
    QHash<QByteArray, sqlite3_stmt *> m_sqliteStatements;
    QHash<QByteArray, QByteArray> m_pgStatements;  // SQL -> prepared name
};

// A bare connection with the settings of the client's own: the folder's main
// file with the other files attached, rollback journals, foreign keys on and
// the client's page cache per file; throws when it cannot be opened.
sqlite3 *openBareSqlite(const QString &dataDir);
// The libpq connection string of the client's connection to that database:
// the server of the tests with the options the client's connection carries.
QString barePgConninfo(const QString &database);

// How the floor reads a result: every value of every row in place, none
// copied. Each returns the rows. A prepared SQLite statement is stepped to
// its end (throws on an error); a PostgreSQL result must hold rows (throws
// with the server's words otherwise) and is freed.
int readBareRows(sqlite3 *db, sqlite3_stmt *stmt);
int readBareRows(PGresult *result);

// The large generated SQLite set (OSTREVANIC_BENCH_DATA); throws when unset.
QString benchDataDir();
// The server of the tests (OSTREVANIC_TEST_PG) with another database: as a
// libpq connection string, and as the client's configuration. Empty when unset.
QString benchPgConfig(const QString &database);
platform::DbConfig benchPgDbConfig(const QString &database);
// Makes the database anew on that server (dropped first, its connections
// ended) with the client's schema and first-run rows.
void recreatePgDatabase(const QString &database);

// The main of a benchmark program that reads the database: a Qt core
// application around Google Benchmark's own run.
int runDatabaseBenchmarks(int argc, char **argv);
