#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "BenchDb.h"
#include "platform/db/Database.h"
#include "server/Server.h"

// What the draws of a new patient's registration (a hospital number and a
// visit number, in one transaction) cost with their counters where they
// should be, and with the counters set back behind every stored number (to
// 1, as a site's UPDATE or an older copy of Patient_Data leaves them), where
// each draw meets a stored number and looks for the highest one stored in
// every place that holds such numbers. On SQLite (a new data folder beside
// the program) and on PostgreSQL (a database of the tests' server,
// OSTREVANIC_TEST_PG), each filled with OSTREVANIC_BENCH_COUNTER_ROWS
// patients (1,000,000 unless set) and an examination of each.

namespace {

const QString kDrawHosp = QStringLiteral("Patient_Data..sp_adm_GetNewHospNum");
const QString kDrawOpd = QStringLiteral("Patient_Data..sp_aopd_GetNewOPDID");

qint64 patients()
{
    bool ok = false;
    const qint64 n = qEnvironmentVariable("OSTREVANIC_BENCH_COUNTER_ROWS").toLongLong(&ok);
    return ok && n > 0 ? n : 1000000;
}

struct Store {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<platform::Database> db;
};

// Patients 1..n, each with an examination under visit number "<n>B".
void fill(platform::Database &db, qint64 n)
{
    const bool postgres = db.config().backend == platform::DbConfig::Backend::Postgres;
    const QString numbers = postgres ? QStringLiteral("SELECT CAST(n AS text) AS k FROM generate_series(1, %1) AS s(n)").arg(n)
                                     : QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                                                      "SELECT CAST(n AS TEXT) AS k FROM s")
                                           .arg(n);
    platform::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName) SELECT k, 'BENCH', 'PATIENT' FROM (%1) AS g")
                .arg(numbers));
    db.exec(QStringLiteral("INSERT INTO REGISTER.tbPhysicalExamination (HospNum, IDNum, LastName, FirstName) "
                           "SELECT k, k || 'B', 'BENCH', 'PATIENT' FROM (%1) AS g")
                .arg(numbers));
    tx.commit();
    db.exec(QStringLiteral("ANALYZE"));
}

Store &store(bool postgres)
{
    static Store stores[2];
    Store &s = stores[postgres ? 1 : 0];
    if (s.db)
        return s;
    if (postgres) {
        const QString database = QStringLiteral("ost_bench_counters");
        recreatePgDatabase(database);
        s.db = server::openDatabase(benchPgDbConfig(database));
    } else {
        s.dir = std::make_unique<QTemporaryDir>(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench-counters-XXXXXX")));
        platform::DbConfig config;
        config.dataDir = s.dir->path();
        s.db = server::openDatabase(config);
    }
    s.db->setSessionUser(QStringLiteral("BENCH"));
    s.db->exec(QStringLiteral("DELETE FROM Patient_Data.tbOutPatient"));
    s.db->exec(QStringLiteral("DELETE FROM Patient_Data.tbMaster"));
    s.db->exec(QStringLiteral("DELETE FROM REGISTER.tbPhysicalExamination"));
    fill(*s.db, patients());
    return s;
}

// Arguments: the engine (0 SQLite, 1 PostgreSQL), and whether the counters
// are set back to 1 before each registration's draws.
void BM_RegistrationDraws(benchmark::State &state)
{
    const bool postgres = state.range(0) == 1;
    if (postgres && benchPgConfig(QString()).isEmpty()) {
        state.SkipWithError("OSTREVANIC_TEST_PG names no server");
        return;
    }
    platform::Database &db = *store(postgres).db;
    db.exec(QStringLiteral("UPDATE Patient_Data.tbCounter SET Value = ? WHERE Name IN ('HospNum', 'OPDNum')"), {patients()});
    for (auto _ : state) {
        if (state.range(1) == 1) {
            state.PauseTiming();
            db.exec(QStringLiteral("UPDATE Patient_Data.tbCounter SET Value = 1 WHERE Name IN ('HospNum', 'OPDNum')"));
            state.ResumeTiming();
        }
        platform::Transaction tx(db);
        benchmark::DoNotOptimize(db.call(kDrawHosp));
        benchmark::DoNotOptimize(db.call(kDrawOpd));
        tx.commit();
    }
    state.SetLabel(QStringLiteral("%1 patients").arg(patients()).toStdString());
}

}  // namespace

BENCHMARK(BM_RegistrationDraws)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"postgres", "behind"})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runDatabaseBenchmarks(argc, argv);
}
