// The opening balances a link kind generates from a module's business rows: 1,000 links, each
// tying one department to its own account key, over 100,000 business rows of which three in
// four lie before the start year. Measured against the bare statements of what the work reads
// and leaves: the one grouped sum of the same rows by department run directly on the engine,
// then, in one transaction, the delete of the openings the work wrote (the condition its own
// delete uses) and the same rows written again through the engine's bulk path (COPY on a
// server, one insert prepared once for every row on SQLite), read as records beforehand,
// outside the time. The benchmark reports both times and their ratio, the ratio to the grouped
// sum alone as information, and checks once that the openings written are the statement's sums.
#include "bench/BenchDataFile.h"
#include "bench/BenchProduct.h"
#include "accounts/CQoPrj.h"
#include "foundation/database/QoDbDriver.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"
#include "shell/QoDataType.h"
#include "vouchers/links/ToZw.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int kYear = 2023;
constexpr int kLinks = 1000;
constexpr int kRows = 100000;
const QString kAccount = QStringLiteral("1221");

// The business rows: department, period and amount, with an index over the department.
class CLinkBenchTable : public CQoList {
public:
    CLinkBenchTable()
        : CQoList(QStringLiteral("CLinkBench"))
    {
    }
    bool HasUnitColumn() const override { return true; }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoList::GetColumns(columns);
        columns << Col::Int(QStringLiteral("RN"), QStringLiteral("序号")).Key()
                << Col::Text(QStringLiteral("DEP"), QStringLiteral("部门"), 30)
                << Col::Text(QStringLiteral("TT"), QStringLiteral("期间"), 6)
                << Col::Money(QStringLiteral("MY"), QStringLiteral("金额"))
                << Col::Text(QStringLiteral("CER"), QStringLiteral("凭证"), 30);
        return int(columns.size());
    }
    int GetIndexes(QList<CQoDbIndex>& indexes, int nTab) const override
    {
        CQoList::GetIndexes(indexes, nTab);
        indexes << CQoDbIndex(GetTableName(nTab) + u'1', QStringLiteral("DEP"));
        return int(indexes.size());
    }
};

class BenchLinkModule : public CQoDataType {
public:
    void RegisterTemplates() override { SetIdentity(7, QStringLiteral("连接模块"), 0); }
    void GetTables(QList<CQoTable>& out) override { out << CQoTable{0, CQords(QoTableClassOf<CLinkBenchTable>())}; }
    void GetLinkKinds(int, QList<int>& ids) override { ids << 1; }
    int GetLinkKind(int kindId, CToZwKind& kind) override
    {
        if (kindId != 1)
            return 0;
        kind.Reset();
        kind.id = 1;
        kind.name = QStringLiteral("部门连接");
        kind.elements[0].name = QStringLiteral("部门");
        kind.elements[0].recordClass = &QoTableClassOf<CQoPrjTable>();
        kind.elements[0].tableType = QoAccountSubjects;
        kind.elements[0].businessColumn = QStringLiteral("DEP");
        kind.attributePosition = 0;
        kind.attributeValue = 1;
        kind.businessTable = QStringLiteral("LinkBench");
        kind.amountExpression = QStringLiteral("MY");
        kind.periodColumn = QStringLiteral("TT");
        kind.voucherColumn = QStringLiteral("CER");
        return 1;
    }
};

std::unique_ptr<CBenchProduct> g_product;

QString department(int i)
{
    return QString::number(1000 + i);
}

bool fill(CQodbs& db)
{
    if (!g_product->App().CheckTables(&db))
        return false;
    CQoTransaction trans(&db);
    QList<CQords> departments, links, rows;
    for (int i = 0; i < kLinks; ++i) {
        departments << CQoPrj(department(i), QString(), department(i), 1, 0, QString(), QString());
        CToZw link;
        link.GetLong(CToZw::ColKind) = 1;
        link.GetStr(CToZw::ColValue0) = department(i);
        link.GetStr(CToZw::ColAccount) = kAccount;
        link.GetStr(CToZw::ColAux0) = department(i);
        links << link;
    }
    for (int i = 0; i < kRows; ++i) {
        CQords row(QoTableClassOf<CLinkBenchTable>());
        row.GetLong(1) = i + 1;
        row.GetStr(2) = department(i % kLinks);
        row.GetStr(3) = i % 4 == 0 ? QStringLiteral("202303") : QStringLiteral("202212");
        row.GetDouble(4) = i % 97 + 1;
        rows << row;
    }
    CQoPrj account(kAccount, QString(), QStringLiteral("其他应收款"), 1, 0, QStringLiteral("A"), QString());
    account.SetAuxiliaryMode(0, 1);
    if (CQordsSql::Insert(account, &db, QoAccountLedger) != 1
        || CQordsSql::InsertRecordsTogether(CQoPrj(), &db, QoAccountSubjects, departments) != 1
        || CQordsSql::InsertRecordsTogether(CToZw(), &db, 0, links) != 1
        || CQordsSql::InsertRecordsTogether(rows.first(), &db, 0, rows) != 1 || !trans.Commit())
        return false;
    return AnalyzeBenchDataFile(db);
}

const QString kBareSql = QStringLiteral("Select sum(MY),rtrim(HDO),rtrim(DEP) From LinkBench Where TT<'%1' "
                                        "Group By HDO,DEP")
                             .arg(kYear * 100 + 1);

