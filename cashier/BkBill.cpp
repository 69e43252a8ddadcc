/*
 * Checks, saves, reviews, deletes and filters allocation bills for one unit. A save runs its
 * checks first, and they also complete the bill's fields; then the bill rows, the cashier-book row
 * and the log line are written in one transaction. A failing step returns before the commit.
 * Single bills are found by unit, year and number, while their cashier-book rows are found by
 * month and number, so a change or deletion needs the bill as it was stored.
 */
#include "cashier/BkBill.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CQoPrj.h"
#include "cashier/YsBank.h"
#include "codetables/CQodw.h"
#include "codetables/CVrlMonth.h"
#include "codetables/PeriodChecks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"
#include "ledger/RegisterLines.h"
#include "shell/ModuleIds.h"
#include "shell/QoLog.h"

#include <cmath>

namespace {

// The operation log of allocation bills: the cashier's type, the allocation bill task.
constexpr int kBkLogType = 2;
constexpr int kBkLogTask = 25;

// Returns false so that a check can set the message and the control and leave in one statement.
bool refuseBill(CQodbs* db, QoBkSaveResult& result, int focus, const QString& message)
{
    db->SetErrorText(message);
    result.focus = focus;
    return false;
}

// The fund account of the side (0 payer MNO0, 1 payee MNO1) into account; false with the
// refusal when the bill names none or one the unit does not have.
bool loadSideAccount(CQodbs* db, const QString& unit, const CYsMoney& bill, int side, CYsBank& account,
                     QoBkSaveResult& result)
{
    // The word completes both refusal messages: 付 for the payer, 收 for the payee.
    const QString word = side == 0 ? QStringLiteral("付") : QStringLiteral("收");
    const int focus = side == 0 ? QoBkPayer : QoBkPayee;
    const QString code = bill.GetStr(side == 0 ? CYsMoney::ColOwnAccount : CYsMoney::ColPartyAccount);
    if (code.isEmpty())
        return refuseBill(db, result, focus, QStringLiteral("未选择有效的%1款账户！").arg(word));
    const int found = account.FindByUnitCode(db, 0, unit, code, 0);
    // A negative result is a failed lookup, not a missing account, so the connection's error text
    // is not replaced and no control is named.
    if (found < 0)
        return false;
    if (found == 0)
        return refuseBill(db, result, focus, QStringLiteral("%1款账户不存在！").arg(word));
    return true;
}

// The cashier-book row of the bill on the payer's cashier account, when it has one.
bool insertCashierRow(CQodbs* db, const QString& unit, const CYsMoney& bill, const CYsBank& payer, bool& written)
{
    // MakeCashierBookRow decides from the payer's cashier account whether a row is due. When none
    // is, the function succeeds with written false and inserts nothing.
    CCwBill row;
    written = bill.MakeCashierBookRow(unit, payer.GetStr(CYsBank::ColCashierAccount), row);
    if (!written)
        return true;
    // After every row entered before it, so a day's rows keep their entry order.
    int line = 0;
    return NextRegisterLine(db, line) && row.InsertRecord(db, QoLedgerBook2, line, 1, 0, 0) == 1;
}

// Finds the rows by the bill's month and number. After an edit these may have changed, so the
// caller must pass the stored bill, not the edited one.
bool deleteCashierRows(CQodbs* db, const QString& unit, const CYsMoney& bill)
{
    CCwBill scratch;
    return scratch.DeleteBillGeneratedRows(db, QoLedgerBook2, unit, bill.GetStr(CYsMoney::ColMonth), 0, 0,
                                           bill.GetStr(CYsMoney::ColNumber))
        != 0;
}

// Keeps only the year of the period: "202405" and "2024" both look for the number in 2024.
QoBillFilter allocationBillOfYear(const QString& unit, const QString& period, const QString& number)
{
    QoBillFilter f;
    f.unit = unit;
    f.exactUnit = true;
    f.kind = 0;
    f.period = period.left(4);
    f.number = number;
    return f;
}

// Checks 3 to 15 of the save: the bill is complete, its accounts fit, its keys are set.
bool checkBill(CQodbs* db, const QString& unit, CYsMoney& bill, const CYsMoney* loaded, bool review, CYsBank& payer,
               QoBkSaveResult& result)
{
    QString month, why;
    if (!CVrlMonth(db, QoModuleCashier).CheckDate(bill.GetStr(CYsMoney::ColDate), &month, &why))
        return refuseBill(db, result, QoBkYear, why);
    // The stored month is checked as well as the new date, because a change also alters the month
    // the bill was in.
    if (loaded && !CheckPeriodOpen(loaded->GetStr(CYsMoney::ColMonth), &why))
        return refuseBill(db, result, QoBkYear, why);
    bill.GetStr(CYsMoney::ColMonth) = month;

    // The reference makes trimming and padding change the bill itself. The width is the parameter
    // plus 3: with a setting of 2, "12" becomes "00012".
    QString& number = bill.GetStr(CYsMoney::ColNumber);
    number = number.trimmed();
    if (number.isEmpty())
        return refuseBill(db, result, QoBkNumber, QStringLiteral("未录单号！"));
    if (StrToInt(number) < 1)
        return refuseBill(db, result, QoBkNumber, QStringLiteral("单号应大于0！"));
    // A number longer than the configured length stays as typed.
    PadLeftWithZeros(number, GetAccountingParameterInt(QoModuleCashier, QoParamBillNumberLength, db) + 3, false);

    // The amount is a double, so anything closer to zero than 0.001 counts as not entered. A
    // negative amount such as -50 passes.
    if (std::fabs(bill.GetDouble(CYsMoney::ColAmount)) < 0.001)
        return refuseBill(db, result, QoBkAmount, QStringLiteral("未录入有效的金额！"));
    if (bill.GetStr(CYsMoney::ColSummary).trimmed().isEmpty())
        return refuseBill(db, result, QoBkPurpose, QStringLiteral("未指明款项用途！"));
    if (!CheckLeafUnit(unit, db))
        return false;
    // The caller's unit and kind 0 replace whatever the form left in these fields.
    bill.SetUnit(unit);
    bill.SetInt(CYsMoney::ColKind, 0);

    // A bill may be saved without counter account (its payee unit K2 alone is no account); one
    // that is given must be a usable account.
    const QString key = AllocationCounterKey(bill);
    if (!bill.GetStr(CYsMoney::ColAccount).trimmed().isEmpty()) {
        // The book kind typ names the chart: 1 the accounting accounts, 2 the cashier's.
        const int book = bill.GetInt(CYsMoney::ColAccountBook) == 2 ? QoAccountCashier : QoAccountLedger;
        CQoPrj account;
        if (!account.CheckAccountEntry(db, book, true, true, 0, key, unit))
            return refuseBill(db, result, QoBkCounterAccount, db->GetLastError());
        if (account.GetAttribute(0) != 0)
            return refuseBill(db, result, QoBkCounterAccount, QStringLiteral("会计科目已作它用！"));
    }

    CYsBank payee;
    if (!loadSideAccount(db, unit, bill, 0, payer, result) || !loadSideAccount(db, unit, bill, 1, payee, result))
        return false;
    // An account of type 2 must pay and must not receive, so a bill cannot move money between two
    // allocation accounts.
    if (payer.GetInt(CYsBank::ColType) != 2)
        return refuseBill(db, result, QoBkPayer, QStringLiteral("付款账户不是拨款账户！"));
    const int payeeType = payee.GetInt(CYsBank::ColType);
    if (payeeType == 2)
        return refuseBill(db, result, QoBkPayee, QStringLiteral("收款账户是拨款账户！"));
    // The payee unit of the bill is its code of group 2; a counterpart's own account must be
    // that unit's.
    const QString payeeUnit = bill.GetStr(CYsMoney::ColAux0 + 2);
    // A bill without a payee unit skips this test, and so does a payee account of a type other
    // than 0 or 1.
    if ((payeeType == 0 || payeeType == 1) && !payeeUnit.isEmpty()
        && payeeUnit != payee.GetStr(CYsBank::ColOwner).trimmed())
        return refuseBill(db, result, QoBkPayee, QStringLiteral("不是指定单位的收款账户！"));
    bill.SetInt(CYsMoney::ColSubKind, payee.GetInt(CYsBank::ColMethod));

    const QString me = GetCurrentOperatorCode();
    // Reviewing a bill that has no maker yet signs both fields with the current operator.
    if (!review || bill.GetStr(CYsMoney::ColMaker).trimmed().isEmpty())
        bill.GetStr(CYsMoney::ColMaker) = me;
    if (review)
        bill.GetStr(CYsMoney::ColReviewer) = me;
    return true;
}

} // namespace

