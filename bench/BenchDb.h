#pragma once

#include <sqlite3.h>

#include <QString>
#include <QVariantList>
#include <memory>

#include "platform/Database.h"

// The large database the benchmarks read (OSTREVANIC_BENCH_DATA, made by
// ostrevanic-generate), opened once through the client's layer and once
// through the bare SQLite library with the same files attached.
struct BenchDb {
    static BenchDb &instance();

    platform::Database &layer() { return *m_layer; }
    sqlite3 *bare() { return m_bare; }

    // Runs a query through the bare library, binding text values, and keeps
    // every column of every row as text. Returns the row count.
    int bareQuery(const char *sql, const QVariantList &params);

private:
    BenchDb();
    std::unique_ptr<platform::Database> m_layer;
    sqlite3 *m_bare = nullptr;
};

// The main of a benchmark program that reads the database: a Qt core
// application around Google Benchmark's own run.
int runDatabaseBenchmarks(int argc, char **argv);
