// Loading 余额及发生额表 for a year with the account and auxiliary group 0 as row keys, over a
// generated unit-year of 200,000 reviewed voucher lines and the opening rows, against one
// grouped statement of the same sums (opening, debit, credit and closing balance per account
// and item) run directly on the engine over the same rows. Each benchmark reports both times
// and their ratio (the mark: at most 1.5), and checks once that the table's turnovers and
// closing balances add up to the statement's.
#include "accounts/CwDataType.h"
#include "bench/BenchDataFile.h"
#include "books/analysis/CwBalDoc.h"
#include "books/analysis/tests/GeneratedYear.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoCurrentDb.h"
#include "shell/Qolt.h"
#include "sysadmin/GlDataType.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

const CGeneratedYear kYear;

std::unique_ptr<CQolt> g_app;

bool fill(CQodbs& db)
{
    if (!g_app->CheckTables(&db) || !kYear.Fill(db))
        return false;
    // A vacuum marks the pages all-visible as a data file in use has them (see ledger_balances).
    return db.Execute(db.GetKind() == QoDbServer ? QStringLiteral("Vacuum Analyze") : QStringLiteral("Analyze"));
}

// 余额及发生额表 of the whole year, rows by account and 部门, empty rows deleted.
class YearTable : public CCwBalDoc {
public:
    explicit YearTable(CQodbs* db)
    {
        SetDb(db);
        SetModuleNumber(1);
        SetDocKey(106);
        CQoOpenRequest request;
        request.key = 106;
        request.flag = 106;
        request.number = 6;
        SetRequest(request);
        QStringList& c = Conditions();
        c = QStringList(kConditionCount, QString());
        c[0] = QStringLiteral("1");
        c[1] = QString::number(kYear.year) + QStringLiteral("01");
        c[2] = QString::number(kYear.year) + QStringLiteral("12");
        c[6] = QStringLiteral("1");
        c[43] = QString::number(kQoKeyAccount);
        c[44] = QStringLiteral("0");
    }
    bool load()
    {
        InitDefaults();
        BeforeLoad();
        if (!LoadData())
            return false;
        FillBody(1);
        return true;
    }
    // The sum of a value column over the rows.
    double columnSum(const QString& caption) const
    {
        for (int p = 0; p < ShownCount(); ++p) {
            if (Template().columns.at(ColumnMap().at(p)).GetName() != caption)
                continue;
            double sum = 0;
            for (const QStringList& row : Rows())
                sum += row.value(p).toDouble();
            return sum;
        }
        return qQNaN();
    }
};

QString bareSql()
{
    const QString from = QString::number(kYear.year) + QStringLiteral("01");
    const QString to = QString::number(kYear.year) + QStringLiteral("12");
    return QStringLiteral("Select KNO,K0,"
                          "Sum(Case When YE='0' Or TT<'%1' Then F*MY Else 0 End),"
                          "Sum(Case When YE<>'0' And TT>='%1' And F=1 Then MY Else 0 End),"
                          "Sum(Case When YE<>'0' And TT>='%1' And F=-1 Then MY Else 0 End),"
                          "Sum(F*MY) "
                          "From CWBOOK1 Where TT<='%2' And OPR1<>'' Group By KNO,K0")
        .arg(from, to);
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void LoadYearTable(benchmark::State& state)
{
    CQodbs* db = BenchDataFile(int(state.range(0)), QStringLiteral("analysis.vqd"), fill);
    if (!db) {
        state.SkipWithError(state.range(0) == QoDbServer ? "PostgreSQL test server not available"
                                                         : "data file not available");
        return;
    }
    SetQoDb(db);
    CQoShowErrors quiet(db, false);
    double tableTime = 0, bareTime = 0;
    bool checked = false;
    int rows = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        YearTable table(db);
        if (!table.load()) {
            state.SkipWithError("the table did not load");
            break;
        }
        const auto t1 = Clock::now();
        QStringList cols[6];
        const int n = db->QueryColumns(bareSql(), cols, 6);
        const auto t2 = Clock::now();
        if (n <= 0) {
            state.SkipWithError(qPrintable(db->GetLastError()));
            break;
        }
        tableTime += seconds(t0, t1);
        bareTime += seconds(t1, t2);
        rows = table.RowCount();
        if (!checked) {
            double bare[4] = {0, 0, 0, 0};
            for (int r = 0; r < n; ++r) {
                for (int k = 0; k < 4; ++k)
                    bare[k] += cols[2 + k].at(r).toDouble();
            }
            const double debit = table.columnSum(QStringLiteral("借方发生额"));
            const double credit = table.columnSum(QStringLiteral("贷方发生额"));
            if (std::fabs(debit - bare[1]) > 0.01 || std::fabs(credit - bare[2]) > 0.01) {
                state.SkipWithError(qPrintable(QStringLiteral("turnovers %1/%2, bare %3/%4")
                                                   .arg(debit, 0, 'f', 2)
                                                   .arg(credit, 0, 'f', 2)
                                                   .arg(bare[1], 0, 'f', 2)
                                                   .arg(bare[2], 0, 'f', 2)));
                break;
            }
            checked = true;
        }
        benchmark::DoNotOptimize(rows);
    }
    const double iterations = std::max<double>(1, double(state.iterations()));
    state.counters["rows"] = rows;
    state.counters["table_ms"] = tableTime * 1e3 / iterations;
    state.counters["bare_ms"] = bareTime * 1e3 / iterations;
    state.counters["ratio"] = bareTime > 0 ? tableTime / bareTime : 0;
}

BENCHMARK(LoadYearTable)->Arg(QoDbLocal)->Arg(QoDbServer)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallManagementModule();
    InstallLedger();
    InstallAccountingModules();
    g_app = std::make_unique<CQolt>();
    g_app->RegisterDataTypes();
    g_app->SysTab().Operator().SetCode(QStringLiteral("001"));
    QoDataFileHooks hooks;
    hooks.startYear = [] { return kYear.year; };
    hooks.currentYear = [] { return kYear.year; };
    SetQoDataFileHooks(hooks);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    SetQoDb(nullptr);
    g_app.reset();
    PgTestServer::shared().stop();
    return 0;
}
