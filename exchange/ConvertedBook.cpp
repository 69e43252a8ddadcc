/*
 * Checks a converted book in memory and cuts it down in place to the parts that pass, so that one
 * bad account, class, opening or voucher need not cost the rest. The stages depend on their order:
 * the accounts that remain decide which codes are leaves, the leaves decide which openings and
 * vouchers pass, and the vouchers that pass decide which operators are added or stay.
 * CQoDaylessLines and UnreadableBookLine serve the step before, while vouchers are being put
 * together; a line marked unreadable makes its whole voucher fail later. CheckConvertedBook
 * returns what it turned down as CQoBookRefusals, where the texts of refused vouchers stand last
 * in parts. TallyBookRefusals counts on that order to tell the two kinds apart.
 */
#include "exchange/ConvertedBook.h"

#include "exchange/ConversionSteps.h"
#include "exchange/ImportChecks.h"

#include "accounts/CQoPrj.h"
#include "foundation/records/CQords.h"

#include <QHash>
#include <QSet>
#include <QStringBuilder>

#include <algorithm>
#include <cmath>

namespace {

// The width of the code column of the chart and of the item tables.
int codeWidth()
{
    // The width comes from the column definitions of the record itself, so the check follows the
    // table. 0 means the record has no such column, and isCodeText then sets no limit on the
    // length.
    CQoDbColArray columns;
    CQoPrj row;
    if (row.GetColumns(columns) <= CQoPrj::ColCode)
        return 0;
    return columns.at(CQoPrj::ColCode).width;
}

bool isCodeText(const QString& code, int width)
{
    // isLetterOrNumber alone would also accept Chinese characters and full-width digits; the bound
    // of 128 leaves only ASCII letters and digits. "1001A" passes, "1001-1" does not.
    if (code.isEmpty() || (width > 0 && code.size() > width))
        return false;
    return std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; });
}

bool isGroup(int group)
{
    // The -1 that means "no group" is not a group here; callers that allow it test for it first.
    return group >= 0 && group < kQoAuxGroups;
}

// Why an account of the source cannot stand in its chart, "" when it can; codes holds the codes
// of the chart taken so far.
QString accountFault(const CQoBookAccount& account, int width, const QSet<QString>& codes)
{
    // The first fault found is the one reported. The name is tested for being empty only, so the
    // caller trims code and name beforehand.
    if (!isCodeText(account.code, width))
        return QStringLiteral("代码不合适");
    if (codes.contains(account.code))
        return QStringLiteral("代码重复");
    if (account.name.isEmpty())
        return QStringLiteral("没有名称");
    if (account.direction != 1 && account.direction != -1)
        return QStringLiteral("余额方向不合适");
    if (!std::all_of(account.groups.cbegin(), account.groups.cend(), isGroup))
        return QStringLiteral("辅助核算不合适");
    return QString();
}

// The codes no other code of the chart begins with; sorted, such a code follows at once.
QSet<QString> leavesOf(const QSet<QString>& codes)
{
    // With 1001, 100101 and 1002 the sorted list puts 100101 right after 1001, so 1001 is no leaf
    // while 100101 and 1002 are. Looking at one neighbour is enough because the codes sharing a
    // beginning stand together.
    QStringList sorted(codes.cbegin(), codes.cend());
    sorted.sort();
    QSet<QString> leaves;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (i + 1 == sorted.size() || !sorted.at(i + 1).startsWith(sorted.at(i)))
            leaves.insert(sorted.at(i));
    }
    return leaves;
}

bool isVoucherNumber(qint64 number)
{
    return number >= 1 && number <= 9999;
}

bool fitAmounts(double amount, double quantity, double foreign)
{
    return CheckImportAmount(amount) && CheckImportAmount(quantity, kQoQuantityColumn) && CheckImportAmount(foreign);
}

// How a voucher is named to the operator: book 1, year 2023, period 3, letters "记", number 12 give
// "凭证 2023-03 记-12"; in book 2 the text begins with "出纳".
QString voucherName(const CQoBookVoucher& voucher, int year)
{
    return QStringLiteral("%1凭证 %2-%3 %4-%5")
        .arg(voucher.book == 2 ? QStringLiteral("出纳") : QString())
        .arg(year)
        .arg(voucher.period, 2, 10, QLatin1Char('0'))
        .arg(voucher.letters)
        .arg(voucher.number);
}

