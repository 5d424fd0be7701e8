#include <benchmark/benchmark.h>

#include "BenchDb.h"

// The searches a clerk waits on when posting a package, posting further
// charges and cancelling: the procedures as the windows call them.

namespace {

struct SearchCase {
    const char *procedure;
    const char *args[7];
};

// The generator's data: hospital numbers from 2000000, visits 3000000B on,
// registrations with control numbers C-200000 on and slips CS-100000 on,
// accounts AR-5000 on.
const SearchCase kCases[] = {
    {"VESTREL..spVes_SearchPatient_New", {"0", "DELA", "", "-", "-", "O", "0"}},
    {"VESTREL..spVes_SearchPatient_New", {"0", "SANTOS", "MA", "-", "-", "O", "0"}},
    {"VESTREL..spVes_SearchPatient_New", {"0", "O'B", "", "-", "-", "O", "1"}},
    {"VESTREL..spVes_SearchPatient_New", {"0", "-", "", "2400500", "-", "O", "0"}},
    {"VESTREL..spVes_SearchPatient_New", {"1", "-", "", "-", "C-250000", "O", "0"}},
    {"VESTREL..spVes_SearchByCompany", {"AR-5003"}},
    {"VESTREL..spVes_SearchRequestForResult", {"0", "DELA", "", "-", "-", ""}},
    {"VESTREL..spVes_SearchRequestForResult", {"5", "CRUZ", "", "-", "-", ""}},
    {"VESTREL..spVestrel_ListofCharges", {"SANTOS", "0"}},
    {"Vestrel..spVes_SearchRequestForCancellation", {"DELA"}},
    {"Vestrel..spVes_SearchRequestForCancellation", {"CS-250000"}},
    {"Vestrel..spVes_SearchRequestForCancellation", {"ZZZ"}},
    {"Vestrel..spVes_SearchRequestCancellationPerExam", {"DELA"}},
    {"Vestrel..spVes_SearchRequestCancellationPerExam", {"CS-250000"}},
    {"Vestrel..spVes_CheckIFCharge", {"3000300B"}},
};

void BM_ChargeSearch(benchmark::State &state)
{
    auto &db = BenchDb::instance().layer();
    const SearchCase &c = kCases[state.range(0)];
    QVariantList args;
    for (const char *a : c.args)
        if (a)
            args << QString::fromUtf8(a);
    const QString procedure = QString::fromLatin1(c.procedure);
    int rows = 0;
    for (auto _ : state)
        rows = db.call(procedure, args).recordCount();
    state.counters["rows"] = rows;
    state.SetLabel(QStringLiteral("%1 %2").arg(procedure.section(QLatin1Char('.'), -1), args.value(1, args.value(0)).toString())
                       .toStdString());
}

void cases(benchmark::internal::Benchmark *b)
{
    for (int i = 0; i < int(std::size(kCases)); ++i)
        b->Arg(i);
}

}  // namespace

BENCHMARK(BM_ChargeSearch)->Apply(cases)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runDatabaseBenchmarks(argc, argv);
}
