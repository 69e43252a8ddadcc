#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "exchange/ImportChecks.h"
#include "exchange/ImportRows.h"
#include "exchange/InterfaceReaders.h"
#include "exchange/TextImport.h"

#include "foundation/database/Qodbs.h"

#include <QHash>

#include <cmath>

namespace {

// The number the first two characters of the trimmed text begin with.
int periodNumber(const QString& text)
{
    const QString head = text.trimmed().left(2);
    int end = 0;
    while (end < head.size() && head.at(end).isDigit())
        ++end;
    return head.left(end).toInt();
}

bool openAuditTable(CQoInterfaceTable& table, const CQoImportSource& source, const QString& name, const QStringList& wanted,
               const QList<bool>& required)
{
    return table.Open(CQoInterfaceTable::FormatIni, source.descriptor, source.folder, name, wanted, required,
                      source.tally);
}

} // namespace

bool ImportAccountingCalendar(const CQoImportSource& source)
{
    const QString section = GetIniSection(source.descriptor, QStringLiteral("会计月历"));
    const int count = std::min(periodNumber(GetIniValue(section, QStringLiteral("期间数"))), 12);
    QString first[13];
    QString last[13];
    for (int i = 0; i < count; ++i) {
        const QStringList fields = GetIniValue(section, QStringLiteral("期间"), i).split(u',');
        const int month = periodNumber(fields.value(0));
        if (month < 1 || month > 12)
            continue;
        first[month] = fields.value(1).trimmed().left(8);
        last[month] = fields.value(2).trimmed().left(8);
    }
    CQoConvertedBook book = TextImportBook(source);
    for (int m = 1; m <= count; ++m) {
        // A month without days of its own keeps the calendar month.
        if (first[m].isEmpty() || last[m].isEmpty())
            continue;
        book.periods << CQoBookPeriod {QString::number(source.year), m, first[m], last[m]};
    }
    return WriteTextImportBook(source, book);
}

bool ImportCurrenciesFile(const CQoImportSource& source)
{
    enum { Code, Name, Base };
    CQoInterfaceTable table;
    if (!openAuditTable(table, source, QStringLiteral("货币"), {QStringLiteral("货币代码"), QStringLiteral("货币名称"), QStringLiteral("是否本位币")},
                   {true, false, false}))
        return false;
    CQoConvertedBook book = TextImportBook(source);
    while (table.Next()) {
        // The base currency is no foreign currency.
        if (table.Has(Base) && table.Number(Base) != 0)
            continue;
        CQoBookCurrency currency;
        currency.code = table.Field(Code).trimmed().left(30);
        if (table.Has(Name))
            currency.name = table.Field(Name).left(60);
        // A currency is kept with its unit of value, which the files do not give: its name.
        currency.unit = currency.name.trimmed().isEmpty() ? currency.code : currency.name;
        book.currencies << currency;
    }
    return !table.Failed() && WriteTextImportBook(source, book);
}

bool ImportAccountsFile(const CQoImportSource& source)
{
    enum { Code, Name, Class, Direction, Unit, Currency, OtherDirection, OtherUnit };
    CQoInterfaceTable table;
    if (!openAuditTable(table, source, QStringLiteral("科目"),
                   {QStringLiteral("科目代码"), QStringLiteral("科目名称"), QStringLiteral("科目类别"), QStringLiteral("科目方向"),
                    QStringLiteral("科目单位"), QStringLiteral("币别"), QStringLiteral("借贷方向"), QStringLiteral("数量单位")},
                   {true, false, false, false, false, false, false, false}))
        return false;
    // Other software names two of the columns differently; the usual name wins.
    const int direction = table.Has(Direction) ? int(Direction) : int(OtherDirection);
    const int unit = table.Has(Unit) ? int(Unit) : int(OtherUnit);
    CQoConvertedBook book = TextImportBook(source);
    // The accounts the data file holds stay as they are.
    if (!KeepDataFileChart(source.db, book))
        return false;
    while (table.Next()) {
        CQoBookAccount account;
        account.code = table.Field(Code).trimmed();
        if (account.code.isEmpty())
            continue;
        account.name = table.Field(Name).left(60);
        account.accountClass = FindAccountClassByName(table.Field(Class).trimmed(), QoAccountLedger);
        const QString side = table.Field(direction).trimmed();
        const bool debit = side == QLatin1String("D") || side == QLatin1String("d") || side == QStringLiteral("借");
        account.direction = debit ? 1 : -1;
        account.quantityUnit = table.Field(unit).trimmed().left(10);
        account.quantities = !account.quantityUnit.isEmpty();
        account.currency = table.Field(Currency).trimmed().left(30);
        book.chart << account;
    }
    return !table.Failed() && WriteTextImportBook(source, book);
}

