// Ledger functions of formulas over a year of the accounting book (100,000 lines, 200 accounts,
// four units, ten items): y, f, t and z over a month and a year, with and without an item, each
// against the bare prepared statement it stands for; and a table document's row of three
// formula columns calling y(), where the context copied into every argument's calculator
// weighs. Each benchmark reports its time and the bare statement's, and their ratio.
#include "bench/BenchDataFile.h"
#include "bench/BenchRuns.h"
#include "bench/LedgerYear.h"
#include "calculator/CaculateChild.h"
#include "calculator/QoVar.h"
#include "documents/DocCalculator.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "ledger/CCwBill.h"
#include "ledger/FormulaLedger.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QVariant>

#include <chrono>
#include <string>
#include <vector>

namespace {

using bench_ledger::account;
using bench_ledger::fill;
// The benchmark's registered name in registerAll spells this number out as text, so change both
// together.
constexpr int kDocumentRows = 10000;

// Every benchmark here asks for the same file name and fill function, so all of them measure the
// same rows. The callers treat null as a reason to skip.
CQodbs* dataFile()
{
    return BenchDataFile(QoDbLocal, QStringLiteral("2015.vqd"), fill);
}

// Gives a calculator the variables and the unit the formulas are evaluated with. The unit 02 has
// to agree with the "02%" bound to the bare statements, or the two sides would read different
// rows.
void setUp(CCaculateChild& calc, const QString& period)
{
    // The value is itself formula text, so the period is wrapped in quotes to be a text literal:
    // 201503 is stored as "201503" with its quotes.
    CQoVar::AddVar(calc.variables, QStringLiteral("#y"), u'"' + period + u'"', QoFormulaText, QString());
    CQoVar::AddVar(calc.variables, QStringLiteral("#z"), QStringLiteral("zw()"), QoFormulaText, QString());
    CQoVar::AddVar(calc.variables, QStringLiteral("#q"), QStringLiteral("hdw()"), QoFormulaText, QString());
    CQoVar::AddVar(calc.variables, QStringLiteral("#q2"), QStringLiteral("dep()"), QoFormulaText, QString());
    CQoVar::AddVar(calc.variables, QStringLiteral("#bz"), QStringLiteral("\"\""), QoFormulaEmpty, QString());
    calc.unitCode = QStringLiteral("02");
}

// The statement a function stands for, prepared once: the unit, the period end or range and
// the account (and item) bound.
struct Bare {
    // Not owned: the text must outlive the benchmark that prepares it. runBare never reads it, as
    // its query is already prepared, which is why DocumentRows can pass null.
    const char* sql;
    // One value for each question mark, in the order they stand in the statement.
    QVariantList values;
};

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Runs an already prepared query with new values and reads it to the last row, so that fetching is
// part of the bare time. The first column is added to total, not assigned, which lets a caller sum
// several statements; a NULL sum counts as 0.
bool runBare(CQodbs* db, QSqlQuery& query, const Bare& bare, double& total)
{
    for (int i = 0; i < bare.values.size(); ++i)
        query.bindValue(i, bare.values[i]);
    if (!db->RunCommand(query))
        return false;
    while (query.next())
        total += query.value(0).toDouble();
    return true;
}

// Times one formula and its bare statement in turn within each iteration, so both meet the same
// state of machine and file. The time the benchmark library itself reports covers both; the
// separate times are in the counters.
void Formula(benchmark::State& state, const QString& formula, const QString& period, const Bare& bare)
{
    CQodbs* db = dataFile();
    if (!db) {
        state.SkipWithError("data file not available");
        return;
    }
    // Evaluate is given no connection, so the data file has to be the current one before the first
    // formula runs.
    SetQoDb(db);
    CCaculateChild calc;
    setUp(calc, period);
    QSqlQuery query;
    // Prepared once, outside the loop: the bare time is binding, running and fetching only.
    if (!db->PrepareCommand(query, QString::fromUtf8(bare.sql))) {
        state.SkipWithError("bare statement failed");
        return;
    }
    double formulaTime = 0, bareTime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        QString value;
        int type = 0;
        if (!calc.Evaluate(value, type, formula)) {
            state.SkipWithError("formula failed");
            break;
        }
        const auto t1 = Clock::now();
        double total = 0;
        if (!runBare(db, query, bare, total)) {
            state.SkipWithError("bare statement failed");
            break;
        }
        const auto t2 = Clock::now();
        formulaTime += seconds(t0, t1);
        bareTime += seconds(t1, t2);
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(total);
    }
    // Seconds summed over the run become microseconds per iteration: 0.5 s over 1000 iterations
    // gives 500. The lower bound of 1 avoids dividing by zero when no iteration ran.
    state.counters["formula_us"] = benchmark::Counter(formulaTime * 1e6 / std::max<double>(1, state.iterations()));
    state.counters["bare_us"] = benchmark::Counter(bareTime * 1e6 / std::max<double>(1, state.iterations()));
    state.counters["ratio"] = bareTime > 0 ? formulaTime / bareTime : 0;
    SetQoDb(nullptr);
}

