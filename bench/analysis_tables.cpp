// Loading 余额及发生额表 for a year with the account and auxiliary group 0 as row keys, over a
// generated unit-year of 200,000 reviewed voucher lines and the opening rows, against one
// grouped statement of the same sums (opening, debit, credit and closing balance per account
// and item) run directly on the engine over the same rows. Each benchmark reports both times
// and their ratio (the mark: at most 1.5, on PostgreSQL 1.2) with the statements the table sends,
// and checks once that the table's turnovers and closing balances add up to the statement's.
#include "bench/BenchDataFile.h"
#include "bench/BenchProduct.h"
#include "bench/YearTable.h"
#include "books/analysis/tests/GeneratedYear.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const CGeneratedYear kYear;

std::unique_ptr<CBenchProduct> g_product;

bool fill(CQodbs& db)
{
    return g_product->App().CheckTables(&db) && kYear.Fill(db) && AnalyzeBenchDataFile(db);
}

void LoadYearTable(benchmark::State& state)
{
    CQodbs* db = OpenBenchDataFile(state, QStringLiteral("analysis.vqd"), fill);
    if (!db)
        return;
    CQoShowErrors quiet(db, false);
    double tableTime = 0, bareTime = 0;
    bool checked = false;
    int rows = 0;
    qint64 statements = 0;
    for (auto _ : state) {
        const CQodbs::StatementCounter sent;
        const auto t0 = BenchClock::now();
        CBenchYearTable table(db, kYear.year);
        if (!table.load()) {
            state.SkipWithError("the table did not load");
            break;
        }
        const auto t1 = BenchClock::now();
        statements += sent.Count();
        QStringList cols[6];
        const int n = db->QueryColumns(BenchYearTableSql(kYear.year), cols, 6);
        const auto t2 = BenchClock::now();
        if (n <= 0) {
            state.SkipWithError(qPrintable(db->GetLastError()));
            break;
        }
        tableTime += BenchSeconds(t0, t1);
        bareTime += BenchSeconds(t1, t2);
        rows = table.RowCount();
        if (!checked) {
            const QString mismatch = CompareYearTable(table, cols, n);
            if (!mismatch.isEmpty()) {
                state.SkipWithError(qPrintable(mismatch));
                break;
            }
            checked = true;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
    ReportBenchRatio(state, "table", tableTime, bareTime, state.range(0) == QoDbServer ? 1.2 : 1.5, statements);
}

BENCHMARK(LoadYearTable)->Arg(QoDbLocal)->Arg(QoDbServer)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return RunProductBenchmarks(argc, argv, kYear.year, g_product);
}
