// One voucher save as the voucher window makes it: its number, the number check, the class
// rules, the content check, then the ledger's save of directory row and lines with its log
// line, a transaction of its own, on a data file whose accounting book already holds 200,000
// lines (under 20 ms on either engine is the mark to stay under). The cash-flow services are installed
// and the links set up, so each save also builds and writes the voucher's cash-flow record.
#include "accounts/CCerCls.h"
#include "accounts/CCwBz.h"
#include "accounts/CQoPrj.h"
#include "bench/BenchDataFile.h"
#include "bench/BenchProduct.h"
#include "bench/BenchRuns.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/CashFlowLinks.h"
#include "cashflow/CashFlowModule.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

namespace {

constexpr int kLines = 200000;
constexpr int kLinesPerVoucher = 4;

std::unique_ptr<CBenchProduct> g_product;

bool fill(CQodbs& db)
{
    if (!g_product->App().CheckTables(&db))
        return false;
    SetQoDb(&db);
    for (const char* code : {"1001", "1002", "2001", "5001"}) {
        CQoPrj a(QString::fromLatin1(code), QString(), QStringLiteral("科目"), code[0] == '2' ? -1 : 1, 0, QString(),
                 QString());
        if (CQordsSql::Insert(a, &db, QoAccountLedger) != 1)
            return false;
    }
    CCerCls cls;
    cls.GetStr(CCerCls::ColLetters) = QStringLiteral("J");
    cls.GetStr(CCerCls::ColName) = QStringLiteral("记账");
    if (CQordsSql::Insert(cls, &db, 0) != 1 || !CCwBz().InsertDefaultFlags(&db))
        return false;
    // Cash on 1001; a credit of 2001 is a borrowing received (item 312).
    CCashFlowPrg cash;
    SetCashFlowLinkAccount(cash, QStringLiteral("1001"));
    cash.GetStr(CCashFlowPrg::ColClass) = QStringLiteral("0");
    CCashFlowPrg borrowing;
    SetCashFlowLinkAccount(borrowing, QStringLiteral("2001"));
    borrowing.GetStr(CCashFlowPrg::ColClass) = QStringLiteral("1");
    borrowing.GetStr(CCashFlowPrg::ColItem) = QStringLiteral("312");
    borrowing.GetLong(CCashFlowPrg::ColDirection) = -1;
    if (!CCashFlow::InstallDefaultItems(QoCashFlowItems, 1, &db) || CQordsSql::Insert(cash, &db, 0) != 1
        || CQordsSql::Insert(borrowing, &db, 0) != 1)
        return false;
    const char* const accounts[] = {"1001", "1002", "2001", "5001"};
    QList<CQords> lines;
    for (int i = 0; i < kLines; ++i) {
        const int voucher = i / kLinesPerVoucher;
        const int month = voucher % 12 + 1;
        CCwBill row;
        row.GetStr(CCwBill::ColMonth) = QStringLiteral("2026%1").arg(month, 2, 10, QLatin1Char('0'));
        row.GetStr(CCwBill::ColDate) = row.GetStr(CCwBill::ColMonth) + QStringLiteral("10");
        row.GetStr(CCwBill::ColNumber) = QStringLiteral("J%1").arg(voucher / 12 + 1, 4, 10, QLatin1Char('0'));
        row.GetStr(CCwBill::ColAccount) = QString::fromLatin1(accounts[i % kLinesPerVoucher]);
        row.GetStr(CCwBill::ColSummary) = QStringLiteral("摘要");
        row.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        row.GetLong(CCwBill::ColDirection) = i % 2 ? -1 : 1;
        row.GetDouble(CCwBill::ColAmount) = 10;
        row.GetLong(CCwBill::ColLine) = i % kLinesPerVoucher;
        lines << row;
    }
    CQoTransaction trans(&db);
    CCwBill writer;
    if (CQordsSql::InsertRecords(writer, &db, QoLedgerBook1, lines) != 1 || !RebuildVoucherDirectory(&db, 0))
        return false;
    if (!trans.Commit())
        return false;
    return db.Execute(QStringLiteral("Analyze"));
}

void SaveVoucher(benchmark::State& state)
{
    CQodbs* db = BenchDataFile(int(state.range(0)), QStringLiteral("vouchers.vqd"), fill);
    if (!db) {
        state.SkipWithError("engine not available");
        return;
    }
    SetQoDb(db);
    CQoShowErrors quiet(db, false);
    for (auto _ : state) {
        CCwBill h;
        h.GetStr(CCwBill::ColDate) = QStringLiteral("20261231");
        h.GetStr(CCwBill::ColMonth) = QStringLiteral("202612");
        h.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        h.NextVoucherNumber(db, 1, true, QStringLiteral("J"), QStringLiteral("202612"), QString());
        QList<CQords> lines;
        for (int f : {1, -1}) {
            CCwBill line;
            line.GetStr(CCwBill::ColAccount) = f > 0 ? QStringLiteral("1001") : QStringLiteral("2001");
            line.GetStr(CCwBill::ColSummary) = QStringLiteral("摘要");
            line.GetLong(CCwBill::ColDirection) = f;
            line.GetDouble(CCwBill::ColAmount) = 25;
            lines << line;
        }
        h.ApplyHeaderToLines(db, lines, {});
        CCerCls cls;
        cls.LoadByLetters(QStringLiteral("J"), db, true);
        const bool ok = h.CheckVoucherNumber(db, 1, false) && CheckVoucherClassRules(db, cls, lines)
            && h.CheckVoucherPerUnit(db, 1, lines, true) && h.SaveVoucher(db, 1, lines, nullptr, nullptr, nullptr, true) > 0;
        if (!ok) {
            state.SkipWithError(qPrintable(db->GetLastError()));
            break;
        }
    }
    if (db->QueryCount(QStringLiteral("Select Count(*) From CWBOOKC Where KNO='312'")) < 1)
        state.SkipWithError("the saves wrote no cash-flow records");
}

BENCHMARK(SaveVoucher)->Arg(QoDbLocal)->Arg(QoDbServer)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The benchmark's flags before the product: a flag that ends the program (--help, a wrong
    // one) ends it while there is no product, whose teardown at exit would meet statics gone.
    benchmark::Initialize(&argc, argv);
    // The cash-flow tables join the books' before the data files are made.
    InstallCashFlow();
    // The data file of 2026, whose vouchers the benchmark saves.
    g_product = std::make_unique<CBenchProduct>(2026);
    CBenchRunTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const int kind : {QoDbLocal, QoDbServer})
        reporter.PrintMilliseconds(std::string("voucher_save on ") + BenchEngineName(kind == QoDbServer) + ": one save ms",
                                   "SaveVoucher/" + std::to_string(kind), 20);
    g_product.reset();
    PgTestServer::shared().stop();
    return 0;
}
