// The sums the books are made of, over 200,000 lines of one unit and year of the accounting
// book that also holds other units and the next year: the balances of the first-level
// accounts of the chart (QueryBalances, one grouped query) and the period sums of each of them
// (QueryPeriodSums, a code prefix each; the code's index must serve a prefix on both engines and
// the year is a range on TT), each against a bare Sum(F*MY) by account over a table that holds
// exactly those lines. Each run checks that the services' total is the bare one.
#include "accounts/CQoPrj.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "ledger/CCwBill.h"
#include "bench/BenchDataFile.h"
#include "bench/BenchRuns.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cmath>

namespace {

constexpr int kUnitYearLines = 200000;
constexpr int kOtherLines = 200000;
constexpr int kFirstLevel = 40;

QString firstLevel(int i)
{
    return QString::number(1001 + i * 10);
}

// The balances are those the start year opens with: every line before it.
constexpr int kStartYear = 2027;

// A line of the unit and year; or of another unit that year, or of the unit the year after.
CCwBill makeLine(int i, bool ours)
{
    CCwBill row;
    const int month = i % 12 + 1;
    QString unit = QStringLiteral("01");
    int year = 2026;
    if (!ours) {
        if (i % 3 == 2)
            year = kStartYear;
        else
            unit = QStringLiteral("0%1").arg(2 + i % 3);
    }
    row.SetUnit(unit);
    const QString tt = QStringLiteral("%1%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
    row.GetStr(CCwBill::ColMonth) = tt;
    row.GetStr(CCwBill::ColDate) = tt + QStringLiteral("10");
    row.GetStr(CCwBill::ColNumber) = QStringLiteral("%1").arg(i / 4 % 9999 + 1, 4, 10, QLatin1Char('0'));
    row.GetStr(CCwBill::ColAccount) =
        firstLevel(i % kFirstLevel) + QStringLiteral("%1").arg(i / kFirstLevel % 5 + 1, 2, 10, QLatin1Char('0'));
    row.GetStr(CCwBill::ColSummary) = QStringLiteral("摘要%1").arg(i % 97);
    row.GetLong(CCwBill::ColDirection) = i % 2 ? -1 : 1;
    row.GetDouble(CCwBill::ColAmount) = (i % 1000) * 1.25;
    return row;
}

bool fill(CQodbs& db)
{
    const CCwBill shape;
    if (!db.CreateTable(shape.BuildTableDef(QoLedgerBook1)))
        return false;
    // The bare table: the same columns, exactly the lines of the unit and year, no index.
    CQoTableDef bare = shape.BuildTableDef(QoLedgerBook1);
    bare.name = QStringLiteral("CWBARE");
    bare.indexes.clear();
    if (!db.CreateTable(bare))
        return false;
    CQoTransaction trans(&db);
    QList<CQords> ours;
    QList<CQords> others;
    for (int i = 0; i < kUnitYearLines; ++i)
        ours << makeLine(i, true);
    for (int i = 0; i < kOtherLines; ++i)
        others << makeLine(i, false);
    CCwBill writer;
    if (CQordsSql::InsertRecords(writer, &db, QoLedgerBook1, ours) != 1
        || CQordsSql::InsertRecords(writer, &db, QoLedgerBook1, others) != 1)
        return false;
    if (!db.Execute(QStringLiteral("Insert Into CWBARE Select * From CWBOOK1 Where HDO='01' And TT>='202601' And TT<='202612'")))
        return false;
    if (!trans.Commit())
        return false;
    // The server answers from its indexes alone only for pages its visibility map marks as
    // all-visible, which a vacuum does (autovacuum, in a data file that has been in use); a
    // freshly filled table would send every index entry to the table.
    return db.Execute(db.GetKind() == QoDbServer ? QStringLiteral("Vacuum Analyze") : QStringLiteral("Analyze"));
}

CQodbs* dataFile(int kind)
{
    return BenchDataFile(kind, QStringLiteral("ledger.vqd"), fill);
}

// The bare total, to which the services' totals must come.
double bareTotal(CQodbs* db)
{
    double v = 0;
    return db->QueryDouble(QStringLiteral("Sum(F*MY) From CWBARE"), v) < 0 ? qQNaN() : v;
}

void runSums(benchmark::State& state, const std::function<double(CQodbs*)>& sums)
{
    CQodbs* db = dataFile(int(state.range(0)));
    if (!db) {
        state.SkipWithError("engine not available");
        return;
    }
    const double expected = bareTotal(db);
    for (auto _ : state) {
        const double total = sums(db);
        if (total != total) {
            state.SkipWithError(qPrintable(db->GetLastError()));
            break;
        }
        if (std::fabs(total - expected) > 0.005) {
            state.SkipWithError(qPrintable(QStringLiteral("total %1, bare %2").arg(total, 0, 'f', 2).arg(expected, 0, 'f', 2)));
            break;
        }
        benchmark::DoNotOptimize(total);
    }
}

QList<CQords> firstLevelAccounts()
{
    QList<CQords> accounts;
    for (int i = 0; i < kFirstLevel; ++i)
        accounts << CQoPrj(firstLevel(i), QString(), QStringLiteral("科目"), 1, 0, QString(), QString());
    return accounts;
}

double amountText(const QString& text)
{
    QString t = text;
    return t.remove(u',').toDouble();
}

// The balance of each first-level account of the unit, as the chart of accounts shows them.
void PrefixBalances(benchmark::State& state)
{
    const QList<CQords> chart = firstLevelAccounts();
    runSums(state, [&](CQodbs* db) {
        QList<CQords> accounts = chart;
        CCwBill scratch;
        if (scratch.QueryBalances(db, QoAccountLedger, QStringLiteral("01"), QString(), accounts) < 0)
            return qQNaN();
        double total = 0;
        for (int i = 0; i < kFirstLevel; ++i)
            total += amountText(accounts.at(i).GetStr(CQoPrj::ColNote));
        return total;
    });
}

// The sums of each first-level account of the unit up to the year's last month.
void PeriodSums(benchmark::State& state)
{
    runSums(state, [](CQodbs* db) {
        double total = 0;
        for (int i = 0; i < kFirstLevel; ++i) {
            CCwBill row;
            row.GetStr(CCwBill::ColAccount) = firstLevel(i);
            if (row.QueryPeriodSums(db, 1, QStringLiteral("01"), QStringLiteral("202612"), false, CQoBookFilter()) < 0)
                return qQNaN();
            total += row.GetDouble(CCwBill::ColAmount);
        }
        return total;
    });
}

// The same rows alone in a table of their own, summed by account without any condition.
void BareSums(benchmark::State& state)
{
    CQodbs* db = dataFile(int(state.range(0)));
    if (!db) {
        state.SkipWithError("engine not available");
        return;
    }
    for (auto _ : state) {
        QStringList cols[2];
        if (db->QueryColumns(QStringLiteral("Select KNO,Sum(F*MY) From CWBARE Group By KNO"), cols, 2) < 0) {
            state.SkipWithError("query failed");
            break;
        }
        benchmark::DoNotOptimize(cols[0].size());
    }
}

BENCHMARK(BareSums)->Arg(QoDbLocal)->Arg(QoDbServer)->Unit(benchmark::kMillisecond);
BENCHMARK(PrefixBalances)->Arg(QoDbLocal)->Arg(QoDbServer)->Unit(benchmark::kMillisecond);
BENCHMARK(PeriodSums)->Arg(QoDbLocal)->Arg(QoDbServer)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QoDataFileHooks hooks;
    hooks.startYear = [] { return kStartYear; };
    SetQoDataFileHooks(hooks);
    benchmark::Initialize(&argc, argv);
    CBenchRunTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const int kind : {QoDbLocal, QoDbServer}) {
        const std::string engine = "/" + std::to_string(kind);
        const std::string on = std::string("ledger_balances on ") + BenchEngineName(kind == QoDbServer) + ": ";
        reporter.PrintRatio(on + "PrefixBalances / BareSums", "PrefixBalances" + engine, "BareSums" + engine, 1.5);
        reporter.PrintRatio(on + "PeriodSums / BareSums", "PeriodSums" + engine, "BareSums" + engine, 1.5);
    }
    PgTestServer::shared().stop();
    return 0;
}