// "" when the book's openings of the account are the statement's sums, else both totals.
QString compare(CQodbs* db, const QStringList& sums)
{
    QStringList written[2];
    if (db->QueryColumns(QStringLiteral("Select F*MY,K0 From CWBOOK1 Where ye='0' And KNO='%1'").arg(kAccount), written,
                         2)
        < 0)
        return db->GetLastError();
    double book = 0, bare = 0;
    for (const QString& s : written[0])
        book += s.toDouble();
    for (const QString& s : sums)
        bare += s.toDouble();
    if (written[0].size() == sums.size() && std::fabs(book - bare) <= 0.01)
        return QString();
    return QStringLiteral("openings %1 rows %2, bare %3 rows %4")
        .arg(written[0].size())
        .arg(book, 0, 'f', 2)
        .arg(sums.size())
        .arg(bare, 0, 'f', 2);
}

// The openings of the account the work wrote, as records, and the condition the work's own
// delete of them uses: the book's openings of their account keys, of any unit.
bool readOpenings(CQodbs* db, QList<CQords>& rows, QString& where)
{
    LedgerSelection openings;
    openings.rows = LedgerSelection::Openings;
    openings.related = CQoBookFilter();
    openings.include[LedgerSelection::KeyAccount] = kAccount;
    openings.accountExact = true;
    rows.clear();
    if (CCwBill().SelectBookRecords(db, QoLedgerBook1, 0, QStringLiteral("Where ") + BuildLedgerWhere(openings).Inline(),
                                    QString(), rows)
        <= 0)
        return false;
    openings.include[LedgerSelection::KeyAccount].clear();
    openings.accountExact = false;
    openings.rowsWithoutUnit = !CCwBill().IsUnitStrict(0);
    for (const CQords& row : std::as_const(rows)) {
        auto& key = openings.oneOfKeys.emplace_back();
        key[LedgerSelection::KeyAccount] = row.GetStr(CCwBill::ColAccount);
        key[0] = row.GetStr(CCwBill::ColAux0);
    }
    // The operation writes a list of many codes for the server's engine as one array.
    const CQoDbDriver* driver = db->GetDriver();
    where = BuildLedgerWhere(openings, driver && driver->Engine() == QoSqlEngine::Postgres ? driver : nullptr).Inline();
    return true;
}

// The bare writing of the openings: the rows deleted and written again in one transaction.
bool rewriteOpenings(CQodbs* db, QList<CQords>& rows, const QString& where)
{
    CQoTransaction trans(db);
    return trans
        && db->Execute(QStringLiteral("Delete From %1 Where %2").arg(CCwBill::GetBookTableName(false, QoLedgerBook1, 0), where))
        && CQordsSql::CopyRecordsIn(rows.first(), db, QoLedgerBook1, rows) == 1 && trans.Commit();
}

void LinkOpenings(benchmark::State& state)
{
    CQodbs* db = OpenBenchDataFile(state, QStringLiteral("links.vqd"), fill);
    if (!db)
        return;
    CQoShowErrors quiet(db, false);
    CToZwKind kind;
    BenchLinkModule().GetLinkKind(1, kind);
    double linkTime = 0, bareTime = 0, selectTime = 0;
    qint64 statements = 0;
    bool checked = false;
    for (auto _ : state) {
        const auto t0 = BenchClock::now();
        {
            CQodbs::StatementCounter sent;
            CQoTransaction trans(db);
            if (!trans || !kind.GenerateOpeningBalances(db, QString()) || !trans.Commit()) {
                state.SkipWithError(qPrintable(db->GetLastError()));
                break;
            }
            statements += sent.Count();
        }
        const auto t1 = BenchClock::now();
        QList<CQords> written;
        QString where;
        if (!readOpenings(db, written, where)) {
            state.SkipWithError(qPrintable(QStringLiteral("the openings written could not be read: ") + db->GetLastError()));
            break;
        }
        const auto t2 = BenchClock::now();
        QStringList cols[3];
        const int n = db->QueryColumns(kBareSql, cols, 3);
        const auto t3 = BenchClock::now();
        if (n <= 0) {
            state.SkipWithError(qPrintable(db->GetLastError()));
            break;
        }
        if (!checked) {
            const QString mismatch = compare(db, cols[0]);
            if (!mismatch.isEmpty()) {
                state.SkipWithError(qPrintable(mismatch));
                break;
            }
            checked = true;
        }
        const auto t4 = BenchClock::now();
        if (!rewriteOpenings(db, written, where)) {
            state.SkipWithError(qPrintable(QStringLiteral("the bare writing of the openings failed: ") + db->GetLastError()));
            break;
        }
        const auto t5 = BenchClock::now();
        linkTime += BenchSeconds(t0, t1);
        selectTime += BenchSeconds(t2, t3);
        bareTime += BenchSeconds(t2, t3) + BenchSeconds(t4, t5);
    }
    ReportBenchRatio(state, "links", linkTime, bareTime, 1.5, statements);
    // The ratio to the grouped sum alone, as the benchmark measured it before the writing counted.
    std::printf("links on %s: links / grouped select %.2f (information, no goal)\n", BenchEngineName(state.range(0) == QoDbServer),
                selectTime > 0 ? linkTime / selectTime : 0.0);
    std::fflush(stdout);
}

BENCHMARK(LinkOpenings)->Arg(QoDbLocal)->Arg(QoDbServer)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The benchmark's flags before the product: a flag that ends the program (--help, a wrong
    // one) ends it while there is no product, whose teardown at exit would meet statics gone.
    benchmark::Initialize(&argc, argv);
    InstallAccountingLinks();
    g_product = std::make_unique<CBenchProduct>(kYear);
    (new BenchLinkModule)->Register();
    benchmark::RunSpecifiedBenchmarks();
    g_product.reset();
    PgTestServer::shared().stop();
    return 0;
}
