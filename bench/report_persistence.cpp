// Loading and saving the master table of a report of 900 rows by 60 columns with every period
// kind, on both engines, each compared with bare prepared statements that write and read the
// same rows.
#include "bench/BenchDataFile.h"
#include "bench/BenchRuns.h"
#include "calculator/QoVar.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "reports/model/CQobb.h"
#include "reports/storage/BbPeriods.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"
#include "reports/storage/ReportTables.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>

#include <string>

namespace {

// Saves and loads one large sample report through the report functions, and sends the same content
// through plain SQL for comparison. sampleReport() is the single source: dataFile() stores it
// before the timing, ReportSave saves copies of it, and bareTables() turns it into lists of column
// values for the bare side. Each save replaces the rows of the same report number, so the loads
// find the same report however many saves ran before. main must register the report tables and set
// the period hooks before the first benchmark, since the converted rows are kept after first use.
constexpr int kRows = 900;
constexpr int kColumns = 60;
constexpr int kReport = 1;

// A filled form: every cell a text, every third a formula, a line and a colour here and there.
const CQobb& sampleReport()
{
    static const CQobb bb = [] {
        CQobb r;
        r.nRowNum = kRows;
        r.nColNum = kColumns;
        r.sNa = QStringLiteral("1111111");
        r.sMasterName = QStringLiteral("基准报表");
        // Lines belong to the corners of cells, not to the cells, so there is one more each way:
        // 901 * 61 = 54,961 points against 900 * 60 = 54,000 cells. Each list must have the length
        // of its own kind.
        const int points = (kRows + 1) * (kColumns + 1);
        const int cells = kRows * kColumns;
        r.lineStyles = QList<QoBbPair>(points, QoBbPair{1, 1});
        r.lineColors = QList<QoBbColorPair>(points, QoBbColorPair{0, 0});
        r.bkColors = QList<quint32>(cells, 0xFFFFFFu);
        r.aligns = r.blockStarts = r.blockEnds = QList<QoBbPair>(cells);
        r.numFormats = QList<QoBbPair>(cells, QoBbPair{2, 2});
        r.rowHeights = QList<quint32>(kRows, 60);
        r.colWidths = QList<quint32>(kColumns, 250);
        r.cellTexts.reserve(cells);
        for (int i = 0; i < cells; ++i) {
            // Cell 3 gets ZW('1001',4), since 3 % 12 + 1 = 4. Cell 4 gets no formula but keeps
            // both separators, so each text splits into the same parts.
            const QString formula = i % 3 == 0 ? QStringLiteral("ZW('1001',%1)").arg(i % 12 + 1) : QString();
            r.cellTexts << QStringLiteral("项目%1").arg(i) + kBbPartSeparator + formula + kBbPartSeparator;
            if (i % 7 == 0)
                r.bkColors[i] = 0xC0FFC0;
            if (i % 11 == 0)
                r.aligns[i] = {1, 1};
        }
        for (int p = 0; p < points; p += 5)
            r.lineStyles[p] = {2, 2};
        r.rectBound = {200, 250, 200, 200};
        r.rectStatic = {1, 2, 1, 1};
        r.sizePaper = {2100, 2970};
        r.nScrFact = r.nLpFact = 100;
        return r;
    }();
    return bb;
}

bool createTables(CQodbs& db)
{
    QList<CQoTable> tables;
    GetReportTables(tables);
    tables << CQoTable{0, CQoVar()};
    for (const CQoTable& t : tables) {
        if (!db.CreateTable(t.record.BuildTableDef(t.nTab)))
            return false;
    }
    return true;
}

CQodbs* dataFile(int kind)
{
    return BenchDataFile(kind, QStringLiteral("reports.vqd"), [](CQodbs& db) {
        if (!createTables(db))
            return false;
        CQobb bb(sampleReport());
        // The save works on a copy, so whatever it does to the report, the shared sample that
        // bareTables() converts stays as it was built.
        bb.CopyFrom(sampleReport());
        return SaveReport(bb, QString(), QString(), kReport, QString(), &db) == 1;
    });
}

// The rows a master save writes, as the values of the bare statements.
struct BareTable {
    // The values in each row follow the order of fields; the insert pairs them by position only.
    QString table;
    QString orderBy;
    QStringList fields;
    QList<QVariantList> rows;
};

QList<BareTable> bareTables()
{
    static const QList<BareTable> tables = [] {
        const CQobb& bb = sampleReport();
        QList<BareTable> out;
        // Turns the records of one table into bare rows. It leaves out default records and puts
        // the others into their stored form, so that the plain statements write what a save writes
        // and not more.
        const auto add = [&](const CQords& prototype, const QList<CQords>& records) {
            BareTable t;
            t.table = prototype.GetTableName();
            t.orderBy = prototype.GetOrderBy();
            for (const CQoDbCol& c : prototype.GetColumns())
                t.fields << c.field;
            // The cast is unchecked: a prototype given to add must have a table class derived from
            // CBbBaseTable.
            const CBbBaseTable& table = static_cast<const CBbBaseTable&>(prototype.TableClass());
            for (const CQords& r : records) {
                if (table.IsDefaultRecord(r))
                    continue;
                // ToStored changes the record it is given, so it works on a copy; records is const
                // here.
                CQords stored(r);
                table.ToStored(stored);
                QVariantList values;
                for (int i = 0; i < stored.GetValueCount(); ++i)
                    values << stored.GetValue(i).ToSqlValue();
                t.rows << values;
            }
            out << t;
        };
        QList<CQords> rows;
        CBbInfo header;
        MakeHeaderRecord(bb, kReport, header);
        add(CBbInfo(), {header});
        CBbInfo1 page;
        MakePageSetupRecord(bb, kReport, page);
        add(CBbInfo1(), {page});
        // One list serves the four tables from here to the cell texts. That works because add
        // copies the values out before the next call uses the list again.
        MakePageBreakRecords(bb, kReport, rows);
        add(CBbInfo2(), rows);
        MakeSizeRecords(bb, kReport, rows);
        add(CBbInfo3(), rows);
        MakeFormatRecords(bb, kReport, rows);
        add(CBbInfo4(), rows);
        MakeTextRecords(bb, kReport, rows);
        add(CBbInfo5(), rows);
        CBbInfo7 entry;
        MakeDirectoryRecord(bb, kReport, QString(), entry);
        QList<CQords> directory{entry};
        QStringList codes;
        QStringList names;
        // The directory has the report's own entry with an empty sub-number first, then one entry
        // for each period. codes and names run in parallel, so index i belongs to the same period
        // in both.
        BuildPeriodList(bb, codes, names, -1, -1);
        for (qsizetype i = 0; i < codes.size(); ++i) {
            CBbInfo7 e;
            e.SetReportNo(kReport);
            e.SetSubNo(codes.at(i));
            e.GetStr(CBbInfo7::ColName) = names.at(i);
            directory << e;
        }
        add(CBbInfo7(), directory);
        return out;
    }();
    return tables;
}

void ReportSave(benchmark::State& state)
{
    CQodbs* db = dataFile(int(state.range(0)));
    if (!db) {
        state.SkipWithError("no data file");
        return;
    }
    for (auto _ : state) {
        CQobb bb(sampleReport());
        // Copying the sample is part of the measured time, as is the commit; a save that does not
        // return 1 is never committed.
        bb.CopyFrom(sampleReport());
        CQoTransaction trans(db);
        if (SaveReport(bb, QString(), QString(), kReport, QString(), db) != 1 || !trans.Commit())
            state.SkipWithError(db->GetLastError().toStdString().c_str());
    }
}

void BareSave(benchmark::State& state)
{
    CQodbs* db = dataFile(int(state.range(0)));
    if (!db) {
        state.SkipWithError("no data file");
        return;
    }
    // Fetched before the loop, so the conversion from records to values is not charged to the bare
    // side.
    const QList<BareTable> tables = bareTables();
    for (auto _ : state) {
        CQoTransaction trans(db);
        for (const BareTable& t : tables) {
            // The report is already in the file from dataFile() or an earlier pass. Without the
            // delete each pass would add the same rows again.
            db->Execute(QStringLiteral("Delete From %1 Where nNo=%2").arg(t.table).arg(kReport));
            // One question mark for each field: three fields give Values(?,?,?). The three texts
            // are put in by a single arg call, so a percent sign inside one of them is not taken
            // for a place marker.
            const QString sql = QStringLiteral("Insert Into %1(%2) Values(%3)")
                                    .arg(t.table, t.fields.join(u','),
                                         QStringList(t.fields.size(), QStringLiteral("?")).join(u','));
            // The callback hands over the values of one row at a time, so one statement text
            // serves the whole table.
            db->RunCommandRows(sql, int(t.rows.size()), [&t](int row, QVariantList& values) { values = t.rows.at(row); });
        }
        trans.Commit();
    }
}

void ReportLoad(benchmark::State& state)
{
    CQodbs* db = dataFile(int(state.range(0)));
    if (!db) {
        state.SkipWithError("no data file");
        return;
    }
    for (auto _ : state) {
        // A new report object for each pass, so that no content from the pass before can stand in
        // for a failed load.
        CQobb bb;
        if (LoadReport(bb, QString(), QString(), kReport, QString(), false, db) != 1)
            state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(bb.cellTexts);
    }
}

void BareLoad(benchmark::State& state)
{
    CQodbs* db = dataFile(int(state.range(0)));
    if (!db) {
        state.SkipWithError("no data file");
        return;
    }
    const QList<BareTable> tables = bareTables();
    for (auto _ : state) {
        QList<QVariantList> read;
        for (const BareTable& t : tables) {
            // The directory rows count for the saves only; the bare read passes over them.
            if (t.table == QStringLiteral("BbInfo7"))
                continue;
            QSqlQuery q;
            // In the order the load reads them.
            db->OpenRecordset(q, QStringLiteral("Select %1 From %2 Where nNo=%3 %4")
                                     .arg(t.fields.join(u','), t.table, QString::number(kReport), t.orderBy));
            while (!db->IsEof(q)) {
                QVariantList row;
                // Every column is fetched and kept, so that reading the values is measured and not
                // just stepping through the rows.
                for (int i = 0; i < t.fields.size(); ++i)
                    row << q.value(i);
                read << row;
                db->MoveNext(q);
            }
            db->CloseRecordset(q);
        }
        benchmark::DoNotOptimize(read);
    }
}

// The arguments 0 and 1 are the engine kinds given to dataFile(), and they become the /0 and /1 at
// the end of the names that main looks up.
BENCHMARK(BareSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);
BENCHMARK(ReportSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);
BENCHMARK(BareLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);
BENCHMARK(ReportLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    InstallReportTables();
    // The periods of the directory: two years.
    QoDataFileHooks hooks;
    hooks.startYear = [] { return 2024; };
    hooks.currentYear = [] { return 2024; };
    // This has to come before the runs: bareTables() builds its period list once and would keep
    // one made without these years.
    SetQoDataFileHooks(hooks);
    benchmark::Initialize(&argc, argv);
    CBenchRunTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* engine : {"0", "1"}) {
        const std::string on = std::string(" on ") + BenchEngineName(engine[0] == '1') + ": ";
        // Pairs the two sides on one engine: with engine "0" the first call compares ReportSave/0
        // with BareSave/0. The limit of 2.0 means that 40 ms of bare work allows 80 ms for the
        // report function.
        const auto ratio = [&](const std::string& ours, const std::string& bare) {
            reporter.PrintRatio("report_persistence" + on + ours + " / " + bare + " (fastest repetitions)",
                                ours + "/" + engine, bare + "/" + engine, 2.0);
        };
        ratio("ReportSave", "BareSave");
        ratio("ReportLoad", "BareLoad");
    }
    benchmark::Shutdown();
    return 0;
}
