// Who holds which record: the operators column of 2,000 records of a code table kept with
// operator grants, for 30 operators and 300 grant rows, computed on an SQLite data file and on
// a PostgreSQL database (where the test server can start), each against reading the same
// records alone. Pickers run this on the user-interface thread, so it should stay under a
// second.
#include "codetables/CQoset.h"
#include "codetables/CTabOpr.h"
#include "codetables/QosetServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "bench/BenchDataFile.h"
#include "bench/BenchRuns.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

// Builds a three-level code table whose records have an operators column, grants some of those
// records to operators, and times two ways of reading it. Both benchmarks get their database from
// dataFile(), which passes fill() along to create the content. One stops after FindByUnitCode; the
// other hands the list it read on to ComputeGrantsAllOperators, so the difference between their
// times is the price of the grants. The operator codes come from a services object that main sets
// before the runs and withdraws after them.
class CBenchGrantTable : public CQosetClass {
public:
    CBenchGrantTable()
        : CQosetClass(QStringLiteral("CBenchGrant"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        // The base class puts its columns in first and these four follow, so the returned count
        // covers both.
        CQosetClass::GetColumns(columns);
        columns << CQoDbCol("KNO", "代码", QoTypeWChar, 20, 0, 0, CQov(), true, false, QoKindCode)
                << CQoDbCol("FNO", "父码", QoTypeWChar, 20, 0, 0, CQov(), false, false, QoKindParent)
                << CQoDbCol("NA", "名称", QoTypeWChar, 40, 0, 0, CQov(), false, false, QoKindName)
                << CQoDbCol("OPRS", "授权操作员", QoTypeWChar, 0, 0, 0, CQov(QString()), false, true, QoKindOperators);
        return int(columns.size());
    }
    bool IsHierarchical() const override { return true; }
    bool HasOperatorRights(int) const override { return true; }
};

class CBenchServices : public CQosetServices {
public:
    bool LoadOperatorCodes(CQodbs*, QStringList& out) override
    {
        out.clear();
        // Gives the codes 101 to 130, the same range that fill() reaches with 101 + i % 30. If one
        // changes, the other must follow, or grants would name operators that are not in this
        // list.
        for (int i = 0; i < 30; ++i)
            out << QString::number(101 + i);
        return true;
    }
};

CQoset benchRecord()
{
    CQoset r(QoTableClassOf<CBenchGrantTable>());
    r.InitSchema();
    return r;
}

// 20 top codes, each with 10 children of 9 leaves: 20 + 200 + 1,800 = 2,020 records; 300
// grants on children and leaves spread over the operators.
bool fill(CQodbs& db)
{
    CQoset proto = benchRecord();
    CTabOpr grants;
    if (!db.CreateTable(proto.BuildTableDef(0)) || !db.CreateTable(grants.BuildTableDef(0)))
        return false;
    QList<CQords> rows;
    for (int a = 1; a <= 20; ++a) {
        const QString top = QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0'));
        CQoset r = proto;
        r.SetCode(top);
        r.SetName(top);
        rows << r;
        // r is reused, so code and parent are both set before each append: under top 01 the second
        // child is 0102 with parent 01, and its third leaf is 01023 with parent 0102. The name
        // stays that of the top code.
        for (int b = 1; b <= 10; ++b) {
            const QString mid = top + QStringLiteral("%1").arg(b, 2, 10, QLatin1Char('0'));
            r.SetCode(mid);
            r.SetParent(top);
            rows << r;
            for (int c = 1; c <= 9; ++c) {
                r.SetCode(mid + QString::number(c));
                r.SetParent(mid);
                rows << r;
            }
        }
    }
    CQoTransaction trans(&db);
    if (CQordsSql::InsertRecords(proto, &db, 0, rows) != 1)
        return false;
    for (int i = 0; i < 300; ++i) {
        // 37 shares no factor with 2,020, so the 300 steps hit 300 different records: i = 1 takes
        // row 37, and i = 55 wraps round to 2,035 - 2,020 = row 15. With i % 30 each operator gets
        // ten grants.
        const CQords& row = rows.at((i * 37) % rows.size());
        if (!db.Execute(QStringLiteral("Insert Into TabOpr(HDO,TNA,KNO,OPR) Values('','BenchGrant',%1,'%2')")
                            .arg(QuoteText(row.GetCode()))
                            .arg(101 + i % 30)))
            return false;
    }
    return trans.Commit();
}

CQodbs* dataFile(int kind)
{
    return BenchDataFile(kind, QStringLiteral("grants.vqd"), fill);
}

void ReadRecords(benchmark::State& state)
{
    CQodbs* db = dataFile(int(state.range(0)));
    if (!db) {
        state.SkipWithError("engine not available");
        return;
    }
    for (auto _ : state) {
        CQoset r = benchRecord();
        QList<CQords> rows;
        benchmark::DoNotOptimize(r.FindByUnitCode(db, 0, QString(), QString(), 1, &rows));
        state.counters["records"] = double(rows.size());
    }
}

void ReadRecordsWithGrants(benchmark::State& state)
{
    CQodbs* db = dataFile(int(state.range(0)));
    if (!db) {
        state.SkipWithError("engine not available");
        return;
    }
    for (auto _ : state) {
        CQoset r = benchRecord();
        QList<CQords> rows;
        r.FindByUnitCode(db, 0, QString(), QString(), 1, &rows);
        // The call has to answer for as many records as were read; any other count marks the run
        // as failed.
        if (r.ComputeGrantsAllOperators(db, 0, QString(), QString(), 1, &rows) != rows.size())
            state.SkipWithError("grants not computed");
        state.counters["records"] = double(rows.size());
    }
}

// The argument is the engine kind and also the suffix of the benchmark's name, by which main looks
// up the time.
BENCHMARK(ReadRecords)->Arg(QoDbLocal)->Arg(QoDbServer)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadRecordsWithGrants)->Arg(QoDbLocal)->Arg(QoDbServer)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CBenchServices services;
    SetQosetServices(&services);
    benchmark::Initialize(&argc, argv);
    CBenchRunTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A picker computes the column on the user-interface thread: under a second.
    for (const int kind : {QoDbLocal, QoDbServer})
        reporter.PrintMilliseconds(std::string("record_grants on ") + BenchEngineName(kind == QoDbServer)
                                       + ": ReadRecordsWithGrants ms",
                                   "ReadRecordsWithGrants/" + std::to_string(kind), 1000);
    // services is a local of main, so the pointer is withdrawn before the object goes.
    SetQosetServices(nullptr);
    PgTestServer::shared().stop();
    return 0;
}
