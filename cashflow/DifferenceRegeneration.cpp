#include "cashflow/DifferenceRegeneration.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CQoPrj.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/VoucherDifferences.h"
#include "cashflow/VoucherRange.h"
#include "codetables/CQodw.h"
#include "controls/app/BusyHook.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/QoQuestion.h"
#include "ledger/CCwBill.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QString kDeleteAll = QStringLiteral("删除所有差异调节记录");

bool oneUnitPerVoucher(CQodbs* db)
{
    return GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0;
}

// The operator's consent to replace the records.
constexpr int kConsentReplace = 1;

// Why the operation stopped (or "有错误") for the operator, and 0.
int refuse(CQodbs* db, QString* report)
{
    if (report) {
        *report = db->GetLastError();
        if (report->isEmpty())
            *report = QStringLiteral("有错误");
    }
    return 0;
}

// Nothing for the operator to be told: the question waits, or the records were replaced.
int nothingToTell(QString* report, int result = 0)
{
    if (report)
        report->clear();
    return result;
}

} // namespace

int ReadAccountClassSums(CQodbs* db, const QString& where, bool perVoucher, QList<CQords>& out)
{
    out.clear();
    const QString keys = perVoucher ? QStringLiteral("HDO,TT,CER,KNO") : QStringLiteral("HDO,'','',KNO");
    const QString groups = perVoucher ? QStringLiteral("HDO,TT,CER,KNO") : QStringLiteral("HDO,KNO");
    QStringList cols[5];
    if (db->QueryColumns(QStringLiteral("Select %1,sum(F*MY) From %2 %3 Group By %4")
                             .arg(keys, CCwBill::GetBookTableName(false, 1, 0), where, groups),
                         cols, 5)
        < 0)
        return -1;
    for (int r = 0; r < cols[0].size(); ++r) {
        CCwBill line;
        line.SetUnit(cols[0].at(r).trimmed());
        line.GetStr(CCwBill::ColMonth) = cols[1].at(r).trimmed();
        line.GetStr(CCwBill::ColNumber) = cols[2].at(r).trimmed();
        line.GetStr(CCwBill::ColAccount) = cols[3].at(r).trimmed();
        line.GetDouble(CCwBill::ColAmount) = cols[4].at(r).toDouble();
        out << line;
    }
    return FillLineAccountClasses(db, 1, out) < 0 ? -1 : int(out.size());
}

double SurplusOfClasses(const QList<CQords>& sums, bool budget)
{
    double total = 0;
    for (const CQords& line : sums) {
        const int c = int(line.GetLong(CCwBill::ColClass));
        if (budget ? (c == 7 || c == 8) : (c == 5 || c == 6))
            total += line.GetDouble(CCwBill::ColAmount);
    }
    return total;
}

