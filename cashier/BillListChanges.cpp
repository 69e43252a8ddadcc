/*
 * Loads, deletes and reviews bills picked from a list. Deletion and review each run in one
 * transaction over the whole selection: every bill is read again from the database, checked for
 * its state and operator, changed and logged. The first refusal returns before Commit and leaves
 * its reason, led by the bill's text, on the connection. Deletion checks the full selection before
 * it removes anything, whereas review checks and changes bill by bill.
 */
#include "cashier/BillListChanges.h"

#include "cashier/BillKinds.h"
#include "codetables/PeriodChecks.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "ledger/CCwBill.h"
#include "shell/QoLog.h"

namespace {

// The cashier's log task of a bill kind.
int billLogTask(int kind)
{
    // Kind 0 logs under task 50, kind 1 under 52 and kind 6 under 62.
    return 2 * kind + 50;
}

// Stops the run at the bill: the reason (the connection's when none is given) after its text.
bool refuseAt(CQodbs* db, const QoListedBill& listed, const QString& message)
{
    // GetLastError is read while the argument is built, before SetErrorText replaces it. The
    // result is always false, so callers can return the call itself.
    db->SetErrorText(listed.text + (message.isEmpty() ? db->GetLastError() : message));
    return false;
}

// The bill within exactly its own unit, with the cashier-book rows made from it.
bool removeBill(CQodbs* db, const CYsMoney& bill)
{
    CYsMoney scratch;
    CCwBill rows;
    // The book rows are deleted only after the bill itself was, and a result of 0 there counts as
    // failure. A negative sub-kind goes to DeleteBill unchanged but becomes 0 for the book rows.
    return scratch.DeleteBill(db, false, bill.GetUnit(), bill.Kind(), bill.SubKind(), bill.GetStr(CYsMoney::ColMonth),
                              bill.GetStr(CYsMoney::ColNumber), false)
        && rows.DeleteBillGeneratedRows(db, QoLedgerBook2, bill.GetUnit(), bill.GetStr(CYsMoney::ColMonth), bill.Kind(),
                                        qMax(bill.SubKind(), 0), bill.GetStr(CYsMoney::ColNumber))
        != 0;
}

} // namespace

bool LoadListedBill(CQodbs* db, const QoListedBill& listed, CYsMoney& bill)
{
    if (listed.key.number.isEmpty())
        return false;
    QList<CQords> rows;
    CYsMoney scratch;
    // No row and a failed query both end here, with the caller's bill untouched. If several rows
    // match, the first by RN is taken.
    if (CQordsSql::Select(scratch, db, 0, BuildBillFilter(listed.key, 1) + QStringLiteral(" Order By RN"), &rows) <= 0)
        return false;
    bill.Copy(rows.first());
    return true;
}

bool DeleteListedBills(CQodbs* db, int kind, const QList<QoListedBill>& listed)
{
    CQoShowErrors quiet(db, false);
    CQoTransaction trans(db);
    if (!trans)
        return false;
    // Sub-kind -1 asks for the main caption, so the log says "支票" for cash and transfer cheques
    // alike.
    const QString caption = GetBillKindCaption(kind, -1);
    QList<CYsMoney> bills;
    for (const QoListedBill& entry : listed) {
        CYsMoney bill;
        if (!LoadListedBill(db, entry, bill))
            return refuseAt(db, entry, QStringLiteral("不存在！"));
        // This column holds several lines. In a deposit slip made from a cheque, the fourth is the
        // cheque's number and the fifth is "1". value() gives an empty string for absent lines, so
        // a slip with fewer lines passes.
        const QStringList made = bill.GetStr(CYsMoney::ColPassword).split(u'\n');
        if (kind == 4 && made.value(4) == QLatin1String("1"))
            return refuseAt(db, entry, QStringLiteral("是由%1号支票生成的进账单，不能单独删除它！").arg(made.value(3)));
        if (!bill.GetStr(CYsMoney::ColReviewer).trimmed().isEmpty())
            return refuseAt(db, entry, QStringLiteral("已审核！"));
        if (bill.GetStr(CYsMoney::ColMaker).trimmed() != GetCurrentOperatorCode())
            return refuseAt(db, entry, QStringLiteral("不是你开具的,不能由你来执行删除！"));
        QString closed;
        if (!CheckPeriodOpen(bill.GetStr(CYsMoney::ColMonth), &closed))
            return refuseAt(db, entry, closed);
        // One bill is appended per entry, in the same order; the loop below pairs the two lists by
        // index.
        bills << bill;
    }
    // A transfer cheque takes the deposit slip made with it along.
    for (qsizetype i = 0; i < bills.size(); ++i) {
        const CYsMoney& bill = bills.at(i);
        const QoListedBill& entry = listed.at(i);
        // The search runs on a copy of the cheque, so the cheque's own record stays intact for
        // removeBill. Result 1 deletes the slip too, 0 deletes the cheque alone, and a negative
        // result stops the run.
        CYsMoney slip(bill);
        int found = 0;
        if (bill.Kind() == 1 && bill.SubKind() == 1 && !bill.GetStr(CYsMoney::ColPartyAccount).trimmed().isEmpty()) {
            found = slip.FindDepositSlipOfCheque(db, bill.GetUnit());
            if (found < 0)
                return refuseAt(db, entry, QString());
        }
        if (!removeBill(db, bill) || (found == 1 && !removeBill(db, slip)))
            return refuseAt(db, entry, QString());
        if (!WriteQoLog(db, 2, billLogTask(kind), QStringLiteral("删除%1：%2").arg(caption, entry.text)))
            return refuseAt(db, entry, QString());
    }
    return trans.Commit();
}

bool ReviewListedBills(CQodbs* db, int kind, bool cancel, const QList<QoListedBill>& listed)
{
    CQoShowErrors quiet(db, false);
    CQoTransaction trans(db);
    if (!trans)
        return false;
    const QString caption = GetBillKindCaption(kind, -1);
    const QString me = GetCurrentOperatorCode();
    for (const QoListedBill& entry : listed) {
        CYsMoney bill;
        if (!LoadListedBill(db, entry, bill))
            return refuseAt(db, entry, QStringLiteral("不存在！"));
        const QString signedBy = bill.GetStr(CYsMoney::ColReviewer).trimmed();
        if (!cancel && !signedBy.isEmpty())
            return refuseAt(db, entry, QStringLiteral("已审核！"));
        // Holds in both directions: once a voucher is recorded, a review can be neither given nor
        // withdrawn.
        if (!bill.GetStr(CYsMoney::ColVoucher).trimmed().isEmpty())
            return refuseAt(db, entry, QStringLiteral("已生成记账凭证！"));
        if (cancel && signedBy.isEmpty())
            return refuseAt(db, entry, QStringLiteral("还未审核！"));
        if (cancel && signedBy != me)
            return refuseAt(db, entry, QStringLiteral("不是你审核的,不能由你来取消审核！"));
        // The change names the bill's own unit and holds only in the state checked above.
        QoBillFilter key = bill.BillIdentity();
        key.subKind = bill.SubKind();
        CYsMoney scratch;
        if (!(cancel ? scratch.CancelBillReview(key, db) : scratch.ReviewBill(key, db)))
            return refuseAt(db, entry, QString());
        const QString note = cancel ? QStringLiteral("取消%1审核：%2").arg(caption, entry.text)
                                    : QStringLiteral("审核%1：%2").arg(caption, entry.text);
        if (!WriteQoLog(db, 2, billLogTask(kind), note))
            return refuseAt(db, entry, QString());
    }
    // An empty selection skips the loop and still returns Commit's result.
    return trans.Commit();
}