bool ImportOpeningBalancesFile(const CQoImportSource& source)
{
    enum {
        Year,
        Period,
        Code,
        ForeignDebit,
        AmountDebit,
        QuantityDebit,
        ForeignCredit,
        AmountCredit,
        QuantityCredit
    };
    CQoInterfaceTable table;
    if (!openAuditTable(table, source, QStringLiteral("余额"),
                   {QStringLiteral("会计年度"), QStringLiteral("会计期间"), QStringLiteral("科目代码"),
                    QStringLiteral("原币期初借方余额"), QStringLiteral("本位币期初借方余额"), QStringLiteral("期初借方数量"),
                    QStringLiteral("原币期初贷方余额"), QStringLiteral("本位币期初贷方余额"), QStringLiteral("期初贷方数量")},
                   {false, true, true, false, false, false, false, false, false}))
        return false;
    CQoImportedCodes accounts;
    if (!accounts.Load(source.db, QoAccountLedger))
        return false;
    CQoConvertedBook book = TextImportBook(source);
    if (!KeepDataFileChart(source.db, book))
        return false;
    while (table.Next()) {
        if (table.Has(Year) && table.Int(Year) != source.year)
            continue;
        if (periodNumber(table.Field(Period)) != 1)
            continue;
        const QString code = table.Field(Code).trimmed();
        if (code.isEmpty())
            continue;
        double sides[6] = {};
        if (!table.Amount(ForeignDebit, sides[0]) || !table.Amount(ForeignCredit, sides[1])
            || !table.Amount(AmountDebit, sides[2]) || !table.Amount(AmountCredit, sides[3])
            || !table.Quantity(QuantityDebit, sides[4]) || !table.Quantity(QuantityCredit, sides[5])) {
            table.Refuse(ImportBadAmountReason());
            continue;
        }
        const double foreign = sides[0] - std::fabs(sides[1]);
        const double amount = sides[2] - std::fabs(sides[3]);
        const double quantity = sides[4] - std::fabs(sides[5]);
        // The balance stands on the side of the first of amount, foreign amount and quantity
        // that is not nought, each then shown positive on that side.
        int f = 0;
        for (const double v : {amount, foreign, quantity}) {
            if (std::fabs(v) > 0.0000001) {
                f = v > 0 ? 1 : -1;
                break;
            }
        }
        // Nothing to book, and nothing to replace.
        if (f == 0)
            continue;
        // A later line of the account replaces an earlier one.
        book.openings.removeIf([&code](const CQoBookOpening& earlier) { return earlier.account == code; });
        // Accounts with sub-accounts and codes the chart lacks are passed over without a word.
        if (!accounts.IsLeaf(code))
            continue;
        CQoBookOpening opening;
        opening.account = code;
        opening.side = f;
        opening.amount = amount;
        opening.quantity = quantity * f;
        opening.foreign = foreign * f;
        book.openings << opening;
    }
    return !table.Failed() && WriteTextImportBook(source, book);
}

bool ImportVouchersFile(const CQoImportSource& source)
{
    enum {
        Month,
        Date,
        Letters,
        Number,
        Summary,
        Code,
        Foreign,
        Debit,
        Credit,
        Quantity,
        Maker,
        Reviewer,
        Attachments,
        Posted
    };
    CQoInterfaceTable table;
    if (!openAuditTable(table, source, QStringLiteral("凭证"),
                   {QStringLiteral("期间"), QStringLiteral("凭证日期"), QStringLiteral("凭证字"), QStringLiteral("凭证号"),
                    QStringLiteral("摘要"), QStringLiteral("科目代码"), QStringLiteral("原币金额"), QStringLiteral("借方金额"),
                    QStringLiteral("贷方金额"), QStringLiteral("数量"), QStringLiteral("制单人"), QStringLiteral("审核人"),
                    QStringLiteral("附单据数"), QStringLiteral("是否已过账")},
                   {true, false, true, true, false, true, false, false, false, false, false, false, false, false}))
        return false;
    // The lines stand on the data file's chart.
    CQoConvertedBook book = TextImportVoucherBook(source);
    if (!KeepDataFileChart(source.db, book))
        return false;
    QHash<QString, qsizetype> vouchers; // period, class and number: the voucher's place in the book
    int counter = 1;
    for (; table.Next(); counter = counter % 5000 + 1) {
        const int month = periodNumber(table.Field(Month));
        if (month < 1 || month > 12)
            continue;
        // A line with no account stays in its voucher, unless it holds nothing: the check then
        // refuses the voucher whole rather than the rest of it being written as if whole.
        const QString code = table.Field(Code).trimmed();
        double debit = 0;
        double credit = 0;
        double quantity = 0;
        double foreign = 0;
        // A day given must be one of the year.
        QString day;
        const QString wrongDay = table.Has(Date) ? CheckImportDate(table.Field(Date), source.year, &day) : QString();
        const auto voucherOfLine = [&]() -> CQoBookVoucher& {
            // The voucher takes whether it is posted from its first line, and its day from the
            // first that gives one it can read.
            CQoBookVoucher& voucher = book.vouchers[TextImportVoucher(book, vouchers, day, month, WithoutSpaces(table.Field(Letters)),
                                                                      WithoutSpaces(table.Field(Number)), table.Number(Posted) != 0)];
            if (voucher.date.isEmpty())
                voucher.date = day;
            return voucher;
        };
        // A line whose amounts or day cannot be read stays in the voucher its period, class and
        // number name, so that the check refuses the voucher whole.
        if (!table.Amount(Debit, debit) || !table.Amount(Credit, credit) || !table.Quantity(Quantity, quantity)
            || !table.Amount(Foreign, foreign)) {
            table.Refuse(ImportBadAmountReason());
            voucherOfLine().lines << UnreadableBookLine(code, ImportBadAmountReason());
            continue;
        }
        if (!wrongDay.isEmpty()) {
            table.Refuse(wrongDay);
            voucherOfLine().lines << UnreadableBookLine(code, wrongDay);
            continue;
        }
        // A line stands on one side: the credit when it has one.
        const bool onCredit = std::fabs(credit) > 0.00001;
        const double amount = onCredit ? credit : debit;
        if (IsEmptyAmount(amount, quantity, foreign))
            continue;
        CQoBookLine line;
        line.account = code;
        if (table.Has(Summary))
            line.summary = table.Field(Summary).left(100);
        line.debit = onCredit ? 0 : amount;
        line.credit = onCredit ? amount : 0;
        line.quantity = quantity;
        line.foreign = foreign;
        line.number = counter;
        line.attachments = table.Int(Attachments);

        voucherOfLine().lines << line;
    }
    return !table.Failed() && WriteTextImportBook(source, book);
}
