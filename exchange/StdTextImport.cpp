#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "exchange/ImportChecks.h"
#include "exchange/ImportRows.h"
#include "exchange/InterfaceReaders.h"
#include "exchange/TextImport.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/QoStdioFile.h"

#include <QHash>
#include <QStringBuilder>

#include <array>
#include <cmath>

namespace {

bool openNationalTable(CQoInterfaceTable& table, const CQoImportSource& source, const QString& name, const QStringList& wanted,
               const QList<bool>& required)
{
    return table.Open(CQoInterfaceTable::Gssm, source.descriptor, source.folder, name, wanted, required, source.tally);
}

bool allDigits(const QString& text)
{
    for (const QChar c : text) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

// The "position-group" pairs of an account's group map.
QList<std::pair<int, int>> groupPairs(const QString& groupMap)
{
    QList<std::pair<int, int>> pairs;
    for (const QString& pair : groupMap.split(u'\\', Qt::SkipEmptyParts)) {
        bool positionOk = false;
        bool groupOk = false;
        const int position = pair.section(u'-', 0, 0).toInt(&positionOk);
        const int group = pair.section(u'-', 1, 1).toInt(&groupOk);
        if (positionOk && groupOk && position >= 0 && group >= 0 && group < kQoAuxGroups)
            pairs << std::pair(position, group);
    }
    return pairs;
}

// The items of every group, read the first time a group is asked for.
class ItemTables {
public:
    explicit ItemTables(CQodbs* db)
        : m_db(db)
    {
    }
    const CQoImportedCodes* Group(int g)
    {
        if (g < 0 || g >= kQoAuxGroups)
            return nullptr;
        if (!m_loaded[size_t(g)]) {
            if (!m_items[size_t(g)].Load(m_db, QoAccountSubjects + g))
                return nullptr;
            m_loaded[size_t(g)] = true;
        }
        return &m_items[size_t(g)];
    }

private:
    CQodbs* m_db;
    std::array<CQoImportedCodes, kQoAuxGroups> m_items;
    std::array<bool, kQoAuxGroups> m_loaded {};
};

// K0 to K14 of the row from the value through the group map; false when an item table
// cannot be read.
bool applyGroupValues(CCwBill& row, ItemTables& items, const QString& groupMap, const QString& value)
{
    const QStringList codes = value.split(u'/');
    for (const auto& [position, group] : groupPairs(groupMap)) {
        QString code = codes.value(position).trimmed();
        // A code that was not all digits was given a sequence code; its own stays in NT.
        if (!allDigits(code)) {
            const CQoImportedCodes* table = items.Group(group);
            if (!table)
                return false;
            const QString stored = table->CodeOfNote(code);
            if (!stored.isEmpty())
                code = stored;
        }
        row.GetStr(CCwBill::ColAux0 + group) = code;
    }
    return true;
}

// The items of one archive into the class. A code that is not all digits becomes a four-digit
// sequence code, its own kept as the item's note.
bool readArchiveItems(const CQoImportSource& source, CQoBookItemClass& itemClass)
{
    enum { Code, Name };
    const QString& archive = itemClass.name;
    CQoInterfaceTable table;
    if (!openNationalTable(table, source, archive, {archive + QStringLiteral("编号"), archive + QStringLiteral("名称")}, {true, true}))
        return false;
    int sequence = 1;
    while (table.Next()) {
        const QString code = table.Field(Code);
        if (code.isEmpty())
            continue;
        const bool own = allDigits(code);
        itemClass.codes << (own ? code : QString::number(sequence).rightJustified(4, u'0'));
        itemClass.notes << (own ? QString() : code);
        itemClass.names << table.Field(Name);
        ++sequence;
    }
    return !table.Failed();
}

} // namespace

CQoConvertedBook TextImportBook(const CQoImportSource& source)
{
    CQoConvertedBook book;
    book.year = source.year;
    book.operatorCodes = true;
    book.accountClassesKept = true;
    return book;
}

CQoConvertedBook TextImportVoucherBook(const CQoImportSource& source)
{
    CQoConvertedBook book = TextImportBook(source);
    book.lettersCaseKept = true;
    // The files mark a voucher posted without naming who posted it.
    book.postingReviewer = QStringLiteral("103");
    book.postingReviewerName = QStringLiteral("审核员");
    return book;
}

qsizetype TextImportVoucher(CQoConvertedBook& book, QHash<QString, qsizetype>& places, const QString& day,
                            int period, const QString& letters, const QString& sequence, bool posted)
{
    const QString number = sequence.right(4);
    // Built in one piece: a format string parsed, or a text grown part by part, for every line of
    // a file costs more than the look-up.
    const QString key = QString::number(period) % QLatin1Char('\t') % letters % QLatin1Char('\t')
                        % number.rightJustified(4, u'0');
    auto found = places.constFind(key);
    if (found == places.cend()) {
        CQoBookVoucher voucher;
        voucher.date = day;
        voucher.period = period;
        voucher.letters = letters;
        voucher.number = number.toLongLong();
        voucher.maker = QStringLiteral("102");
        if (posted)
            voucher.reviewer = book.postingReviewer;
        voucher.cashierKept = true;
        found = places.insert(key, book.vouchers.size());
        book.vouchers << voucher;
    }
    return *found;
}

bool WriteTextImportBook(const CQoImportSource& source, CQoConvertedBook& book)
{
    CQoImportTally own;
    return WriteBookIntoDataFile(source.db, book, source.tally ? *source.tally : own);
}

bool ApplyAuxiliaryGroupValues(CQords& row, CQodbs* db, const QString& groupMap, const QString& value)
{
    ItemTables items(db);
    CCwBill bill(row);
    if (!applyGroupValues(bill, items, groupMap, value))
        return false;
    for (int g = 0; g < kQoAuxGroups; ++g)
        row.GetStr(CCwBill::ColAux0 + g) = bill.GetStr(CCwBill::ColAux0 + g);
    return true;
}

bool ImportAuxiliaryArchiveFile(const CQoImportSource& source)
{
    const QString section = GetIniSection(source.descriptor, QStringLiteral("辅助核算项档案"));
    if (section.isEmpty())
        return true;
    CQoConvertedBook book = TextImportBook(source);
    book.itemClassesReplaceFile = true;
    for (const QString& line : section.split(u'\n')) {
        if (line.trimmed().isEmpty() || book.itemClasses.size() >= kQoAuxGroups)
            continue;
        // The groups are numbered from 00 in the order named, each described by its name.
        CQoBookItemClass itemClass;
        itemClass.group = int(book.itemClasses.size());
        itemClass.name = line.trimmed();
        itemClass.note = itemClass.name;
        if (!readArchiveItems(source, itemClass))
            return false;
        book.itemClasses << itemClass;
    }
    return WriteTextImportBook(source, book);
}

bool ImportStdAccounts(const CQoImportSource& source)
{
    enum { Code, Name, Archives, Class, Unit, Direction };
    CQoInterfaceTable table;
    if (!openNationalTable(table, source, QStringLiteral("会计科目"),
                   {QStringLiteral("科目编号"), QStringLiteral("科目名称"), QStringLiteral("辅助核算项"),
                    QStringLiteral("科目类型"), QStringLiteral("计量单位"), QStringLiteral("余额方向")},
                   {true, true, false, false, false, false}))
        return false;
    QMap<int, CQoPrj> groups;
    if (!LoadAuxiliaryGroups(source.db, groups))
        return false;
    CQoConvertedBook book = TextImportBook(source);
    // The accounts the data file holds stay as they are.
    if (!KeepDataFileChart(source.db, book))
        return false;
    while (table.Next()) {
        CQoBookAccount account;
        account.code = table.Field(Code);
        account.name = table.Field(Name);
        if (table.Has(Class))
            account.accountClass = FindAccountClassByName(table.Field(Class), QoAccountLedger);
        if (table.Has(Unit)) {
            account.quantityUnit = table.Field(Unit);
            account.quantities = !account.quantityUnit.isEmpty();
        }
        if (table.Has(Direction) && table.Field(Direction) == QStringLiteral("贷"))
            account.direction = -1;
        QStringList pairs;
        if (table.Has(Archives)) {
            const QStringList names = table.Field(Archives).split(u'/');
            for (int p = 0; p < names.size(); ++p) {
                // An empty name names no group: an account without archives has none, even
                // where a group of the data file has no archive name of its own.
                if (names.at(p).trimmed().isEmpty())
                    continue;
                // The group of that name; its number is the column its items are booked in.
                for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
                    if (it->GetStr(CQoPrj::ColNote).trimmed() == names.at(p).trimmed()) {
                        if (!account.groups.contains(it.key()))
                            account.groups << it.key();
                        pairs << QStringLiteral("%1-%2").arg(p).arg(it.key());
                        break;
                    }
                }
            }
        }
        account.note = pairs.join(u'\\');
        book.chart << account;
    }
    return !table.Failed() && WriteTextImportBook(source, book);
}

