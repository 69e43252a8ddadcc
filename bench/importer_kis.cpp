// The 金蝶KIS conversion of a generated account set (20,000 voucher lines, 2,000 opening balances)
// into a new SQLite data file in one transaction, against the same rows (lines, voucher headers
// and openings) inserted through prepared statements in one transaction into a bare data file:
// the ratio printed is what reading the Access file, the chart, the checks and the numbering
// cost beyond the writing itself. Goal: 2 or less.
#include "bench/BenchClock.h"
#include "bench/BenchDataFile.h"
#include "bench/BenchProduct.h"
#include "importers/CwChg.h"
#include "importers/tests/KisFixture.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <memory>

namespace {

// The row counts follow from these figures: 20,000 lines at 4 a voucher make 5,000 vouchers, and
// going round 2,000 accounts gives each account 10 lines.
constexpr int kAccounts = 2000;
constexpr int kLines = 20000;
constexpr int kLinesPerVoucher = 4;
constexpr int kYear = 2022;

// Adds the index to 1000, so the codes run from 1000 to 2999. They keep four digits only while the
// index stays below 9000.
QString accountCode(int i)
{
    return QStringLiteral("%1").arg(1000 + i, 4, 10, QLatin1Char('0'));
}

// Builds the source book in memory; main writes it to disk. The index arithmetic here is repeated
// in directRows, so a change to dates, numbers, accounts or amounts must be made in both, or the
// two timings no longer cover the same rows.
KisBook generatedBook()
{
    KisBook b(QStringLiteral("基准单位"), kYear);
    b.users.rows << QVariantList{QStringLiteral("张三")} << QVariantList{QStringLiteral("李四")};
    b.groups.rows << QVariantList{QStringLiteral("记")};
    for (int i = 0; i < kAccounts; ++i) {
        // Side and opening sign alternate together: account 1000 is D with 100, account 1001 is C
        // with -101.
        b.account(accountCode(i), QStringLiteral("科目%1").arg(i), i % 2 ? QStringLiteral("C") : QStringLiteral("D"));
        b.balance(1, accountCode(i), i % 2 ? -100.0 - i : 100.0 + i);
    }
    for (int i = 0; i < kLines; ++i) {
        const int voucher = i / kLinesPerVoucher;
        const int month = voucher % 12 + 1;
        // Four lines of alternating sign cancel out, so each voucher balances.
        const double amount = i % 2 ? -12.5 : 12.5;
        b.line(month, voucher / 12 + 1, QStringLiteral("记"), QDate(kYear, month, 10), accountCode(i % kAccounts), amount,
               QStringLiteral("摘要%1").arg(voucher));
    }
    return b;
}

// The rows the conversion writes, made directly.
void directRows(QList<CQords>& lines, QList<CQords>& headers, QList<CQords>& openings)
{
    for (int i = 0; i < kLines; ++i) {
        const int voucher = i / kLinesPerVoucher;
        const int month = voucher % 12 + 1;
        CCwBill row;
        row.GetStr(CCwBill::ColMonth) = QStringLiteral("%1%2").arg(kYear).arg(month, 2, 10, QLatin1Char('0'));
        row.GetStr(CCwBill::ColDate) = row.GetStr(CCwBill::ColMonth) + QStringLiteral("10");
        row.SetVoucherNumber(QStringLiteral("记"), QString::number(voucher / 12 + 1));
        row.GetStr(CCwBill::ColAccount) = accountCode(i % kAccounts);
        row.GetStr(CCwBill::ColSummary) = QStringLiteral("摘要%1").arg(voucher);
        row.GetStr(CCwBill::ColMaker) = QStringLiteral("102");
        row.GetStr(CCwBill::ColReviewer) = QStringLiteral("101");
        // The sign goes into the direction and the amount stays positive, where the source book
        // holds one signed amount.
        row.GetLong(CCwBill::ColDirection) = i % 2 ? -1 : 1;
        row.GetDouble(CCwBill::ColAmount) = 12.5;
        row.GetLong(CCwBill::ColLine) = i % kLinesPerVoucher;
        lines << row;
        // The first line of each voucher also serves as its header row, giving 5,000 headers.
        if (i % kLinesPerVoucher == 0)
            headers << row;
    }
    for (int i = 0; i < kAccounts; ++i) {
        CCwBill row;
        row.GetStr(CCwBill::ColMonth) = QString::number(kYear) + QStringLiteral("01");
        row.GetStr(CCwBill::ColDate) = QString::number(kYear) + QStringLiteral("0101");
        row.GetStr(CCwBill::ColAccount) = accountCode(i);
        row.GetStr(CCwBill::ColSummary) = QStringLiteral("    年初余额");
        // An opening is the reverse of a voucher line: the direction is always 1 and the amount
        // carries the sign, so account 1001 holds -101.
        row.GetLong(CCwBill::ColDirection) = 1;
        row.GetDouble(CCwBill::ColAmount) = i % 2 ? -100.0 - i : 100.0 + i;
        openings << row;
    }
}

// A new data file with every module's tables and first rows; null when it cannot be made.
std::unique_ptr<CQodbs> newDataFile(CBenchProduct& product, const QString& name, bool withDefaults)
{
    auto db = std::make_unique<CQodbs>(QoDbLocal);
    const QString path = BenchFolder().filePath(name);
    // The order matters: the file is created, then opened, and only then can the tables be made in
    // it. The first step that fails ends the chain.
    if (!db->CreateDatabase(path, CQoConnInfo(QoDbLocal)) || !db->Open(path, CQoConnInfo(QoDbLocal))
        || !product.App().CheckTables(db.get()))
        return nullptr;
    // Only the file the conversion writes to asks for the first rows; the bare one gets its tables
    // alone.
    if (withDefaults && !product.App().InitNewDataFile(db.get(), kYear))
        return nullptr;
    return db;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this must come
    // first. It lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CBenchProduct product(kYear, QStringLiteral("101"));

    const QString sourcePath = BenchFolder().filePath(QStringLiteral("基准单位.AIS"));
    QString error;
    if (!generatedBook().Write(sourcePath, &error)) {
        fprintf(stderr, "the KIS file cannot be written: %s\n", qPrintable(error));
        return 1;
    }
    // The source and both data files are made before the clock exists, so neither measurement
    // includes creating them.
    const auto converted = newDataFile(product, QStringLiteral("converted.vqd"), true);
    const auto inserted = newDataFile(product, QStringLiteral("inserted.vqd"), false);
    if (!converted || !inserted) {
        fprintf(stderr, "the data files cannot be made\n");
        return 1;
    }

    CBenchClock clock;
    QStringList passedOver;
    qint64 convertStatements = 0;
    {
        // The block ends the transaction and the source connection before the clock is read, so
        // their closing counts as conversion time, as does opening the source.
        CQodbs::StatementCounter sent;
        CQodbs source;
        if (!OpenConversionSource(source, QoDbLocal, sourcePath, CQoConnInfo())) {
            fprintf(stderr, "the KIS file does not open: %s\n", qPrintable(source.GetLastError()));
            return 1;
        }
        CQoTransaction trans(converted.get());
        // The commit is reached only when the conversion succeeds, and its cost is part of the
        // measured time.
        if (!CCwChg::ConvertJindieKis(&source, converted.get(), kYear, passedOver) || !trans.Commit()) {
            fprintf(stderr, "conversion failed: %s\n", qPrintable(converted->GetLastError()));
            return 1;
        }
        convertStatements = sent.Count();
    }
    const qint64 convertMs = clock.WallMs();
    const qint64 convertCpuMs = clock.CpuMs();

    QList<CQords> lines;
    QList<CQords> headers;
    QList<CQords> openings;
    directRows(lines, headers, openings);
    // Restarted after the rows are built, so the second measurement covers their writing only.
    clock.Restart();
    qint64 insertStatements = 0;
    {
        CQodbs::StatementCounter sent;
        CQoTransaction trans(inserted.get());
        // Openings and lines share one ledger and headers go to another. The first failing insert
        // skips the rest and the commit.
        if (CQordsSql::InsertRecords(CCwBill(), inserted.get(), QoLedgerBook1, openings) != 1
            || CQordsSql::InsertRecords(CCwBill(), inserted.get(), QoLedgerDir1, headers) != 1
            || CQordsSql::InsertRecords(CCwBill(), inserted.get(), QoLedgerBook1, lines) != 1 || !trans.Commit()) {
            fprintf(stderr, "insert failed: %s\n", qPrintable(inserted->GetLastError()));
            return 1;
        }
        insertStatements = sent.Count();
    }
    const qint64 insertMs = clock.WallMs();
    const qint64 insertCpuMs = clock.CpuMs();
    // Counts CWBOOK1 alone, whereas the total printed for the inserts also includes the headers:
    // 20,000 + 5,000 + 2,000 = 27,000.
    const int written = converted->QueryCount(QStringLiteral("Select Count(*) From CWBOOK1"));
    printf("KIS conversion of %d voucher lines and %d balances (%d rows written, %d listed): %lld ms (cpu %lld ms), "
           "%lld statements\n",
           kLines, kAccounts, written, int(passedOver.size()), static_cast<long long>(convertMs),
           static_cast<long long>(convertCpuMs), static_cast<long long>(convertStatements));
    printf("prepared inserts of the same %d rows: %lld ms (cpu %lld ms), %lld statements\n",
           int(lines.size() + headers.size() + openings.size()), static_cast<long long>(insertMs),
           static_cast<long long>(insertCpuMs), static_cast<long long>(insertStatements));
    // The ratio uses wall time, and the CPU times are only printed. For example, 3,000 ms against
    // 2,000 ms gives 1.5; an insert time of 0 ms gives 0.0 instead of a division by zero.
    PrintBenchGoal("importer_kis on SQLite: conversion / insert", insertMs > 0 ? double(convertMs) / double(insertMs) : 0.0,
                   2.0);
    return 0;
}
