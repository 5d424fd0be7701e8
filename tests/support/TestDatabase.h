#pragma once

#include <QDate>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/Database.h"
#include "platform/start/DbConfig.h"
#include "platform/db/Recordset.h"

// The engines the data-tier tests run on: SQLite always, PostgreSQL too when
// OSTREVANIC_TEST_PG names a server (libpq "host=... port=... user=...
// dbname=..." of a database the user may create databases from).
std::vector<platform::DbConfig::Backend> testBackends();
std::string backendName(const testing::TestParamInfo<platform::DbConfig::Backend> &info);

// A procedure called as a window calls it, each argument a text.
platform::Recordset callWithTexts(platform::Database &db, const char *procedure, const QStringList &args);

// A statement as the database layer ran it, with its values.
struct RanStatement {
    QString sql;
    QVariantList params;
};
// The statements the layer runs while `run` runs, in order (every
// connection's, through the statement observer).
QList<RanStatement> statementsRun(const std::function<void()> &run);
// Of those, the counts a list takes before it is read (to choose its road),
// the count in their first column.
QList<RanStatement> countsRun(const std::function<void()> &run);
// The engine's plan of a statement: SQLite's EXPLAIN QUERY PLAN, a line a
// step ("SEARCH A USING INDEX ..."), or PostgreSQL's EXPLAIN, with the
// values written into the statement as EXPLAIN takes none.
// `analyze`: PostgreSQL runs the statement and tells the rows each step
// read ("actual rows=").
QString planOf(platform::Database &db, const RanStatement &statement, bool analyze = false);

// Takes away the triggers `database` defines and the key table they keep,
// as a set made before them has neither.
void dropDerivedData(platform::Database &db, const QString &database, const QString &keyTable);

// A fresh, seeded set of the system's databases for one test: SQLite files
// in a temporary folder, or a new PostgreSQL database dropped afterwards.
// It becomes the current database while it lives.
class TestDatabase {
public:
    // The demo visits, requests and charges fall on the days before
    // kDemoDay (12/10/2026), so a test reads the same rows whatever the
    // day it runs on; Today puts them where a new installation has them.
    enum class DemoDates { Pinned, Today };
    static inline const QDate kDemoDay{2026, 12, 10};

    explicit TestDatabase(platform::DbConfig::Backend backend = platform::DbConfig::Backend::Sqlite,
                          DemoDates demoDates = DemoDates::Pinned);
    ~TestDatabase();

    platform::Database &db() { return *m_db; }
    const platform::DbConfig &config() const { return m_config; }
    // A second connection to the same databases, as another workstation's.
    std::unique_ptr<platform::Database> openAnother() const;
    // Another workstation holding the write lock (SQLite: the databases';
    // PostgreSQL: the table's) until the returned connection rolls back or
    // goes; this connection then waits at most 200 ms for a lock, so a
    // save here fails at once as it would after the busy timeout.
    std::unique_ptr<platform::Database> holdWriteLock(const QString &table);
    // Closes the connection (and reopens with open()).
    void close();
    void open();

private:
    platform::DbConfig m_config;
    QTemporaryDir m_dir;
    QString m_pgDatabase;
    std::unique_ptr<platform::Database> m_db;
};
