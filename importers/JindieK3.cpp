#include "importers/AccessImporters.h"

#include "exchange/ImportChecks.h"
#include "exchange/ConversionSteps.h"
#include "importers/CwChg.h"
#include "importers/ConversionPackages.h"
#include "importers/ServerSourceSteps.h"

#include "accounts/CCwPrj.h"
#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"
#include "shell/Opr.h"

#include <QHash>
#include <QSet>

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

QString k3Text(const QVariant& v)
{
    return v.toString().trimmed();
}

qint64 k3Id(const QVariant& v)
{
    return qint64(std::llround(SourceNumber(v)));
}

// The source writes codes with a point between the levels; this system's codes have none.
QString k3Code(const QVariant& v)
{
    return k3Text(v).remove(u'.');
}

// One value of the settings table, "" when the key is missing.
QString k3Profile(CQodbs* source, const char* key)
{
    QList<QVariantList> rows;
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
    QHash<qint64, int> position;
    QList<K3DetailCodes> codes;

    const K3DetailCodes* Find(qint64 detail) const
    {
        const auto at = position.constFind(detail);
        return at == position.cend() ? nullptr : &codes.at(*at);
    }
};

// An account written into the chart: its code and whether it carries auxiliary groups.
struct K3Account {
    QString code;
    bool grouped = false;
};

} // namespace

void CCwChg::ProbeJindieK3()
{
    ForEachServerDatabase(*this, QStringLiteral("t_SystemProfile;t_Account"), [this](CQodbs& source, const QString& database) {
        CQodbs* src = &source;
        CCwGrp set;
        set.SourceIndex = QoPackageJindieK3;
        set.SourceName = QStringLiteral("金蝶K3");
        set.UnitName = k3Profile(src, "CompanyName");
        const int start = StrToInt(k3Profile(src, "StartYear"));
        const int current = StrToInt(k3Profile(src, "CurrentYear"));
        if (start < 1900 || start > 9999 || current < 1900 || current > 9999 || std::abs(start - current) > 100)
            return;
        const int first = qMin(start, current);
        int last = qMax(start, current);
        for (const char* table : {"t_Voucher", "cn_xjrjz", "cn_yhrjz"}) {
            QList<QVariantList> rows;
            if (ReadSourceRows(src, QStringLiteral("Select max(fYear) From ") + QString::fromLatin1(table), {}, rows) <= 0)
                continue;
            const int year = int(k3Id(rows.first().value(0)));
            // A stray year in a book never lists years past 9999.
            if (year > last && year <= 9999)
                last = year;
        }
        for (const int year : SourceYearRange(first, last, first)) {
            set.Files << database;
            set.Years << year;
        }
        set.UnitName = UniqueSetName(FoundSets, set.UnitName);
        FoundSets.append(set);
    });
}

