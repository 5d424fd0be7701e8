#include <benchmark/benchmark.h>

#include "platform/Application.h"
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTextStream>
#include <map>
#include <memory>

#include "BenchDb.h"
#include "app/Globals.h"
#include "platform/Controls.h"
#include "platform/Grid.h"
#include "platform/StatementObserver.h"
#include "search/SearchControls.h"
#include "search/frmSearchPost.h"
#include "server/PatientSearch.h"
#include "server/Worklist.h"
#include "suite/frmPatientSearch.h"

// What a clerk waits for: each search window's own handler, from the text
// typed to the filled grid, on both engines and on a small and a large
// database. Beside it the same search through the data layer alone and the
// engine's bare floor (the same statements, every value read in place).
// The searches of the other windows (procedures) are clicked as those
// windows do it: the procedure's call, its rows bound to a grid and counted.
// Cold: the first search of a new process on a new connection, the files in
// the OS cache. Memory: resident size after 20 searches.
//
//   bench_click                      every figure
//   bench_click --cold T W C         (child) one first search, prints its milliseconds
//   bench_click --memory T           (child) 20 searches, prints the resident megabytes

namespace {

struct Target {
    QString label;  // "sqlite_10k", "postgres_1m", ...
    bool postgres;
    QString location;  // folder of the SQLite files, or the PostgreSQL database
};

std::vector<Target> targets()
{
    std::vector<Target> out;
    const QString small = qEnvironmentVariable("OSTREVANIC_BENCH_SMALL_DATA");
    const QString large = qEnvironmentVariable("OSTREVANIC_BENCH_DATA");
    if (!small.isEmpty())
        out.push_back({QStringLiteral("sqlite_10k"), false, small});
    if (!large.isEmpty())
        out.push_back({QStringLiteral("sqlite_1m"), false, large});
    if (!benchPgConfig(QString()).isEmpty()) {
        if (!small.isEmpty())
            out.push_back({QStringLiteral("postgres_10k"), true, QStringLiteral("ost_bench_small")});
        if (!large.isEmpty())
            out.push_back({QStringLiteral("postgres_1m"), true, QStringLiteral("ost_bench_large")});
    }
    return out;
}

BenchDb open(const Target &t)
{
    return t.postgres ? BenchDb::postgres(t.location) : BenchDb::sqlite(t.location);
}

// The connections the warm runs share, closed before the program ends (the
// SQL drivers are gone by the time statics are destroyed).
std::map<QString, std::unique_ptr<BenchDb>> &openedDatabases()
{
    static std::map<QString, std::unique_ptr<BenchDb>> dbs;
    return dbs;
}

BenchDb &opened(const Target &t)
{
    auto &db = openedDatabases()[t.label];
    if (!db)
        db = std::make_unique<BenchDb>(open(t));
    platform::setCurrentDatabase(&db->layer());
    return *db;
}

// --- The searches ------------------------------------------------------------

enum class Window { Patient, Worklist, Procedure };

struct Case {
    const char *name;
    Window window;
    const char *lastName;  // typed; nullptr: the box left empty
    int daysBack;          // worklist: the date typed, so many days back; -1: box left empty
    const char *firstName = nullptr;
    const char *taskMode = "POSTENTRY";
    const char *procedure = nullptr;  // Window::Procedure: called with `args`
    QStringList args = {};
};

// The generated set's largest company is C1000 (account AR-5000); C1400 a small one.
const Case kCases[] = {
    {"patient_DELA", Window::Patient, "DELA", 0},
    {"patient_SANTOS", Window::Patient, "SANTOS", 0},
    {"patient_VILLA", Window::Patient, "VILLA", 0},
    {"patient_none", Window::Patient, "XQZ", 0},
    {"patient_first_MA", Window::Patient, nullptr, 0, "MA"},
    {"patient_DELA_MA", Window::Patient, "DELA", 0, "MA"},
    {"worklist_SAN_3y", Window::Worklist, "SAN", 1200},
    {"worklist_SAN_30d", Window::Worklist, "SAN", 30},
    {"worklist_VILLA_all", Window::Worklist, "VILLA", -1},
    {"worklist_yesterday", Window::Worklist, nullptr, 1},
    {"worklist_none", Window::Worklist, "XQZ", -1},
    {"worklist_post_employment", Window::Worklist, nullptr, -1, nullptr, "POST-EMPLOYMENT"},
    {"cancel_exam_slip", Window::Procedure, nullptr, 0, nullptr, "", "Vestrel..spVes_SearchRequestCancellationPerExam",
     {"CS-100123"}},
    {"cancel_exam_DELA", Window::Procedure, nullptr, 0, nullptr, "", "Vestrel..spVes_SearchRequestCancellationPerExam",
     {"DELA"}},
    {"cancel_exam_SANTOS", Window::Procedure, nullptr, 0, nullptr, "", "Vestrel..spVes_SearchRequestCancellationPerExam",
     {"SANTOS"}},
    // Names about the per-exam threshold of keys at 1M: SALAZAR about 7,650, DE LEON 5,500, LOPEZ 4,500.
    {"cancel_exam_SALAZAR", Window::Procedure, nullptr, 0, nullptr, "", "Vestrel..spVes_SearchRequestCancellationPerExam",
     {"SALAZAR"}},
    {"cancel_exam_DE_LEON", Window::Procedure, nullptr, 0, nullptr, "", "Vestrel..spVes_SearchRequestCancellationPerExam",
     {"DE LEON"}},
    {"cancel_exam_LOPEZ", Window::Procedure, nullptr, 0, nullptr, "", "Vestrel..spVes_SearchRequestCancellationPerExam",
     {"LOPEZ"}},
    {"cancel_package_DELA", Window::Procedure, nullptr, 0, nullptr, "", "Vestrel..spVes_SearchRequestForCancellation",
     {"DELA"}},
    {"cancel_package_SANTOS", Window::Procedure, nullptr, 0, nullptr, "", "Vestrel..spVes_SearchRequestForCancellation",
     {"SANTOS"}},
    {"inquiry_empty", Window::Procedure, nullptr, 0, nullptr, "", "REGISTER..spReg_SearchExaminees", {"", "", ""}},
    {"inquiry_company_large", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchResult",
     {"3", "", "", "", "", "C1000"}},
    // A spread of company sizes: the registrations follow the companies' rank
    // (C1001 half the largest's, C1003 a seventh, C1010, C1030, C1100, C1400).
    {"inquiry_company_C1001", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchResult",
     {"3", "", "", "", "", "C1001"}},
    {"inquiry_company_C1003", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchResult",
     {"3", "", "", "", "", "C1003"}},
    {"inquiry_company_C1010", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchResult",
     {"3", "", "", "", "", "C1010"}},
    {"inquiry_company_C1030", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchResult",
     {"3", "", "", "", "", "C1030"}},
    {"inquiry_company_C1100", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchResult",
     {"3", "", "", "", "", "C1100"}},
    {"inquiry_company_small", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchResult",
     {"3", "", "", "", "", "C1400"}},
    {"company_requests_all", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchRequest",
     {"3", "", "", "", "", "C1000"}},
    {"company_requests_DELA", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchRequest",
     {"4", "DELA", "", "", "", "C1000"}},
    {"outpatients_company", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchOutPatient",
     {"2", "", "", "", "AR-5000"}},
    {"requests_anywhere_CRUZ", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchRequestForResult",
     {"5", "CRUZ", "", "", "", ""}},
    // The Taiwan and Quaylo inquiries and the result entry's request search, by name.
    {"requests_DELA", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchRequestForResult",
     {"0", "DELA", "", "", "", ""}},
    {"outpatients_DELA", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchOutPatient",
     {"0", "DELA", "", "-", ""}},
    {"outpatients_first_MA", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchOutPatient",
     {"2", "-", "MA", "-", ""}},
    {"master_DELA", Window::Procedure, nullptr, 0, nullptr, "", "Patient_Data..sp_AOPD_MasterPatientSearch",
     {"DELA", "", ""}},
    {"master_SANTOS_MA", Window::Procedure, nullptr, 0, nullptr, "", "Patient_Data..sp_AOPD_MasterPatientSearch",
     {"SANTOS", "MA", ""}},
    {"master_middle_DELA", Window::Procedure, nullptr, 0, nullptr, "", "Patient_Data..sp_AOPD_MasterPatientSearch",
     {"", "", "DELA"}},
};

QVariantList argValues(const Case &c)
{
    QVariantList values;
    for (const QString &a : c.args)
        values << a;
    return values;
}

QDate since(const Case &c)
{
    return c.daysBack < 0 ? QDate() : QDate::currentDate().addDays(-c.daysBack);
}

// A window with the case typed into it; click() runs its search handler.
class Click {
public:
    Click(const Case &c, platform::Database &db) : m_case(c), m_db(db)
    {
        gTaskMode = QString::fromLatin1(c.taskMode);
        if (c.window == Window::Procedure) {
            m_grid = std::make_unique<platform::Grid>();
            m_grid->setFixedRows(1);
            m_count = std::make_unique<QLabel>();
        } else if (c.window == Window::Patient) {
            m_patient = std::make_unique<suite::frmPatientSearch>(db);
            platform::controls::setText(m_patient.get(), QStringLiteral("txtLastName"), QString::fromLatin1(c.lastName));
            platform::controls::setText(m_patient.get(), QStringLiteral("txtFirstName"), QString::fromLatin1(c.firstName));
        } else {
            m_worklist = std::make_unique<search::frmSearchPost>();
            platform::controls::setText(m_worklist.get(), QStringLiteral("txtDate"),
                                        c.daysBack < 0 ? QString() : since(c).toString(QStringLiteral("MM/dd/yyyy")));
            platform::controls::setText(m_worklist.get(), QStringLiteral("txtPatname"),
                                        c.lastName ? QString::fromLatin1(c.lastName) : QString());
        }
    }
    int click()
    {
        if (m_grid) {
            search::bindRows(m_grid.get(), m_db.call(QString::fromLatin1(m_case.procedure), argValues(m_case)));
            search::showRowCount(m_count.get(), m_grid.get());
            return m_grid->rows() - m_grid->fixedRows();
        }
        if (m_patient) {
            m_patient->search();
            return gridRows(m_patient.get(), "grdPatients");
        }
        m_worklist->Search();
        return gridRows(m_worklist.get(), "grdPatient");
    }

private:
    static int gridRows(QWidget *w, const char *grid)
    {
        auto *g = w->findChild<platform::Grid *>(QString::fromLatin1(grid));
        return g->rows() - g->fixedRows();
    }
    Case m_case;
    platform::Database &m_db;
    std::unique_ptr<platform::Grid> m_grid;
    std::unique_ptr<QLabel> m_count;
    std::unique_ptr<suite::frmPatientSearch> m_patient;
    std::unique_ptr<search::frmSearchPost> m_worklist;
};

server::PatientCriteria criteria(const Case &c)
{
    return {QString::fromLatin1(c.lastName), QString::fromLatin1(c.firstName), QString()};
}

QString worklistPrefix(const Case &c)
{
    return c.lastName ? QString::fromLatin1(c.lastName) : QString();
}

// The search through the data layer alone, plan choice included.
int layerSearch(const Case &c, platform::Database &db)
{
    if (c.window == Window::Procedure)
        return db.call(QString::fromLatin1(c.procedure), argValues(c)).recordCount();
    if (c.window == Window::Patient)
        return server::searchPatientVisits(db, criteria(c), suite::frmPatientSearch::kMaxRows).recordCount();
    return server::searchWorklist(db, since(c), worklistPrefix(c), QString::fromLatin1(c.taskMode)).recordCount();
}

// The statements the layer runs for the case, in order (plan counts
// included), as it runs them once.
std::vector<server::SearchStatement> statements(const Case &c, platform::Database &db)
{
    std::vector<server::SearchStatement> out;
    platform::setStatementObserver([&out](const QString &sql, const QVariantList &params) { out.push_back({sql, params}); });
    layerSearch(c, db);
    platform::setStatementObserver({});
    return out;
}

// --- Warm figures --------------------------------------------------------------

void BM_Click(benchmark::State &state, Target t, Case c)
{
    BenchDb &db = opened(t);
    Click window(c, db.layer());
    int rows = window.click();
    for (auto _ : state)
        rows = window.click();
    state.counters["rows"] = rows;
}

void BM_Layer(benchmark::State &state, Target t, Case c)
{
    BenchDb &db = opened(t);
    int rows = 0;
    for (auto _ : state)
        rows = layerSearch(c, db.layer());
    state.counters["rows"] = rows;
}

void BM_Floor(benchmark::State &state, Target t, Case c)
{
    BenchDb &db = opened(t);
    std::vector<QByteArray> sql;
    const std::vector<server::SearchStatement> s = statements(c, db.layer());
    for (const auto &statement : s)
        sql.push_back(statement.sql.toUtf8());
    int rows = 0;
    for (auto _ : state)
        for (size_t i = 0; i < s.size(); ++i)
            rows = db.bareQuery(sql[i].constData(), s[i].params);
    state.counters["rows"] = rows;
}

// --- Children: cold search and memory --------------------------------------------

double residentMegabytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

int runCold(const Target &t, const Case &c)
{
    QElapsedTimer timer;
    timer.start();
    BenchDb db = open(t);
    platform::setCurrentDatabase(&db.layer());
    const qint64 openNs = timer.nsecsElapsed();
    Click window(c, db.layer());
    timer.restart();
    window.click();
    QTextStream(stdout) << timer.nsecsElapsed() / 1e6 << " " << openNs / 1e6 << "\n";
    platform::setCurrentDatabase(nullptr);
    return 0;
}

int runMemory(const Target &t)
{
    BenchDb db = open(t);
    platform::setCurrentDatabase(&db.layer());
    for (int i = 0; i < 20; ++i) {
        const Case &c = kCases[i % std::size(kCases)];
        Click(c, db.layer()).click();
    }
    QTextStream(stdout) << residentMegabytes("VmRSS:") << " " << residentMegabytes("VmHWM:") << "\n";
    platform::setCurrentDatabase(nullptr);
    return 0;
}

QList<double> child(const QStringList &args)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        throw std::runtime_error(("child failed: " + p.readAllStandardError()).toStdString());
    QList<double> values;
    for (const QByteArray &v : p.readAllStandardOutput().trimmed().split(' '))
        values << v.toDouble();
    return values;
}

