#include "cashflow/CashFlowGeneration.h"

#include "accounts/AccountingParameters.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/CashFlowLinks.h"
#include "codetables/CQodw.h"
#include "controls/app/BusyHook.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/QoQuestion.h"
#include "ledger/CCwBill.h"

#include <QHash>

#include <cmath>

// ---------------------------------------------------------------------------------------------
// Links and items

int LoadCashFlowLinks(CQodbs* db, CQoCashFlowLinks& links)
{
    links = {};
    QList<CQords> stored;
    if (BuildCashFlowLinkWhere(db, stored) < 0)
        return -1;
    for (const CQords& row : std::as_const(stored)) {
        const CCashFlowPrg link(row);
        const QString linkClass = link.GetStr(CCashFlowPrg::ColClass).trimmed();
        CQoCashFlowLink loaded{MakeBillFromCashFlowLink(link), link.GetStr(CCashFlowPrg::ColItem).trimmed(),
                               link.GetLong(CCashFlowPrg::ColHide)};
        if (linkClass == QLatin1String("0"))
            links.cash << loaded;
        else if (linkClass == QLatin1String("1"))
            links.items << loaded;
    }
    if (links.cash.isEmpty()) {
        db->SetErrorText(QStringLiteral("没有设置现金和现金等价物对应的会计科目！"));
        return 0;
    }
    if (links.items.isEmpty()) {
        db->SetErrorText(QStringLiteral("没有设置现金流量项目对应的会计科目！"));
        return 0;
    }
    return 1;
}

namespace {

const CQoCashFlowLink* matchLink(const CCwBill& line, const QList<CQoCashFlowLink>& links, bool itemLinks)
{
    const int f = line.GetLong(CCwBill::ColDirection);
    const CQoCashFlowLink* taken = nullptr;
    for (const CQoCashFlowLink& link : links) {
        if (itemLinks && link.pattern.GetLong(CCwBill::ColDirection) != f)
            continue;
        if (!line.MatchesAccount(link.pattern))
            continue;
        if (!taken || CCwBill(link.pattern).MatchesAccount(taken->pattern))
            taken = &link;
    }
    return taken;
}

} // namespace

const CQoCashFlowLink* MatchCashFlowLink(const CQords& lineRecord, const QList<CQoCashFlowLink>& links, bool itemLinks)
{
    return matchLink(CCwBill(lineRecord), links, itemLinks);
}

int CountCashFlowItems(CQodbs* db)
{
    QStringList cols[2];
    const QString sql = QStringLiteral("Select Count(*),sum(case when NA Like '\a*\b经营活动\a*\b' then 1 else 0 end) From ")
        + CCashFlow::GetTableName(QoCashFlowItems);
    if (db->QueryColumns(sql, cols, 2) < 0)
        return -1;
    if (cols[0].isEmpty() || cols[0].first().toDouble() < 0.5)
        return 0;
    return cols[1].first().toDouble() >= 0.5 ? 1 : 3;
}

CQords SumLedgerRows(const QList<CQords>& rows)
{
    CCwBill sum;
    sum.GetLong(CCwBill::ColDirection) = 1;
    for (const CQords& row : rows)
        sum.AccumulateAmounts(row);
    return sum;
}

// ---------------------------------------------------------------------------------------------
// Building

namespace {

double signedAmount(const CQords& row)
{
    return row.GetLong(CCwBill::ColDirection) * row.GetDouble(CCwBill::ColAmount);
}

// A voucher without cash movement whose fiscal revenue is paid directly by the treasury: the
// direct payments stay, and of the other records only the outflows they paid, up to their
// amount, the last one cut to the rest.
void applyDirectPayment(QList<CQords>& records, QList<int>& hides)
{
    double paid = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (hides.at(i))
            paid += signedAmount(records.at(i));
    }
    double matched = 0;
    for (qsizetype i = 0; i < records.size();) {
        if (hides.at(i)) {
            ++i;
            continue;
        }
        CQords& record = records[i];
        const double amount = signedAmount(record);
        bool keep = false;
        if (std::fabs(paid - matched) >= .001 && amount * paid <= -0.001) {
            const double next = matched - amount;
            if ((paid - next) * (paid - matched) > 1e-5) {
                matched = next;
            } else {
                record.GetDouble(CCwBill::ColAmount) = -record.GetLong(CCwBill::ColDirection) * (paid - matched);
                matched = paid;
            }
            keep = true;
        }
        if (keep) {
            ++i;
        } else {
            records.removeAt(i);
            hides.removeAt(i);
        }
    }
}

