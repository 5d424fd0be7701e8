#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/db/Recordset.h"

// A search result of 1000 rows reaching the screen: the grid filled from the
// kept rows and its visible part painted, beside a table that makes an item
// per cell (what the grid did before it showed rows through a model).

namespace {

constexpr int kRows = 1000;

// Thirteen columns, as the package-posting search returns them.
const platform::Recordset &searchRows()
{
    static const platform::Recordset rows = [] {
        QStringList columns;
        for (const char *name : {"LastName", "FirstName", "MiddleName", "ControlNum", "HospNum", "CivilStatus", "Sex",
                                 "BirthDate", "NatureOfWork", "SSSNum", "CompanyID", "Company", "IDNum"})
            columns << QString::fromLatin1(name);
        platform::Recordset rs(columns);
        for (int i = 0; i < kRows; ++i) {
            const QByteArray values[] = {
                "DELA CRUZ " + QByteArray::number(i), "JUAN", "SANTOS", QByteArray::number(10000 + i),
                QByteArray::number(100000 + i), "1", i % 2 ? "M" : "F", "1990-01-01", "SEAMAN",
                "SSS-" + QByteArray::number(i), "AR-1001", "NORTHSTAR MARINE", QByteArray::number(500000 + i) + "B"};
            for (const QByteArray &v : values)
                rs.addText(v.constData(), int(v.size()));
        }
        return rs;
    }();
    return rows;
}

struct Window {
    platform::Form form{QStringLiteral("frmBench")};
    Window(QWidget *table)
    {
        (new QVBoxLayout(&form))->addWidget(table);
        form.resize(1000, 600);
        form.show();
    }
};

// What the event loop does next: lays the rows out and paints what shows.
void showNow(QAbstractItemView *)
{
    QCoreApplication::processEvents();
}

void BM_GridFill1000(benchmark::State &state)
{
    auto *grid = new platform::Grid;
    Window window(grid);
    const bool paint = state.range(0) != 0;
    for (auto _ : state) {
        grid->fillFromRecordset(searchRows());
        if (paint)
            showNow(grid);
        benchmark::DoNotOptimize(grid->rows());
    }
    state.SetLabel(paint ? "fill and paint" : "fill");
}

void BM_ItemPerCellFill1000(benchmark::State &state)
{
    auto *table = new QTableWidget;
    Window window(table);
    const platform::Recordset &rs = searchRows();
    const bool paint = state.range(0) != 0;
    for (auto _ : state) {
        table->setUpdatesEnabled(false);
        table->setRowCount(0);
        table->setColumnCount(rs.fieldCount() + 1);
        table->setRowCount(rs.recordCount() + 1);
        for (int r = 0; r < rs.recordCount(); ++r)
            for (int c = 0; c < rs.fieldCount(); ++c)
                table->setItem(r + 1, c + 1, new QTableWidgetItem(platform::toText(rs.at(r, c))));
        table->setUpdatesEnabled(true);
        if (paint)
            showNow(table);
        benchmark::DoNotOptimize(table->rowCount());
    }
    state.SetLabel(paint ? "fill and paint" : "fill");
}

// Painting alone, the rows already in: the floor under "fill and paint".
void BM_GridPaintOnly(benchmark::State &state)
{
    auto *grid = new platform::Grid;
    Window window(grid);
    grid->fillFromRecordset(searchRows());
    QCoreApplication::processEvents();
    for (auto _ : state)
        grid->viewport()->repaint();
}

// A window reading one column of every row (a letter jump, a total).
void BM_GridReadColumn1000(benchmark::State &state)
{
    platform::Grid grid;
    grid.fillFromRecordset(searchRows());
    for (auto _ : state) {
        int found = 0;
        for (int r = 1; r < grid.rows(); ++r)
            found += grid.textMatrix(r, 1).startsWith(QLatin1Char('D'));
        benchmark::DoNotOptimize(found);
    }
}

}  // namespace

BENCHMARK(BM_GridFill1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemPerCellFill1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPaintOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridReadColumn1000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
