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

#include <cmath>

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

// The sums ReadAccountClassSums reads per voucher, made from lines already read: grouped by
// their unit, month, number and account as stored, the keys trimmed afterwards.
int sumAccountsPerVoucher(CQodbs* db, const QList<CQords>& lines, QList<CQords>& out)
{
    out.clear();
    QHash<QString, qsizetype> rowOf;
    for (const CQords& line : lines) {
        const QString key = line.GetUnit() + u'\x1f' + line.GetStr(CCwBill::ColMonth) + u'\x1f'
            + line.GetStr(CCwBill::ColNumber) + u'\x1f' + line.GetStr(CCwBill::ColAccount);
        const auto at = rowOf.constFind(key);
        const double amount = line.GetLong(CCwBill::ColDirection) * line.GetDouble(CCwBill::ColAmount);
        if (at != rowOf.cend()) {
            out[*at].GetDouble(CCwBill::ColAmount) += amount;
            continue;
        }
        CCwBill sum;
        sum.SetUnit(line.GetUnit().trimmed());
        sum.GetStr(CCwBill::ColMonth) = line.GetStr(CCwBill::ColMonth).trimmed();
        sum.GetStr(CCwBill::ColNumber) = line.GetStr(CCwBill::ColNumber).trimmed();
        sum.GetStr(CCwBill::ColAccount) = line.GetStr(CCwBill::ColAccount).trimmed();
        sum.GetDouble(CCwBill::ColAmount) = amount;
        rowOf.insert(key, out.size());
        out << sum;
    }
    return FillLineAccountClasses(db, 1, out) < 0 ? -1 : int(out.size());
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
    QList<CQords> sums;
    if (sumAccountsPerVoucher(db, all, sums) < 0)
        return -1;
    QList<CQords> vouchers;
    differenceVouchersOfSums(db, sums, vouchers);
    const auto keyOf = [oneUnit](const CQords& row) {
        return row.GetStr(CCwBill::ColMonth).trimmed() + u'\t' + row.GetStr(CCwBill::ColNumber).trimmed()
            + (oneUnit ? u'\t' + row.GetUnit().trimmed() : QString());
    };
    QHash<QString, QList<CQords>> linesOf;
    for (const CQords& line : std::as_const(all))
        linesOf[keyOf(line)] << line;
    for (const CQords& row : std::as_const(vouchers)) {
        QList<CQords> lines = linesOf.value(keyOf(row));
        ExpandMainLines(lines);
        QList<CQords> records;
        QString err;
        if (BuildDifferencesByUnit(lines, entries, cashList, otherItem, oneUnit, records, err) < 0) {
            CCwBill key(row);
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
