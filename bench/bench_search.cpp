/*
 * Times the searches a clerk waits on: the worklist, the master patient index, the patient
 * lookups, two pick lists and a counter draw. Each runs twice, through the client's database layer
 * and through BenchDb's bare SQLite connection, on the same SQL and parameters. The bare variants
 * take their statements from the same server functions or from the constant strings below, so the
 * gap between a pair is the layer's own cost. Registration arguments pick the generator's name
 * prefixes and the day spans. Every search reports the row count of its last iteration as "rows".
 */
#include <benchmark/benchmark.h>

#include <QDate>

#include "BenchDb.h"
#include "Generator.h"
#include "server/MasterIndex.h"
#include "server/Worklist.h"

// What a clerk waits on when typing a search, through the client's layer
// and through the bare library on the same SQL (the engine's own floor).

namespace {

// The result is capped at 1000 rows whatever the prefix matches.
const char *const kPatientByName =
    "SELECT HospNum, LastName, FirstName, MiddleName, Sex, BirthDate FROM Patient_Data.tbMaster "
    "WHERE LastName LIKE ? ORDER BY LastName, FirstName LIMIT 1000";

const char *const kPatientByHospNum =
    "SELECT HospNum, LastName, FirstName, MiddleName, Sex, BirthDate FROM Patient_Data.tbMaster WHERE HospNum = ?";

// Only doctors with Status 'A' are listed.
const char *const kDoctorPickList =
    "SELECT Lastname, Firstname, Middlename, DoctorID FROM BUILD_FILE.tbCoDoctor "
    "WHERE Lastname LIKE ? AND Status = 'A' ORDER BY Lastname, Firstname, Middlename";

const char *const kCompanyPickList =
    "SELECT CompanyID, Company, AccountNum FROM BUILD_FILE.tbCoCompany WHERE Company LIKE ? ORDER BY Company";

// Appends '%' so LIKE matches names starting with the prefix; "X" becomes "X%".
QString prefix(int index)
{
    return QString::fromUtf8(benchNamePrefixes()[index]) + QLatin1Char('%');
}

// rows is the count from the last iteration only.
void report(benchmark::State &state, int rows)
{
    state.counters["rows"] = rows;
}

// The worklist as the window runs it: a bounded count picks the plan, then
// the visits since the date whose last name starts with the prefix.
struct WorklistArgs {
    QDate since;
    QString prefix;  // null: no name typed
};

// range(0) is a prefix index, where -1 gives a null prefix; range(1) is days back. (-1, 7) means a
// week back with no name. Unlike prefix(), no '%' is appended here.
WorklistArgs worklistArgs(const benchmark::State &state)
{
    const int p = int(state.range(0));
    return {QDate::currentDate().addDays(-state.range(1)),
            p < 0 ? QString() : QString::fromUtf8(benchNamePrefixes()[p])};
}

void BM_Worklist_Layer(benchmark::State &state)
{
    auto &db = BenchDb::instance().layer();
    const WorklistArgs a = worklistArgs(state);
    int rows = 0;
    for (auto _ : state)
        rows = server::searchWorklist(db, a.since, a.prefix, QStringLiteral("POSTENTRY")).recordCount();
    report(state, rows);
}

void BM_Worklist_Sqlite(benchmark::State &state)
{
    auto &bench = BenchDb::instance();
    const WorklistArgs a = worklistArgs(state);
    // The plan and both statements are fixed once before the loop. Each iteration runs the count
    // and then the search, as the layer does, but the count's result cannot change the plan.
    const server::WorklistPlan plan = server::chooseWorklistPlan(bench.layer(), a.since);
    const server::WorklistStatement s =
        server::worklistStatement(bench.layer(), a.since, a.prefix, QStringLiteral("POSTENTRY"), plan);
    const QByteArray sql = s.sql.toUtf8();
    const server::WorklistStatement c = server::worklistCountStatement(bench.layer(), a.since);
    const QByteArray count = c.sql.toUtf8();
    int rows = 0;
    for (auto _ : state) {
        bench.bareQuery(count.constData(), c.params);
        rows = bench.bareQuery(sql.constData(), s.params);
    }
    report(state, rows);
}

// The master patient index as the clerk searches it: (last, first, middle)
// name beginnings; "" is not given.
struct MasterSearchCase {
    const char *last, *first, *middle;
};
// The registration takes nine cases, indexes 0 to 8, from this array.
const MasterSearchCase kMasterSearches[] = {
    {"DELA", "", ""}, {"SAN", "", ""}, {"O'B", "", ""}, {"Z", "", ""}, {"SANTOS", "MA", ""},
    {"DELA CRUZ", "JUAN", "S"}, {"", "JUAN", ""}, {"", "", "REYES"}, {"QQ", "", ""},
};

void BM_MasterSearch_Layer(benchmark::State &state)
{
    auto &db = BenchDb::instance().layer();
    const MasterSearchCase &c = kMasterSearches[state.range(0)];
    // The order is last, first and middle, as the procedure takes them.
    const QVariantList args{QString::fromUtf8(c.last), QString::fromUtf8(c.first), QString::fromUtf8(c.middle)};
    int rows = 0;
    for (auto _ : state)
        rows = db.call(QStringLiteral("Patient_Data..sp_AOPD_MasterPatientSearch"), args).recordCount();
    report(state, rows);
}

void BM_MasterSearch_Sqlite(benchmark::State &state)
{
    auto &bench = BenchDb::instance();
    const MasterSearchCase &c = kMasterSearches[state.range(0)];
    const server::WorklistStatement s = server::masterSearchStatement(
        bench.layer(), QString::fromUtf8(c.last), QString::fromUtf8(c.first), QString::fromUtf8(c.middle));
    const QByteArray sql = s.sql.toUtf8();
    int rows = 0;
    for (auto _ : state)
        rows = bench.bareQuery(sql.constData(), s.params);
    report(state, rows);
}

// Registers one argument per array entry, so adding a case needs no other change.
void masterSearchCases(benchmark::internal::Benchmark *b)
{
    for (int i = 0; i < int(std::size(kMasterSearches)); ++i)
        b->Arg(i);
}

// Each SQL constant gets its own instantiation, which the registration gives a readable name.
template <const char *const *Sql>
void BM_Layer(benchmark::State &state)
{
    auto &db = BenchDb::instance().layer();
    // A negative argument binds the fixed number "2400500" for the HospNum lookup; otherwise it
    // binds prefix(index).
    const QVariantList params{state.range(0) < 0 ? QStringLiteral("2400500") : prefix(int(state.range(0)))};
    int rows = 0;
    for (auto _ : state)
        rows = db.query(QString::fromLatin1(*Sql), params).recordCount();
    report(state, rows);
}

template <const char *const *Sql>
void BM_Sqlite(benchmark::State &state)
{
    auto &db = BenchDb::instance();
    const QVariantList params{state.range(0) < 0 ? QStringLiteral("2400500") : prefix(int(state.range(0)))};
    int rows = 0;
    for (auto _ : state)
        rows = db.bareQuery(*Sql, params);
    report(state, rows);
}

void BM_NextNumber_Layer(benchmark::State &state)
{
    auto &db = BenchDb::instance().layer();
    for (auto _ : state)
        benchmark::DoNotOptimize(db.nextNumber(QStringLiteral("BenchCounter")));
}

void BM_NextNumber_Sqlite(benchmark::State &state)
{
    auto &db = BenchDb::instance();
    for (auto _ : state) {
        sqlite3_exec(db.bare(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // The first call inserts 1, and later calls add 1 and return the new value; BEGIN
        // IMMEDIATE and COMMIT make each draw its own write transaction.
        db.bareQuery("INSERT INTO Patient_Data.tbCounter (Name, Value) VALUES ('BenchCounter', 1) "
                     "ON CONFLICT (Name) DO UPDATE SET Value = tbCounter.Value + 1 RETURNING Value",
                     {});
        sqlite3_exec(db.bare(), "COMMIT", nullptr, nullptr, nullptr);
    }
}

// Arguments: name prefix (index into the generator's list, -1 for none), days back.
void worklistCases(benchmark::internal::Benchmark *b)
{
    // Five prefix choices times four spans give 20 cases per worklist benchmark.
    for (int p : {-1, 0, 1, 3, 8})
        for (int days : {1, 7, 30, 1200})
            b->Args({p, days});
}

void prefixArgs(benchmark::internal::Benchmark *b)
{
    for (int p : {0, 1, 3, 8, 9})
        b->Arg(p);
}

}  // namespace

BENCHMARK(BM_Worklist_Layer)->Apply(worklistCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Worklist_Sqlite)->Apply(worklistCases)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Layer, &kPatientByName)->Name("BM_PatientByName_Layer")->Apply(prefixArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Sqlite, &kPatientByName)->Name("BM_PatientByName_Sqlite")->Apply(prefixArgs)->Unit(benchmark::kMillisecond);
// The single-row lookups and pick lists report in microseconds, and the larger searches in
// milliseconds.
BENCHMARK_TEMPLATE(BM_Layer, &kPatientByHospNum)->Name("BM_PatientByHospNum_Layer")->Arg(-1)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Sqlite, &kPatientByHospNum)->Name("BM_PatientByHospNum_Sqlite")->Arg(-1)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Layer, &kDoctorPickList)->Name("BM_DoctorPickList_Layer")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Sqlite, &kDoctorPickList)->Name("BM_DoctorPickList_Sqlite")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Layer, &kCompanyPickList)->Name("BM_CompanyPickList_Layer")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Sqlite, &kCompanyPickList)->Name("BM_CompanyPickList_Sqlite")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MasterSearch_Layer)->Apply(masterSearchCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MasterSearch_Sqlite)->Apply(masterSearchCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextNumber_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextNumber_Sqlite)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runDatabaseBenchmarks(argc, argv);
}
