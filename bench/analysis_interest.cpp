// The interest rows of a year (products and interest of every account and item of the book)
// over the generated year of 200,000 reviewed voucher lines and its opening rows, against one
// bare ordered select of the same rows (every key's rows before the end date, openings first,
// in date order, as the interest reads them) run directly on the engine. Each benchmark reports
// both times and their ratio, and checks once that the interest rows stand against the keys
// of the select.
#include "bench/BenchDataFile.h"
#include "bench/BenchProduct.h"
#include "books/analysis/tests/GeneratedYear.h"
#include "foundation/database/SqlConditions.h"
#include "ledger/LedgerQueries.h"

#include <benchmark/benchmark.h>

#include <QSet>

#include <memory>

namespace {

const CGeneratedYear kYear;
const QString kStart = QString::number(kYear.year) + QStringLiteral("0101");
const QString kEnd = QString::number(kYear.year) + QStringLiteral("1231");

std::unique_ptr<CBenchProduct> g_product;

bool fill(CQodbs& db)
{
    return g_product->App().CheckTables(&db) && kYear.Fill(db) && AnalyzeBenchDataFile(db);
}

QString bareSql()
{
    QString keys;
    for (int g = 0; g < 15; ++g)
        keys += QStringLiteral("K%1,").arg(g);
    keys += QStringLiteral("KNO,HDO");
    return QStringLiteral("Select %1,YE,T,F,MY From CWBOOK1 Where %2 And %3 Order By %1,YE,T,CER,RN")
        .arg(keys, MakeDateCondition(kEnd, QStringLiteral("<"), QString()),
             BuildBookCondition(1, QString(), -1, 0, CCwBill(), false));
}

void InterestRows(benchmark::State& state)
{
    CQodbs* db = OpenBenchDataFile(state, QStringLiteral("interest.vqd"), fill);
    if (!db)
        return;
    CQoShowErrors quiet(db, false);
    double interestTime = 0, bareTime = 0;
    bool checked = false;
    int rows = 0;
    for (auto _ : state) {
        const auto t0 = BenchClock::now();
        CQoPeriodAmounts set;
        CCwBill work;
        rows = work.ComputeInterestRows(db, 1, QString(), QString(), QString(), kStart, kEnd, false, false, true, 0.5,
                                        0.5, set);
        const auto t1 = BenchClock::now();
        QStringList cols[21];
        const int n = db->QueryColumns(bareSql(), cols, 21);
        const auto t2 = BenchClock::now();
        if (rows <= 0 || n <= 0) {
            state.SkipWithError(qPrintable(db->GetLastError()));
            break;
        }
        interestTime += BenchSeconds(t0, t1);
        bareTime += BenchSeconds(t1, t2);
        if (!checked) {
            // The interest gives an interest row and a product row per key that carries a
            // product; no more keys than the select's rows hold.
            QSet<QString> keys;
            for (int r = 0; r < n; ++r) {
                QString key;
                for (int c = 0; c < 17; ++c)
                    key += cols[c].at(r).trimmed() + u'|';
                keys.insert(key);
            }
            if (set.Count() % 2 != 0 || set.Count() / 2 > keys.size()) {
                state.SkipWithError("the interest rows do not stand against the select's rows");
                break;
            }
            checked = true;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
    ReportBenchRatio(state, "interest", interestTime, bareTime);
}

BENCHMARK(InterestRows)->Arg(QoDbLocal)->Arg(QoDbServer)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunProductBenchmarks(argc, argv, kYear.year, g_product);
}
