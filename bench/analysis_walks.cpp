// Loading 利息计算表 (the year), 账龄分析表 (to 31 December) and 资金周转情况表 (the year),
// rows by account and 部门, over a generated unit-year of 200,000 reviewed voucher lines and
// the opening rows, against one bare grouped statement of the same rows run directly on the
// engine. Each benchmark reports both times and their ratio (the mark: at most 1.5), and checks
// once that the table has rows. As information it also times the same bare statement grouped by
// day as well, the least any of the three walks must read (each goes through a combination's
// balance day by day), with the engine's better plan for it.
#include "bench/BenchDataFile.h"
#include "bench/BenchProduct.h"
#include "books/analysis/CwAgeDoc.h"
#include "books/analysis/CwLxDoc.h"
#include "books/analysis/tests/GeneratedYear.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <type_traits>

namespace {

const CGeneratedYear kYear;
const QString kYearText = QString::number(kYear.year);

std::unique_ptr<CBenchProduct> g_product;

bool fill(CQodbs& db)
{
    return g_product->App().CheckTables(&db) && kYear.Fill(db) && AnalyzeBenchDataFile(db);
}

QString bareSql(bool byDay = false)
{
    const QString keys = byDay ? QStringLiteral("K0,KNO,HDO,T") : QStringLiteral("K0,KNO,HDO");
    return QStringLiteral("Select %1,Sum(F*MY),Count(*) From CwBook1 Where T<'%2' And OPR1<>'' Group By %1")
        .arg(keys, QString::number(kYear.year + 1) + QStringLiteral("0101"));
}

// The bare statement grouped by day as well, in seconds: on a server the faster of its default
// plan and its parallel plan, which the planner passes over where it expects nearly as many
// groups as rows; -1 when it fails.
double dayReadSeconds(CQodbs* db, bool server)
{
    double best = -1;
    for (const bool parallel : {false, true}) {
        if (parallel && !(server && db->Execute(QStringLiteral("Set parallel_setup_cost=0")) &&
                          db->Execute(QStringLiteral("Set parallel_tuple_cost=0"))))
            break;
        QStringList cols[6];
        const auto t0 = BenchClock::now();
        const int n = db->QueryColumns(bareSql(true), cols, 6);
        const double seconds = BenchSeconds(t0, BenchClock::now());
        if (n > 0 && (best < 0 || seconds < best))
            best = seconds;
    }
    if (server) {
        db->Execute(QStringLiteral("Reset parallel_setup_cost"));
        db->Execute(QStringLiteral("Reset parallel_tuple_cost"));
    }
    return best;
}

// One of the three tables, by account and 部门, empty rows deleted.
template <typename Doc>
class WalkTable : public Doc {
public:
    WalkTable(CQodbs* db, const QString& from, const QString& to)
    {
        this->SetDb(db);
        this->SetModuleNumber(1);
        this->SetDocKey(Doc::kTemplateKey);
        CQoOpenRequest request;
        request.key = Doc::kTemplateKey;
        request.flag = Doc::kTemplateKey;
        this->SetRequest(request);
        QStringList& c = this->Conditions();
        c = QStringList(CCkRptDoc::kConditionCount, QString());
        c[0] = from == to ? QStringLiteral("0") : QStringLiteral("1");
        c[1] = from;
        c[2] = to;
        c[6] = QStringLiteral("1");
        c[43] = QString::number(kQoKeyAccount);
        c[44] = QStringLiteral("0");
        // The interest at 0.5‰ a day either way; the other two take no day limits.
        if constexpr (std::is_same_v<Doc, CCwLxDoc>)
            c[93] = c[94] = QStringLiteral("0.5");
    }
    bool load()
    {
        this->InitDefaults();
        this->BeforeLoad();
        if (!this->LoadData())
            return false;
        this->FillBody(1);
        return true;
    }
};

template <typename Doc>
void LoadWalkTable(benchmark::State& state, const char* work, const QString& from, const QString& to)
{
    CQodbs* db = OpenBenchDataFile(state, QStringLiteral("walks.vqd"), fill);
    if (!db)
        return;
    CQoShowErrors quiet(db, false);
    const bool server = state.range(0) == QoDbServer;
    double tableTime = 0, bareTime = 0, dayTime = 0;
    qint64 statements = 0;
    int rows = 0;
    for (auto _ : state) {
        const auto t0 = BenchClock::now();
        WalkTable<Doc> table(db, from, to);
        bool loaded = false;
        {
            CQodbs::StatementCounter sent;
            loaded = table.load();
            statements += sent.Count();
        }
        if (!loaded) {
            state.SkipWithError("the table did not load");
            break;
        }
        const auto t1 = BenchClock::now();
        QStringList cols[5];
        const int n = db->QueryColumns(bareSql(), cols, 5);
        const auto t2 = BenchClock::now();
        if (n <= 0) {
            state.SkipWithError(qPrintable(db->GetLastError()));
            break;
        }
        rows = table.RowCount();
        if (rows <= 0) {
            state.SkipWithError("the table has no rows");
            break;
        }
        const double day = dayReadSeconds(db, server);
        if (day < 0) {
            state.SkipWithError(qPrintable(db->GetLastError()));
            break;
        }
        tableTime += BenchSeconds(t0, t1);
        bareTime += BenchSeconds(t1, t2);
        dayTime += day;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
    ReportBenchRatio(state, work, tableTime, bareTime, 1.5, statements);
    state.counters["by_day_ms"] = dayTime * 1e3 / std::max<double>(1, double(state.iterations()));
    std::printf("%s on %s: the bare read by day / bare %.2f, %s / the bare read by day %.2f (information, no goal)\n", work,
                BenchEngineName(server), bareTime > 0 ? dayTime / bareTime : 0.0, work, dayTime > 0 ? tableTime / dayTime : 0.0);
    std::fflush(stdout);
}

void InterestTable(benchmark::State& state)
{
    LoadWalkTable<CCwLxDoc>(state, "interest", kYearText + QStringLiteral("0101"), kYearText + QStringLiteral("1231"));
}

void AgeingTable(benchmark::State& state)
{
    LoadWalkTable<CCwBookAgeDoc>(state, "ageing", kYearText + QStringLiteral("1231"), kYearText + QStringLiteral("1231"));
}

void TurnoverTable(benchmark::State& state)
{
    LoadWalkTable<CCwTurnoverDoc>(state, "turnover", kYearText + QStringLiteral("0101"), kYearText + QStringLiteral("1231"));
}

BENCHMARK(InterestTable)->Arg(QoDbLocal)->Arg(QoDbServer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(AgeingTable)->Arg(QoDbLocal)->Arg(QoDbServer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TurnoverTable)->Arg(QoDbLocal)->Arg(QoDbServer)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunProductBenchmarks(argc, argv, kYear.year, g_product);
}