// Why the voucher cannot be written, "" when it can; a number out of range is no fault where the
// book gives such vouchers new numbers.
QString voucherFault(const CQoBookVoucher& voucher, int year, const QSet<QString>& leaves, bool numberChecked)
{
    // The checks stop at the first fault, so a voucher is listed with one reason only. Lines are
    // counted from 1 in the messages.
    if (voucher.period < 1 || voucher.period > 12)
        return QStringLiteral("会计期间“%1”不在本年度").arg(voucher.period);
    if (voucher.date.trimmed().isEmpty())
        return QStringLiteral("没有日期");
    const QString date = CheckImportDate(voucher.date, year);
    if (!date.isEmpty())
        return QStringLiteral("日期“%1”%2").arg(voucher.date, date);
    if (numberChecked && !isVoucherNumber(voucher.number))
        return QStringLiteral("凭证号“%1”超出范围").arg(voucher.number);
    if (voucher.letters.size() > 4)
        return QStringLiteral("凭证类别“%1”太长").arg(voucher.letters);
    if (voucher.lines.isEmpty())
        return QStringLiteral("没有分录");
    double balance = 0;
    for (int n = 0; n < voucher.lines.size(); ++n) {
        const CQoBookLine& line = voucher.lines.at(n);
        // Tested before the account and the amounts, since the other fields of such a line need
        // not hold anything usable and the reader's own reason says more.
        if (!line.unreadable.isEmpty())
            return QStringLiteral("第%1行：%2").arg(n + 1).arg(line.unreadable);
        if (!leaves.contains(line.account))
            return QStringLiteral("第%1行科目“%2”不是末级科目").arg(n + 1).arg(line.account);
        // The difference is checked as well as both sides: with opposite signs it can be larger
        // than either, as 6 and -5 give 11.
        if (!CheckImportAmount(line.debit) || !CheckImportAmount(line.credit)
            || !fitAmounts(line.debit - line.credit, line.quantity, line.foreign))
            return QStringLiteral("第%1行：%2").arg(n + 1).arg(ImportBadAmountReason());
        balance += line.debit - line.credit;
    }
    // Half a cent of tolerance absorbs what adding doubles leaves behind, while a real cent,
    // 100.00 against 99.99, is still refused. Only the accounting book has to balance; the
    // cashier's vouchers may be one-sided.
    if (voucher.book == 1 && std::fabs(balance) >= 0.005)
        return QStringLiteral("借贷不平衡");
    return QString();
}

// The class with each code once: the first item of a code stays, and each later one is listed
// and left out, so that one repeat in the source does not cost the class its other items.
CQoBookItemClass withoutRepeatedCodes(const CQoBookItemClass& itemClass, QStringList& listed)
{
    // Reads names, and notes and units where there are any, by the index of the code, so the lists
    // must already be known to match in length. Empty notes or units stay empty, which keeps them
    // "none or one per code". Codes 01, 02, 01 leave 01 and 02 with the data of their first
    // appearance.
    CQoBookItemClass kept = itemClass;
    kept.codes.clear();
    kept.names.clear();
    kept.notes.clear();
    kept.units.clear();
    // A fixed group the source does not name is told by its own name.
    const QString className = itemClass.name.isEmpty() && itemClass.group < 4
                                  ? CQoPrj().GetCaption(QoAccountSubjects + itemClass.group)
                                  : itemClass.name;
    QSet<QString> seen;
    for (qsizetype n = 0; n < itemClass.codes.size(); ++n) {
        const QString& code = itemClass.codes.at(n);
        if (seen.contains(code)) {
            listed << QStringLiteral("辅助核算“%1 %2”：项目%3“%4”重复，未转换")
                          .arg(itemClass.group)
                          .arg(className, code, itemClass.names.at(n));
            continue;
        }
        seen.insert(code);
        kept.codes << code;
        kept.names << itemClass.names.at(n);
        if (!itemClass.notes.isEmpty())
            kept.notes << itemClass.notes.at(n);
        if (!itemClass.units.isEmpty())
            kept.units << itemClass.units.at(n);
    }
    return kept;
}

} // namespace

