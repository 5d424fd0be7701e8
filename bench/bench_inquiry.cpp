#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <map>
#include <memory>

#include "BenchDb.h"
#include "ClientForms.h"
#include "app/Globals.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/start/Settings.h"

// The search windows on the clinic-sized store, each through the window
// (its search handler, to the filled grid) and through its procedure alone,
// on SQLite and, when a server is named, PostgreSQL. The result inquiry's
// "&Search" with every box empty lists each stored seafarer examination
// (200,000 in the generated set) with its registration's control number; a
// name lists a few. The patient, request and out-patient searches of
// frmSearcher list what a typed last name starts with.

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

// One search as the clerk runs it: the window opened in its task mode, the
// last name typed, the search button clicked; the same search as the
// window's procedure call.
struct Search {
    const char *name;
    const char *form;
    const char *taskMode;
    const char *lastName;
    const char *procedure;
    QVariantList (*args)(const QString &lastName);
};

const Search kSearches[] = {
    {"inquiry_every_examination", "frmSearchResultSeamens", "SearchResult", "", "REGISTER..spReg_SearchExaminees",
     [](const QString &n) { return QVariantList{n, QString(), QString()}; }},
    {"inquiry_DELA", "frmSearchResultSeamens", "SearchResult", "DELA", "REGISTER..spReg_SearchExaminees",
     [](const QString &n) { return QVariantList{n, QString(), QString()}; }},
    {"patients_DELA", "frmSearcher", "SearchPatient", "DELA", "VESTREL..spVes_SearchPatient_New",
     [](const QString &n) { return QVariantList{"0", n, QString(), QString(), QString(), "O", "0"}; }},
    {"patients_none", "frmSearcher", "SearchPatient", "XQZ", "VESTREL..spVes_SearchPatient_New",
     [](const QString &n) { return QVariantList{"0", n, QString(), QString(), QString(), "O", "0"}; }},
    {"requests_DELA", "frmSearcher", "SearchRequest", "DELA", "VESTREL..spVes_SearchRequestForResult",
     [](const QString &n) { return QVariantList{"0", n, QString(), QString(), QString(), QString()}; }},
    {"requests_none", "frmSearcher", "SearchRequest", "XQZ", "VESTREL..spVes_SearchRequestForResult",
     [](const QString &n) { return QVariantList{"0", n, QString(), QString(), QString(), QString()}; }},
    {"outpatients_DELA", "frmSearcher", "SearchOutPatient", "DELA", "VESTREL..spVes_SearchOutPatient",
     [](const QString &n) { return QVariantList{"0", n, QString(), QString(), QString()}; }},
    {"outpatients_none", "frmSearcher", "SearchOutPatient", "XQZ", "VESTREL..spVes_SearchOutPatient",
     [](const QString &n) { return QVariantList{"0", n, QString(), QString(), QString()}; }},
};

int patientRows(platform::Form *window)
{
    auto *g = window->findChild<platform::Grid *>(QStringLiteral("grdPatient"));
    return g->rows() - g->fixedRows();
}

void BM_Window(benchmark::State &state, Target t, const Search *search)
{
    opened(t);
    platform::Forms::instance().unloadAll();
    gTaskMode = QString::fromLatin1(search->taskMode);
    platform::Form *window = platform::Forms::instance().form(QString::fromLatin1(search->form));
    platform::controls::setText(window, QStringLiteral("txtLastname"), QString::fromLatin1(search->lastName));
    int rows = 0;
    for (auto _ : state) {
        platform::controls::click(window, QStringLiteral("cmdSearch"));
        rows = patientRows(window);
    }
    state.counters["rows"] = rows;
}

void BM_Procedure(benchmark::State &state, Target t, const Search *search)
{
    BenchDb &db = opened(t);
    const QVariantList args = search->args(QString::fromLatin1(search->lastName));
    int rows = 0;
    for (auto _ : state)
        rows = db.layer().call(QString::fromLatin1(search->procedure), args).recordCount();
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
        for (const Search &search : kSearches) {
            const std::string kase = t.label + "/" + search.name;
            benchmark::RegisterBenchmark(("Window/" + kase).c_str(), BM_Window, t, &search)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Procedure/" + kase).c_str(), BM_Procedure, t, &search)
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
