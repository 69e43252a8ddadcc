// 报表计算 of one report whose 300 cells read the books (y() of 300 accounts) over 13
// sub-tables (the year and its months) on 100,000 ledger lines, stored as the batch stores
// them, against the same 3,900 sums as bare prepared statements; on both engines, with the
// ratio.
#include "bench/BenchDataFile.h"
#include "bench/BenchGoal.h"
#include "bench/LedgerYear.h"
#include "calculator/Caculate.h"
#include "calculator/QoVar.h"
#include "codetables/CQodw.h"
#include "foundation/database/QoCurrentDb.h"
#include "ledger/FormulaLedger.h"
#include "reports/calc/BatchCalc.h"
#include "reports/calc/ReportFunctions.h"
#include "reports/model/CQobb.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"
#include "reports/storage/ReportTables.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QVariant>

#include <chrono>

namespace {

// Runs the batch calculation of a stored report and, in the same iteration, the ledger sums behind
// it as one prepared statement with changing values. fill() prepares the ledger, the report and
// its directory of sub-tables; subTables() supplies the same list to that directory and to the
// bare loop, so both sides cover the same periods. Calculate() keeps a separate clock for each
// side, because the benchmark's own time covers both together. The two totals give the counters
// and the printed ratio.
constexpr int kRows = 20;
constexpr int kColumns = 15;
constexpr int kReport = 5;

QStringList subTables()
{
    QStringList subs{QStringLiteral("N2015")};
    for (int m = 1; m <= 12; ++m)
        subs << QStringLiteral("N2015\\Y%1").arg(m, 2, 10, QLatin1Char('0'));
    return subs;
}

bool fill(CQodbs& db)
{
    if (!bench_ledger::fill(db))
        return false;
    InstallReportTables();
    QList<CQoTable> tables;
    GetReportTables(tables);
    tables << CQoTable{0, CQoVar()} << CQoTable{0, CQodw()};
    for (const CQoTable& t : tables) {
        if (!db.CreateTable(t.record.BuildTableDef(t.nTab)))
            return false;
    }
    CQobb bb;
    bb.nRowNum = kRows;
    bb.nColNum = kColumns;
    bb.sMasterName = QStringLiteral("余额表");
    const int cells = kRows * kColumns;
    bb.numFormats = QList<QoBbPair>(cells, QoBbPair{0, 2});
    // A cell's text comes before the separator and its formula after it, so a leading separator
    // means a formula without text. Cell i asks for account(i), the same account the bare loop
    // binds for i.
    for (int i = 0; i < cells; ++i)
        bb.cellTexts << QString(kBbPartSeparator) + QStringLiteral("y(%1)").arg(bench_ledger::account(i));
    CQoVar::AddSystemVars(bb.vars);
    AddReportMacros(bb.vars);
    CQoVar::AddVar(bb.vars, QStringLiteral("#bz"), QStringLiteral("\"\""), QoFormulaEmpty, QString());
    // Directory rows that the save made for sub-tables are deleted, and the loop below writes the
    // 13 wanted ones. Calculate() checks for exactly that number of stored tables.
    if (SaveReport(bb, QString(), QString(), kReport, QString(), &db) != 1
        || !db.Execute(QStringLiteral("Delete From BbInfo7 Where nNo=%1 And sSubNo<>''").arg(kReport)))
        return false;
    for (const QString& sub : subTables()) {
        if (WriteReportDirectoryRow(bb, kReport, sub, &db) != 1)
            return false;
    }
    return true;
}

using Clock = std::chrono::steady_clock;

void Calculate(benchmark::State& state, int kind)
{
    CQodbs* db = BenchDataFile(kind, QStringLiteral("2015.vqd"), fill);
    if (!db) {
        state.SkipWithError("data file not available");
        return;
    }
    // Makes this the current database while the batch and its formulas run; it is set back to null
    // at the end.
    SetQoDb(db);
    QSqlQuery query;
    const QString y = QStringLiteral("Select sum(F*MY) From CwBook1 Where OPR1<>'' And HDO Like ? ESCAPE '\\' "
                                     "And TT<=? And (ye<>'0' Or HB='') And KNO Like ? ESCAPE '\\'");
    if (!db->PrepareCommand(query, y)) {
        state.SkipWithError("bare statement failed");
        return;
    }
    QoBbBatch batch;
    batch.reports = {kReport};
    double runTime = 0;
    double bareTime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        int stored = 0;
        // A batch that stops early or stores another number of tables would give a meaningless
        // time, so the loop ends there.
        if (RunReportBatch(db, batch, stored) != QoBbBatchEnd::Finished || stored != 13) {
            state.SkipWithError("calculation failed");
            break;
        }
        const auto t1 = Clock::now();
        double total = 0;
        for (const QString& sub : subTables()) {
            // The year N2015 has five characters and ends at 201512; N2015\Y03 is longer and ends
            // at 201503. TT<=? adds up everything to that month, so the year and month 12 bind the
            // same end.
            const QString end = sub.size() > 5 ? QStringLiteral("2015") + sub.right(2) : QStringLiteral("201512");
            for (int i = 0; i < kRows * kColumns; ++i) {
                query.bindValue(0, QStringLiteral("%"));
                query.bindValue(1, end);
                query.bindValue(2, bench_ledger::account(i) + u'%');
                if (!db->RunCommand(query)) {
                    state.SkipWithError("bare statement failed");
                    return;
                }
                while (query.next())
                    total += query.value(0).toDouble();
            }
        }
        const auto t2 = Clock::now();
        runTime += std::chrono::duration<double>(t1 - t0).count();
        bareTime += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(total);
    }
    // The lower bound of 1 avoids dividing by zero when no iteration was completed. Likewise the
    // ratio is given as 0 if the bare side never ran.
    state.counters["calculation_ms"] = runTime * 1e3 / std::max<double>(1, state.iterations());
    state.counters["bare_ms"] = bareTime * 1e3 / std::max<double>(1, state.iterations());
    state.counters["ratio"] = bareTime > 0 ? runTime / bareTime : 0;
    PrintBenchGoal(std::string("report_calculation on ") + BenchEngineName(kind == QoDbServer) + ": calculation / bare",
                   bareTime > 0 ? runTime / bareTime : 0, 1.5);
    SetQoDb(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The formulas read the ledger through the ledger's own answers, as in the program.
    InstallFormulaLedger();
    // The engine is passed by the lambda and not as an argument, so the reported name shows it in
    // words.
    benchmark::RegisterBenchmark("ReportCalculation/SQLite", [](benchmark::State& s) { Calculate(s, QoDbLocal); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark("ReportCalculation/PostgreSQL", [](benchmark::State& s) { Calculate(s, QoDbServer); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
