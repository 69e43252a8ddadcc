// Regenerating the cash-flow records of a unit-year of 20,000 vouchers (two lines each on the
// generated year's chart: a cash leaf against one of the other leaves, each linked to an item)
// against one ordered select of the same lines, which is the least a regeneration reads. Each
// regeneration deletes the records of the year and writes them again in its own transaction.
// The benchmark reports both times and their ratio, and checks once that every voucher got
// its record.
#include "bench/BenchProduct.h"
#include "books/analysis/tests/GeneratedYear.h"
#include "cashflow/CashFlowGeneration.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/CashFlowLinks.h"
#include "cashflow/CashFlowServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/MessageSink.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const CGeneratedYear kYear;
constexpr int kVouchers = 20000;

std::unique_ptr<CBenchProduct> g_product;

CCashFlowPrg link(int linkClass, const QString& item, int f, const QString& account)
{
    CCashFlowPrg row;
    SetCashFlowLinkAccount(row, account);
    row.GetStr(CCashFlowPrg::ColClass) = QString::number(linkClass);
    row.GetStr(CCashFlowPrg::ColItem) = item;
    row.GetLong(CCashFlowPrg::ColDirection) = f;
    return row;
}

bool fill(CQodbs& db)
{
    if (!g_product->App().CheckTables(&db))
        return false;
    CQoTransaction trans(&db);
    if (!kYear.FillChart(db) || !CCashFlow::InstallDefaultItems(QoCashFlowItems, 1, &db))
        return false;
    QList<CQords> links{link(0, QString(), 1, kYear.Leaf(0))};
    for (int l = 1; l < kYear.Leaves(); ++l)
        links << link(1, QStringLiteral("11%1").arg(l % 4 + 1), -1, kYear.Leaf(l));
    QList<CQords> rows;
    rows.reserve(2 * kVouchers);
    for (int v = 0; v < kVouchers; ++v) {
        const QString month = QStringLiteral("%1").arg(v * 12 / kVouchers + 1, 2, 10, QLatin1Char('0'));
        const QString number = QStringLiteral("J%1").arg(v % (kVouchers / 12 + 1) + 1, 4, 10, QLatin1Char('0'));
        const double amount = (v % 997) * 1.25 + 0.5;
        const QString item = kYear.Item(v % kYear.items);
        rows << kYear.Row(month, 1, kYear.Leaf(0), item, 1, amount, false, number, 1)
             << kYear.Row(month, 1, kYear.Leaf(1 + v % (kYear.Leaves() - 1)), item, -1, amount, false, number, 2);
    }
    CCwBill writer;
    if (CQordsSql::InsertRecords(CCashFlowPrg(), &db, 0, links) != 1
        || CQordsSql::InsertRecords(writer, &db, QoLedgerBook1, rows) != 1 || !RebuildVoucherDirectory(&db, 0)
        || !trans.Commit())
        return false;
    return AnalyzeBenchDataFile(db);
}

CQoVoucherRange yearRange()
{
    CQoVoucherRange range;
    range.year = QString::number(kYear.year);
    range.months[0] = QStringLiteral("01");
    range.months[1] = QStringLiteral("12");
    return range;
}

void RegenerateYear(benchmark::State& state)
{
    CQodbs* db = OpenBenchDataFile(state, QStringLiteral("cashflow.vqd"), fill);
    if (!db)
        return;
    CQoShowErrors quiet(db, false);
    const QoQuestionHandler previousQuestion = SetQoQuestionHandler([](const QString&, int) { return int(QoAnswerYes); });
    QString told;
    const QoMessageHandler previousMessage = SetQoMessageHandler([&](QoMsgKind, const QString& text) { told = text; });
    const QString where = QStringLiteral("Where ") + BuildVoucherRangeCondition(yearRange())
        + QStringLiteral(" Order By HDO,TT,CER,RN");
    double regenerateTime = 0, bareTime = 0;
    bool checked = false;
    for (auto _ : state) {
        const auto t0 = BenchClock::now();
        const int done = RegenerateCashFlowRecords(db, yearRange());
        const auto t1 = BenchClock::now();
        if (done != 1) {
            state.SkipWithError(qPrintable(told));
            break;
        }
        regenerateTime += BenchSeconds(t0, t1);
        QList<CQords> lines;
        CCwBill reader;
        const auto t2 = BenchClock::now();
        const int read = CQordsSql::Select(reader, db, QoLedgerBook1, where, &lines);
        const auto t3 = BenchClock::now();
        bareTime += BenchSeconds(t2, t3);
        if (!checked) {
            checked = true;
            if (read != 2 * kVouchers || db->QueryCount(QStringLiteral("Select Count(*) From CWBOOKC")) != kVouchers) {
                state.SkipWithError("the regeneration left other records than one per voucher");
                break;
            }
        }
    }
    SetQoQuestionHandler(previousQuestion);
    SetQoMessageHandler(previousMessage);
    ReportBenchRatio(state, "regenerate", regenerateTime, bareTime);
}

} // namespace

BENCHMARK(RegenerateYear)->Arg(QoDbLocal)->Arg(QoDbServer)->ArgName("engine")->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    // The item and link tables join the books' before the data files are made.
    InstallCashFlowTables();
    return RunProductBenchmarks(argc, argv, kYear.year, g_product);
}
