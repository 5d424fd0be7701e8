/*
 * Times saving and loading one seafarer examination through the client's form layer, beside one
 * read and one write of the same row through BenchDb's bare SQLite connection. main prepares
 * everything once before the benchmarks run: the offscreen platform, a throwaway settings file, a
 * message service that answers OK, the registered forms, the layer as current database and a
 * logged-in user. pageOne fills the examination form's identity fields on its first call and hands
 * the same form to both layer benchmarks.
 */
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>

#include "BenchDb.h"
#include "ClientForms.h"
#include "app/Globals.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/start/Settings.h"
#include "seafarer/Globals.h"
#include "seafarer/SaveExamination.h"
#include "server/records/PhysicalExamination.h"
#include "suite/CurrentUser.h"

// Saving and loading one seafarer examination on the clinic-sized database,
// as the window does it, beside the same row read and written through the
// bare library.

namespace {

// Answers every message at once: the benchmark plays a user who clicks OK.
class QuietMessages : public platform::MessageService {
public:
    // Ignores the text, buttons and icon, so a save that asks a question goes on as if OK was
    // clicked.
    platform::MsgResult message(const QString &, platform::MsgButtons, platform::MsgIcon, const QString &) override
    {
        return platform::MsgResult::OK;
    }
    // Returns 0 without showing the dialog.
    int showModal(QDialog *) override { return 0; }
};

const QString kIdNum = QStringLiteral("3000015B");  // a visit the generator gave an examination

platform::Form &pageOne()
{
    // The static flag makes the fields be set only once; later calls return the form as earlier
    // saves and loads left it.
    static bool ready = false;
    platform::Form *page = gPhysicalExamForm();
    if (!ready) {
        platform::controls::setText(page, QStringLiteral("txtIDNum"), kIdNum);
        platform::controls::setText(page, QStringLiteral("txtHospNo"), QStringLiteral("2000015"));
        platform::controls::setText(page, QStringLiteral("txtSname"), QStringLiteral("DELA CRUZ"));
        platform::controls::setText(page, QStringLiteral("txtFname"), QStringLiteral("JUAN"));
        ready = true;
    }
    return *page;
}

void BM_SaveExamination_Layer(benchmark::State &state)
{
    // Makes sure the shared database is built before timing starts.
    BenchDb::instance();
    platform::Form &page = pageOne();
    for (auto _ : state)
        if (!seafarer::SaveExamination(page))
            state.SkipWithError("the save failed");
}

void BM_LoadExamination_Layer(benchmark::State &state)
{
    BenchDb::instance();
    // Called so the form exists and holds the identity fields before the first timed load.
    pageOne();
    for (auto _ : state)
        Globals_LoadPhysicalExam(kIdNum);
}

void BM_LoadRow_Sqlite(benchmark::State &state)
{
    auto &db = BenchDb::instance();
    for (auto _ : state)
        db.bareQuery("SELECT * FROM REGISTER.tbPhysicalExamination WHERE idnum = ?", {kIdNum});
}

// Every column of the record written in one statement, in one transaction.
void BM_SaveRow_Sqlite(benchmark::State &state)
{
    auto &db = BenchDb::instance();
    QStringList sets;
    QVariantList values;
    // Key-on-insert columns are skipped; text columns get "N", and every other column gets the
    // same timestamp text.
    for (const auto &c : server::records::physicalExamination().columns) {
        if (c.keyOnInsert)
            continue;
        sets << c.def.name + QStringLiteral(" = ?");
        values << (c.def.type == platform::ColType::Text ? QVariant(QStringLiteral("N")) : QVariant(QStringLiteral("2026-12-14 10:00:00")));
    }
    // The key goes last, to match the trailing WHERE idnum = ?.
    values << kIdNum;
    // The statement is built once, so the loop times only the transaction and the write.
    const QByteArray sql =
        (QStringLiteral("UPDATE REGISTER.tbPhysicalExamination SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE idnum = ?"))
            .toUtf8();
    for (auto _ : state) {
        sqlite3_exec(db.bare(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        db.bareQuery(sql.constData(), values);
        sqlite3_exec(db.bare(), "COMMIT", nullptr, nullptr, nullptr);
    }
}

}  // namespace

// Run order follows registration: both saves come before both loads.
BENCHMARK(BM_SaveExamination_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRow_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadExamination_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRow_Sqlite)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application application(argc, argv);
    // Settings go to a file in a temporary folder that lives until main returns.
    QTemporaryDir settings;
    platform::Settings::useFile(settings.filePath(QStringLiteral("settings.ini")));
    // quiet lives on main's stack and is unregistered before main returns.
    QuietMessages quiet;
    platform::setMessageService(&quiet);
    registerAllForms();
    bindFormSlots(true);
    platform::setCurrentDatabase(&BenchDb::instance().layer());
    suite::currentUser().setLoggedIn(QStringLiteral("BENCH"), QStringLiteral("BENCH, USER"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::setMessageService(nullptr);
    return 0;
}