QString unmappedLineText(const CCwBill& line)
{
    return QStringLiteral("凭证中的科目：%1").arg(line.AccountKey())
        + QStringLiteral("的%1方\n").arg(line.GetLong(CCwBill::ColDirection) == 1 ? QStringLiteral("借") : QStringLiteral("贷"))
        + QStringLiteral("没有被设置成现金流量项目，") + QStringLiteral("或者此科目不能在收款、付款凭证中使用。");
}

} // namespace

int BuildGroupCashFlow(bool administrative, bool carryForward, const CQoCashFlowLinks& links,
                       const QList<CQords>& lines, QList<CQords>& records, double& netCash, QString& error)
{
    records.clear();
    error.clear();
    netCash = 0;
    if (std::fabs(SumLedgerRows(lines).GetDouble(CCwBill::ColAmount)) > .001) {
        error = QStringLiteral("凭证借、贷不平");
        return 0;
    }
    int cashLines = 0;
    int directLines = 0;
    int unmapped = 0;
    QList<int> hides;
    // One line object for all the lines: each takes the next line's values, shared, not copied.
    CCwBill line;
    for (const CQords& row : lines) {
        // The budget half of a parallel voucher moves no cash of its own.
        if (row.GetLong(CCwBill::ColClass) >= 7)
            continue;
        line.Copy(row);
        if (matchLink(line, links.cash, false)) {
            ++cashLines;
            netCash += signedAmount(line);
        } else if (const CQoCashFlowLink* link = matchLink(line, links.items, true)) {
            if (link->hide)
                ++directLines;
            CQords record(row);
            record.GetStr(CCwBill::ColAccount) = link->item;
            for (int i = 0; i < 15; ++i)
                record.GetStr(CCwBill::ColAux0 + i).clear();
            record.GetLong(CCwBill::ColDirection) = -line.GetLong(CCwBill::ColDirection);
            records << record;
            hides << link->hide;
        } else if (unmapped++ == 0) {
            error = unmappedLineText(line);
        }
    }
    if (cashLines > 0) {
        if (unmapped == 0)
            return 1;
        records.clear();
        return 0;
    }
    error.clear();
    if (administrative && !carryForward && directLines > 0)
        applyDirectPayment(records, hides);
    else
        records.clear();
    return 1;
}

int BuildCashFlowByUnit(bool administrative, CQodbs* db, bool carryForward, const CQoCashFlowLinks& links,
                        const QList<CQords>& lines, QList<CQords>& records, double& netCash, QString& error)
{
    if (GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0 || lines.isEmpty())
        return BuildGroupCashFlow(administrative, carryForward, links, lines, records, netCash, error);
    QList<QList<CQords>> groups;
    GroupLinesByUnit(lines, groups);
    records.clear();
    netCash = 0;
    for (const QList<CQords>& group : std::as_const(groups)) {
        QList<CQords> built;
        double cash = 0;
        if (!BuildGroupCashFlow(administrative, carryForward, links, group, built, cash, error)) {
            const QString code = group.first().GetUnit();
            CQodw unit;
            const QString label =
                GetUnitIn(code, unit, db) ? unit.ExpandKeyTemplate(QStringLiteral("KNO(NA)")) : code;
            error = label + QStringLiteral("：\n") + error;
            records.clear();
            return 0;
        }
        records += built;
        netCash += cash;
    }
    return 1;
}