namespace {

// The vouchers of the sums (ReadAccountClassSums per voucher, classes filled) whose income and
// expense and budget income and expenditure do not net alike, in the order of their keys.
void differenceVouchersOfSums(CQodbs* db, const QList<CQords>& sums, QList<CQords>& out)
{
    // Each account's line counts once, with its unit's own account or else the public one.
    const bool oneUnit = oneUnitPerVoucher(db);
    QMap<QString, QList<CQords>> byVoucher;
    for (const CQords& line : sums)
        byVoucher[line.GetUnit() + u'\t' + line.GetStr(CCwBill::ColMonth) + u'\t' + line.GetStr(CCwBill::ColNumber)]
            << line;
    QMap<QString, CCwBill> found;
    for (const QList<CQords>& lines : std::as_const(byVoucher)) {
        if (std::fabs(SurplusOfClasses(lines, false) - SurplusOfClasses(lines, true)) <= .001)
            continue;
        CCwBill voucher;
        // Where a voucher may hold several units, it is listed once for all of them.
        voucher.SetUnit(oneUnit ? lines.first().GetUnit() : QString());
        voucher.GetStr(CCwBill::ColMonth) = lines.first().GetStr(CCwBill::ColMonth);
        voucher.GetStr(CCwBill::ColNumber) = lines.first().GetStr(CCwBill::ColNumber);
        found.insert(voucher.GetUnit() + u'\t' + voucher.GetStr(CCwBill::ColMonth) + u'\t'
                         + voucher.GetStr(CCwBill::ColNumber),
                     voucher);
    }
    out.clear();
    for (const CCwBill& voucher : std::as_const(found))
        out << voucher;
}

// One account's signed sum (Σ F × MY) within a unit's part of a voucher, as the grouped select
// of ReadAccountClassSums would give it: the lines of one sum share their unit, month, number
// and account as stored.
struct AccountSum {
    const CQords* first = nullptr;
    double amount = 0;
};

// A unit's part of a voucher, its keys trimmed as the sums are compared, with its account sums
// in the order its lines first name them.
struct VoucherPart {
    QString unit;
    QList<AccountSum> sums;
};

// The lines of a voucher as the records are built from them, and the parts they make.
struct RangeVoucher {
    QString month;
    QString number;
    QString unit;
    QList<CQords> lines;
    QList<VoucherPart> parts;
};

bool sameStoredKeys(const CQords& a, const CQords& b, bool withAccount)
{
    return a.GetUnit() == b.GetUnit() && a.GetStr(CCwBill::ColMonth) == b.GetStr(CCwBill::ColMonth)
        && a.GetStr(CCwBill::ColNumber) == b.GetStr(CCwBill::ColNumber)
        && (!withAccount || a.GetStr(CCwBill::ColAccount) == b.GetStr(CCwBill::ColAccount));
}

// The lines of the range (in their order) gathered by voucher, and per unit part and account
// their sums. A voucher is its month and number, and its unit where each voucher keeps one.
void gatherRangeVouchers(const QList<CQords>& lines, bool oneUnit, QList<RangeVoucher>& vouchers)
{
    vouchers.clear();
    QHash<QString, qsizetype> voucherOf;
    const CQords* previous = nullptr;
    qsizetype at = -1;
    for (const CQords& line : lines) {
        // The lines of a voucher come one after another; only a change of voucher is looked up.
        if (!previous || !sameStoredKeys(*previous, line, false)) {
            const QString month = line.GetStr(CCwBill::ColMonth).trimmed();
            const QString number = line.GetStr(CCwBill::ColNumber).trimmed();
            const QString unit = oneUnit ? line.GetUnit().trimmed() : QString();
            const QString key = month + u'\t' + number + u'\t' + unit;
            const auto found = voucherOf.constFind(key);
            if (found == voucherOf.cend()) {
                at = vouchers.size();
                voucherOf.insert(key, at);
                vouchers.append(RangeVoucher{month, number, unit, {}, {}});
            } else {
                at = *found;
            }
        }
        previous = &line;
        RangeVoucher& voucher = vouchers[at];
        voucher.lines << line;
        const QString unit = line.GetUnit().trimmed();
        qsizetype p = voucher.parts.size() - 1;
        while (p >= 0 && voucher.parts.at(p).unit != unit)
            --p;
        if (p < 0) {
            p = voucher.parts.size();
            voucher.parts.append(VoucherPart{unit, {}});
        }
        QList<AccountSum>& sums = voucher.parts[p].sums;
        const double amount = line.GetLong(CCwBill::ColDirection) * line.GetDouble(CCwBill::ColAmount);
        qsizetype s = 0;
        while (s < sums.size() && !sameStoredKeys(*sums.at(s).first, line, true))
            ++s;
        if (s < sums.size())
            sums[s].amount += amount;
        else
            sums.append(AccountSum{&line, amount});
    }
}

// The vouchers whose income and expense and budget income and expenditure do not net alike in
// one of their unit parts, in the order of their keys (unit, month, number) as the vouchers of
// differenceVouchersOfSums are listed. -1 when the accounts' classes cannot be read.
int differingRangeVouchers(CQodbs* db, const QList<RangeVoucher>& vouchers, QList<const RangeVoucher*>& out)
{
    out.clear();
    // Each sum takes the class of its trimmed unit and account, read once for every pair.
    QHash<QString, qsizetype> pairOf;
    QList<CQords> pairs;
    const auto pairKey = [](const QString& unit, const CQords& line) {
        return unit + u'\\' + line.GetStr(CCwBill::ColAccount).trimmed();
    };
    for (const RangeVoucher& voucher : vouchers) {
        for (const VoucherPart& part : voucher.parts) {
            for (const AccountSum& sum : part.sums) {
                const QString key = pairKey(part.unit, *sum.first);
                if (pairOf.contains(key))
                    continue;
                CCwBill pair;
                pair.SetUnit(part.unit);
                pair.GetStr(CCwBill::ColAccount) = sum.first->GetStr(CCwBill::ColAccount).trimmed();
                pairOf.insert(key, pairs.size());
                pairs << pair;
            }
        }
    }
    if (FillLineAccountClasses(db, 1, pairs) < 0)
        return -1;
    QList<std::pair<QString, const RangeVoucher*>> listed;
    for (const RangeVoucher& voucher : vouchers) {
        for (const VoucherPart& part : voucher.parts) {
            double income = 0;
            double budget = 0;
            for (const AccountSum& sum : part.sums) {
                const int c = int(pairs.at(pairOf.value(pairKey(part.unit, *sum.first))).GetLong(CCwBill::ColClass));
                if (c == 5 || c == 6)
                    income += sum.amount;
                else if (c == 7 || c == 8)
                    budget += sum.amount;
            }
            if (!(std::fabs(income - budget) <= .001)) {
                listed.append({voucher.unit + u'\t' + voucher.month + u'\t' + voucher.number, &voucher});
                break;
            }
        }
    }
    std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, voucher] : std::as_const(listed))
        out << voucher;
    return int(out.size());
}

} // namespace

int SelectDifferenceVouchers(CQodbs* db, QList<CQords>& out, const QString& where)
{
    out.clear();
    QList<CQords> sums;
    if (ReadAccountClassSums(db, where, true, sums) < 0)
        return -1;
    differenceVouchersOfSums(db, sums, out);
    return int(out.size());
}

