#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <map>
#include <memory>

#include "BenchDb.h"
#include "ClientForms.h"
#include "app/Globals.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Grid.h"
#include "platform/Settings.h"

// The result inquiry on the clinic-sized store: "&Search" with every box
// empty lists each stored seafarer examination (200,000 in the generated
// set) with its registration's control number; a name lists a few. Through
// the window (the handler, to the filled grid) and through the procedure
// alone, on SQLite and, when a server is named, PostgreSQL.

namespace {

struct Target {
    std::string label;
    bool postgres;
};

// Opened once per target; closed before the application object goes.
std::map<std::string, std::unique_ptr<BenchDb>> &databases()
{
    static std::map<std::string, std::unique_ptr<BenchDb>> dbs;
    return dbs;
}

BenchDb &opened(const Target &t)
{
    auto &db = databases()[t.label];
    if (!db)
        db = std::make_unique<BenchDb>(t.postgres ? BenchDb::postgres(QStringLiteral("ost_bench_large"))
                                                  : BenchDb::sqlite(benchDataDir()));
    platform::setCurrentDatabase(&db->layer());
    return *db;
}

int patientRows(platform::Form *inquiry)
{
    auto *g = inquiry->findChild<platform::Grid *>(QStringLiteral("grdPatient"));
    return g->rows() - g->fixedRows();
}

void BM_InquirySearch(benchmark::State &state, Target t, const char *lastName)
{
    opened(t);
    platform::Forms::instance().unloadAll();
    gTaskMode = QStringLiteral("SearchResult");
    platform::Form *inquiry = platform::Forms::instance().form(QStringLiteral("frmSearchResultSeamens"));
    platform::controls::setText(inquiry, QStringLiteral("txtLastname"), QString::fromLatin1(lastName));
    int rows = 0;
    for (auto _ : state) {
        platform::controls::click(inquiry, QStringLiteral("cmdSearch"));
        rows = patientRows(inquiry);
    }
    state.counters["rows"] = rows;
}

void BM_InquiryProcedure(benchmark::State &state, Target t, const char *lastName)
{
    BenchDb &db = opened(t);
    int rows = 0;
    for (auto _ : state)
        rows = db.layer()
                   .call(QStringLiteral("REGISTER..spReg_SearchExaminees"),
                         {QString::fromLatin1(lastName), QString(), QString()})
                   .recordCount();
    state.counters["rows"] = rows;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application application(argc, argv);
    QTemporaryDir settings;
    platform::Settings::useFile(settings.filePath(QStringLiteral("settings.ini")));
    registerAllForms();
    bindFormSlots(true);
    std::vector<Target> targets;
    if (!qEnvironmentVariable("OSTREVANIC_BENCH_DATA").isEmpty())
        targets.push_back({"sqlite_1m", false});
    if (!benchPgConfig(QString()).isEmpty())
        targets.push_back({"postgres_1m", true});
    if (targets.empty()) {
        fprintf(stderr, "no database to measure: run scripts/bench\n");
        return 1;
    }
    for (const Target &t : targets)
        for (const char *name : {"", "DELA"}) {
            const std::string kase = t.label + "/" + (*name ? name : "every_examination");
            benchmark::RegisterBenchmark(("Window/" + kase).c_str(), BM_InquirySearch, t, name)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Procedure/" + kase).c_str(), BM_InquiryProcedure, t, name)
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::Forms::instance().reset();
    platform::setCurrentDatabase(nullptr);
    databases().clear();
    return 0;
}
