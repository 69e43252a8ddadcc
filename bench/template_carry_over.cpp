// A month-end carry-over template (余额结转) computing its lines for December over a generated
// unit-year of 200,000 reviewed voucher lines and the opening rows: every balance of the "13"
// and "22" accounts by account and 部门 cleared into one result account. Measured against the
// one grouped statement of the same balances (Sum(F*MY) by account and auxiliary codes) run
// directly on the engine. Each benchmark reports both times and their ratio, and checks once
// that the template cleared exactly the balances the statement finds.
#include "bench/BenchDataFile.h"
#include "bench/BenchProduct.h"
#include "books/analysis/tests/GeneratedYear.h"
#include "foundation/database/RecordSql.h"
#include "vouchers/AutCarryOver.h"
#include "vouchers/AutGenerate.h"
#include "vouchers/AutTemplateWindows.h"
#include "vouchers/AutTemplates.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

const CGeneratedYear kYear;
const QString kTemplate = QStringLiteral("001");
const QString kTarget = QStringLiteral("3101");

std::unique_ptr<CBenchProduct> g_product;

bool fill(CQodbs& db)
{
    if (!g_product->App().CheckTables(&db) || !kYear.Fill(db))
        return false;
    CQoPrj result(kTarget, QString(), QStringLiteral("本年盈余"), -1, 0, QString(), QString());
    CAutDir dir;
    dir.SetCode(kTemplate);
    dir.SetName(QStringLiteral("月末结转"));
    dir.GetStr(CAutDir::ColFlag) = QStringLiteral("1");
    dir.GetStr(CAutDir::ColKind) = QStringLiteral("0");
    dir.GetStr(CAutDir::ColUseTime) = QStringLiteral("1");
    dir.GetStr(CAutDir::ColBalanceMode) = QStringLiteral("1");
    CAutCer line;
    line.GetStr(CAutCer::ColTemplate) = kTemplate;
    line.GetStr(CAutCer::ColLine) = QStringLiteral("001");
    line.GetStr(CAutCer::ColSummary) = QStringLiteral("结转");
    line.GetStr(CAutCer::ColAccount) = QStringLiteral("13;22");
    line.GetStr(CAutCer::ColTarget) = kTarget;
    if (CQordsSql::Insert(result, &db, QoAccountLedger) != 1 || CQordsSql::Insert(dir, &db, 0) != 1
        || CQordsSql::Insert(line, &db, 0) != 1)
        return false;
    // A vacuum marks the pages all-visible as a data file in use has them (see ledger_balances).
    return db.Execute(db.GetKind() == QoDbServer ? QStringLiteral("Vacuum Analyze") : QStringLiteral("Analyze"));
}

QString bareSql()
{
    QString select = QStringLiteral("Select Sum(F*MY),KNO");
    QString group = QStringLiteral(" Group By KNO");
    for (int k = 0; k < 15; ++k) {
        select += QStringLiteral(",K%1").arg(k);
        group += QStringLiteral(",K%1").arg(k);
    }
    return select
        + QStringLiteral(" From CWBOOK1 Where jc='0' And TT<='") + QString::number(kYear.year)
        + QStringLiteral("12' And OPR1<>'' And (KNO Like '13%' Or KNO Like '22%')") + group;
}

// "" when the template's transfer-out lines are the statement's nonzero balances, else both.
QString compare(const QList<CQords>& lines, const QStringList& sums)
{
    int nonzero = 0;
    double bare = 0;
    for (const QString& s : sums) {
        if (std::fabs(s.toDouble()) > 0.001) {
            ++nonzero;
            bare += std::fabs(s.toDouble());
        }
    }
    int cleared = 0;
    double amount = 0;
    for (const CQords& row : lines) {
        if (row.GetStr(CCwBill::ColAccount).trimmed() == kTarget)
            continue;
        ++cleared;
        amount += std::fabs(row.GetDouble(CCwBill::ColAmount));
    }
    if (cleared == nonzero && std::fabs(amount - bare) <= 0.01)
        return QString();
    return QStringLiteral("template %1 lines %2, bare %3 balances %4")
        .arg(cleared)
        .arg(amount, 0, 'f', 2)
        .arg(nonzero)
        .arg(bare, 0, 'f', 2);
}


void DecemberCarryOver(benchmark::State& state)
{
    CQodbs* db = OpenBenchDataFile(state, QStringLiteral("carry.vqd"), fill);
    if (!db)
        return;
    CQoShowErrors quiet(db, false);
    CAutDir tmpl;
    if (tmpl.LoadByCode(db, kTemplate) != 1) {
        state.SkipWithError("the template is missing");
        return;
    }
    const QString month = QString::number(kYear.year) + QStringLiteral("12");
    double templateTime = 0, bareTime = 0;
    bool checked = false;
    int lines = 0;
    qint64 statements = 0;
    for (auto _ : state) {
        const auto t0 = BenchClock::now();
        QList<CQords> out;
        CQodbs::StatementCounter sent;
        if (!GenerateCarryOverLines(db, QString(), month, tmpl, nullptr, &out)) {
            state.SkipWithError(qPrintable(db->GetLastError()));
            break;
        }
        const auto t1 = BenchClock::now();
        statements += sent.Count();
        QStringList cols[17];
        const int n = db->QueryColumns(bareSql(), cols, 17);
        const auto t2 = BenchClock::now();
        if (n <= 0) {
            state.SkipWithError(qPrintable(db->GetLastError()));
            break;
        }
        templateTime += BenchSeconds(t0, t1);
        bareTime += BenchSeconds(t1, t2);
        lines = int(out.size());
        if (!checked) {
            const QString mismatch = compare(out, cols[0]);
            if (!mismatch.isEmpty()) {
                state.SkipWithError(qPrintable(mismatch));
                break;
            }
            checked = true;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
    ReportBenchRatio(state, "template", templateTime, bareTime, 1.5, statements);
}

BENCHMARK(DecemberCarryOver)->Arg(QoDbLocal)->Arg(QoDbServer)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The benchmark's flags before the product: a flag that ends the program (--help, a wrong
    // one) ends it while there is no product, whose teardown at exit would meet statics gone.
    benchmark::Initialize(&argc, argv);
    InstallTransferTemplates();
    g_product = std::make_unique<CBenchProduct>(kYear.year);
    benchmark::RunSpecifiedBenchmarks();
    g_product.reset();
    PgTestServer::shared().stop();
    return 0;
}
