// Regenerating the cash-flow records and the budget-surplus difference records of a unit-year
// of 20,000 parallel vouchers (a fixed asset bought in cash: four lines each), against the bare
// work the regeneration cannot do without: the ordered select of the same lines, and, in one
// transaction, the deletion of the unit-year's cash-flow and difference records (by the same
// condition the regeneration deletes them by) and the writing of the same records again
// through the engine's bulk path (COPY on a server, one insert prepared once on SQLite), as
// the other write benchmarks measure the writing of what the work leaves. The records the bare
// writes are read before its clock starts. The regenerations run as the command runs them, the
// operator's answer given, each in its own transaction; they, and the bare after them, replace
// the records with the same ones, so every iteration starts alike. The benchmark reports both
// times, their ratio and the statements sent, the regeneration against the ordered select
// alone as information, and checks once that every voucher got its records.
#include "bench/BenchProduct.h"
#include "cashflow/CashFlowGeneration.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/CashFlowLinks.h"
#include "cashflow/CashFlowServices.h"
#include "cashflow/DifferenceRegeneration.h"
#include "cashflow/RegenerationCommands.h"
#include "cashflow/VoucherRange.h"
#include "accounts/CQoPrj.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"

#include <cstdio>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kYear = 2023;
constexpr int kVouchers = 20000;
// Numbered within their month, as the numbering of the accounting book does.
constexpr int kPerMonth = (kVouchers + 11) / 12;

std::unique_ptr<CBenchProduct> g_product;

CQoVoucherRange wholeYear()
{
    CQoVoucherRange range;
    range.year = QString::number(kYear);
    range.months[0] = QStringLiteral("01");
    range.months[1] = QStringLiteral("12");
    range.includeUnreviewed = true;
    return range;
}

bool storeLink(CQodbs& db, int linkClass, const QString& item, int f, const QString& account)
{
    CCashFlowPrg link;
    SetCashFlowLinkAccount(link, account);
    link.GetStr(CCashFlowPrg::ColClass) = QString::number(linkClass);
    link.GetStr(CCashFlowPrg::ColItem) = item;
    link.GetLong(CCashFlowPrg::ColDirection) = f;
    return CQordsSql::Insert(link, &db, 0) == 1;
}

bool fill(CQodbs& db)
{
    if (!g_product->App().CheckTables(&db))
        return false;
    CQoTransaction trans(&db);
    // 1001 cash, 1601 fixed assets, 8001 budget expenditure, 8201 资金结存.
    const struct {
        const char* code;
        int f;
        int cls;
    } accounts[] = {{"1001", 1, 0}, {"1601", 1, 0}, {"8001", 1, 8}, {"8201", -1, 9}};
    for (const auto& a : accounts) {
        CQoPrj account(QString::fromLatin1(a.code), QString(), QStringLiteral("科目") + QString::fromLatin1(a.code), a.f,
                       a.cls, QString(), QString());
        if (CQordsSql::Insert(account, &db, QoAccountLedger) != 1)
            return false;
    }
    if (!CCashFlow::InstallDefaultItems(QoCashFlowItems, 1, &db) || !CCashFlow::InstallDefaultItems(QoDifferenceItems, 1, &db)
        || !storeLink(db, 0, QString(), 1, QStringLiteral("1001")) || !storeLink(db, 0, QString(), 1, QStringLiteral("8201"))
        || !storeLink(db, 1, QStringLiteral("121"), 1, QStringLiteral("1601")))
        return false;
    QList<CQords> rows;
    rows.reserve(4 * kVouchers);
    const char* lines[][2] = {{"1601", "1"}, {"1001", "-1"}, {"8001", "1"}, {"8201", "-1"}};
    for (int v = 0; v < kVouchers; ++v) {
        const int month = 1 + v / kPerMonth;
        const QString tt = QStringLiteral("%1%2").arg(kYear).arg(month, 2, 10, QLatin1Char('0'));
        for (int r = 0; r < 4; ++r) {
            CCwBill row;
            row.GetStr(CCwBill::ColDate) = tt + QStringLiteral("15");
            row.GetStr(CCwBill::ColMonth) = tt;
            row.GetStr(CCwBill::ColNumber) = QStringLiteral("J%1").arg(v % kPerMonth + 1, 4, 10, QLatin1Char('0'));
            row.GetStr(CCwBill::ColSummary) = QStringLiteral("购置");
            row.GetStr(CCwBill::ColAccount) = QString::fromLatin1(lines[r][0]);
            row.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
            row.GetStr(CCwBill::ColBalance) = QStringLiteral("1");
            row.GetLong(CCwBill::ColLine) = r;
            row.GetLong(CCwBill::ColDirection) = QString::fromLatin1(lines[r][1]).toInt();
            row.GetDouble(CCwBill::ColAmount) = (v % 997) * 1.25 + 0.5;
            rows << row;
        }
    }
    CCwBill writer;
    if (CQordsSql::InsertRecords(writer, &db, QoLedgerBook1, rows) != 1 || !RebuildVoucherDirectory(&db, 0)
        || !trans.Commit())
        return false;
    return AnalyzeBenchDataFile(db);
}