// Account 501 with K0 "01" and K2 "300" gives "501\A01\C300"; empty groups are left out. Without
// an account the key can still be non-empty, as in "\C300", so a caller that needs an account must
// test that field itself.
QString AllocationCounterKey(const CYsMoney& bill)
{
    QString key = bill.GetStr(CYsMoney::ColAccount).trimmed();
    for (int i = 0; i < 15; ++i) {
        const QString code = bill.GetStr(CYsMoney::ColAux0 + i).trimmed();
        if (!code.isEmpty())
            key += u'\\' + QChar(u'A' + i) + code;
    }
    return key;
}

// The first row by RN supplies the fields and the others add only their amounts: rows of 100 and
// 250 load as one bill of 350. When no row is found or the query fails, bill is left untouched.
int LoadAllocationBill(CQodbs* db, const QString& unit, const QString& period, const QString& number, CYsMoney& bill)
{
    QList<CQords> rows;
    CYsMoney scratch;
    const int n = CQordsSql::Select(scratch, db, 0, BuildBillFilter(allocationBillOfYear(unit, period, number), 1) + QStringLiteral(" Order By RN"), &rows);
    if (n <= 0)
        return n;
    bill.Copy(rows.first());
    for (int i = 1; i < n; ++i)
        bill.GetDouble(CYsMoney::ColAmount) += rows.at(i).GetDouble(CYsMoney::ColAmount);
    return n;
}