// The reason must not be empty: voucherFault recognises such a line by its text alone and would
// otherwise judge it as an ordinary one.
CQoBookLine UnreadableBookLine(const QString& account, const QString& why)
{
    CQoBookLine line;
    line.account = account;
    line.unreadable = why;
    return line;
}

// Adds the line to the voucher placed last when letters and number are exactly the same, else
// holds it for the next call of Placed. After voucher "记" 5 was placed, a line of "记" 5 joins it
// at once and a line of "记" 6 waits.
void CQoDaylessLines::Add(const QString& letters, qint64 number, const CQoBookLine& line)
{
    if (m_last >= 0) {
        CQoBookVoucher& last = m_book.vouchers[m_last];
        if (last.letters == letters && last.number == number) {
            last.lines << line;
            return;
        }
    }
    m_held << Held {letters, number, line};
}

// To be called once the voucher stands in the book with its letters and number set, as these pick
// the held lines that are added after the lines it has. Held lines of another number are dropped
// here, not kept for a later voucher. The place is remembered as an index because the list may
// move its vouchers in memory as it grows.
void CQoDaylessLines::Placed(qsizetype place)
{
    m_last = place;
    CQoBookVoucher& voucher = m_book.vouchers[place];
    for (const Held& held : std::as_const(m_held)) {
        if (held.letters == voucher.letters && held.number == voucher.number)
            voucher.lines << held.line;
    }
    m_held.clear();
}

