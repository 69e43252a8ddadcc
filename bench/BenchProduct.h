#pragma once

// The product as the ledger benchmarks run it: the management, ledger and accounting modules
// registered, operator 001 signed in, and the data file of one year.

#include "accounts/CwDataType.h"
#include "bench/BenchDataFile.h"
#include "bench/BenchGoal.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/Qodbs.h"
#include "ledger/CCwBill.h"
#include "shell/Qolt.h"
#include "shell/SysTab.h"
#include "sysadmin/GlDataType.h"
#include "tests/support/PgTestServer.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

class CBenchProduct {
public:
    explicit CBenchProduct(int year, const QString& operatorCode = QStringLiteral("001"))
    {
        InstallManagementModule();
        InstallLedger();
        InstallAccountingModules();
        m_app = std::make_unique<CQolt>();
        m_app->RegisterDataTypes();
        m_app->SysTab().Operator().SetCode(operatorCode);
        // After the application, which installs its own: the data file of the year.
        QoDataFileHooks hooks;
        hooks.startYear = [year] { return year; };
        hooks.currentYear = [year] { return year; };
        SetQoDataFileHooks(hooks);
    }
    ~CBenchProduct()
    {
        SetQoDb(nullptr);
        m_app.reset();
    }
    CBenchProduct(const CBenchProduct&) = delete;
    CBenchProduct& operator=(const CBenchProduct&) = delete;

    CQolt& App() { return *m_app; }

private:
    std::unique_ptr<CQolt> m_app;
};

// The planner's statistics of a freshly filled data file, as a data file in use has them (a
// vacuum also marks the pages all-visible, see ledger_balances).
inline bool AnalyzeBenchDataFile(CQodbs& db)
{
    return db.Execute(db.GetKind() == QoDbServer ? QStringLiteral("Vacuum Analyze") : QStringLiteral("Analyze"));
}

// The benchmark's data file of the engine in the state's first argument, filled once, as the
// program's current data file; null after the state was told why it is skipped.
inline CQodbs* OpenBenchDataFile(benchmark::State& state, const QString& fileName,
                                 const std::function<bool(CQodbs&)>& fill)
{
    CQodbs* db = BenchDataFile(int(state.range(0)), fileName, fill);
    if (!db) {
        state.SkipWithError(state.range(0) == QoDbServer ? "PostgreSQL test server not available"
                                                         : "data file not available");
        return nullptr;
    }
    SetQoDb(db);
    return db;
}

using BenchClock = std::chrono::steady_clock;

inline double BenchSeconds(BenchClock::time_point a, BenchClock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The mean times of the work and of the bare statement it is measured against, in
// milliseconds per iteration (counters "<work>_ms" and "bare_ms"), and their ratio; with the
// statements the work sent (counted by a CQodbs::StatementCounter), those per iteration too.
// The ratio and its goal are printed on one line as well, so that a regression shows at a glance.
inline void ReportBenchRatio(benchmark::State& state, const std::string& work, double workSeconds, double bareSeconds,
                             double goal = 1.5, qint64 statements = -1)
{
    const double iterations = std::max<double>(1, double(state.iterations()));
    const double ratio = bareSeconds > 0 ? workSeconds / bareSeconds : 0;
    state.counters[work + "_ms"] = workSeconds * 1e3 / iterations;
    state.counters["bare_ms"] = bareSeconds * 1e3 / iterations;
    state.counters["ratio"] = ratio;
    std::string sent;
    if (statements >= 0) {
        state.counters["statements"] = double(statements) / iterations;
        sent = ", " + std::to_string(std::llround(double(statements) / iterations)) + " statements";
    }
    PrintBenchGoal(work + " on " + BenchEngineName(state.range(0) == QoDbServer) + ": " + work + " / bare", ratio, goal,
                   true, 2, sent);
}

// The main of a benchmark program on the product: offscreen widgets, the product of the year
// for the run, the benchmarks, then the test server stopped.
inline int RunProductBenchmarks(int argc, char** argv, int year, std::unique_ptr<CBenchProduct>& product)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The benchmark's flags before the product: a flag that ends the program (--help, a wrong
    // one) ends it while there is no product, whose teardown at exit would meet statics gone.
    benchmark::Initialize(&argc, argv);
    product = std::make_unique<CBenchProduct>(year);
    benchmark::RunSpecifiedBenchmarks();
    product.reset();
    PgTestServer::shared().stop();
    return 0;
}