// The pieces are joined as select list, kWhere, period condition, kFilter, so the values are bound
// as unit, period or periods, account, and last the item where there is one. The doubled backslash
// is a single one in the SQL.
const char* const kWhere = " From CwBook1 Where OPR1<>'' And HDO Like ? ESCAPE '\\'";
const char* const kFilter = " And (ye<>'0' Or HB='') And KNO Like ? ESCAPE '\\'";

// A document row: three formula columns calling y() on the row's account cell.
void DocumentRows(benchmark::State& state)
{
    CQodbs* db = dataFile();
    if (!db) {
        state.SkipWithError("data file not available");
        return;
    }
    SetQoDb(db);
    CQoDocCalculator calc;
    setUp(calc, QStringLiteral("201503"));
    // The only row variable, hence index 0 in SetVariableValue below, which puts each row's
    // account code into it.
    calc.rowVariables << QoRowVariable{QStringLiteral("#c1"), QString(), QoFormulaText};
    const QStringList formulas{QStringLiteral("y(#c1)"), QStringLiteral("f(#c1)"), QStringLiteral("y(#c1,2015)")};
    // Two statements serve three formulas, because both y() calls differ only in the period bound.
    QSqlQuery balance, turnover;
    const QString y = QStringLiteral("Select sum(F*MY)") + QLatin1String(kWhere) + QStringLiteral(" And TT<=?")
        + QLatin1String(kFilter);
    const QString f = QStringLiteral("Select sum(F*MY)") + QLatin1String(kWhere)
        + QStringLiteral(" And TT=? And Not(YE='0') And F=1") + QLatin1String(kFilter);
    if (!db->PrepareCommand(balance, y) || !db->PrepareCommand(turnover, f)) {
        state.SkipWithError("bare statement failed");
        return;
    }
    double formulaTime = 0, bareTime = 0;
    for (auto _ : state) {
        for (int r = 0; r < kDocumentRows; ++r) {
            // The code is fetched and the cell set before t0, so only the evaluation counts as
            // formula time.
            const QString code = account(r);
            calc.SetVariableValue(0, code);
            const auto t0 = Clock::now();
            for (const QString& formula : formulas) {
                QString value;
                int type = 0;
                if (!calc.Evaluate(value, type, formula)) {
                    state.SkipWithError("formula failed");
                    return;
                }
                benchmark::DoNotOptimize(value);
            }
            const auto t1 = Clock::now();
            double total = 0;
            const QVariant like = code + u'%';
            // One run for each formula, in their order: y(#c1) up to 201503, f(#c1) for 201503
            // alone, and y(#c1,2015), whose year ends with 201512.
            if (!runBare(db, balance, {nullptr, {"02%", "201503", like}}, total)
                || !runBare(db, turnover, {nullptr, {"02%", "201503", like}}, total)
                || !runBare(db, balance, {nullptr, {"02%", "201512", like}}, total)) {
                state.SkipWithError("bare statement failed");
                return;
            }
            const auto t2 = Clock::now();
            formulaTime += seconds(t0, t1);
            bareTime += seconds(t1, t2);
            benchmark::DoNotOptimize(total);
        }
    }
    // Milliseconds for a whole pass over kDocumentRows rows, not for a single row.
    state.counters["formula_ms"] = benchmark::Counter(formulaTime * 1e3 / std::max<double>(1, state.iterations()));
    state.counters["bare_ms"] = benchmark::Counter(bareTime * 1e3 / std::max<double>(1, state.iterations()));
    state.counters["ratio"] = bareTime > 0 ? formulaTime / bareTime : 0;
    SetQoDb(nullptr);
}

