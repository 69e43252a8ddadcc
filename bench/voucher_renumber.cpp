// Renumbering a month of 20,000 vouchers (two lines each, on the generated year's chart, four
// classes of 5,000, numbered against their dates so that every number changes), against the
// bare work the directory alone needs: the prepared map of old to new numbers written into a
// temporary table and the directory's numbers updated by it. The directory keeps one row per
// number (a unique index), so the bare update, like the renumbering, passes through work
// numbers: two updates. Each run is rolled back, so every iteration starts from the same
// numbers. Each benchmark reports both times and their ratio, and checks once that both leave
// the directory with the same numbers.
#include "bench/BenchDataFile.h"
#include "bench/BenchProduct.h"
#include "books/analysis/tests/GeneratedYear.h"
#include "foundation/database/QoTransaction.h"

#include <benchmark/benchmark.h>


#include <algorithm>
#include <memory>

namespace {

const CGeneratedYear kYear;
constexpr int kVouchers = 20000;
const QString kMonth = QString::number(kYear.year) + QStringLiteral("01");
const QString kClasses = QStringLiteral("JXZW");

std::unique_ptr<CBenchProduct> g_product;

QString numberOf(int v)
{
    return kClasses.at(v % kClasses.size()) + QStringLiteral("%1").arg(v / kClasses.size() + 1, 4, 10, QLatin1Char('0'));
}

// Voucher v is dated earlier as v grows.
int dayOf(int v)
{
    return 28 - v * 27 / kVouchers;
}

bool fill(CQodbs& db)
{
    if (!g_product->App().CheckTables(&db))
        return false;
    CQoTransaction trans(&db);
    if (!kYear.FillChart(db))
        return false;
    QList<CQords> rows;
    rows.reserve(2 * kVouchers);
    for (int v = 0; v < kVouchers; ++v) {
        const double amount = (v % 997) * 1.25 + 0.5;
        const QString item = kYear.Item(v % kYear.items);
        rows << kYear.Row(QStringLiteral("01"), dayOf(v), kYear.Leaf((v * 7) % kYear.Leaves()), item, 1, amount, false,
                          numberOf(v), 1)
             << kYear.Row(QStringLiteral("01"), dayOf(v), kYear.Leaf((v * 13 + 5) % kYear.Leaves()), item, -1, amount,
                          false, numberOf(v), 2);
    }
    CCwBill writer;
    if (CQordsSql::InsertRecords(writer, &db, QoLedgerBook1, rows) != 1 || !RebuildVoucherDirectory(&db, 0)
        || !trans.Commit())
        return false;
    return AnalyzeBenchDataFile(db);
}

// The prepared map: each voucher's new number, its position by date (then old number) in its class.
QList<QPair<QString, QString>> prepareMap()
{
    QList<int> order;
    for (int v = 0; v < kVouchers; ++v)
        order << v;
    std::sort(order.begin(), order.end(), [](int a, int b) {
        const int ca = a % kClasses.size(), cb = b % kClasses.size();
        if (ca != cb)
            return ca < cb;
        if (dayOf(a) != dayOf(b))
            return dayOf(a) < dayOf(b);
        return numberOf(a) < numberOf(b);
    });
    QList<QPair<QString, QString>> map;
    QList<int> position(kClasses.size(), 0);
    for (int v : order) {
        const int c = v % kClasses.size();
        const QString number = kClasses.at(c) + QStringLiteral("%1").arg(++position[c], 4, 10, QLatin1Char('0'));
        if (number != numberOf(v))
            map << qMakePair(numberOf(v), number);
    }
    return map;
}

bool bareUpdate(CQodbs* db, const QList<QPair<QString, QString>>& map)
{
    if (!db->Execute(QStringLiteral("Create Temp Table BenchNumberMap (OCER \aChar\b(11),NCER \aChar\b(11),"
                                    "WCER \aChar\b(11))"))
        || db->RunCommandRows(QStringLiteral("Insert Into BenchNumberMap(OCER,NCER,WCER) Values(?,?,?)"), int(map.size()),
                              [&](int i, QVariantList& values) {
                                  values << map.at(i).first << map.at(i).second << QStringLiteral("#%1").arg(i + 1);
                              })
            != 1
        || !db->Execute(QStringLiteral("Create Index BenchNumberMap_1 On BenchNumberMap (OCER)"))
        || !db->Execute(QStringLiteral("Create Index BenchNumberMap_2 On BenchNumberMap (WCER)")))
        return false;
    const auto step = [&](const QString& from, const QString& to) {
        return db->Execute(QStringLiteral("Update CWDIR1 Set CER=(Select R.%1 From BenchNumberMap R Where R.%2=CWDIR1.CER) "
                                          "Where TT='%3' And CER In (Select %2 From BenchNumberMap)")
                               .arg(to, from, kMonth));
    };
    return step(QStringLiteral("OCER"), QStringLiteral("WCER")) && step(QStringLiteral("WCER"), QStringLiteral("NCER"));
}

QStringList directoryNumbers(CQodbs* db)
{
    QStringList numbers;
    db->QueryColumns(QStringLiteral("Select rtrim(CER)||T From CWDIR1 Order By CER"), &numbers, 1);
    return numbers;
}

void RenumberMonth(benchmark::State& state)
{
    CQodbs* db = OpenBenchDataFile(state, QStringLiteral("renumber.vqd"), fill);
    if (!db)
        return;
    CQoShowErrors quiet(db, false);
    const QList<QPair<QString, QString>> map = prepareMap();
    double renumberTime = 0, bareTime = 0;
    bool checked = false;
    for (auto _ : state) {
        QStringList renumbered, bare;
        {
            CQoTransaction trans(db);
            const auto t0 = BenchClock::now();
            const bool done = CCwBill().RenumberVouchers(db, QString(), kMonth, QString());
            const auto t1 = BenchClock::now();
            if (!done) {
                state.SkipWithError(qPrintable(db->GetLastError()));
                break;
            }
            renumberTime += BenchSeconds(t0, t1);
            if (!checked)
                renumbered = directoryNumbers(db);
            trans.Rollback(false);
        }
        {
            CQoTransaction trans(db);
            const auto t0 = BenchClock::now();
            const bool done = bareUpdate(db, map);
            const auto t1 = BenchClock::now();
            if (!done) {
                state.SkipWithError(qPrintable(db->GetLastError()));
                break;
            }
            bareTime += BenchSeconds(t0, t1);
            if (!checked)
                bare = directoryNumbers(db);
            trans.Rollback(false);
        }
        if (!checked) {
            if (renumbered != bare || renumbered.size() != kVouchers) {
                state.SkipWithError("the renumbering and the bare update disagree");
                break;
            }
            checked = true;
        }
    }
    state.counters["vouchers"] = kVouchers;
    state.counters["changed"] = double(map.size());
    ReportBenchRatio(state, "renumber", renumberTime, bareTime);
}

BENCHMARK(RenumberMonth)->Arg(QoDbLocal)->Arg(QoDbServer)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunProductBenchmarks(argc, argv, kYear.year, g_product);
}
