/*
 * Lists and converts account sets kept in server databases with t_ tables for the ledger and cn_
 * tables for the cashier. The probe takes the unit name and years from the settings table and
 * extends the last year by the vouchers and journals it finds. The conversion reads one year in a
 * fixed order, since later steps look up what earlier ones stored: users, item classes and items,
 * details, chart, openings, voucher groups, vouchers, then the cashier's chart, openings and
 * journals. Source ids are the keys of these lookups. Rows that find no match are mostly listed in
 * passedOver, and the finished book goes to the shared check and write step.
 */
#include "importers/SourceReaders.h"

#include "exchange/ConversionSteps.h"
#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "exchange/ImportChecks.h"
#include "importers/CwChg.h"
#include "importers/ServerSourceSteps.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/NumberText.h"

#include <QHash>
#include <QSet>

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

QString k3Text(const QVariant& v)
{
    // A null value becomes the empty text, which callers treat the same as a blank one.
    return v.toString().trimmed();
}

// Ids serve as keys, so the number is rounded and not cut off: 41.9999 becomes 42, where a plain
// cast would give 41.
qint64 k3Id(const QVariant& v)
{
    return qint64(std::llround(SourceNumber(v)));
}

// The source writes codes with a point between the levels; this system's codes have none.
QString k3Code(const QVariant& v)
{
    // "1002.01.03" becomes "10020103". Where the levels themselves matter, as for the cashier's
    // parents, the text with its points has to be used instead.
    return k3Text(v).remove(u'.');
}

// One value of the settings table, "" when the key is missing.
QString k3Profile(CQodbs* source, const char* key)
{
    QList<QVariantList> rows;
    // The max makes the server answer with one row even when the key is missing. Its value is then
    // null and becomes ""; the test for no rows covers a statement that failed.
    if (ReadSourceRows(source, QStringLiteral("Select max(FValue) From t_SystemProfile Where FKey=?"),
                       {QString::fromLatin1(key)}, rows) <= 0)
        return QString();
    return k3Text(rows.first().value(0));
}

// The auxiliary codes a detail number stands for, one per group; a single blank stands for a
// class the detail names without an item (the detail of an account).
using K3DetailCodes = std::array<QString, kQoAuxGroups>;

// The detail numbers of the source with their codes, looked up by number.
struct K3Details {
    // Gives the index in codes for a detail number. Both are filled together, so an entry in one
    // without the other would make Find return the wrong codes or run past the end.
    QHash<qint64, int> position;
    QList<K3DetailCodes> codes;

    // Returns null for an unknown number. The pointer leads into codes and holds only while
    // nothing is added there, so the list must be complete before the first lookup.
    const K3DetailCodes* Find(qint64 detail) const
    {
        const auto at = position.constFind(detail);
        return at == position.cend() ? nullptr : &codes.at(*at);
    }
};

// An account written into the chart: its code and whether it carries auxiliary groups.
struct K3Account {
    QString code;
    // Decides whether a balance of the account must name a detail or must not, and whether the
    // details of voucher lines are looked at.
    bool grouped = false;
};

} // namespace

void CCwChg::ProbeJindieK3()
{
    ForEachServerDatabase(*this, QStringLiteral("t_SystemProfile;t_Account"), [this](CQodbs& source, const QString& database) {
        CQodbs* src = &source;
        CCwGrp set = NewFoundSet();
        set.UnitName = k3Profile(src, "CompanyName");
        // The settings are texts; a missing or senseless year falls to the range test below, and
        // the database is then not listed.
        const int start = StrToInt(k3Profile(src, "StartYear"));
        const int current = StrToInt(k3Profile(src, "CurrentYear"));
        if (start < 1900 || start > 9999 || current < 1900 || current > 9999 || std::abs(start - current) > 100)
            return;
        // The two years are put in order, so a current year before the start year still gives a
        // proper range.
        const int first = qMin(start, current);
        int last = qMax(start, current);
        // Vouchers and the two cashier journals may run past the current year of the settings.
        // They can only raise the last year; the first stays as the settings give it.
        for (const char* table : {"t_Voucher", "cn_xjrjz", "cn_yhrjz"}) {
            QList<QVariantList> rows;
            // A table that cannot be read, such as a cashier journal the database lacks, is
            // skipped and does not keep the set from being listed.
            if (ReadSourceRows(src, QStringLiteral("Select max(fYear) From ") + QString::fromLatin1(table), {}, rows) <= 0)
                continue;
            const int year = int(k3Id(rows.first().value(0)));
            // A stray year in a book never lists years past 9999.
            if (year > last && year <= 9999)
                last = year;
        }
        AddSourceYears(set, database, first, last);
        AddServerSet(set);
    });
}