int BuildRangeDifferences(CQodbs* db, const CQoVoucherRange& range, QList<CQords>& out)
{
    out.clear();
    const QString where = QStringLiteral("Where ") + BuildVoucherRangeCondition(range);
    QString cashList, otherItem;
    QList<CQords> entries;
    const int flags = LoadDifferenceSetup(db, cashList, otherItem, entries);
    if (!IsDifferenceSetupComplete(flags, otherItem, entries))
        return -1;
    const bool oneUnit = oneUnitPerVoucher(db);
    // The range holds whole vouchers: their lines are read in one go and told apart here,
    // rather than with a statement per voucher; the vouchers that need records are found
    // from the same lines rather than from a second pass of the server over the range.
    CCwBill reader;
    QList<CQords> all;
    if (reader.SelectBookRecords(db, 1, 0, where, QStringLiteral("Order By TT,CER,RN"), all) < 0
        || FillLineAccountClasses(db, 1, all) < 0)
        return -1;
    QList<RangeVoucher> gathered;
    gatherRangeVouchers(all, oneUnit, gathered);
    QList<const RangeVoucher*> vouchers;
    if (differingRangeVouchers(db, gathered, vouchers) < 0)
        return -1;
    for (const RangeVoucher* voucher : std::as_const(vouchers)) {
        QList<CQords> lines = voucher->lines;
        ExpandMainLines(lines);
        QList<CQords> records;
        QString err;
        if (BuildDifferencesByUnit(lines, entries, cashList, otherItem, oneUnit, records, err) < 0) {
            CCwBill key;
            key.SetUnit(voucher->unit);
            key.GetStr(CCwBill::ColMonth) = voucher->month;
            key.GetStr(CCwBill::ColNumber) = voucher->number;
            db->SetErrorText(key.FormatVoucherKey(db) + QStringLiteral("：") + err);
            return -1;
        }
        out += records;
    }
    for (int i = 0; i < out.size(); ++i)
        out[i].GetLong(CCwBill::ColLine) = i + 1;
    return int(vouchers.size());
}

int RegenerateDifferenceRecords(CQodbs* db, const CQoVoucherRange& range, CQoQuestion& question, QString* report)
{
    if (!HasUnitAccess(db, QString(), QString(), false))
        return refuse(db, report);
    if (!range.unit.isEmpty() && !oneUnitPerVoucher(db)) {
        db->SetErrorText(QStringLiteral("应该选择所有单位"));
        return refuse(db, report);
    }
    const QString words =
        QStringLiteral("为") + DescribeVoucherRange(db, range) + QStringLiteral("重新生成预算结余到当期盈余差异调节记录。");
    if (!question.IsGranted(kConsentReplace)) {
        question.Raise(words + QStringLiteral("重新生成时，将首先删除已有的指定范围内的差异调节记录，")
                           + QStringLiteral("然后再从指定范围内的凭证中逐张生成差异调节记录，继续吗？"),
                       kConsentReplace, QoMsgYesNoCancel);
        return nothingToTell(report);
    }
    bool done = false;
    {
        CQoBusy busy;
        CQoShowErrors quiet(db, false);
        // From the reading of the vouchers to the log line one unit: a voucher that cannot be
        // paired, or any failing statement, keeps the old records.
        CQoTransaction trans(db);
        QList<CQords> records;
        CCwBill book;
        done = trans && db->LockForTransaction(CCwBill::GetBookTableName(false, 1, 2))
            && BuildRangeDifferences(db, range, records) >= 0
            && CQordsSql::Delete(book, db, QoLedgerDifference,
                                 QStringLiteral("Where ") + BuildVoucherRangeCondition(range))
                >= 0
            && CQordsSql::CopyRecordsIn(book, db, QoLedgerDifference, records) == 1
            && QoListClassOf(CCashFlow()).WriteLog(db, QoDifferenceItems, u'W', words) && trans.Commit();
    }
    return done ? nothingToTell(report, 1) : refuse(db, report);
}

int DeleteAllDifferenceRecords(CQodbs* db, CQoQuestion& question, QString* report)
{
    if (!HasUnitAccess(db, QString(), QString(), false))
        return refuse(db, report);
    if (!question.IsGranted(kConsentReplace)) {
        question.Raise(kDeleteAll + QStringLiteral("，继续吗？"), kConsentReplace, QoMsgYesNoCancel);
        return nothingToTell(report);
    }
    bool done = false;
    {
        CQoBusy busy;
        CQoShowErrors quiet(db, false);
        CQoTransaction trans(db);
        // Every row of the book, on purpose: the record layer refuses a deletion without condition.
        done = trans && db->Execute(QStringLiteral("Delete From ") + CCwBill::GetBookTableName(false, 1, 2))
            && QoListClassOf(CCashFlow()).WriteLog(db, QoDifferenceItems, u'W', kDeleteAll) && trans.Commit();
    }
    return done ? nothingToTell(report, 1) : refuse(db, report);
}