// The names of the benchmarks registered.
std::vector<std::string> registerAll()
{
    std::vector<std::string> names;
    // These texts are static because each Case and Bare keeps only a pointer into them, and the
    // benchmarks run after this function has returned.
    static const QByteArray y = QByteArray("Select sum(F*MY)") + kWhere + " And TT<=?" + kFilter;
    static const QByteArray yItem = y + " And K0 Like ? ESCAPE '\\'";
    static const QByteArray fMonth = QByteArray("Select sum(F*MY)") + kWhere + " And TT=? And Not(YE='0') And F=1" + kFilter;
    // A year's turnover needs both ends of the range, so this statement takes four values where
    // the month's takes three.
    static const QByteArray fYear =
        QByteArray("Select sum(F*MY)") + kWhere + " And TT>=? And TT<=? And Not(YE='0') And F=1" + kFilter;
    static const QByteArray fItem = fMonth + " And K0 Like ? ESCAPE '\\'";
    static const QByteArray t = y + " Group By HDO,KNO,K0,K1,K2,K3,K4,K5,K6,K7,K8,K9,K10,K11,K12,K13,K14";
    static const QByteArray z = QByteArray("Select f,MY,rtrim(T)") + kWhere + " And TT<=?" + kFilter + " Order By YE,T,CER,RN";
    // Written out in full, since the item condition has to come before Order By and so cannot be
    // appended to z as it is to y and fMonth.
    static const QByteArray zItem = QByteArray("Select f,MY,rtrim(T)") + kWhere + " And TT<=?" + kFilter
        + " And K0 Like ? ESCAPE '\\'" + " Order By YE,T,CER,RN";
    struct Case {
        const char* name;
        const char* formula;
        const char* period;
        const char* sql;
        QVariantList values;
    };
    // Codes are matched as prefixes: 5077% takes in 5077 itself and every longer code beginning
    // with it.
    const QVariant unit = QStringLiteral("02%");
    const QVariant code = QStringLiteral("5077%");
    const QVariant item = QStringLiteral("03%");
    // Each row pairs a formula with the statement and values that must select the same lines. For
    // the period 2015, y, t and z bind the year's last month 201512, and f binds 201501 to 201512.
    // The item 03 written after \A in the formula is the pattern 03% on K0.
    const Case cases[] = {
        {"y/month", "y(5077)", "201503", y.constData(), {unit, "201503", code}},
        {"y/year", "y(5077)", "2015", y.constData(), {unit, "201512", code}},
        {"y/month/item", "y(\"5077\\A03\")", "201503", yItem.constData(), {unit, "201503", code, item}},
        {"f/month", "f(5077)", "201503", fMonth.constData(), {unit, "201503", code}},
        {"f/year", "f(5077)", "2015", fYear.constData(), {unit, "201501", "201512", code}},
        {"f/month/item", "f(\"5077\\A03\")", "201503", fItem.constData(), {unit, "201503", code, item}},
        {"t/month", "t(5077)", "201503", t.constData(), {unit, "201503", code}},
        {"t/year", "t(5077)", "2015", t.constData(), {unit, "201512", code}},
        {"z/month", "z(5077)", "201503", z.constData(), {unit, "201503", code}},
        {"z/year", "z(5077)", "2015", z.constData(), {unit, "201512", code}},
        {"z/year/item", "z(\"5077\\A03\")", "2015", zItem.constData(), {unit, "201512", code, item}},
    };
    for (const Case& c : cases) {
        const QString formula = QString::fromUtf8(c.formula);
        const QString period = QString::fromUtf8(c.period);
        const Bare bare{c.sql, c.values};
        names.push_back(std::string("LedgerFunction/") + c.name);
        // The lambda captures by copy, because formula, period and bare are gone by the time the
        // benchmark runs.
        benchmark::RegisterBenchmark(names.back().c_str(), [=](benchmark::State& s) { Formula(s, formula, period, bare); })
            ->Unit(benchmark::kMicrosecond);
    }
    names.push_back("DocumentRows/3xY/10000");
    // A single iteration is enough, as one pass already evaluates 30,000 formulas.
    benchmark::RegisterBenchmark(names.back().c_str(), DocumentRows)->Unit(benchmark::kMillisecond)->Iterations(1);
    return names;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The formulas read the ledger through the ledger's own answers, as in the program.
    InstallFormulaLedger();
    // Registration has to precede the run, and the names returned are what the loop at the end
    // uses to look up each benchmark's ratio.
    const std::vector<std::string> names = registerAll();
    benchmark::Initialize(&argc, argv);
    CBenchRunTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const std::string& name : names)
        reporter.PrintCounter("ledger_functions " + name + " on SQLite: formula / bare", name, "ratio", 1.5);
    return 0;
}