bool ImportStdBalances(const CQoImportSource& source)
{
    enum { Month, Code, Items, Amount, Quantity, Foreign };
    CQoInterfaceTable table;
    if (!openNationalTable(table, source, QStringLiteral("科目余额及发生额"),
                   {QStringLiteral("会计月度"), QStringLiteral("科目编号"), QStringLiteral("辅助核算组"), QStringLiteral("期初余额"),
                    QStringLiteral("期初数量"), QStringLiteral("期初外币余额")},
                   {true, true, false, true, false, false}))
        return false;
    CQoImportedCodes accounts;
    if (!accounts.Load(source.db, QoAccountLedger))
        return false;
    CQoConvertedBook book = TextImportBook(source);
    if (!KeepDataFileChart(source.db, book))
        return false;
    ItemTables items(source.db);
    while (table.Next()) {
        if (table.Int(Month) != 1)
            continue;
        const QString code = table.Field(Code).left(30);
        const CQoPrj* account = code.isEmpty() ? nullptr : accounts.Find(code);
        if (!account)
            continue;
        CQoBookOpening opening;
        double amount = 0;
        if (!table.Amount(Amount, amount) || !table.Quantity(Quantity, opening.quantity)
            || !table.Amount(Foreign, opening.foreign)) {
            table.Refuse(ImportBadAmountReason());
            continue;
        }
        if (IsEmptyAmount(amount, opening.quantity, opening.foreign))
            continue;
        // The balance stands on the account's side.
        opening.account = code;
        opening.side = account->GetLong(CQoPrj::ColDirection) == -1 ? -1 : 1;
        opening.amount = amount * opening.side;
        CCwBill row;
        if (table.Has(Items) && !applyGroupValues(row, items, account->GetStr(CQoPrj::ColNote), table.Field(Items)))
            return false;
        bool anyItem = false;
        bool usable = accounts.IsLeaf(code);
        for (int g = 0; g < kQoAuxGroups; ++g) {
            const QString item = row.GetStr(CCwBill::ColAux0 + g);
            opening.items << item;
            if (item.isEmpty())
                continue;
            anyItem = true;
            const CQoImportedCodes* group = items.Group(g);
            if (!group)
                return false;
            usable = usable && group->IsLeaf(item);
        }
        // The line replaces what an earlier line gave the account and its items: an account's
        // own line all its balances.
        book.openings.removeIf([&opening](const CQoBookOpening& earlier) {
            if (earlier.account != opening.account)
                return false;
            for (int g = 0; g < kQoAuxGroups; ++g) {
                if (!opening.items.at(g).isEmpty() && earlier.items.value(g) != opening.items.at(g))
                    return false;
            }
            return true;
        });
        if (account->CountAuxiliaryGroups() > 0 && !anyItem)
            continue;
        if (usable)
            book.openings << opening;
    }
    return !table.Failed() && WriteTextImportBook(source, book);
}

