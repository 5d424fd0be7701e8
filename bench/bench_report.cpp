/*
 * Times the daily transaction report over 10,000 generated charge lines on a temporary SQLite
 * database. It times the whole preparation, then the query, the layout, the PDF export and one
 * page image each on its own. One lazily built ReportBench owns the folder and the database, fills
 * the charges table once and makes the database current. Every benchmark starts by preparing the
 * report through bench(). main picks the offscreen Qt platform unless one is already set, and
 * returns 1 on arguments the benchmark library does not know.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/Globals.h"
#include "app/ReportService.h"
#include "platform/ui/Application.h"
#include "platform/db/Database.h"
#include "platform/start/DbConfig.h"
#include "server/Server.h"

// A month of a busy clinic on one report: 10,000 charge lines through the
// daily transaction template, from the query to the PDF file.

namespace {

// Each row takes its values from i modulo small counts, so the same five patients, five items and
// three accounts repeat over 30 days.
constexpr int kRows = 10000;

// dir is declared before db, so db is destroyed first and the database closes before the temporary
// folder is removed.
struct ReportBench {
    QTemporaryDir dir;
    std::unique_ptr<platform::Database> db;

    ReportBench()
    {
        platform::DbConfig config;
        config.backend = platform::DbConfig::Backend::Sqlite;
        config.dataDir = dir.path();
        db = server::openDatabase(config);
        platform::setCurrentDatabase(db.get());
        gCompanyName = QStringLiteral("OSTREVA GENERAL HOSPITAL");
        gCompanyAddress = QStringLiteral("1200 Harbour Road, Port Velmar");
        const char *items[] = {"MD01", "LB01", "LB02", "XR01", "HS01"};
        const char *accounts[] = {"AR-1001", "AR-1002", "AR-1003"};
        // One transaction around all 10,000 inserts, so the fill pays for a single commit.
        platform::Transaction tx(*db);
        for (int i = 0; i < kRows; ++i) {
            // The day is i % 30 past November 1, and the time is 08:00 plus i % 480 minutes; i =
            // 31 gives November 2 at 08:31.
            const QDateTime when(QDate(2026, 11, 1).addDays(i % 30), QTime(8, 0).addSecs((i % 480) * 60));
            // RefNum groups four lines per slip (i = 9 gives CS-000002), and Amount is 100 plus (i
            // % 7) times 50, so it ranges from 100 to 400.
            db->exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelCharges (HospNum, IDNum, RefNum, ItemID, Amount, AccountNum, "
                                    "TransDate) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {QStringLiteral("10000%1").arg(1 + i % 5), QStringLiteral("50000%1B").arg(1 + i % 5),
                      QStringLiteral("CS-%1").arg(i / 4, 6, 10, QLatin1Char('0')), QString::fromLatin1(items[i % 5]),
                      100.0 + i % 7 * 50, QString::fromLatin1(accounts[i % 3]), when});
        }
        tx.commit();
    }

    // The parameters are the company, the address, the period from 11/01/2026 to 11/30/2026 and
    // "O", and the returned report holds laid-out pages.
    std::shared_ptr<platform::report::Report> prepare()
    {
        QString database = QStringLiteral("Vestrel");
        return app::prepareReport(database, QStringLiteral("ReportDailyTransaction.rpt"),
                                  {gCompanyName, gCompanyAddress, QStringLiteral("11/01/2026"),
                                   QStringLiteral("11/30/2026"), QStringLiteral("O")});
    }
};

// Function-local static: built on the first call, so the rows are inserted once per process and
// shared by every benchmark.
ReportBench &bench()
{
    static ReportBench b;
    return b;
}

// The query and the layout into pages.
void BM_ReportPrepare10k(benchmark::State &state)
{
    int pages = 0;
    for (auto _ : state) {
        auto report = bench().prepare();
        pages = report->document().pageCount();
        benchmark::DoNotOptimize(pages);
    }
    // The page count comes from the last iteration.
    state.counters["pages"] = pages;
}
// MinTime(2) keeps it measuring for at least two seconds.
BENCHMARK(BM_ReportPrepare10k)->Unit(benchmark::kMillisecond)->MinTime(2);

// The template's query alone: the share of the database in the preparation.
void BM_ReportQuery10k(benchmark::State &state)
{
    // The report is prepared once, untimed, only to get its resolved SQL.
    auto report = bench().prepare();
    const QVariantList binds{QDateTime(QDate(2026, 11, 1), QTime(0, 0)), QDateTime(QDate(2026, 12, 1), QTime(0, 0)),
                             QStringLiteral("O")};
    int rows = 0;
    for (auto _ : state)
        rows = bench().db->query(report->resolvedSql(), binds).recordCount();
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ReportQuery10k)->Unit(benchmark::kMillisecond);

// The layout alone, on rows already read.
void BM_ReportLayout10k(benchmark::State &state)
{
    auto report = bench().prepare();
    const QVariantList binds{QDateTime(QDate(2026, 11, 1), QTime(0, 0)), QDateTime(QDate(2026, 12, 1), QTime(0, 0)),
                             QStringLiteral("O")};
    // The rows are read once before the loop, so only the layout is timed.
    const platform::Recordset rows = bench().db->query(report->resolvedSql(), binds);
    platform::report::RenderContext context;
    context.company = gCompanyName;
    context.address = gCompanyAddress;
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::report::layoutReport(report->templ(), rows, context));
}
BENCHMARK(BM_ReportLayout10k)->Unit(benchmark::kMillisecond);

// Writing the laid-out pages to a PDF file.
void BM_ReportPdf10k(benchmark::State &state)
{
    auto report = bench().prepare();
    // Every iteration overwrites the same file in the fixture's folder.
    const QString path = bench().dir.filePath(QStringLiteral("daily.pdf"));
    for (auto _ : state) {
        if (!report->document().exportPdf(path))
            state.SkipWithError("the PDF could not be written");
    }
    state.counters["pages"] = report->document().pageCount();
    // The size is that of the file the last iteration wrote.
    state.counters["bytes"] = QFileInfo(path).size();
}
BENCHMARK(BM_ReportPdf10k)->Unit(benchmark::kMillisecond);

// One page drawn for the viewer at screen size.
void BM_ReportPageImage(benchmark::State &state)
{
    auto report = bench().prepare();
    for (auto _ : state)
        benchmark::DoNotOptimize(report->document().pageImage(0, 96));
}
BENCHMARK(BM_ReportPageImage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The Qt application is created before the benchmark library parses the remaining arguments.
    platform::Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