bool CCwChg::ConvertJindieK3(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    if (source == nullptr || target == nullptr || !source->IsOpen())
        return false;
    CQoShowErrors quietSource(source, false);
    QList<QVariantList> rows;

    // 1: the unit's name.
    const int at = int(Years.indexOf(year));
    if (!WriteConvertedUnitName(target, UnitName, Files.value(at)))
        NoteFailedStatement(target, QStringLiteral("单位名称"), passedOver);

    // 2: the users, in the order read; a user is found again by his number.
    ReadSourceRows(source, QStringLiteral("Select FUserID,Fname From t_User Where FUserID>0"), {}, rows, &passedOver);
    QStringList userNames;
    QStringList userNumbers;
    for (const QVariantList& row : std::as_const(rows)) {
        userNumbers << QString::number(k3Id(row.value(0)));
        userNames << k3Text(row.value(1));
    }
    CCwChgOperators operators;
    if (!WriteConvertedOperators(target, userNames, operators))
        NoteFailedStatement(target, QStringLiteral("操作员"), passedOver);
    QHash<QString, QString> operatorOfUser;
    for (int n = 0; n < userNumbers.size(); ++n)
        operatorOfUser.insert(userNumbers.at(n), operators.CodeOf(userNames.at(n)));
    QHash<QString, QString> operatorOfName;
    for (int n = 0; n < operators.names.size(); ++n)
        operatorOfName.insert(operators.names.at(n), operators.codes.at(n));

    // 3: the item classes that details use, the largest first, as the groups 04 to 14.
    ReadSourceRows(source,
                   QStringLiteral("Select FItemClassID From t_Item Where FItemClassID<>0 And FItemClassID In "
                                  "(Select FItemClassID From t_ItemDetailV) Group By FItemClassID "
                                  "Order By Count(*) DESC, FItemClassID"),
                   {}, rows, &passedOver);
    QList<qint64> classes;
    for (const QVariantList& row : std::as_const(rows)) {
        if (classes.size() < kQoAuxGroups - 4)
            classes << k3Id(row.value(0));
    }
    if (rows.size() > classes.size())
        passedOver << QStringLiteral("核算项目类别共%1个，只转换项目最多的%2个").arg(rows.size()).arg(classes.size());
    // The item of a source number: its group and code; the first group that has it wins.
    QHash<qint64, QPair<int, QString>> itemOf;
    CQoPrj table;
    for (int i = 0; i < classes.size(); ++i) {
        const int group = i + 4;
        QList<QVariantList> named;
        ReadSourceRows(source, QStringLiteral("Select max(FName) From t_ItemClass Where FItemClassID=?"),
                       {classes.at(i)}, named, &passedOver);
        CQoPrj groupRow;
        groupRow.SetCode(ZeroPadInt(group, 2));
        groupRow.SetName(named.isEmpty() ? QString() : k3Text(named.first().value(0)));
        if (CQordsSql::Insert(groupRow, target, QoAccountGroups) != 1)
            NoteFailedStatement(target, QStringLiteral("辅助核算类别%1").arg(group), passedOver);
        ReadSourceRows(source, QStringLiteral("Select FItemID,FNumber,FName From t_Item Where FItemClassID=? Order By FItemID"),
                       {classes.at(i)}, rows, &passedOver);
        QStringList sourceCodes;
        for (const QVariantList& row : std::as_const(rows))
            sourceCodes << k3Code(row.value(1));
        const QStringList codes = ConvertedItemCodes(sourceCodes);
        for (int n = 0; n < rows.size(); ++n) {
            const qint64 id = k3Id(rows.at(n).value(0));
            CQoPrj item;
            item.SetCode(codes.at(n));
            item.SetName(k3Text(rows.at(n).value(2)));
            item.GetStr(CQoPrj::ColNote) = QString::number(id);
            if (CQordsSql::Insert(item, target, QoAccountSubjects + group) != 1) {
                NoteFailedStatement(target, QStringLiteral("辅助项目%1“%2”").arg(codes.at(n), item.GetName()), passedOver);
                continue;
            }
            if (!itemOf.contains(id))
                itemOf.insert(id, qMakePair(group, codes.at(n)));
        }
    }

    // The details: for each, the code of its item in each group.
    K3Details details;
    ReadSourceRows(source, QStringLiteral("Select Distinct FDetailID From t_ItemDetailV Where FDetailID<>0 Order By FDetailID"),
                   {}, rows, &passedOver);
    const QList<QVariantList> detailRows = rows;
    for (const QVariantList& detailRow : detailRows) {
        const qint64 detail = k3Id(detailRow.value(0));
        K3DetailCodes codes;
        // A detail whose rows cannot be read keeps its place, with no codes.
        ReadSourceRows(source,
                       QStringLiteral("Select FItemClassID,FItemID From t_ItemDetailV Where FDetailID=? Order By FItemClassID"),
                       {detail}, rows, &passedOver);
        for (const QVariantList& row : std::as_const(rows)) {
            const qint64 item = k3Id(row.value(1));
            if (item < 0) {
                const int c = int(classes.indexOf(k3Id(row.value(0))));
                if (c >= 0)
                    codes[c + 4] = QStringLiteral(" ");
                continue;
            }
            const auto found = itemOf.constFind(item);
            if (found != itemOf.cend())
                codes[found->first] = found->second;
        }
        details.position.insert(detail, int(details.codes.size()));
        details.codes << codes;
    }
    if (table.RebuildParentCodes(target, QoAccountGroups) == 0)
        NoteFailedStatement(target, QStringLiteral("辅助核算类别的上级代码"), passedOver);
    for (int g = 0; g < kQoAuxGroups; ++g)
        table.RebuildParentCodes(target, QoAccountSubjects + g);

    // 4: the chart; an account is found again by its source number.
    ReadSourceRows(source, QStringLiteral("Select FDC,FAccountID,FDetailID,FNumber,FName From t_Account Order By FNumber"),
                   {}, rows, &passedOver);
    QHash<qint64, K3Account> accounts;
    QStringList accountCodes;
    for (const QVariantList& row : std::as_const(rows)) {
        CQoPrj account;
        const QString code = k3Code(row.value(3));
        account.SetCode(code);
        account.SetName(k3Text(row.value(4)));
        account.GetStr(CQoPrj::ColNote) = QString::number(k3Id(row.value(1)));
        account.SetInt(CQoPrj::ColDirection, int(k3Id(row.value(0))));
        const qint64 detail = k3Id(row.value(2));
        const K3DetailCodes* codes = detail > 0 ? details.Find(detail) : nullptr;
        if (codes) {
            for (int g = 0; g < kQoAuxGroups; ++g)
                account.SetAuxiliaryMode(g, codes->at(g).isEmpty() ? 0 : 1);
        }
        if (CQordsSql::Insert(account, target, QoAccountLedger) != 1) {
            NoteFailedStatement(target, QStringLiteral("科目%1").arg(code), passedOver);
            continue;
        }
        accounts.insert(k3Id(row.value(1)), K3Account{code, account.CountAuxiliaryGroups() > 0});
        accountCodes << code;
    }
    if (CQoPrj().RebuildParentCodes(target, QoAccountLedger) == 0)
        NoteFailedStatement(target, QStringLiteral("科目的上级代码"), passedOver);
    if (FindStandardAccounts(target, false) == 0)
        NoteFailedStatement(target, QStringLiteral("一级科目的类别"), passedOver);

    // 5, 6: the openings of period 1, quantities first.
    QHash<QString, double> quantities;
    const QString opening = QStringLiteral("Select FAccountID,FDetailID,sum(%1) From %2 Where FYear=? And FPeriod=1%3"
                                           " Group By FAccountID,FDetailID");
    ReadSourceRows(source, opening.arg(QStringLiteral("FBeginQty"), QStringLiteral("t_QuantityBalance"), QString()),
                   {year}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const double quantity = SourceNumber(row.value(2));
        const QString key = QStringLiteral("%1\t%2").arg(k3Id(row.value(0))).arg(k3Id(row.value(1)));
        if (std::fabs(quantity) > 0.001 && !quantities.contains(key))
            quantities.insert(key, quantity);
    }
    ReadSourceRows(source,
                   opening.arg(QStringLiteral("FBeginBalance"), QStringLiteral("t_Balance"),
                               QStringLiteral(" And FCurrencyID=0")),
                   {year}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const qint64 accountId = k3Id(row.value(0));
        const qint64 detail = k3Id(row.value(1));
        const double amount = SourceNumber(row.value(2));
        const double quantity = quantities.value(QStringLiteral("%1\t%2").arg(accountId).arg(detail));
        if (!IsOpeningWorthWriting(amount, quantity, 0))
            continue;
        const QString shown = QStringLiteral("年初余额 科目号%1 明细%2 %3").arg(accountId).arg(detail).arg(amount, 0, 'f', 2);
        const auto account = accounts.constFind(accountId);
        if (account == accounts.cend()) {
            passedOver << shown + QStringLiteral("：科目不存在，未转换");
            continue;
        }
        if (account->grouped && detail == 0) {
            passedOver << shown + QStringLiteral("：科目%1有辅助核算而余额没有明细，未转换").arg(account->code);
            continue;
        }
        if (!account->grouped && detail != 0) {
            passedOver << shown + QStringLiteral("：科目%1没有辅助核算而余额有明细，未转换").arg(account->code);
            continue;
        }
        if (!IsLeafCode(account->code, accountCodes)) {
            passedOver << shown + QStringLiteral("：科目%1有下级科目，未转换").arg(account->code);
            continue;
        }
        QStringList items(kQoAuxGroups);
        if (detail != 0) {
            const K3DetailCodes* codes = details.Find(detail);
            if (codes) {
                for (int g = 0; g < kQoAuxGroups; ++g)
                    items[g] = codes->at(g).trimmed();
            } else {
                // No item can be named: the balance stays with the account alone.
                passedOver << shown + QStringLiteral("：明细号不在明细表中，已转换为科目%1的余额，未带辅助项目").arg(account->code);
            }
        }
        if (InsertOpeningRow(target, 1, year, account->code, 1, items, amount, quantity, 0) < 0)
            NoteFailedStatement(target, shown, passedOver);
    }

    // 7: the voucher groups as classes.
    ReadSourceRows(source, QStringLiteral("Select Distinct FGroupID,FName From t_VoucherGroup"), {}, rows, &passedOver);
    QHash<qint64, QString> groupLetters;
    QStringList letters;
    QStringList groupNames;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString name = k3Text(row.value(1));
        groupLetters.insert(k3Id(row.value(0)), name.toUpper());
        letters << name;
        groupNames << name;
    }
    if (!WriteVoucherClasses(target, letters, groupNames))
        NoteFailedStatement(target, QStringLiteral("凭证类别"), passedOver);

    // 8: the vouchers of group 1, every header read before any is written so that a number
    // that must change takes one no other voucher of its month and class claims.
    const bool hasGroup =
        source->GetColumnInfo(QStringLiteral("t_Voucher"), QStringLiteral("FGroupID"), nullptr, nullptr, nullptr);
    const bool hasRelax =
        source->GetColumnInfo(QStringLiteral("t_Voucher"), QStringLiteral("FRelaxVoucherID"), nullptr, nullptr, nullptr);
    // Without a group column every voucher counts as one of group 1.
    QList<QVariantList> headers;
    ReadSourceRows(source,
                   QStringLiteral("Select FPeriod,") + (hasGroup ? QStringLiteral("FGroupID") : QStringLiteral("1")) +
                       QStringLiteral(",FNumber,FPreparerID,FPosterID,FCashierID,FAttachments,FVoucherID,"
                                      "CONVERT(varchar(100), FDate, 112),FExplanation") +
                       (hasRelax ? QStringLiteral(",FRelaxVoucherID") : QStringLiteral(",0")) +
                       QStringLiteral(" From t_Voucher Where FYear=? And FPeriod>=1 And FPeriod<=12") +
                       (hasGroup ? QStringLiteral(" And FGroupID=1") : QString()) +
                       QStringLiteral(" Order By FPeriod,FNumber,FVoucherID"),
                   {year}, headers, &passedOver);
    CCwChgVoucherNumbers numbers;
    for (const QVariantList& h : std::as_const(headers)) {
        const auto letter = groupLetters.constFind(k3Id(h.value(1)));
        if (letter != groupLetters.cend())
            numbers.Claim(QString::number(year * 100 + int(k3Id(h.value(0)))), *letter, k3Id(h.value(2)));
    }
    for (const QVariantList& h : std::as_const(headers)) {
        const QString month = QString::number(year * 100 + int(k3Id(h.value(0))));
        const qint64 number = k3Id(h.value(2));
        const auto letter = groupLetters.constFind(k3Id(h.value(1)));
        const QString shown = QStringLiteral("凭证 %1 第%2号").arg(month).arg(number);
        if (letter == groupLetters.cend()) {
            passedOver << shown + QStringLiteral("：凭证字%1不存在，未转换").arg(k3Id(h.value(1)));
            continue;
        }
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
        if (ReadSourceRows(source, linesSql, bound, lineRows, &passedOver) < 0)
            continue;
        const QString sequence = numbers.Take(month, *letter, number, passedOver);
        if (sequence.isEmpty())
            continue;
        CCwBill header;
        QString date = h.value(8).toString();
        for (const QChar c : {u' ', u'\n', u'\t', u'\r'})
            date.remove(c);
        header.GetStr(CCwBill::ColDate) = date.replace(u'/', u'0').left(8);
        header.GetStr(CCwBill::ColMonth) = month;
        header.SetVoucherNumber(*letter, sequence);
        header.GetStr(CCwBill::ColMaker) = operatorOfUser.value(QString::number(k3Id(h.value(3))));
        header.GetStr(CCwBill::ColReviewer) = operatorOfUser.value(QString::number(k3Id(h.value(4))));
        header.GetStr(CCwBill::ColCashier) = operatorOfUser.value(QString::number(k3Id(h.value(5))));
        header.SetInt(CCwBill::ColAttachments, int(k3Id(h.value(6))));
        const QString headerSummary = k3Text(h.value(9));
        QString summary;
        QList<CQords> lines;
        for (const QVariantList& l : std::as_const(lineRows)) {
            const auto account = accounts.constFind(k3Id(l.value(0)));
            if (account == accounts.cend()) {
                passedOver << QStringLiteral("%1%2 %3：分录的科目号%4不存在，未转换")
                                  .arg(month, *letter, sequence)
                                  .arg(k3Id(l.value(0)));
                continue;
            }
            CCwBill line(header);
            const QString lineSummary = k3Text(l.value(7));
            line.GetStr(CCwBill::ColSummary) = lineSummary.isEmpty() ? headerSummary : lineSummary;
            if (summary.isEmpty())
                summary = line.GetStr(CCwBill::ColSummary);
            line.SetInt(CCwBill::ColDirection, k3Id(l.value(2)) == 0 ? 1 : -1);
            line.GetDouble(CCwBill::ColQuantity) = SourceNumber(l.value(4));
            line.GetDouble(CCwBill::ColForeign) = SourceNumber(l.value(5));
            line.GetDouble(CCwBill::ColAmount) = SourceNumber(l.value(6));
            line.GetStr(CCwBill::ColAccount) = account->code;
            for (int g = 0; g < kQoAuxGroups; ++g)
                line.GetStr(CCwBill::ColAux0 + g).clear();
            const qint64 detail = k3Id(l.value(3));
            const K3DetailCodes* codes = account->grouped && detail != 0 ? details.Find(detail) : nullptr;
            if (codes) {
                for (int g = 0; g < kQoAuxGroups; ++g)
                    line.GetStr(CCwBill::ColAux0 + g) = codes->at(g).trimmed();
            }
            lines << line;
        }
        if (lines.isEmpty()) {
            passedOver << QStringLiteral("%1%2 %3：没有分录，未转换").arg(month, *letter, sequence);
            continue;
        }
        header.GetStr(CCwBill::ColSummary) = summary;
        WriteConvertedVoucher(target, header, lines, true, passedOver);
    }

    // 10: the cashier's accounts with the parents their points name.
    ReadSourceRows(source, QStringLiteral("Select FID,FIsCash,FKmID,FKmdm,FKmmc From cn_account Order By FKmdm"), {}, rows,
                   &passedOver);
    QHash<qint64, QString> cashierOf;
    QSet<QString> cashierCodes;
    for (const QVariantList& row : std::as_const(rows)) {
        CQoPrj account;
        const QString code = k3Code(row.value(3));
        account.SetCode(code);
        account.SetName(k3Text(row.value(4)));
        account.GetStr(CQoPrj::ColNote) = QString::number(k3Id(row.value(0)));
        account.SetInt(CQoPrj::ColDirection, 1);
        account.SetAttribute(1, k3Id(row.value(1)) != 0 ? 0 : 1);
        // The linked account's number as the source writes it, points and all.
        QList<QVariantList> linked;
        ReadSourceRows(source, QStringLiteral("Select max(FNumber) From t_Account Where FAccountID=?"),
                       {k3Id(row.value(2))}, linked, &passedOver);
        account.GetStr(CQoPrj::ColTel) = linked.isEmpty() ? QString() : k3Text(linked.first().value(0));
        if (cashierCodes.contains(code) || CQordsSql::Insert(account, target, QoAccountCashier) != 1) {
            NoteFailedStatement(target, QStringLiteral("出纳科目%1").arg(code), passedOver);
            continue;
        }
        cashierCodes.insert(code);
        cashierOf.insert(k3Id(row.value(0)), code);
        QString path = k3Text(row.value(3));
        for (;;) {
            const int cut = int(path.lastIndexOf(u'.'));
            if (cut < 0)
                break;
            path = path.left(cut).trimmed();
            const QString parentCode = QString(path).remove(u'.');
            if (parentCode.isEmpty() || cashierCodes.contains(parentCode))
                break;
            CQoPrj parent(account);
            parent.SetCode(parentCode);
            parent.GetStr(CQoPrj::ColNote).clear();
            parent.GetStr(CQoPrj::ColTel).clear();
            parent.SetName(account.GetAttributeName(QoAccountCashier, 1));
            if (CQordsSql::Insert(parent, target, QoAccountCashier) != 1) {
                NoteFailedStatement(target, QStringLiteral("出纳科目%1").arg(parentCode), passedOver);
                break;
            }
            cashierCodes.insert(parentCode);
        }
    }
    if (CQoPrj().RebuildParentCodes(target, QoAccountCashier) == 0)
        NoteFailedStatement(target, QStringLiteral("出纳科目的上级代码"), passedOver);

    // 11: the cashier's openings, then the cash and the bank journal.
    ReadSourceRows(source, QStringLiteral("Select FKmID,FYe,FYeB From cn_lcye Where FType=2 And FYear=?"), {year}, rows,
                   &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const double amount = SourceNumber(row.value(1));
        if (std::fabs(amount) < 0.001)
            continue;
        const auto code = cashierOf.constFind(k3Id(row.value(0)));
        if (code == cashierOf.cend()) {
            passedOver << QStringLiteral("出纳年初余额 账户号%1 %2：账户不存在，未转换")
                              .arg(k3Id(row.value(0)))
                              .arg(amount, 0, 'f', 2);
            continue;
        }
        if (InsertOpeningRow(target, 2, year, *code, 1, QStringList(), amount, 0, 0) < 0)
            NoteFailedStatement(target, QStringLiteral("出纳年初余额 %1").arg(*code), passedOver);
    }
    for (const char* book : {"xj", "yh"}) {
        ReadSourceRows(source,
                       QStringLiteral("Select FKmID,FYear,FPeriod,FDebit,FDebitB,FCredit,FCreditB,"
                                      "CONVERT(varchar(100), FDate, 112),FExp,FLyr From cn_%1rjz Where FYear=?")
                           .arg(QString::fromLatin1(book)),
                       {year}, rows, &passedOver);
        int counter = 0;
        for (const QVariantList& row : std::as_const(rows)) {
            QString date = row.value(7).toString();
            for (const QChar c : {u' ', u'\n', u'\t', u'\r'})
                date.remove(c);
            const QString month = QString::number(year * 100 + int(k3Id(row.value(2))));
            const double debit = SourceNumber(row.value(3));
            const bool isDebit = std::fabs(debit) >= 0.001;
            const double amount = isDebit ? debit : SourceNumber(row.value(5));
            const QString shown = QStringLiteral("出纳日记账 %1 %2 %3").arg(month, date).arg(amount, 0, 'f', 2);
            if (!date.startsWith(month)) {
                passedOver << shown + QStringLiteral("：日期不在该期间，未转换");
                continue;
            }
            const auto code = cashierOf.constFind(k3Id(row.value(0)));
            if (code == cashierOf.cend()) {
                passedOver << shown + QStringLiteral("：账户号%1不存在，未转换").arg(k3Id(row.value(0)));
                continue;
            }
            CCwBill line;
            line.GetStr(CCwBill::ColDate) = date;
            line.GetStr(CCwBill::ColMonth) = month;
            line.GetStr(CCwBill::ColSummary) = k3Text(row.value(8));
            const QString handler = operatorOfName.value(k3Text(row.value(9)));
            SetRecordOperators(handler.isEmpty() ? kOprAdministrator : handler, line);
            line.SetInt(CCwBill::ColDirection, isDebit ? 1 : -1);
            line.GetDouble(CCwBill::ColAmount) = amount;
            line.GetStr(CCwBill::ColAccount) = *code;
            line.SetInt(CCwBill::ColReconcile, 3);
            line.SetInt(CCwBill::ColLine, ++counter);
            line.SetInt(CCwBill::ColBalance, 1);
            line.SetInt(CCwBill::ColInternal, 0);
            if (CQordsSql::Insert(line, target, 2) != 1)
                NoteFailedStatement(target, shown, passedOver);
        }
    }
    return true;
}