bool SaveAllocationBill(CQodbs* db, const QString& unit, CYsMoney& bill, const CYsMoney* loaded, bool review,
                        QoBkSaveResult& result)
{
    result = QoBkSaveResult();
    CYsBank payer;
    // The checks run before the transaction opens. They write into bill as they go, so after a
    // refusal it may already hold the new month and the padded number although nothing was stored.
    if (!checkBill(db, unit, bill, loaded, review, payer, result))
        return false;
    CQoTransaction trans(db);
    if (!trans)
        return false;
    // A copy of the checked bill goes to the book; the caller's bill takes over the first row only
    // after the commit.
    QList<CQords> rows{bill};
    CYsMoney book;
    QString note;
    if (!loaded) {
        if (!book.InsertNewBillRows(db, rows))
            return false;
        note = QStringLiteral("新增：№%1-%2").arg(bill.GetStr(CYsMoney::ColMonth), bill.GetStr(CYsMoney::ColNumber));
    } else {
        // The old cashier rows go before the new one is inserted below. With month and number
        // unchanged, the reverse order would delete the new row too. If the new payer needs no
        // cashier row, the old one simply disappears.
        if (!book.ModifyBill(db, review, unit, *loaded, rows) || !deleteCashierRows(db, unit, *loaded))
            return false;
        note = QStringLiteral("修改：№%1-%2～№%3-%4")
                   .arg(loaded->GetStr(CYsMoney::ColMonth), loaded->GetStr(CYsMoney::ColNumber),
                        bill.GetStr(CYsMoney::ColMonth), bill.GetStr(CYsMoney::ColNumber));
    }
    if (!insertCashierRow(db, unit, bill, payer, result.cashierRow) || !WriteQoLog(db, kBkLogType, kBkLogTask, note))
        return false;
    if (!trans.Commit())
        return false;
    bill.Copy(rows.first());
    return true;
}

bool ReviewAllocationBills(CQodbs* db, const QString& unit, const QString& period, const QStringList& numbers,
                           bool cancel)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    // The first bill that fails ends the loop before the commit, so the ones signed earlier in the
    // list are not kept. An empty list changes nothing and returns the commit's result.
    for (const QString& number : numbers) {
        CYsMoney scratch;
        const QoBillFilter bill = allocationBillOfYear(unit, period, number);
        if (!(cancel ? scratch.CancelBillReview(bill, db) : scratch.ReviewBill(bill, db)))
            return false;
    }
    return trans.Commit();
}

// Only common equal to 1 together with a non-empty reviewer allows the print. Rows that share an
// empty reviewer get the plain message that they are not reviewed.
QString CheckAllocationPrintReviewers(int common, const QString& reviewer)
{
    if (common == 1 && !reviewer.isEmpty())
        return QString();
    // Rows that differ end the message in "完": not all of them are reviewed.
    return QStringLiteral("所选择的拨款单还没有审核") + (common == 1 ? QString() : QStringLiteral("完"));
}

bool LogAllocationBillPrint(CQodbs* db, const QString& number)
{
    return WriteQoLog(db, kBkLogType, kBkLogTask, QStringLiteral("套打第%1号单据").arg(number)) != 0;
}

bool DeleteAllocationBill(CQodbs* db, const QString& unit, const QString& period, const QString& number)
{
    // The bill's month names its cashier-book rows; the delete itself refuses a missing bill.
    CYsMoney bill;
    // The bill must be read before its rows are deleted, because period may hold only a year and
    // the month is needed afterwards.
    if (LoadAllocationBill(db, unit, period, number, bill) < 0)
        return false;
    CQoTransaction trans(db);
    if (!trans)
        return false;
    CYsMoney scratch;
    if (!scratch.DeleteBill(db, false, unit, 0, -1, period.left(4), number, true))
        return false;
    if (!deleteCashierRows(db, unit, bill))
        return false;
    if (!WriteQoLog(db, kBkLogType, kBkLogTask, QStringLiteral("删除第%1号单据").arg(number)))
        return false;
    return trans.Commit();
}

QString BuildAllocationListFilter(const QString& unit, const QString& period, const QString& subKind, bool notPrinted,
                                  const QString& payeeUnit)
{
    QoBillFilter f;
    f.unit = unit;
    f.exactUnit = true;
    f.kind = 0;
    f.period = period;
    // An empty choice becomes -1, which leaves the sub-kind open, whereas "0" selects sub-kind 0.
    f.subKind = subKind.isEmpty() ? -1 : StrToInt(subKind);
    QString where = BuildBillFilter(f, 1);
    if (notPrinted)
        where += QStringLiteral(" And PR=0");
    if (!payeeUnit.isEmpty())
        where += QStringLiteral(" And K2=") + QuoteText(payeeUnit);
    return where;
}