bool CCwChg::ConvertJindieK3(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    // The reader owns the book filled below and must outlive the final write; nothing may be read
    // into the book before IsReady has agreed.
    CQoYearReading sourceYear(*this, source, target, year);
    if (!sourceYear.IsReady())
        return false;
    CQoConvertedBook& book = sourceYear.book;
    QList<QVariantList> rows;


    // 2: the users, in the order read; a user is found again by his number.
    ReadSourceRows(source, QStringLiteral("Select FUserID,Fname From t_User Where FUserID>0"), {}, rows, &passedOver);
    // The key is the rounded number as text, the same form the vouchers use for preparer, poster
    // and cashier.
    QHash<QString, QString> userName;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString number = QString::number(k3Id(row.value(0)));
        book.operators << k3Text(row.value(1));
        // The first name of a number stays. The operator list above takes the name of each row,
        // repeats included.
        if (!userName.contains(number))
            userName.insert(number, k3Text(row.value(1)));
    }

    // 3: the item classes that details use, the largest first, as the groups 04 to 14; the
    // items' codes are converted here and kept, their ids in their notes.
    ReadSourceRows(source,
                   QStringLiteral("Select FItemClassID From t_Item Where FItemClassID<>0 And FItemClassID In "
                                  "(Select FItemClassID From t_ItemDetailV) Group By FItemClassID "
                                  "Order By Count(*) DESC, FItemClassID"),
                   {}, rows, &passedOver);
    QList<qint64> classes;
    for (const QVariantList& row : std::as_const(rows)) {
        // Groups 0 to 3 are not given to source classes, so four fewer than kQoAuxGroups fit. As
        // the statement sorts by number of items, the classes left out are the smallest.
        if (classes.size() < kQoAuxGroups - 4)
            classes << k3Id(row.value(0));
    }
    if (rows.size() > classes.size())
        passedOver << QStringLiteral("核算项目类别共%1个，只转换项目最多的%2个").arg(rows.size()).arg(classes.size());
    book.itemCodesKept = true;
    // The item of a source number: its group and code; the first group that has it wins.
    QHash<qint64, QPair<int, QString>> itemOf;
    for (int i = 0; i < classes.size(); ++i) {
        CQoBookItemClass itemClass;
        // The class at index 0 becomes group 4. The details below add the same 4 to the index, so
        // the two places must change together.
        itemClass.group = i + 4;
        QList<QVariantList> named;
        ReadSourceRows(source, QStringLiteral("Select max(FName) From t_ItemClass Where FItemClassID=?"),
                       {classes.at(i)}, named, &passedOver);
        itemClass.name = named.isEmpty() ? QString() : k3Text(named.first().value(0));
        ReadSourceRows(source, QStringLiteral("Select FItemID,FNumber,FName From t_Item Where FItemClassID=? Order By FItemID"),
                       {classes.at(i)}, rows, &passedOver);
        // The codes are gathered first because ConvertedItemCodes works on the whole class at
        // once. Its result is read by row index below and must keep the order and length of the
        // rows.
        QStringList sourceCodes;
        for (const QVariantList& row : std::as_const(rows))
            sourceCodes << k3Code(row.value(1));
        itemClass.codes = ConvertedItemCodes(sourceCodes);
        // Starts empty for each class, since the same code may stand in two classes; itemOf runs
        // across all of them.
        QSet<QString> seen;
        for (int n = 0; n < rows.size(); ++n) {
            const qint64 id = k3Id(rows.at(n).value(0));
            // Names and notes get an entry for each row, repeats included, so they stay parallel
            // to the codes.
            itemClass.names << k3Text(rows.at(n).value(2));
            itemClass.notes << QString::number(id);
            // The check keeps the first item of a code; a repeat's id finds no item, as before.
            if (!seen.contains(itemClass.codes.at(n)) && !itemOf.contains(id))
                itemOf.insert(id, qMakePair(itemClass.group, itemClass.codes.at(n)));
            // If items 101 and 205 both have code "01", 101 is entered in itemOf and 205 is not,
            // so details naming 205 get no code from it.
            seen.insert(itemClass.codes.at(n));
        }
        book.itemClasses << itemClass;
    }

    // The details: for each, the code of its item in each group.
    K3Details details;
    ReadSourceRows(source, QStringLiteral("Select Distinct FDetailID From t_ItemDetailV Where FDetailID<>0 Order By FDetailID"),
                   {}, rows, &passedOver);
    // The loop needs a list of its own, because the reading inside it fills rows anew for each
    // detail.
    const QList<QVariantList> detailRows = rows;
    for (const QVariantList& detailRow : detailRows) {
        const qint64 detail = k3Id(detailRow.value(0));
        // Starts with an empty text in each group, which means the detail does not use that group.
        // A blank means it names the class without an item.
        K3DetailCodes codes;
        // A detail whose rows cannot be read keeps its place, with no codes.
        ReadSourceRows(source,
                       QStringLiteral("Select FItemClassID,FItemID From t_ItemDetailV Where FDetailID=? Order By FItemClassID"),
                       {detail}, rows, &passedOver);
        for (const QVariantList& row : std::as_const(rows)) {
            const qint64 item = k3Id(row.value(1));
            if (item < 0) {
                // A class beyond the converted ones gives -1 and is passed over. The class at
                // index 2 marks group 6.
                const int c = int(classes.indexOf(k3Id(row.value(0))));
                if (c >= 0)
                    codes[c + 4] = QStringLiteral(" ");
                continue;
            }
            // The group comes from the item and not from the class in the row. Items of classes
            // left out above are not in itemOf, so their groups stay empty.
            const auto found = itemOf.constFind(item);
            if (found != itemOf.cend())
                codes[found->first] = found->second;
        }
        // The size is taken before the codes are added, so it is the index the new entry is about
        // to get.
        details.position.insert(detail, int(details.codes.size()));
        details.codes << codes;
    }

    // 4: the chart; an account is found again by its source number.
    ReadSourceRows(source, QStringLiteral("Select FDC,FAccountID,FDetailID,FNumber,FName From t_Account Order By FNumber"),
                   {}, rows, &passedOver);
    // Balances and voucher lines name accounts by source number, so they need this table; it must
    // be filled before either is read.
    QHash<qint64, K3Account> accounts;
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookAccount account;
        account.code = k3Code(row.value(3));
        account.name = k3Text(row.value(4));
        account.note = QString::number(k3Id(row.value(1)));
        account.direction = int(k3Id(row.value(0)));
        const qint64 detail = k3Id(row.value(2));
        // Null when the account has no detail or its number is unknown; the account then carries
        // no auxiliary groups.
        const K3DetailCodes* codes = detail > 0 ? details.Find(detail) : nullptr;
        if (codes) {
            for (int g = 0; g < kQoAuxGroups; ++g) {
                // The blank mark counts as filled here, and that is what gives the account its
                // group. Trimming the code at this point would lose the groups of classes named
                // without an item.
                if (!codes->at(g).isEmpty())
                    account.groups << g;
            }
        }
        // The first account of a number is the one that balances and lines find, though each row
        // goes into the chart.
        if (!accounts.contains(k3Id(row.value(1))))
            accounts.insert(k3Id(row.value(1)), K3Account {account.code, !account.groups.isEmpty()});
        book.chart << account;
    }

    // 5, 6: the openings of period 1, quantities first.
    QHash<QString, double> quantities;
    // The places stand for the summed column, the table and a further condition. Quantities and
    // amounts are grouped alike, by account and detail, so their rows can be matched by key.
    const QString opening = QStringLiteral("Select FAccountID,FDetailID,sum(%1) From %2 Where FYear=? And FPeriod=1%3"
                                           " Group By FAccountID,FDetailID");
    ReadSourceRows(source, opening.arg(QStringLiteral("FBeginQty"), QStringLiteral("t_QuantityBalance"), QString()),
                   {year}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const double quantity = SourceNumber(row.value(2));
        // The tab keeps the two numbers apart: account 1 with detail 12 and account 11 with detail
        // 2 would otherwise both read "112".
        const QString key = QStringLiteral("%1\t%2").arg(k3Id(row.value(0))).arg(k3Id(row.value(1)));
        if (std::fabs(quantity) > 0.001 && !quantities.contains(key))
            quantities.insert(key, quantity);
    }
    // The further condition begins with a space because it follows directly on the 1 of
    // "FPeriod=1".
    ReadSourceRows(source,
                   opening.arg(QStringLiteral("FBeginBalance"), QStringLiteral("t_Balance"),
                               QStringLiteral(" And FCurrencyID=0")),
                   {year}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const qint64 accountId = k3Id(row.value(0));
        const qint64 detail = k3Id(row.value(1));
        CQoBookOpening balance;
        balance.amount = SourceNumber(row.value(2));
        // An account and detail without a stored quantity give 0.
        balance.quantity = quantities.value(QStringLiteral("%1\t%2").arg(accountId).arg(detail));
        // Amount and quantity are judged together and before the account is looked up, so rows not
        // worth writing are not reported as refused.
        if (!IsOpeningWorthWriting(balance.amount, balance.quantity, 0))
            continue;
        const QString shown =
            QStringLiteral("年初余额 科目号%1 明细%2 %3").arg(accountId).arg(detail).arg(balance.amount, 0, 'f', 2);
        const auto account = accounts.constFind(accountId);
        if (account == accounts.cend()) {
            passedOver << shown + QStringLiteral("：科目不存在，未转换");
            continue;
        }
        // Account and detail have to agree. A balance without a detail could name no item on an
        // account that requires one.
        if (account->grouped && detail == 0) {
            passedOver << shown + QStringLiteral("：科目%1有辅助核算而余额没有明细，未转换").arg(account->code);
            continue;
        }
        // The opposite case: the account has no groups that could take the items of the detail.
        if (!account->grouped && detail != 0) {
            passedOver << shown + QStringLiteral("：科目%1没有辅助核算而余额有明细，未转换").arg(account->code);
            continue;
        }
        balance.account = account->code;
        // One place per group, so that the index is the group number; groups without an item stay
        // empty.
        balance.items = QStringList(kQoAuxGroups);
        if (detail != 0) {
            const K3DetailCodes* codes = details.Find(detail);
            if (codes) {
                // Trimming turns the blank mark back into an empty text: the group belongs to the
                // account, but no item is named.
                for (int g = 0; g < kQoAuxGroups; ++g)
                    balance.items[g] = codes->at(g).trimmed();
            } else {
                // No item can be named: the balance stays with the account alone.
                balance.withoutItems = true;
                passedOver << shown + QStringLiteral("：明细号不在明细表中，已转换为科目%1的余额，未带辅助项目").arg(account->code);
            }
        }
        book.openings << balance;
    }

    // 7: the voucher groups as classes.
    ReadSourceRows(source, QStringLiteral("Select Distinct FGroupID,FName From t_VoucherGroup"), {}, rows, &passedOver);
    QHash<qint64, QString> groupLetters;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString name = k3Text(row.value(1));
        // Vouchers carry the name in capitals, while the class lists keep it as the source writes
        // it.
        groupLetters.insert(k3Id(row.value(0)), name.toUpper());
        book.classLetters << name;
        book.classNames << name;
    }

    // 8: the vouchers of group 1, with their own numbers kept where free and their lines of one
    // account and side under one main line.
    book.vouchersRenumbered = true;
    book.linesUnderMainLines = true;
    // Not all databases have these two columns, and a statement naming a missing one would fail as
    // a whole. They are therefore tested before the statement is put together.
    const bool hasGroup =
        source->GetColumnInfo(QStringLiteral("t_Voucher"), QStringLiteral("FGroupID"), nullptr, nullptr, nullptr);
    const bool hasRelax =
        source->GetColumnInfo(QStringLiteral("t_Voucher"), QStringLiteral("FRelaxVoucherID"), nullptr, nullptr, nullptr);
    // Without a group column every voucher counts as one of group 1.
    QList<QVariantList> headers;
    // The constants 1 and 0 stand in for missing columns, so the positions stay the same: the
    // group is always value 1 and the linked voucher value 10.
    ReadSourceRows(source,
                   QStringLiteral("Select FPeriod,") + (hasGroup ? QStringLiteral("FGroupID") : QStringLiteral("1")) +
                       QStringLiteral(",FNumber,FPreparerID,FPosterID,FCashierID,FAttachments,FVoucherID,"
                                      "CONVERT(varchar(100), FDate, 112),FExplanation") +
                       (hasRelax ? QStringLiteral(",FRelaxVoucherID") : QStringLiteral(",0")) +
                       QStringLiteral(" From t_Voucher Where FYear=? And FPeriod>=1 And FPeriod<=12") +
                       (hasGroup ? QStringLiteral(" And FGroupID=1") : QString()) +
                       QStringLiteral(" Order By FPeriod,FNumber,FVoucherID"),
                   {year}, headers, &passedOver);
    for (const QVariantList& h : std::as_const(headers)) {
        // Year 2023 and period 7 give "202307", used in the messages to name the month.
        const QString month = QString::number(year * 100 + int(k3Id(h.value(0))));
        const qint64 number = k3Id(h.value(2));
        // This also applies to the constant 1 used when the group column is missing: without a
        // group 1 in t_VoucherGroup the vouchers are refused.
        const auto letter = groupLetters.constFind(k3Id(h.value(1)));
        if (letter == groupLetters.cend()) {
            passedOver << QStringLiteral("凭证 %1 第%2号：凭证字%3不存在，未转换").arg(month).arg(number).arg(k3Id(h.value(1)));
            continue;
        }
        // The values stand in the order of the question marks; the condition for a linked voucher
        // must add its text and its value together.
        QVariantList bound{k3Id(h.value(7))};
        QString linesSql = QStringLiteral("Select FAccountID,FCurrencyID,FDC,FDetailID,FQuantity,FAmountFor,FAmount,"
                                          "FExplanation From t_VoucherEntry Where FVoucherID=?");
        // A linked voucher's lines belong to this one.
        if (hasRelax && k3Id(h.value(10)) != 0) {
            linesSql += QStringLiteral(" Or FVoucherID=?");
            bound << k3Id(h.value(10));
        }
        linesSql += QStringLiteral(" Order By FEntryID");
        QList<QVariantList> lineRows;
        // Only a failed reading skips the voucher here. One that is read but has no lines still
        // goes into the book.
        if (ReadSourceRows(source, linesSql, bound, lineRows, &passedOver) < 0)
            continue;
        CQoBookVoucher voucher;
        voucher.period = int(k3Id(h.value(0)));
        QString date = h.value(8).toString();
        for (const QChar c : {u' ', u'\n', u'\t', u'\r'})
            date.remove(c);
        // Style 112 of the statement gives eight digits, year first, such as "20230705".
        voucher.date = date.replace(u'/', u'0').left(8);
        voucher.letters = *letter;
        voucher.number = number;
        // A number without a user, for example on an unsigned voucher, gives an empty name.
        voucher.maker = userName.value(QString::number(k3Id(h.value(3))));
        voucher.reviewer = userName.value(QString::number(k3Id(h.value(4))));
        voucher.cashier = userName.value(QString::number(k3Id(h.value(5))));
        voucher.cashierKept = true;
        voucher.attachments = int(k3Id(h.value(6)));
        const QString headerSummary = k3Text(h.value(9));
        // An FDC of 0 puts the amount on the debit side, any other value on the credit side; the
        // opposite side keeps its default.
        for (const QVariantList& l : std::as_const(lineRows)) {
            CQoBookLine line;
            // A line on an account the chart lacks names none, and its voucher is refused.
            const auto account = accounts.constFind(k3Id(l.value(0)));
            line.account = account == accounts.cend() ? QString() : account->code;
            const QString lineSummary = k3Text(l.value(7));
            // A line without words of its own takes the summary of the voucher header.
            line.summary = lineSummary.isEmpty() ? headerSummary : lineSummary;
            (k3Id(l.value(2)) == 0 ? line.debit : line.credit) = SourceNumber(l.value(6));
            line.quantity = SourceNumber(l.value(4));
            line.foreign = SourceNumber(l.value(5));
            const qint64 detail = k3Id(l.value(3));
            // The account is tested first because the end of the table must not be read through. A
            // detail on an account without groups is ignored here, whereas an opening balance with
            // one is refused.
            const K3DetailCodes* codes =
                account != accounts.cend() && account->grouped && detail != 0 ? details.Find(detail) : nullptr;
            if (codes) {
                for (int g = 0; g < kQoAuxGroups; ++g)
                    line.items << codes->at(g).trimmed();
            }
            voucher.lines << line;
        }
        book.vouchers << voucher;
    }

    // 10: the cashier's own chart, with the parents their points name.
    ReadSourceRows(source, QStringLiteral("Select FID,FIsCash,FKmID,FKmdm,FKmmc From cn_account Order By FKmdm"), {}, rows,
                   &passedOver);
    // Leads from the cashier's account id to its code. Openings and journals below name accounts
    // by this id, which differs from the ledger's account number.
    QHash<qint64, QString> cashierOf;
    QSet<QString> cashierCodes;
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookAccount account;
        // Book 2 keeps the cashier's accounts, openings and journal entries apart from those of
        // the ledger.
        account.book = 2;
        account.code = k3Code(row.value(3));
        account.name = k3Text(row.value(4));
        account.note = QString::number(k3Id(row.value(0)));
        // Class 0 is cash and 1 is bank; parents made up below inherit it and are named by it.
        account.accountClass = k3Id(row.value(1)) != 0 ? 0 : 1;
        // The linked account's number as the source writes it, points and all.
        QList<QVariantList> linked;
        ReadSourceRows(source, QStringLiteral("Select max(FNumber) From t_Account Where FAccountID=?"),
                       {k3Id(row.value(2))}, linked, &passedOver);
        account.linkedAccount = linked.isEmpty() ? QString() : k3Text(linked.first().value(0));
        book.chart << account;
        // The id of a repeated code is not entered in cashierOf, so openings and journal rows
        // under that id are listed as having no account.
        if (cashierCodes.contains(account.code))
            continue;
        cashierCodes.insert(account.code);
        cashierOf.insert(k3Id(row.value(0)), account.code);
        QString path = k3Text(row.value(3));
        // Climbs one level per turn: "1002.01.03" leads to "100201" and then to "1002". It ends at
        // the top level or at a parent already there. Rows come sorted by code, so a listed parent
        // precedes its children and is not made up a second time.
        for (;;) {
            const int cut = int(path.lastIndexOf(u'.'));
            if (cut < 0)
                break;
            path = path.left(cut).trimmed();
            // The points are removed from a copy, since path still needs its own to find the next
            // level.
            const QString parentCode = QString(path).remove(u'.');
            // A code that begins with a point would lead to a parent with no code, which must not
            // enter the chart.
            if (parentCode.isEmpty() || cashierCodes.contains(parentCode))
                break;
            // A parent the source does not list is named by its kind.
            CQoBookAccount parent = account;
            parent.code = parentCode;
            parent.note.clear();
            parent.linkedAccount.clear();
            CQoPrj kind;
            kind.SetAttribute(1, account.accountClass);
            parent.name = kind.GetAttributeName(QoAccountCashier, 1);
            book.chart << parent;
            cashierCodes.insert(parentCode);
        }
    }

    // 11: the cashier's openings, then the cash and the bank journal, each numbered from 1.
    ReadSourceRows(source, QStringLiteral("Select FKmID,FYe,FYeB From cn_lcye Where FType=2 And FYear=?"), {year}, rows,
                   &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookOpening balance;
        balance.book = 2;
        balance.amount = SourceNumber(row.value(1));
        // Balances near zero are dropped before the lookup, so an unknown account is reported only
        // when an amount is lost with it.
        if (std::fabs(balance.amount) < 0.001)
            continue;
        const auto code = cashierOf.constFind(k3Id(row.value(0)));
        if (code == cashierOf.cend()) {
            passedOver << QStringLiteral("出纳年初余额 账户号%1 %2：账户不存在，未转换")
                              .arg(k3Id(row.value(0)))
                              .arg(balance.amount, 0, 'f', 2);
            continue;
        }
        balance.account = *code;
        book.openings << balance;
    }
    book.cashierJournal = true;
    // The two words complete the table names cn_xjrjz and cn_yhrjz, the same journals the probe
    // reads for the last year.
    for (const char* journal : {"xj", "yh"}) {
        ReadSourceRows(source,
                       QStringLiteral("Select FKmID,FYear,FPeriod,FDebit,FDebitB,FCredit,FCreditB,"
                                      "CONVERT(varchar(100), FDate, 112),FExp,FLyr From cn_%1rjz Where FYear=?")
                           .arg(QString::fromLatin1(journal)),
                       {year}, rows, &passedOver);
        // Starts again for each journal and rises only for accepted rows, so refused rows leave no
        // gaps in the numbers.
        int counter = 0;
        for (const QVariantList& row : std::as_const(rows)) {
            QString date = row.value(7).toString();
            for (const QChar c : {u' ', u'\n', u'\t', u'\r'})
                date.remove(c);
            const QString month = QString::number(year * 100 + int(k3Id(row.value(2))));
            const double debit = SourceNumber(row.value(3));
            // A debit of at least 0.001 either way decides the side, so a debit of -20 stays a
            // negative debit. With debit 0 and credit 300 the entry is a credit of 300.
            const bool isDebit = std::fabs(debit) >= 0.001;
            const double amount = isDebit ? debit : SourceNumber(row.value(5));
            const QString shown = QStringLiteral("出纳日记账 %1 %2 %3").arg(month, date).arg(amount, 0, 'f', 2);
            // The year column alone does not prove the date: for 2023 and period 7 the date must
            // begin with "202307".
            if (!date.startsWith(month)) {
                passedOver << shown + QStringLiteral("：日期不在该期间，未转换");
                continue;
            }
            const auto code = cashierOf.constFind(k3Id(row.value(0)));
            if (code == cashierOf.cend()) {
                passedOver << shown + QStringLiteral("：账户号%1不存在，未转换").arg(k3Id(row.value(0)));
                continue;
            }
            // A journal row has no counter line, so it becomes an entry of its own with a single
            // line.
            CQoBookVoucher entry;
            entry.book = 2;
            entry.date = date;
            entry.period = int(k3Id(row.value(2)));
            // The journal holds the maker as a text, so it is taken as it stands and not looked up
            // among the users.
            entry.maker = k3Text(row.value(9));
            entry.quotedKept = true;
            CQoBookLine line;
            line.account = *code;
            line.summary = k3Text(row.value(8));
            (isDebit ? line.debit : line.credit) = amount;
            line.number = ++counter;
            entry.lines << line;
            book.vouchers << entry;
        }
    }
    // The book is complete only here, with ledger and cashier together, and is checked and written
    // as one.
    return CheckAndWriteConvertedBook(target, book, passedOver);
}
