#include "cashflow/DifferenceRegeneration.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CQoPrj.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/VoucherDifferences.h"
#include "cashflow/VoucherRange.h"
#include "codetables/CQodw.h"
#include "controls/dialogs/WaitWnd.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"
#include "ledger/CCwBill.h"

#include <QHash>

namespace {

const QString kDeleteAll = QStringLiteral("删除所有差异调节记录");

bool oneUnitPerVoucher(CQodbs* db)
{
    return GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0;
}

QString classSum(const char* a, const char* b)
{
    return QStringLiteral("sum(case when \aMid\b(B.LB,2,1) In ('%1','%2') then A.F*MY else 0 end)")
        .arg(QLatin1String(a), QLatin1String(b));
}

// Shows why the command stopped (or "有错误") and answers 0.
int stop(CQodbs* db)
{
    const QString reason = db->GetLastError();
    QoShowMessage(reason.isEmpty() ? QStringLiteral("有错误") : reason, QoMsgKind::Error);
    return 0;
}

} // namespace

int SelectDifferenceVouchers(CQodbs* db, QList<CQords>& out, const QString& where)
{
    out.clear();
    const QString book = CCwBill::GetBookTableName(false, 1, 0);
    QString sql = QStringLiteral("Select A.HDO,TT,CER From (Select * From %1 %2) As A Left Join %3 As B"
                                 " On (A.KNO=B.KNO And (B.HDO='' Or A.HDO=B.HDO))"
                                 " Group By A.HDO,TT,CER Having abs(%4-%5)>.001")
                      .arg(book, where, CQoPrj().GetTableName(QoAccountLedger), classSum("5", "6"), classSum("7", "8"));
    if (oneUnitPerVoucher(db))
        sql += QStringLiteral(" Order By A.HDO,TT,CER");
    else
        sql = QStringLiteral("Select '',TT,CER From (%1) As B Group By TT,CER Order By TT,CER").arg(sql);
    QStringList cols[3];
    const int n = db->QueryColumns(sql, cols, 3);
    if (n < 0)
        return -1;
    for (int r = 0; r < n; ++r) {
        CCwBill voucher;
        voucher.SetUnit(cols[0].at(r).trimmed());
        voucher.GetStr(CCwBill::ColMonth) = cols[1].at(r).trimmed();
        voucher.GetStr(CCwBill::ColNumber) = cols[2].at(r).trimmed();
        out << voucher;
    }
    return n;
}

int BuildRangeDifferences(CQodbs* db, const CQoVoucherRange& range, QList<CQords>& out)
{
    out.clear();
    const QString where = QStringLiteral("Where ") + BuildVoucherRangeCondition(range);
    QList<CQords> vouchers;
    if (SelectDifferenceVouchers(db, vouchers, where) < 0)
        return -1;
    QString cashList, otherItem;
    QList<CQords> entries;
    const int flags = LoadDifferenceSetup(db, cashList, otherItem, entries);
    if (!IsDifferenceSetupComplete(flags, otherItem, entries))
        return -1;
    const bool oneUnit = oneUnitPerVoucher(db);
    // The range holds whole vouchers: their lines are read in one go and told apart here,
    // rather than with a statement per voucher.
    CCwBill reader;
    QList<CQords> all;
    if (reader.SelectBookRecords(db, 1, 0, where, QStringLiteral("Order By TT,CER,RN"), all) < 0
        || FillLineAccountClasses(db, 1, all) < 0)
        return -1;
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

int RegenerateDifferenceRecords(CQodbs* db, const CQoVoucherRange& range)
{
    if (!CheckUnitAccess(QString(), true))
        return 0;
    if (!range.unit.isEmpty() && !oneUnitPerVoucher(db)) {
        db->SetErrorText(QStringLiteral("应该选择所有单位"));
        QoShowMessage(db->GetLastError(), QoMsgKind::Error);
        return 0;
    }
    const QString words =
        QStringLiteral("为") + DescribeVoucherRange(db, range) + QStringLiteral("重新生成预算结余到当期盈余差异调节记录。");
    if (QoAskQuestion(words + QStringLiteral("重新生成时，将首先删除已有的指定范围内的差异调节记录，")
                          + QStringLiteral("然后再从指定范围内的凭证中逐张生成差异调节记录，继续吗？"),
                      QoMsgYesNoCancel)
        != QoAnswerYes)
        return 0;
    bool done = false;
    {
        CQoWaitWnd busy;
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
            && CQordsSql::InsertRecordsTogether(book, db, QoLedgerDifference, records) == 1
            && QoListClassOf(CCashFlow()).WriteLog(db, QoDifferenceItems, u'W', words) && trans.Commit();
    }
    // Shown once the transaction has ended: nothing waits on the operator's answer.
    return done ? 1 : stop(db);
}

int DeleteAllDifferenceRecords(CQodbs* db)
{
    if (!CheckUnitAccess(QString(), true))
        return 0;
    if (QoAskQuestion(kDeleteAll + QStringLiteral("，继续吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return 0;
    bool done = false;
    {
        CQoWaitWnd busy;
        CQoShowErrors quiet(db, false);
        CQoTransaction trans(db);
        // Every row of the book, on purpose: the record layer refuses a deletion without condition.
        done = trans && db->Execute(QStringLiteral("Delete From ") + CCwBill::GetBookTableName(false, 1, 2))
            && QoListClassOf(CCashFlow()).WriteLog(db, QoDifferenceItems, u'W', kDeleteAll) && trans.Commit();
    }
    return done ? 1 : stop(db);
}