CQoBookRefusals CheckConvertedBook(CQoConvertedBook& book)
{
    CQoBookRefusals refused;
    // A fatal refusal returns before anything in the book is changed and with no parts listed, so
    // the caller has to look at fatal first.
    if (book.year < 1900 || book.year > 9999) {
        refused.fatal = QStringLiteral("会计年度“%1”不合适！").arg(book.year);
        return refused;
    }
    if (book.openingPeriod < 1 || book.openingPeriod > 12) {
        refused.fatal = QStringLiteral("期初余额的会计期间“%1”不合适！").arg(book.openingPeriod);
        return refused;
    }
    const int width = codeWidth();

    // The chart first: openings and lines are checked against what is left of it. The cashier's
    // own accounts are a chart of their own, checked after the ledger's.
    QSet<QString> codes;
    QSet<QString> cashierCodes;
    QHash<QString, QString> keptNames;
    QList<CQoBookAccount> chart;
    QList<CQoBookAccount> cashierChart;
    for (CQoBookAccount account : std::as_const(book.chart)) {
        account.code = account.code.trimmed();
        account.name = account.name.trimmed();
        if (account.book == 2) {
            cashierChart << account;
            continue;
        }
        // An account already in the data file is taken without the checks of accountFault. It has
        // to stand in the list before the source's account of the same code: only then does
        // keptNames know it, and the source's one gives way instead of being treated as a repeated
        // code.
        if (account.kept && !codes.contains(account.code)) {
            codes.insert(account.code);
            keptNames.insert(account.code, account.name);
            chart << account;
            continue;
        }
        // The data file's account of that code stays; the source's is not written again, and
        // where it names the account otherwise the operator learns which name was kept.
        if (const auto held = keptNames.constFind(account.code); held != keptNames.cend()) {
            if (!account.kept && account.name != *held)
                refused.parts << QStringLiteral("科目“%1 %2”：数据文件中已有科目“%1 %3”，保留原科目")
                                     .arg(account.code, account.name, *held);
            continue;
        }
        const QString why = accountFault(account, width, codes);
        if (!why.isEmpty()) {
            refused.parts << QStringLiteral("科目“%1 %2”：%3").arg(account.code, account.name, why);
            continue;
        }
        codes.insert(account.code);
        chart << account;
    }
    // Decided by what the source brought, before the checks: if all the cashier's accounts are
    // refused, its rows are still measured against that chart, now empty, and not against the
    // ledger's.
    const bool cashierOwnChart = !cashierChart.isEmpty();
    for (const CQoBookAccount& account : std::as_const(cashierChart)) {
        const QString why = accountFault(account, width, cashierCodes);
        if (!why.isEmpty()) {
            refused.parts << QStringLiteral("出纳科目“%1 %2”：%3").arg(account.code, account.name, why);
            continue;
        }
        cashierCodes.insert(account.code);
        chart << account;
    }
    book.chart = chart;
    // Leaves are worked out from the accepted codes only. If 100101 is refused and was the only
    // sub-account of 1001, then 1001 counts as a leaf and may carry rows.
    const QSet<QString> ledgerLeaves = leavesOf(codes);
    const QSet<QString> cashierLeaves = leavesOf(cashierCodes);
    // The cashier's rows stand on its own chart where it has one, else on the ledger's.
    const auto leavesOfBook = [&](int bookNumber) -> const QSet<QString>& {
        return bookNumber == 2 && cashierOwnChart ? cashierLeaves : ledgerLeaves;
    };
    const auto codesOfBook = [&](int bookNumber) -> const QSet<QString>& {
        return bookNumber == 2 && cashierOwnChart ? cashierCodes : codes;
    };
    // Kept apart by book because the same code may stand in both charts with different auxiliary
    // groups.
    QHash<QString, int> ledgerGroupCount;
    QHash<QString, int> cashierGroupCount;
    for (const CQoBookAccount& account : std::as_const(book.chart))
        (account.book == 2 ? cashierGroupCount : ledgerGroupCount).insert(account.code, int(account.groups.size()));
    const auto groupCountOfBook = [&](int bookNumber) -> const QHash<QString, int>& {
        return bookNumber == 2 && cashierOwnChart ? cashierGroupCount : ledgerGroupCount;
    };

    QSet<int> groups;
    QList<CQoBookItemClass> classes;
    for (const CQoBookItemClass& itemClass : std::as_const(book.itemClasses)) {
        QString why;
        // A group number is taken only by a class that passed, so after a refused class a later
        // one may still use the number; a second class for a taken number is refused whole.
        if (!isGroup(itemClass.group) || groups.contains(itemClass.group))
            why = QStringLiteral("辅助核算类别号不合适");
        else if (itemClass.codes.size() != itemClass.names.size()
                 || (!itemClass.notes.isEmpty() && itemClass.notes.size() != itemClass.codes.size())
                 || (!itemClass.units.isEmpty() && itemClass.units.size() != itemClass.codes.size()))
            why = QStringLiteral("代码与名称不对应");
        else if (std::any_of(itemClass.codes.cbegin(), itemClass.codes.cend(),
                             [width](const QString& code) { return code.isEmpty() || code.size() > width; }))
            why = QStringLiteral("代码不合适");
        if (!why.isEmpty()) {
            refused.parts << QStringLiteral("辅助核算“%1 %2”：%3").arg(itemClass.group).arg(itemClass.name, why);
            continue;
        }
        groups.insert(itemClass.group);
        // Comes after the length checks above, on which its indexing rests. Repeated items are
        // listed straight into the parts, though the class itself is accepted.
        classes << withoutRepeatedCodes(itemClass, refused.parts);
    }
    book.itemClasses = classes;

    QList<CQoBookOpening> openings;
    for (const CQoBookOpening& opening : std::as_const(book.openings)) {
        QString why;
        // A book number other than 1 or 2 gets the ledger's sets here, which does no harm, as the
        // checks below refuse it first.
        const QSet<QString>& leaves = leavesOfBook(opening.book);
        const QHash<QString, int>& groupCount = groupCountOfBook(opening.book);
        // In the quiet mode openings on accounts with sub-accounts, or without the item their
        // account asks for, are left out unlisted. An account the chart lacks is listed, but only
        // when the opening is worth a row: 500.00 on a missing account is told, a zero is not.
        // What passes here still goes through the checks below.
        if (book.openingsOffLeavesQuiet && (opening.book == 1 || opening.book == 2)) {
            const bool unnamed = groupCount.value(opening.account) > 0 && opening.group < 0
                                 && std::all_of(opening.items.cbegin(), opening.items.cend(),
                                                [](const QString& item) { return item.trimmed().isEmpty(); });
            if (!codesOfBook(opening.book).contains(opening.account)) {
                if (IsOpeningWorthWriting(opening.amount, opening.quantity, opening.foreign))
                    refused.parts << QStringLiteral("%1年初余额 科目%2 %3：科目不存在")
                                         .arg(opening.book == 2 ? QStringLiteral("出纳") : QString(), opening.account,
                                              QString::number(opening.amount, 'f', 2));
                continue;
            }
            if (!leaves.contains(opening.account) || unnamed)
                continue;
        }
        // The order decides which reason is given. A group of -1 names none and passes the range
        // check, -2 does not; an empty item list counts as naming no item, because all_of is true
        // for it.
        if (opening.book != 1 && opening.book != 2)
            why = QStringLiteral("账簿不合适");
        else if (!leaves.contains(opening.account))
            why = QStringLiteral("不是末级科目");
        else if (!fitAmounts(opening.amount, opening.quantity, opening.foreign))
            why = ImportBadAmountReason();
        else if ((opening.group != -1 && !isGroup(opening.group)) || opening.items.size() > kQoAuxGroups)
            why = QStringLiteral("辅助核算类别号不合适");
        else if (opening.side != 1 && opening.side != -1)
            why = QStringLiteral("余额方向不合适");
        else if (groupCount.value(opening.account) > 0 && opening.group < 0 && !opening.withoutItems
                 && std::all_of(opening.items.cbegin(), opening.items.cend(), [](const QString& item) { return item.trimmed().isEmpty(); }))
            why = QStringLiteral("没有辅助核算项目");
        if (!why.isEmpty()) {
            refused.parts << QStringLiteral("期初余额“%1”：%2").arg(opening.account, why);
            continue;
        }
        openings << opening;
    }
    // Replaced only after the loop, which reads the old list.
    book.openings = openings;

    QSet<QString> numbers;
    // The highest number each book, month and class holds, for the vouchers numbered anew.
    QHash<QString, qint64> highest;
    QList<CQoBookVoucher> vouchers;
    QList<CQoBookVoucher> renumbered;
    // Adds one text and one record together, so the last entries of parts always match
    // refused.vouchers one for one. Nothing else may be appended to parts once vouchers are being
    // refused.
    const auto refuse = [&refused, &book](const CQoBookVoucher& voucher, const QString& why) {
        refused.parts << voucherName(voucher, book.year) + QStringLiteral("：") + why;
        refused.vouchers << CQoRefusedVoucher {voucher.book, voucher.period, voucher.letters, voucher.number, why};
    };
    // Built in one piece: three arguments put in a format string cost more, for every voucher,
    // than the look-ups the key serves.
    const auto classKey = [](const CQoBookVoucher& voucher) -> QString {
        // Trimmed and upper-cased, so " a" and "A" share one run of numbers. The tabs keep the
        // fields apart. The QString return type matters: it turns the builder expression into a
        // string while the temporaries it refers to still exist.
        return QString::number(voucher.book) % u'\t' % QString::number(voucher.period) % u'\t'
               % voucher.letters.trimmed().toUpper();
    };
    for (const CQoBookVoucher& voucher : std::as_const(book.vouchers)) {
        // Rows of a cashier's journal pass without any look at their number: repeats and numbers
        // out of range are allowed, and they neither take a number nor raise the highest one.
        const bool journal = voucher.book == 2 && book.cashierJournal;
        QString why = voucher.book != 1 && voucher.book != 2
                          ? QStringLiteral("账簿不合适")
                          : voucherFault(voucher, book.year, leavesOfBook(voucher.book),
                                         !book.vouchersRenumbered && !journal);
        if (journal) {
            if (!why.isEmpty())
                refuse(voucher, why);
            else
                vouchers << voucher;
            continue;
        }
        const QString voucherClass = classKey(voucher);
        const QString key = voucherClass + u'\t' + QString::number(voucher.number);
        // A number counts as taken only by a voucher that passed, so a refused voucher leaves its
        // number free for a later one.
        const bool ownNumber = isVoucherNumber(voucher.number) && !numbers.contains(key);
        if (why.isEmpty() && !ownNumber && book.vouchersRenumbered) {
            renumbered << voucher;
            continue;
        }
        // Reached with a taken number only where vouchers are not numbered anew: the first voucher
        // read keeps the number and later ones are refused.
        if (why.isEmpty() && numbers.contains(key))
            why = QStringLiteral("凭证号重复");
        if (!why.isEmpty()) {
            refuse(voucher, why);
            continue;
        }
        numbers.insert(key);
        // A class not met before starts at 0, so its first new number would be 1.
        qint64& top = highest[voucherClass];
        top = std::max(top, voucher.number);
        vouchers << voucher;
    }
    // Numbered only once every voucher that keeps its own number has it, each after the
    // highest of its class in its month; the list names the old number and the new.
    QStringList newNumbers;
    for (CQoBookVoucher voucher : std::as_const(renumbered)) {
        qint64& top = highest[classKey(voucher)];
        // Gaps are not filled: with 1, 2 and 7 kept, two more vouchers become 8 and 9. A class
        // that already holds 9999 therefore has no number left, even when lower ones are free.
        if (top >= 9999) {
            refuse(voucher, QStringLiteral("凭证号“%1”超出范围").arg(voucher.number));
            continue;
        }
        const QString letters = voucher.letters.trimmed();
        // Written while the voucher still has its old number; top + 1 here is the number given
        // just below. The upper-casing touches only this text, not the voucher's letters.
        newNumbers << QStringLiteral("凭证 %1%2 %3%4：凭证号已占用或超出范围，改为%5%6")
                          .arg(book.year)
                          .arg(voucher.period, 2, 10, QLatin1Char('0'))
                          .arg(voucher.letters)
                          .arg(voucher.number)
                          .arg(book.lettersCaseKept ? letters : letters.toUpper())
                          .arg(top + 1, 4, 10, QLatin1Char('0'));
        voucher.number = ++top;
        vouchers << voucher;
    }
    // The new numbers are told before the refused vouchers, which stay last.
    for (const QString& line : std::as_const(newNumbers))
        refused.parts.insert(refused.parts.size() - refused.vouchers.size(), line);
    book.vouchers = vouchers;

    // Looks at the vouchers that passed, so a name found only on a refused one is not added. New
    // names go to the end in the order read, which leaves the places of the listed operators
    // alone; places matter where codes are given by order, as WriteConvertedOperators does.
    if (book.operatorsAddedFromVouchers) {
        QSet<QString> listed;
        for (const QString& name : std::as_const(book.operators))
            listed.insert(name.trimmed());
        for (const CQoBookVoucher& voucher : std::as_const(book.vouchers)) {
            for (const QString& name : {voucher.maker.trimmed(), voucher.reviewer.trimmed(), voucher.cashier.trimmed()}) {
                if (!name.isEmpty() && !listed.contains(name)) {
                    listed.insert(name);
                    book.operators << name;
                }
            }
        }
    }

    // Runs after the adding above, whose names stay because a voucher carries them. Names in a
    // voucher's own list count as well as its maker, reviewer and cashier. The first operator gets
    // no exception, and with no vouchers left the list becomes empty.
    if (book.operatorsFromVouchers) {
        QSet<QString> named;
        for (const CQoBookVoucher& voucher : std::as_const(book.vouchers)) {
            for (const QString& name : voucher.named + QStringList {voucher.maker, voucher.reviewer, voucher.cashier})
                named.insert(name.trimmed());
        }
        book.operators.removeIf([&named](const QString& name) { return !named.contains(name.trimmed()); });
    }
    return refused;
}

// Passes the general refusals on as text and the vouchers by their fields, so the voucher texts at
// the end of parts are not told twice. Year 2023, period 3, letters "a", number 12 give "202303"
// and "A0012". The fatal text is not passed on here and remains for the caller.
void TallyBookRefusals(const CQoBookRefusals& refused, int year, CQoImportTally& tally)
{
    const qsizetype others = refused.parts.size() - refused.vouchers.size();
    for (qsizetype n = 0; n < others; ++n)
        tally.Refuse(refused.parts.at(n));
    for (const CQoRefusedVoucher& voucher : refused.vouchers)
        tally.RefuseVoucher(QStringLiteral("%1%2").arg(year).arg(voucher.period, 2, 10, QLatin1Char('0')),
                            voucher.letters.trimmed().toUpper() + QStringLiteral("%1").arg(voucher.number, 4, 10, QLatin1Char('0')),
                            voucher.why);
}
