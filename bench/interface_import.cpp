// The national set's voucher import of 200,000 "JZPZ.txt" lines into a new SQLite data file in one
// transaction, against the same rows inserted through one prepared statement in one transaction:
// the ratio printed is what the importer's reading, checks and directory rows cost beyond the
// writing itself. Goal: 2 or less.
#include "accounts/CQoPrj.h"
#include "bench/BenchClock.h"
#include "bench/BenchDataFile.h"
#include "bench/BenchProduct.h"
#include "exchange/TextImport.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/QoStdioFile.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

// At four lines each, these make 50,000 vouchers. The last one, voucher 49999, falls in month 08
// with number 49999 / 12 + 1 = 4167, so every number fits the four digits fileLine pads to.
constexpr int kLines = 200000;
constexpr int kLinesPerVoucher = 4;
// Indexed by i % kLinesPerVoucher, so the array needs as many codes as a voucher has lines.
const char* const kAccounts[] = {"1001", "1002", "2001", "5001"};

// A new data file with the tables and the four accounts; null when it cannot be made.
std::unique_ptr<CQodbs> newDataFile(CBenchProduct& product, const QString& name)
{
    auto db = std::make_unique<CQodbs>(QoDbLocal);
    const QString path = BenchFolder().filePath(name);
    // The order matters: the file is created, then opened, then given its tables, and the first
    // step that fails ends the chain. Returning null also destroys the half-made CQodbs.
    if (!db->CreateDatabase(path, CQoConnInfo(QoDbLocal)) || !db->Open(path, CQoConnInfo(QoDbLocal))
        || !product.App().CheckTables(db.get()))
        return nullptr;
    for (const char* code : kAccounts) {
        CQoPrj a(QString::fromLatin1(code), QString(), QStringLiteral("科目"), code[0] == '2' ? -1 : 1, 0, QString(),
                 QString());
        if (CQordsSql::Insert(a, db.get(), QoAccountLedger) != 1)
            return nullptr;
    }
    return db;
}

// The voucher line i as the file and as the row.
QString fileLine(int i)
{
    const int voucher = i / kLinesPerVoucher;
    const bool debit = i % 2 == 0;
    // Twelve tab-separated fields, in the order of the descriptor in main; a field added or moved
    // here must be changed there too.
    return QStringLiteral("\"2026%1%2\"\t\"J\"\t\"%3\"\t%4\t\"摘要\"\t\"%5\"\t%6\t%7\t0\t\"\"\t\"1\"\t\"0\"")
        .arg(voucher % 12 + 1, 2, 10, QLatin1Char('0'))
        .arg(QStringLiteral("10"))
        .arg(voucher / 12 + 1, 4, 10, QLatin1Char('0'))
        .arg(i % kLinesPerVoucher + 1)
        .arg(QLatin1String(kAccounts[i % kLinesPerVoucher]))
        .arg(debit ? QStringLiteral("10.00") : QStringLiteral("0.00"), debit ? QStringLiteral("0.00") : QStringLiteral("10.00"));
}