void BM_Cold(benchmark::State &state, int target, int kase)
{
    double open = 0;
    for (auto _ : state) {
        try {
            const QList<double> v = child({QStringLiteral("--cold"), QString::number(target), QString::number(kase)});
            state.SetIterationTime(v.value(0) / 1000.0);
            open = v.value(1);
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.counters["open_ms"] = open;
}

void BM_Memory(benchmark::State &state, int target)
{
    QList<double> v;
    for (auto _ : state) {
        try {
            v = child({QStringLiteral("--memory"), QString::number(target)});
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.counters["rss_mb"] = v.value(0);
    state.counters["peak_mb"] = v.value(1);
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application application(argc, argv);
    const std::vector<Target> all = targets();
    const QStringList args = application.arguments();
    try {
        if (args.size() == 4 && args.at(1) == QLatin1String("--cold"))
            return runCold(all.at(args.at(2).toInt()), kCases[args.at(3).toInt()]);
        if (args.size() == 3 && args.at(1) == QLatin1String("--memory"))
            return runMemory(all.at(args.at(2).toInt()));
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << "\n";
        return 1;
    }
    if (all.empty()) {
        QTextStream(stderr) << "no database to measure: run scripts/bench\n";
        return 1;
    }

    for (int ti = 0; ti < int(all.size()); ++ti) {
        const Target &t = all[ti];
        for (int ci = 0; ci < int(std::size(kCases)); ++ci) {
            const Case &c = kCases[ci];
            const std::string name = t.label.toStdString() + "/" + c.name;
            benchmark::RegisterBenchmark(("Click/" + name).c_str(), BM_Click, t, c)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Layer/" + name).c_str(), BM_Layer, t, c)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Floor/" + name).c_str(), BM_Floor, t, c)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Cold/" + name).c_str(), BM_Cold, ti, ci)
                ->UseManualTime()
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("Memory/" + t.label.toStdString() + "/20_searches").c_str(), BM_Memory, ti)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::setCurrentDatabase(nullptr);
    openedDatabases().clear();
    return 0;
}