bool ImportStdVouchers(const CQoImportSource& source)
{
    enum {
        Date,
        Letters,
        Number,
        Line,
        Summary,
        Code,
        Debit,
        Credit,
        ForeignDebit,
        ForeignCredit,
        Quantity,
        Items,
        Attachments,
        Posted,
        Cancelled
    };
    CQoInterfaceTable table;
    if (!openNationalTable(table, source, QStringLiteral("记账凭证"),
                   {QStringLiteral("凭证日期"), QStringLiteral("凭证种类"), QStringLiteral("凭证编号"), QStringLiteral("行号"),
                    QStringLiteral("摘要"), QStringLiteral("科目编号"), QStringLiteral("借方金额"), QStringLiteral("贷方金额"),
                    QStringLiteral("借方外币金额"), QStringLiteral("贷方外币金额"), QStringLiteral("数量"),
                    QStringLiteral("辅助核算组"), QStringLiteral("附件数"), QStringLiteral("记账标志"), QStringLiteral("作废标志")},
                   {true, true, true, false, true, true, true, true, false, false, false, false, false, false, false}))
        return false;
    CQoImportedCodes accounts;
    if (!accounts.Load(source.db, QoAccountLedger))
        return false;
    // The lines stand on the data file's chart.
    CQoConvertedBook book = TextImportVoucherBook(source);
    if (!KeepDataFileChart(source.db, book))
        return false;
    ItemTables items(source.db);
    QHash<QString, qsizetype> vouchers; // month, class and number: the voucher's place in the book
    CQoDaylessLines dayless(book);
    // The voucher of the line before, by the month, class and number fields that found it: a
    // voucher's lines mostly follow one another, and its next line needs no key made.
    qsizetype lastPlace = -1;
    int lastPeriod = 0;
    QString lastLetters;
    QString lastNumber;
    // The date field of the line before, what it was found to be, and its day.
    bool dateRead = false;
    QString lastDateField;
    QString lastWrongDay;
    QString lastDay;
    int counter = 1;
    for (; table.Next(); counter = counter % 5000 + 1) {
        if (table.Has(Cancelled) && table.Field(Cancelled) == QLatin1String("1"))
            continue;
        // A line on an account the chart lacks, or on none, stays in its voucher: the check then
        // refuses the voucher whole rather than the rest of it being written as if whole.
        const QString code = table.Field(Code).left(30);
        // The lines of a voucher mostly carry one day: a date field as the line before's is
        // not read again.
        QString dateField = table.Field(Date);
        if (!dateRead || dateField != lastDateField) {
            lastDay.clear();
            lastWrongDay = CheckImportDate(dateField, source.year, &lastDay);
            lastDateField = std::move(dateField);
            dateRead = true;
        }
        const QString day = lastDay;
        const QString wrongDay = lastWrongDay;
        if (!wrongDay.isEmpty()) {
            table.Refuse(wrongDay);
            // A day that cannot be read gives no month: the line goes with its neighbours of its
            // voucher's class and number. One of another year is another year's voucher.
            if (wrongDay == ImportBadDateReason())
                dayless.Add(table.Field(Letters).left(6), table.Field(Number).right(4).toLongLong(),
                            UnreadableBookLine(code, wrongDay));
            continue;
        }
        const auto voucherOfLine = [&]() -> CQoBookVoucher& {
            const int period = day.mid(4, 2).toInt();
            QString letters = table.Field(Letters).left(6);
            QString number = table.Field(Number);
            if (lastPlace < 0 || period != lastPeriod || letters != lastLetters || number != lastNumber) {
                lastPlace = TextImportVoucher(book, vouchers, day, period, letters, number, table.Number(Posted) != 0);
                lastPeriod = period;
                lastLetters = std::move(letters);
                lastNumber = std::move(number);
            }
            dayless.Placed(lastPlace);
            return book.vouchers[lastPlace];
        };
        const CQoPrj* account = code.isEmpty() ? nullptr : accounts.Find(code);
        double debit = 0;
        double credit = 0;
        double foreignDebit = 0;
        double foreignCredit = 0;
        double quantity = 0;
        if (!table.Amount(Debit, debit) || !table.Amount(Credit, credit) || !table.Amount(ForeignDebit, foreignDebit)
            || !table.Amount(ForeignCredit, foreignCredit) || !table.Quantity(Quantity, quantity)) {
            table.Refuse(ImportBadAmountReason());
            voucherOfLine().lines << UnreadableBookLine(code, ImportBadAmountReason());
            continue;
        }
        // A line stands on one side: the credit when it has one.
        const bool onCredit = std::fabs(credit) > 0.00001;
        const double amount = onCredit ? credit : debit;
        CQoBookLine line;
        line.account = code;
        line.summary = table.Field(Summary).left(100);
        line.debit = onCredit ? 0 : amount;
        line.credit = onCredit ? amount : 0;
        line.quantity = quantity;
        line.foreign = onCredit ? foreignCredit : foreignDebit;
        if (IsEmptyAmount(amount, quantity, line.foreign))
            continue;
        line.number = table.Has(Line) ? table.Int(Line) : counter;
        // Most lines name no item: they carry no list of them. Only an account of the chart
        // says which groups its items are booked in.
        if (account && table.Has(Items) && !table.Field(Items).isEmpty()) {
            CCwBill row;
            if (!applyGroupValues(row, items, account->GetStr(CQoPrj::ColNote), table.Field(Items)))
                return false;
            for (int g = 0; g < kQoAuxGroups; ++g)
                line.items << row.GetStr(CCwBill::ColAux0 + g);
        }

        CQoBookVoucher& voucher = voucherOfLine();
        if (voucher.lines.isEmpty())
            voucher.attachments = table.Int(Attachments);
        voucher.lines << line;
    }
    return !table.Failed() && WriteTextImportBook(source, book);
}

bool ImportTextSet(bool national, const CQoImportSource& source)
{
    if (national)
        return ImportAuxiliaryArchiveFile(source) && ImportStdAccounts(source) && ImportStdBalances(source)
               && ImportStdVouchers(source);
    return ImportCurrenciesFile(source) && ImportAccountsFile(source) && ImportOpeningBalancesFile(source)
           && ImportVouchersFile(source);
}
