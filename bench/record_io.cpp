// Writing and reading 100,000 rows of a declared table class through the record layer, each
// compared with the same work written directly against SQLite with a prepared statement.
#include "bench/BenchDataFile.h"
#include "bench/BenchRuns.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Times bulk inserts and full reads of one table, once through record objects and once through the
// SQLite C interface. sourceLines() makes the rows once in memory and both sides write from it, so
// they store the same values. Each insert pass gets a new file from newDataFile() and removes it
// afterwards, while the two read benchmarks share the one file that filledDataFile() fills on
// first use. main then finds the timings by benchmark name and prints record layer against direct,
// so the registered function names and the names given there must agree.
constexpr int kRows = 100000;

class CBenchLineTable : public CQoTableClass {
public:
    CBenchLineTable()
        : CQoTableClass(QStringLiteral("CBenchLine"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        // With the unit column HDO in front, the positions are HDO 0, KNO 1, NA 2, MY 3, N 4, T 5
        // and REM 6. The calls from GetDouble(3) to GetStr(6) rely on this order, so a column
        // added in the middle shifts them.
        CQoTableClass::GetColumns(columns);
        columns << Col::Text("KNO", "代码", 20).Kind(QoKindCode)
                << Col::Text("NA", "名称", 40).Kind(QoKindName)
                << Col::Number("MY", "金额", 18, 2) << Col::Int("N", "序号")
                << Col::Text("T", "日期", 8).Kind(QoKindDay)
                << Col::Text("REM", "摘要", 60);
        return int(columns.size());
    }
    bool HasUnitColumn() const override { return true; }
};

struct Line {
    QString unit, code, name;
    double amount;
    int number;
    QString day, note;
};

const std::vector<Line>& sourceLines()
{
    // The first call builds the rows and bears that cost; later calls return the same vector,
    // which stays alive until the program ends.
    static const std::vector<Line> lines = [] {
        std::vector<Line> v;
        v.reserve(kRows);
        // For i = 12345 this gives code 00012345, name number 12345 % 977 = 621, amount 2345 *
        // 1.01 = 2368.45 and day 20241026 (12345 % 12 + 1 = 10, 12345 % 28 + 1 = 26). Days stop at
        // 28, so each month yields real dates.
        for (int i = 0; i < kRows; ++i)
            v.push_back({QStringLiteral("01"), QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')),
                         QStringLiteral("科目名称%1").arg(i % 977), (i % 10000) * 1.01, i,
                         QStringLiteral("2024%1%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                         QStringLiteral("摘要：收到拨款 %1").arg(i)});
        return v;
    }();
    return lines;
}

// The types stand between \a and \b marks, so this text goes through CQodbs::Execute and not to a
// bare SQLite handle. Its columns must match those of CBenchLineTable with the unit column in
// front.
const char* kCreate = "Create Table BenchLine(HDO \aChar\b(14),KNO \aChar\b(20),NA \aChar\b(40),"
                      "MY \aNumeric(18,2)\b,N \aLong\b,T \aChar\b(8),REM \aChar\b(60))";

// The data files live in memory where the system offers it, so that the disk's other work
// does not blur the comparison; both sides write the same kind of file.
QString newDataFile()
{
    static int n = 0;
    // The counter gives each call its own name, bench1.vqd, then bench2.vqd, so an insert pass
    // never meets the rows of an earlier one.
    const QString path = BenchFolder().filePath(QStringLiteral("bench%1.vqd").arg(++n));
    CQodbs db(QoDbLocal);
    db.CreateDatabase(path, CQoConnInfo(QoDbLocal));
    db.Execute(QString::fromUtf8(kCreate));
    return path;
}

// The order the record layer's select uses, so that both reads do the same work.
QString selectText()
{
    CQords proto(QoTableClassOf<CBenchLineTable>());
    QStringList list;
    // Taking the column list and the order from the record class keeps the direct read in step
    // with it; DirectRead then picks the columns by position.
    GetSelectColumnList(proto.GetColumns(), list, false);
    return QStringLiteral("Select ") + list.join(u',') + QStringLiteral(" From BenchLine ") + proto.GetOrderBy(0);
}

void RecordInsert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = newDataFile();
        CQodbs db(QoDbLocal);
        db.Open(path, CQoConnInfo(QoDbLocal));
        state.ResumeTiming();

        CQords proto(QoTableClassOf<CBenchLineTable>());
        QList<CQords> records;
        records.reserve(kRows);
        // Filling the records is inside the timed part, because turning plain values into records
        // is work that a user of the record layer has to pay for. Creating and opening the file is
        // not.
        for (const Line& l : sourceLines()) {
            CQords r = proto;
            r.SetUnit(l.unit);
            r.SetCode(l.code);
            r.SetName(l.name);
            r.GetDouble(3) = l.amount;
            r.GetLong(4) = l.number;
            r.GetStr(5) = l.day;
            r.GetStr(6) = l.note;
            records.append(std::move(r));
        }
        {
            CQoTransaction trans(&db);
            // The tests run from left to right: no insert without a started transaction, and no
            // commit unless InsertRecords returned 1. The inner block ends the transaction object
            // before the file is closed and removed.
            if (!trans || CQordsSql::InsertRecords(proto, &db, 0, records) != 1 || !trans.Commit())
                state.SkipWithError(db.GetLastError().toStdString().c_str());
        }

        state.PauseTiming();
        db.Close();
        QFile::remove(path);
        state.ResumeTiming();
    }
}

void DirectInsert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = newDataFile();
        state.ResumeTiming();

        sqlite3* h = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        // One transaction spans all the rows, as on the record side; without it SQLite would
        // commit after each insert and the comparison would measure commits.
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "Insert Into BenchLine(HDO,KNO,NA,MY,N,T,REM) Values(?,?,?,?,?,?,?)", -1, &st, nullptr);
        for (const Line& l : sourceLines()) {
            const QByteArray unit = l.unit.toUtf8(), code = l.code.toUtf8(), name = l.name.toUtf8(),
                             day = l.day.toUtf8(), note = l.note.toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the bind. The arrays die at the
            // end of each pass, while sqlite3_reset keeps the bindings, so a borrowed pointer
            // would be left dangling until the next bind. Parameters count from 1, result columns
            // from 0.
            sqlite3_bind_text(st, 1, unit.constData(), int(unit.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 4, l.amount);
            sqlite3_bind_int(st, 5, l.number);
            sqlite3_bind_text(st, 6, day.constData(), int(day.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 7, note.constData(), int(note.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(h));
            sqlite3_reset(st);
        }
        // The statement goes before the connection: sqlite3_close refuses to close while a
        // statement is still open.
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);

        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
}

QString filledDataFile()
{
    // Runs once, on the first call. Both readers call it ahead of their timing loop, so the
    // filling is not measured, and neither removes the file. If the insert fails there is no
    // commit, and the readers' row counts show it.
    static const QString path = [] {
        const QString p = newDataFile();
        CQodbs db(QoDbLocal);
        db.Open(p, CQoConnInfo(QoDbLocal));
        CQords proto(QoTableClassOf<CBenchLineTable>());
        QList<CQords> records;
        for (const Line& l : sourceLines()) {
            CQords r = proto;
            r.SetUnit(l.unit);
            r.SetCode(l.code);
            r.SetName(l.name);
            r.GetDouble(3) = l.amount;
            r.GetLong(4) = l.number;
            r.GetStr(5) = l.day;
            r.GetStr(6) = l.note;
            records << r;
        }
        CQoTransaction trans(&db);
        if (CQordsSql::InsertRecords(proto, &db, 0, records) == 1)
            trans.Commit();
        return p;
    }();
    return path;
}

void RecordRead(benchmark::State& state)
{
    const QString path = filledDataFile();
    CQodbs db(QoDbLocal);
    db.Open(path, CQoConnInfo(QoDbLocal));
    for (auto _ : state) {
        CQords proto(QoTableClassOf<CBenchLineTable>());
        QList<CQords> rows;
        // Select returns the number of rows, so a short or failed read is reported and not counted
        // as a fast one.
        if (CQordsSql::Select(proto, &db, 0, QString(), &rows) != kRows)
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(rows);
    }
}

void DirectRead(benchmark::State& state)
{
    const QString path = filledDataFile();
    const QByteArray sql = selectText().toUtf8();
    sqlite3* h = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        // The direct side is given the number of rows; the record layer finds it out.
        std::vector<Line> rows;
        rows.reserve(kRows);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr);
        // Captures this pass's statement by value, so it has to be made after the prepare. Giving
        // the byte count spares fromUtf8 a search for the end of the text.
        auto text = [st](int i) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
        };
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.push_back({text(0), text(1), text(2), sqlite3_column_double(st, 3), sqlite3_column_int(st, 4), text(5),
                            text(6)});
        sqlite3_finalize(st);
        if (rows.size() != size_t(kRows))
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_close(h);
}

// Two passes make one timing and five repetitions give five of them, from which the printed ratios
// take the fastest.
BENCHMARK(DirectInsert)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);
BENCHMARK(RecordInsert)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);
BENCHMARK(DirectRead)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);
BENCHMARK(RecordRead)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CBenchRunTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The record layer's own work on top of the engine's, at most as much again.
    reporter.PrintRatio("record_io on SQLite: RecordInsert / DirectInsert (fastest repetitions)", "RecordInsert",
                        "DirectInsert", 2.0);
    reporter.PrintRatio("record_io on SQLite: RecordRead / DirectRead (fastest repetitions)", "RecordRead", "DirectRead",
                        2.0);
    benchmark::Shutdown();
    return 0;
}