int BuildVoucherCashFlow(CQodbs* db, bool acceptNoCash, bool carryForward, QList<CQords>& lines, double* netCash)
{
    QList<CQords> voucher = lines;
    lines.clear();
    if (netCash)
        *netCash = 0;
    const QString before = db->GetLastError();
    CQoCashFlowLinks links;
    const int loaded = LoadCashFlowLinks(db, links);
    if (loaded < 0)
        return 0;
    if (loaded == 0) {
        // Links not set up yet: a voucher is saved without records, and the save reads no
        // refusal of ours.
        if (acceptNoCash)
            db->SetErrorText(before);
        return acceptNoCash ? 1 : 0;
    }
    ExpandMainLines(voucher);
    const int style = CountCashFlowItems(db);
    if (style < 0)
        return 0;
    QList<CQords> records;
    double cash = 0;
    QString error;
    if (!BuildCashFlowByUnit(style != 1, db, carryForward, links, voucher, records, cash, error)) {
        db->SetErrorText(error);
        return 0;
    }
    if (!acceptNoCash && records.isEmpty()) {
        db->SetErrorText(QStringLiteral("此凭证不是收、付款凭证！"));
        return 0;
    }
    lines = records;
    if (netCash)
        *netCash = cash;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Ranges of vouchers

namespace {

// The operator's consent to replace the records of the range.
constexpr int kConsentRegenerate = 1;

QString regenerationWords(CQodbs* db, const CQoVoucherRange& range)
{
    return QStringLiteral("为") + DescribeVoucherRange(db, range) + QStringLiteral("重新生成现金流量表。");
}

// The failed vouchers, three to a line: "\n" before the first of each three, a tab between.
void listFailedVoucher(QString& list, int index, const CQords& header)
{
    list += index % 3 == 0 ? u'\n' : u'\t';
    const QString unit = header.GetUnit();
    if (!unit.isEmpty())
        list += u'(' + unit + u')';
    list += header.GetStr(CCwBill::ColMonth) + u'_' + header.GetStr(CCwBill::ColNumber);
}

// The work inside the transaction: 1 done, 0 on a database failure (the reason in the
// connection). failed receives the list of vouchers without records.
int regenerate(CQodbs* db, const CQoVoucherRange& range, int& vouchers, QString& failed)
{
    CQoCashFlowLinks links;
    if (LoadCashFlowLinks(db, links) <= 0)
        return 0;
    const int style = CountCashFlowItems(db);
    if (style < 0)
        return 0;
    const QString where = QStringLiteral("Where ") + BuildVoucherRangeCondition(range);
    CCwBill reader;
    QList<CQords> headers;
    if (reader.SelectDirectory(db, 1, where, QStringLiteral("Order By HDO,TT,CER"), headers) < 0)
        return 0;
    if (CQordsSql::Delete(reader, db, QoLedgerCashFlow, where) < 0)
        return 0;
    // The lines of the whole range in one read, with their account classes, gathered by voucher:
    // the lines of a voucher share its month, its number and, where each voucher keeps one, its
    // unit.
    QList<CQords> all;
    if (reader.SelectBookRecords(db, 1, 0, where, QStringLiteral("Order By TT,CER,RN"), all) < 0
        || FillLineAccountClasses(db, 1, all) < 0)
        return 0;
    const bool byUnit = GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0;
    const auto voucherKey = [byUnit](const CQords& row) {
        return (byUnit ? row.GetUnit() : QString()) + u'\x1f' + row.GetStr(CCwBill::ColMonth) + u'\x1f'
            + row.GetStr(CCwBill::ColNumber);
    };
    const auto sameVoucher = [byUnit](const CQords& a, const CQords& b) {
        return (!byUnit || a.GetUnit() == b.GetUnit()) && a.GetStr(CCwBill::ColMonth) == b.GetStr(CCwBill::ColMonth)
            && a.GetStr(CCwBill::ColNumber) == b.GetStr(CCwBill::ColNumber);
    };
    QHash<QString, QList<CQords>> linesOf;
    // A voucher's lines come one after another: only a change of voucher is looked up.
    QList<CQords>* current = nullptr;
    const CQords* previous = nullptr;
    for (const CQords& row : std::as_const(all)) {
        if (!previous || !sameVoucher(*previous, row))
            current = &linesOf[voucherKey(row)];
        *current << row;
        previous = &row;
    }
    vouchers = int(headers.size());
    int failures = 0;
    // The records of every voucher go in together: a statement per voucher would make the
    // regeneration of a year as many round trips to a server as it has vouchers.
    QList<CQords> rows;
    for (const CQords& header : std::as_const(headers)) {
        CCwBill voucher(header);
        QList<CQords> lines = linesOf.value(voucherKey(voucher));
        if (lines.isEmpty())
            continue;
        ExpandMainLines(lines);
        QList<CQords> records;
        double cash = 0;
        QString error;
        if (!BuildCashFlowByUnit(style != 1, db, voucher.GetStr(CCwBill::ColFlag).toInt() >= 1, links, lines, records,
                                 cash, error)) {
            if (headers.size() == 1)
                failed = error;
            else
                listFailedVoucher(failed, failures, voucher);
            ++failures;
            continue;
        }
        for (CQords& record : records)
            CopyLedgerFields(record, voucher, true, db);
        rows += voucher.VoucherLineRows(db, records);
    }
    if (CQordsSql::CopyRecordsIn(reader, db, QoLedgerCashFlow, rows) != 1)
        return 0;
    return QoListClassOf(CCashFlow()).WriteLog(db, QoCashFlowItems, u'W', regenerationWords(db, range)) ? 1 : 0;
}

} // namespace

int RegenerateCashFlowRecords(CQodbs* db, const CQoVoucherRange& range, CQoQuestion& question, QString* report)
{
    QString told;
    const auto tell = [&](int result) {
        if (report)
            *report = told;
        return result;
    };
    const auto refuse = [&] {
        told = db->GetLastError();
        if (told.isEmpty())
            told = QStringLiteral("有错误");
        return tell(0);
    };
    if (!HasUnitAccess(db, QString(), range.unit, false))
        return refuse();
    if (!range.unit.isEmpty() && GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) == 0) {
        db->SetErrorText(QStringLiteral("应该选择所有单位"));
        return refuse();
    }
    if (!question.IsGranted(kConsentRegenerate)) {
        question.Raise(regenerationWords(db, range) + QStringLiteral("重新生成时，将首先删除已有的指定范围内的现金流量表记录，")
                           + QStringLiteral("然后再从指定范围内的凭证中逐张生成现金流量表记录，继续吗？"),
                       kConsentRegenerate, QoMsgYesNoCancel);
        return tell(0);
    }
    int vouchers = 0;
    QString failed;
    {
        CQoBusy busy;
        // From the deletion to the log line one unit: a failure keeps the old records.
        CQoShowErrors quiet(db, false);
        CQoTransaction trans(db);
        if (!trans || !db->LockForTransaction(QStringLiteral("CWBOOKC")) || !regenerate(db, range, vouchers, failed)
            || !trans.Commit()) {
            const QString reason = db->GetLastError();
            trans.Rollback(false);
            db->SetErrorText(reason);
            return refuse();
        }
    }
    if (!failed.isEmpty()) {
        told = QStringLiteral("下列凭证无法生成现金流量表：%1").arg(failed);
        return tell(0);
    }
    told = vouchers > 0 ? QStringLiteral("一共为%1张凭证生成了现金流量表！").arg(vouchers)
                        : QStringLiteral("当前数据文件中没有记账凭证！");
    return tell(1);
}

int CollectVoucherCashFlowRecords(CQodbs* db, const QList<CQords>& headers, QList<CQords>& out)
{
    CQoBusy busy;
    CCwBill reader;
    for (const CQords& header : headers) {
        QList<CQords> rows;
        if (reader.SelectVoucherLines(db, 1, 1, header.GetUnit(), header.GetStr(CCwBill::ColMonth),
                                      header.GetStr(CCwBill::ColNumber), rows) < 0)
            return 0;
        out += rows;
    }
    return 1;
}

int CheckVoucherCashFlow(CQodbs* db, const QString& unit, const QString& month, const QString& number,
                         QList<CQords>& out)
{
    CCwBill header;
    QList<CQords> built;
    if (header.SelectVoucherLinesWithClass(db, unit, month, number, built) < 0)
        return 0;
    out.clear();
    if (header.SelectVoucherLines(db, 1, 1, unit, month, number, out) < 0)
        return 0;
    const QString kept = db->GetLastError();
    if (!BuildVoucherCashFlow(db, true, header.GetStr(CCwBill::ColFlag).toInt() > 0, built)) {
        db->SetErrorText(kept);
        return 1;
    }
    return SameVoucherLines(built, out) ? 1 : 2;
}
