#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "BenchDb.h"
#include "packages/ChargeSlip.h"
#include "platform/db/Database.h"
#include "server/Server.h"
#include "suite/CurrentUser.h"

// What a save costs on SQLite against one bare commit of one file: the
// numbers a save draws, the registration of a new patient and a package
// registration, through the client's own procedures and transactions, in a
// new data folder beside the program, on the build's disk (each commit
// syncs what it wrote). Beside them the bare library's floor of a save that
// changes two files: one row in each, committed as one transaction through
// a super-journal, with only those two attached to an empty main file, and
// with all nine files of a folder (the main one and eight attached) taken
// by BEGIN IMMEDIATE as the client's transactions take them. Rollback
// journals and the library's default synchronous setting, as the client's
// connection has them.

namespace {

struct Folder {
    QTemporaryDir dir{QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench-saves-XXXXXX"))};
    std::unique_ptr<platform::Database> db;

    Folder()
    {
        platform::DbConfig config;
        config.dataDir = dir.path();
        db = server::openDatabase(config);
        platform::setCurrentDatabase(db.get());
        db->setSessionUser(QStringLiteral("BENCH"));
        suite::currentUser().setLoggedIn(QStringLiteral("BENCH"), QStringLiteral("BENCH"));
    }
    ~Folder() { platform::setCurrentDatabase(nullptr); }
};

Folder &folder()
{
    static Folder f;
    return f;
}

// The engine's floor: one row updated in one file, one commit, through the
// bare library on a connection of its own.
void BM_BareCommit(benchmark::State &state)
{
    const QString file = folder().dir.filePath(QStringLiteral("bare.sqlite"));
    sqlite3 *bare = nullptr;
    sqlite3_open(file.toUtf8().constData(), &bare);
    sqlite3_exec(bare, "PRAGMA journal_mode = DELETE; CREATE TABLE IF NOT EXISTS t (k INTEGER PRIMARY KEY, v INTEGER);"
                       "INSERT OR IGNORE INTO t VALUES (1, 0)",
                 nullptr, nullptr, nullptr);
    for (auto _ : state)
        sqlite3_exec(bare, "BEGIN IMMEDIATE; UPDATE t SET v = v + 1 WHERE k = 1; COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(bare);
}

// A folder of bare files beside the client's: an empty main file and
// eight others of one table of one row each.
QString bareFolder()
{
    const QString dir = folder().dir.filePath(QStringLiteral("bare"));
    if (QDir().mkpath(dir))
        for (int n = 0; n < 8; ++n) {
            sqlite3 *file = nullptr;
            sqlite3_open(QDir(dir).filePath(QStringLiteral("f%1.sqlite").arg(n)).toUtf8().constData(), &file);
            sqlite3_exec(file, "PRAGMA journal_mode = DELETE; CREATE TABLE IF NOT EXISTS t (k INTEGER PRIMARY KEY, v INTEGER);"
                               "INSERT OR IGNORE INTO t VALUES (1, 0)",
                         nullptr, nullptr, nullptr);
            sqlite3_close(file);
        }
    return dir;
}

// Argument: how many of the eight files are attached (2: the two written;
// 8: all, as the client attaches them). Files 0 and 1 are written.
void BM_BareTwoFileCommit(benchmark::State &state)
{
    const QDir dir(bareFolder());
    sqlite3 *bare = nullptr;
    sqlite3_open(dir.filePath(QStringLiteral("main.sqlite")).toUtf8().constData(), &bare);
    sqlite3_exec(bare, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    for (int n = 0; n < state.range(0); ++n) {
        char *sql = sqlite3_mprintf("ATTACH DATABASE %Q AS f%d; PRAGMA f%d.journal_mode = DELETE",
                                    dir.filePath(QStringLiteral("f%1.sqlite").arg(n)).toUtf8().constData(), n, n);
        sqlite3_exec(bare, sql, nullptr, nullptr, nullptr);
        sqlite3_free(sql);
    }
    for (auto _ : state)
        if (sqlite3_exec(bare, "BEGIN IMMEDIATE; UPDATE f0.t SET v = v + 1 WHERE k = 1; UPDATE f1.t SET v = v + 1 WHERE k = 1; COMMIT",
                         nullptr, nullptr, nullptr)
            != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(bare));
            break;
        }
    sqlite3_close(bare);
}

void BM_NumberDrawn(benchmark::State &state)
{
    platform::Database &db = *folder().db;
    for (auto _ : state)
        benchmark::DoNotOptimize(db.call(QStringLiteral("Patient_Data..sp_adm_GetNewHospNum")));
}

QVariantList masterArgs(const QString &hospNum, const QString &idNum)
{
    QVariantList args;
    for (int n = 1; n <= 28; ++n)
        args << QString();
    args[0] = hospNum;
    args[1] = QStringLiteral("BENCH");
    args[2] = QStringLiteral("SAVE");
    args[6] = QStringLiteral("4100");
    args[7] = QStringLiteral("F");
    args[8] = QStringLiteral("02/29/1988");
    args[10] = QStringLiteral("38");
    args[14] = idNum;
    args[23] = QStringLiteral("2");
    return args;
}

QVariantList visitArgs(const QString &hospNum, const QString &idNum)
{
    QVariantList args;
    for (int n = 1; n <= 21; ++n)
        args << QString();
    args[0] = hospNum;
    args[1] = idNum;
    args[2] = QStringLiteral("AR-1002");
    args[11] = QStringLiteral("C");
    args[12] = QStringLiteral("W");
    args[16] = QStringLiteral("N");
    args[18] = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral(" 09:30 AM");
    return args;
}

// A new patient's registration as the window saves it. Argument 1: the
// numbers drawn inside the save's transaction (as the window does now);
// 0: each drawn in a transaction of its own before it (as it did before).
void BM_RegistrationSave(benchmark::State &state)
{
    platform::Database &db = *folder().db;
    const bool inside = state.range(0) == 1;
    const auto draw = [&db](const char *procedure, const char *column) {
        return db.call(QString::fromLatin1(procedure)).text(QString::fromLatin1(column));
    };
    for (auto _ : state) {
        QString hosp, opd;
        if (!inside) {
            hosp = draw("Patient_Data..sp_adm_GetNewHospNum", "HospNum");
            opd = draw("Patient_Data..sp_aopd_GetNewOPDID", "IdNum");
        }
        platform::Transaction tx(db);
        if (inside) {
            hosp = draw("Patient_Data..sp_adm_GetNewHospNum", "HospNum");
            opd = draw("Patient_Data..sp_aopd_GetNewOPDID", "IdNum");
        }
        db.nextNumber(QStringLiteral("RegistrationEdit"));
        db.call(QStringLiteral("Patient_Data..sp_Ostrevanic_Update_TbMaster"), masterArgs(hosp, opd + QLatin1Char('B')));
        db.call(QStringLiteral("Patient_Data..sp_Ostrevanic_Update_tbOutpatient"), visitArgs(hosp, opd + QLatin1Char('B')));
        tx.commit();
    }
}

// A package registration of three lines as the window saves it: request
// and slip numbers, the lines and the request in one transaction.
void BM_PackageRegistration(benchmark::State &state)
{
    platform::Database &db = *folder().db;
    static int seq = 0;  // across the runs the library makes of it
    for (auto _ : state) {
        const QString hosp = QStringLiteral("BH%1").arg(++seq, 6, 10, QLatin1Char('0'));
        const QString admission = QStringLiteral("BA%1").arg(seq, 6, 10, QLatin1Char('0'));
        platform::Transaction tx(db);
        const packages::SlipNumbers numbers = packages::drawSlipNumbers();
        for (int k = 1; k <= 3; ++k)
            db.call(QStringLiteral("VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster"),
                    {hosp, admission, numbers.request, QStringLiteral("LAB%1").arg(k), QStringLiteral("150.00"),
                     QStringLiteral("D01"), QStringLiteral("BENCH"), numbers.slip, QString(), QStringLiteral("LB"),
                     QStringLiteral("PKG-BASIC")});
        db.call(QStringLiteral("VESTREL..spVes_SaveRequest_New"),
                {hosp, admission, QStringLiteral("BC%1").arg(seq), QStringLiteral("BENCH"),
                 QStringLiteral("SAVE"), QString(), QString(), QStringLiteral("D01"), QStringLiteral("P"), QString(),
                 QStringLiteral("PKG-BASIC"), numbers.slip});
        tx.commit();
    }
}

}  // namespace

BENCHMARK(BM_BareCommit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTwoFileCommit)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberDrawn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistrationSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackageRegistration)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runDatabaseBenchmarks(argc, argv);
}