void RegenerateUnitYear(benchmark::State& state)
{
    CQodbs* db = OpenBenchDataFile(state, QStringLiteral("cashflow.vqd"), fill);
    if (!db)
        return;
    QString told;
    const QoQuestionHandler previousQuestion = SetQoQuestionHandler([](const QString&, int) { return QoAnswerYes; });
    const QoMessageHandler previousMessage =
        SetQoMessageHandler([&told](QoMsgKind kind, const QString& text) {
            if (kind == QoMsgKind::Error)
                told = text;
        });
    const QString where = QStringLiteral("Where ") + BuildVoucherRangeCondition(wholeYear());
    double workTime = 0, bareTime = 0, selectTime = 0;
    qint64 statements = 0;
    bool checked = false;
    for (auto _ : state) {
        CQodbs::StatementCounter sent;
        const auto t0 = BenchClock::now();
        const bool done = RunCashFlowRegeneration(db, wholeYear()) == 1 && RunDifferenceRegeneration(db, wholeYear()) == 1;
        const auto t1 = BenchClock::now();
        statements += sent.Count();
        if (!done) {
            state.SkipWithError(qPrintable(told.isEmpty() ? db->GetLastError() : told));
            break;
        }
        // The records the regenerations wrote, read before the bare's clock starts.
        QList<CQords> cashRecords;
        QList<CQords> differenceRecords;
        if (CCwBill().SelectBookRecords(db, 1, 1, QString(), QString(), cashRecords) < 0
            || CCwBill().SelectBookRecords(db, 1, 2, QString(), QString(), differenceRecords) < 0) {
            state.SkipWithError("the regenerated records could not be read");
            break;
        }
        QList<CQords> lines;
        const auto t2 = BenchClock::now();
        const int n = CCwBill().SelectBookRecords(db, 1, 0, where, QStringLiteral("Order By TT,CER,RN"), lines);
        const auto t3 = BenchClock::now();
        bool written = false;
        {
            CQoTransaction trans(db);
            written = trans && DeleteRangeRecords(db, QoLedgerCashFlow, wholeYear()) == 1
                && DeleteRangeRecords(db, QoLedgerDifference, wholeYear()) == 1
                && CQordsSql::CopyRecordsIn(CCwBill(), db, QoLedgerCashFlow, cashRecords) == 1
                && CQordsSql::CopyRecordsIn(CCwBill(), db, QoLedgerDifference, differenceRecords) == 1 && trans.Commit();
        }
        const auto t4 = BenchClock::now();
        if (n != 4 * kVouchers) {
            state.SkipWithError("the select did not read every line");
            break;
        }
        if (!written) {
            state.SkipWithError(qPrintable(QStringLiteral("the bare writing of the records failed: ") + db->GetLastError()));
            break;
        }
        workTime += BenchSeconds(t0, t1);
        bareTime += BenchSeconds(t2, t4);
        selectTime += BenchSeconds(t2, t3);
        if (!checked) {
            const int cash = db->CountRecords(QStringLiteral("CWBOOKC"), QString(), QString());
            const int differences = db->CountRecords(QStringLiteral("CWBOOKD"), QString(), QString());
            if (cash != kVouchers || differences != kVouchers) {
                state.SkipWithError(qPrintable(QStringLiteral("records: %1 cash-flow, %2 difference, for %3 vouchers")
                                                   .arg(cash)
                                                   .arg(differences)
                                                   .arg(kVouchers)));
                break;
            }
            checked = true;
        }
    }
    SetQoQuestionHandler(previousQuestion);
    SetQoMessageHandler(previousMessage);
    state.counters["vouchers"] = kVouchers;
    state.counters["select_ms"] = selectTime * 1e3 / std::max<double>(1, double(state.iterations()));
    ReportBenchRatio(state, "regenerate", workTime, bareTime, 1.5, statements);
    // The figure against the ordered select alone, as it was measured before the bare wrote the
    // records too: information only, no goal.
    std::printf("regenerate on %s: regenerate / ordered select %.2f (information, no goal)\n",
                BenchEngineName(state.range(0) == QoDbServer), selectTime > 0 ? workTime / selectTime : 0.0);
    std::fflush(stdout);
}

BENCHMARK(RegenerateUnitYear)->Arg(QoDbLocal)->Arg(QoDbServer)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    // Before the product registers its modules: their tables are created with the data file.
    InstallCashFlowTables();
    return RunProductBenchmarks(argc, argv, kYear, g_product);
}