// Has to follow the same arithmetic as fileLine, or the two data files would hold different lines
// and the ratio would compare unequal work.
CQords rowOf(int i)
{
    const int voucher = i / kLinesPerVoucher;
    CCwBill row;
    row.GetStr(CCwBill::ColMonth) = QStringLiteral("2026%1").arg(voucher % 12 + 1, 2, 10, QLatin1Char('0'));
    // Built on the month just set, so it must come after it.
    row.GetStr(CCwBill::ColDate) = row.GetStr(CCwBill::ColMonth) + QStringLiteral("10");
    row.SetVoucherNumber(QStringLiteral("J"), QString::number(voucher / 12 + 1));
    row.GetStr(CCwBill::ColAccount) = QString::fromLatin1(kAccounts[i % kLinesPerVoucher]);
    row.GetStr(CCwBill::ColSummary) = QStringLiteral("摘要");
    // The text line has no field for maker or reviewer, so the row gets fixed ones.
    row.GetStr(CCwBill::ColMaker) = QStringLiteral("102");
    row.GetStr(CCwBill::ColReviewer) = QStringLiteral("103");
    // The amount stays positive and the side is carried here: 1 for the even lines, which are
    // debits in the file, and -1 for the odd ones.
    row.GetLong(CCwBill::ColDirection) = i % 2 ? -1 : 1;
    row.GetDouble(CCwBill::ColAmount) = 10;
    row.GetLong(CCwBill::ColLine) = i % kLinesPerVoucher + 1;
    return row;
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the QApplication is constructed, since that is when Qt picks its platform
    // plugin; the run then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CBenchProduct product(2026);

    const QString folder = BenchFolder().filePath(QStringLiteral("interface"));
    QDir().mkpath(folder);
    QString text;
    for (int i = 0; i < kLines; ++i)
        text += fileLine(i) + QStringLiteral("\r\n");
    const QString descriptor = QStringLiteral("[记账凭证]\nJZPZ.txt\n凭证日期,C8\n凭证种类,C..12\n凭证编号,C..20\n行号,I..5\n"
                                              "摘要,C..100\n科目编号,C..30\n借方金额,D18.2\n贷方金额,D18.2\n数量,D15.4\n"
                                              "辅助核算组,C..255\n记账标志,C1\n作废标志,C1\n");
    if (!CQoStdioFile::WriteTextFile(QDir(folder).filePath(QStringLiteral("JZPZ.txt")), text, true)) {
        fprintf(stderr, "JZPZ.txt cannot be written\n");
        return 1;
    }

    // Both files are prepared alike and before the clock exists, so neither time includes making
    // tables or accounts.
    const auto imported = newDataFile(product, QStringLiteral("imported.vqd"));
    const auto inserted = newDataFile(product, QStringLiteral("inserted.vqd"));
    if (!imported || !inserted) {
        fprintf(stderr, "the data files cannot be made\n");
        return 1;
    }

    CBenchClock clock;
    qint64 importStatements = 0;
    {
        CQodbs::StatementCounter sent;
        CQoTransaction trans(imported.get());
        // Commit is reached only when the import succeeded, and it lies inside the measured time,
        // as it does for the insert below.
        if (!ImportStdVouchers(CQoImportSource {imported.get(), folder, descriptor, 2026}) || !trans.Commit()) {
            fprintf(stderr, "import failed: %s\n", qPrintable(imported->GetLastError()));
            return 1;
        }
        importStatements = sent.Count();
    }
    const qint64 importMs = clock.WallMs();
    const qint64 importCpuMs = clock.CpuMs();

    // The records are built before the clock restarts, so the insert is charged for writing alone,
    // while the import's time includes reading its text.
    QList<CQords> rows;
    rows.reserve(kLines);
    for (int i = 0; i < kLines; ++i)
        rows << rowOf(i);
    clock.Restart();
    qint64 insertStatements = 0;
    {
        CQodbs::StatementCounter sent;
        CQoTransaction trans(inserted.get());
        if (CQordsSql::InsertRecords(CCwBill(), inserted.get(), QoLedgerBook1, rows) != 1 || !trans.Commit()) {
            fprintf(stderr, "insert failed: %s\n", qPrintable(inserted->GetLastError()));
            return 1;
        }
        insertStatements = sent.Count();
    }
    const qint64 insertMs = clock.WallMs();
    const qint64 insertCpuMs = clock.CpuMs();
    // Printed beside kLines, so that a run in which the import wrote fewer lines than it was given
    // shows in the output.
    const int lines = imported->QueryCount(QStringLiteral("Select Count(*) From CWBOOK1"));
    printf("JZPZ.txt import of %d lines (%d written): %lld ms (cpu %lld ms), %lld statements\n", kLines, lines,
           static_cast<long long>(importMs), static_cast<long long>(importCpuMs), static_cast<long long>(importStatements));
    printf("one prepared insert of %d rows: %lld ms (cpu %lld ms), %lld statements\n", kLines,
           static_cast<long long>(insertMs), static_cast<long long>(insertCpuMs), static_cast<long long>(insertStatements));
    // The ratio is of wall times: 3000 ms against 2000 ms gives 1.5. An insert too short to
    // measure gives 0 instead of a division by zero.
    PrintBenchGoal("interface_import on SQLite: import / insert", insertMs > 0 ? double(importMs) / double(insertMs) : 0.0,
                   2.0);
    return 0;
}
