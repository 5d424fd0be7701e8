#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include "BenchDb.h"
#include "ClientForms.h"
#include "Generator.h"
#include "app/StartUp.h"
#include "app/frmOstrevanic.h"
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Settings.h"
#include "server/Server.h"
#include "suite/CurrentUser.h"

// Start-up to a usable main window: opening the databases, the hospital
// record, the code search, the menus and the window itself; and what the
// process then holds in memory, on a small and on the large database.

namespace {

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void startOnce(const QString &dataDir)
{
    platform::DbConfig config;
    config.dataDir = dataDir;
    auto db = server::openDatabase(config);
    platform::setCurrentDatabase(db.get());
    suite::currentUser().setLoggedIn(QStringLiteral("BENCH"), QStringLiteral("BENCH, USER"));
    QPointer<app::frmOstrevanic> main = app::startUp();
    if (!main)
        throw std::runtime_error("the main window did not start");
    QApplication::processEvents();
    platform::Forms::instance().unloadAll();  // the main window is one of the runtime's windows
    delete main.data();
    platform::setCurrentDatabase(nullptr);
}

void BM_StartUp(benchmark::State &state, QString dataDir)
{
    for (auto _ : state)
        startOnce(dataDir);
    state.counters["rss_mb"] = residentMegabytes();
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application application(argc, argv);
    QTemporaryDir settings;
    platform::Settings::useFile(settings.filePath(QStringLiteral("settings.ini")));
    registerAllForms();

    // A clinic-sized database against a small one: the time and the memory
    // of the start should not follow the size.
    QTemporaryDir small;
    generateDatabase(small.path(), GeneratorScale{10000, 30000, 50, 20});
    benchmark::RegisterBenchmark("BM_StartUp/small_10k", BM_StartUp, small.path())->Unit(benchmark::kMillisecond);
    const QString large = qEnvironmentVariable("OSTREVANIC_BENCH_DATA");
    if (!large.isEmpty())
        benchmark::RegisterBenchmark("BM_StartUp/large_1m", BM_StartUp, large)->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
