#include "BenchDb.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <QDir>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/Server.h"

static QString benchDataDir()
{
    const QString dir = qEnvironmentVariable("OSTREVANIC_BENCH_DATA");
    if (dir.isEmpty())
        throw std::runtime_error("OSTREVANIC_BENCH_DATA names no folder (run scripts/bench)");
    return dir;
}

BenchDb &BenchDb::instance()
{
    static BenchDb db;
    return db;
}

BenchDb::BenchDb()
{
    platform::DbConfig config;
    config.dataDir = benchDataDir();
    m_layer = server::openDatabase(config);
    const QDir dir(config.dataDir);
    if (sqlite3_open(dir.filePath(QStringLiteral("ostrevanic.sqlite")).toUtf8().constData(), &m_bare) != SQLITE_OK)
        throw std::runtime_error("cannot open the bench database");
    for (const QString &name : server::databaseNames()) {
        const QByteArray sql = QStringLiteral("ATTACH DATABASE '%1' AS %2")
                                   .arg(dir.filePath(name + QStringLiteral(".sqlite")), name)
                                   .toUtf8();
        sqlite3_exec(m_bare, sql.constData(), nullptr, nullptr, nullptr);
        // The same page cache the client's connection keeps per file.
        const QByteArray cache = QStringLiteral("PRAGMA %1.cache_size = -32768").arg(name).toUtf8();
        sqlite3_exec(m_bare, cache.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_busy_timeout(m_bare, 15000);
}

int BenchDb::bareQuery(const char *sql, const QVariantList &params)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_bare, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_bare));
    for (int i = 0; i < params.size(); ++i) {
        // Bound as the layer binds them (dates as the engine stores them).
        const QByteArray text = m_layer->dialect().bindValue(params.at(i)).toString().toUtf8();
        sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    // Rows are kept, as a window keeps them: the floor copies each value.
    std::vector<std::vector<std::string>> kept;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::string> row(columns);
        for (int c = 0; c < columns; ++c)
            if (const unsigned char *text = sqlite3_column_text(stmt, c))
                row[c].assign(reinterpret_cast<const char *>(text), size_t(sqlite3_column_bytes(stmt, c)));
        kept.push_back(std::move(row));
    }
    const int rows = int(kept.size());
    sqlite3_finalize(stmt);
    return rows;
}

int runDatabaseBenchmarks(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
