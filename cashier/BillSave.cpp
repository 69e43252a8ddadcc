#include "cashier/BillSave.h"

#include "accounts/CQoPrj.h"
#include "cashier/BillKinds.h"
#include "cashier/YsBank.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"
#include "ledger/RegisterLines.h"
#include "shell/QoLog.h"

#include <cmath>

namespace {

constexpr int kFocusOwnAccount = 1003;
constexpr int kFocusPartyAccount = 1015;
constexpr int kFocusNumber = 1313;

bool refuse(CQodbs* db, QoBillSaveResult& result, int focus, const QString& message)
{
    db->SetErrorText(message);
    result.focus = focus;
    return false;
}

bool insertBillRow(CQodbs* db, const QString& unit, CQords& row, int line)
{
    row.SetUnit(unit);
    row.GetStr(CYsMoney::ColMaker) = GetCurrentOperatorCode();
    row.GetStr(CYsMoney::ColReviewer).clear();
    row.GetLong(CYsMoney::ColLine) = line;
    return CQordsSql::Insert(row, db, 0) == 1;
}

// The payment items with an amount, numbered by their place; without items the bill itself as
// line 1.
bool insertBillRows(CQodbs* db, const QString& unit, CYsMoney& bill, QList<CQords>& items)
{
    if (items.isEmpty())
        return insertBillRow(db, unit, bill, 1);
    for (int i = 0; i < items.size(); ++i) {
        if (std::fabs(items[i].GetDouble(CYsMoney::ColAmount)) > 0.0001 && !insertBillRow(db, unit, items[i], i))
            return false;
    }
    return true;
}

// The bill's rows of the unit and the cashier-book rows made from them.
bool deleteStoredBill(CQodbs* db, const QString& unit, const CYsMoney& stored)
{
    QoBillFilter f = stored.BillIdentity();
    f.unit = unit;
    f.subKind = stored.SubKind();
    if (!db->Execute(QStringLiteral("Delete From YsMoney") + BuildBillFilter(f, 1)))
        return false;
    CCwBill scratch;
    return scratch.DeleteBillGeneratedRows(db, QoLedgerBook2, unit, stored.GetStr(CYsMoney::ColMonth), stored.Kind(),
                                           qMax(stored.SubKind(), 0), stored.GetStr(CYsMoney::ColNumber))
        != 0;
}

// The checks and writes of a save, inside the transaction SaveChequeOrSlip opens.
bool writeChequeOrSlip(CQodbs* db, const QString& unit, CYsMoney& bill, const CYsMoney* stored, QList<CQords>& items,
                       QoBillSaveResult& result)
{
    const int kind = bill.Kind();
    const int subKind = bill.SubKind();
    const QString number = bill.GetStr(CYsMoney::ColNumber);

    // 1. The unit's own account fits the kind.
    const QString ownCaption = GetBillAccountCaption(kind, subKind);
    CYsBank own;
    const int ownFound = own.FindByUnitCode(db, 0, unit, bill.GetStr(CYsMoney::ColOwnAccount), 0);
    if (ownFound < 0)
        return false;
    if (ownFound == 0)
        return refuse(db, result, kFocusOwnAccount, ownCaption + QStringLiteral("不存在！"));
    const int ownType = own.GetInt(CYsBank::ColType);
    if (kind == 4 && ownType == 5)
        return refuse(db, result, kFocusOwnAccount, ownCaption + QStringLiteral("不能是现金账户！"));
    if (kind == 2 && ownType != 5)
        return refuse(db, result, kFocusOwnAccount, ownCaption + QStringLiteral("不是现金账户！"));
    if (kind != 2 && kind != 4 && ownType != 2)
        return refuse(db, result, kFocusOwnAccount, ownCaption + QStringLiteral("不是自用账户！"));

    // 2. The party's account, when the bill names one.
    CYsBank party;
    const bool hasParty = !bill.GetStr(CYsMoney::ColPartyAccount).isEmpty();
    if (hasParty) {
        const QString partyCaption = GetBillPartyCaption(kind, subKind);
        const int found = party.FindByUnitCode(db, 0, unit, bill.GetStr(CYsMoney::ColPartyAccount), 0);
        if (found < 0)
            return false;
        if (found == 0)
            return refuse(db, result, kFocusPartyAccount, partyCaption + QStringLiteral("不存在！"));
        const bool cashParty = (kind == 1 && subKind == 0) || kind == 3;
        const int partyType = party.GetInt(CYsBank::ColType);
        if (cashParty && partyType != 5)
            return refuse(db, result, kFocusPartyAccount, partyCaption + QStringLiteral("不是现金账户！"));
        if (!cashParty && partyType == 5)
            return refuse(db, result, kFocusPartyAccount, partyCaption + QStringLiteral("不能是现金账户！"));
    }

    // 3, 4. A payment-in slip books its items on accounting accounts, by the paying unit.
    if (kind == 6) {
        const QString payer = party.GetStr(CYsBank::ColOwner);
        bill.SetInt(CYsMoney::ColAccountBook, 1);
        bill.GetStr(CYsMoney::ColAux0 + 2) = payer;
        if (items.isEmpty())
            return refuse(db, result, 0, QStringLiteral("未录入缴款项目！"));
        for (CQords& item : items) {
            item.SetInt(CYsMoney::ColAccountBook, 1);
            item.GetStr(CYsMoney::ColAux0 + 2) = payer;
        }
        CQoPrj account;
        if (account.FindByUnitCode(db, QoAccountLedger, unit, bill.GetStr(CYsMoney::ColAccount), 0) > 0
            && account.GetAuxiliaryModeAt(2) != 0 && payer.isEmpty())
            return refuse(db, result, kFocusPartyAccount,
                          QStringLiteral("缴款会计科目按单位辅助核算，但缴款单位账户未指定单位！"));
    }

    // Saves of one series wait for each other before the number is checked: a check cannot see
    // a number another connection has not committed yet.
    if (!db->LockForTransaction(BillNumberingLockKey(kind, bill.GetStr(CYsMoney::ColMonth))))
        return false;

    // 5. The stored bill is still the one the form opened, the operator's own and unreviewed.
    CYsMoney current;
    if (stored) {
        QoBillFilter f = stored->BillIdentity();
        f.unit = unit;
        f.subKind = stored->SubKind();
        QList<CQords> rows;
        const int n = CQordsSql::Select(current, db, 0, BuildBillFilter(f, 1) + QStringLiteral(" Order By RN"), &rows);
        if (n < 0)
            return false;
        if (n == 0)
            return refuse(db, result, kFocusNumber, QStringLiteral("原单据已不存在！"));
        current.Copy(rows.first());
        if (current.GetStr(CYsMoney::ColMaker).trimmed() != GetCurrentOperatorCode())
            return refuse(db, result, kFocusNumber, QStringLiteral("原单据不是你开出的！"));
        if (!current.GetStr(CYsMoney::ColReviewer).trimmed().isEmpty())
            return refuse(db, result, kFocusNumber, QStringLiteral("原单据已经审核！"));
    }

    // 6. A new number is free in every unit of the data file.
    const bool renumbered =
        !stored || subKind != current.SubKind() || number != current.GetStr(CYsMoney::ColNumber)
        || bill.GetStr(CYsMoney::ColMonth).left(4) != current.GetStr(CYsMoney::ColMonth).left(4);
    if (renumbered) {
        QoBillFilter f;
        f.kind = kind;
        f.subKind = subKind;
        f.period = bill.GetStr(CYsMoney::ColMonth).left(4);
        f.number = number;
        const int used = db->QueryCount(QStringLiteral("Select Count(*) From YsMoney") + BuildBillFilter(f, 1));
        if (used < 0)
            return false;
        if (used > 0)
            return refuse(db, result, kFocusNumber, QStringLiteral("此单据号码已经被使用！"));
    }

    // 8. The cashier-book row of the bill, on the own account's cashier account.
    CCwBill cashierRow;
    const bool booked = bill.MakeCashierBookRow(unit, own.GetStr(CYsBank::ColCashierAccount), cashierRow);

    // 9. What the stored bill wrote goes, with a transfer cheque's deposit slip.
    if (stored) {
        if (!deleteStoredBill(db, unit, current))
            return false;
        if (current.Kind() == 1 && current.SubKind() == 1 && !current.GetStr(CYsMoney::ColPartyAccount).isEmpty()) {
            CYsMoney slip(current);
            const int found = slip.FindDepositSlipOfCheque(db, unit);
            if (found < 0 || (found > 0 && !deleteStoredBill(db, unit, slip)))
                return false;
        }
    }

    // 10, 11. The bill's rows and its cashier-book rows.
    if (!insertBillRows(db, unit, bill, items))
        return false;
    // The bill's cashier-book rows follow every row entered before them: a day's rows keep the
    // order in which they were entered.
    int line = 0;
    if (!NextRegisterLine(db, line))
        return false;
    // Of the rows of one bill the receipt stands before the payment.
    const int receiptLine = line;
    const int paymentLine = line + 1;
    if (booked) {
        const bool partyRow = (kind == 1 && subKind == 0) || kind == 3 || kind == 4;
        const QString partyAccount = party.GetStr(CYsBank::ColCashierAccount);
        const bool receipt = cashierRow.GetLong(CCwBill::ColDirection) >= 0;
        if (cashierRow.InsertRecord(db, QoLedgerBook2, receipt ? receiptLine : paymentLine, 1, 0, 0) != 1)
            return false;
        if (partyRow && hasParty && !partyAccount.isEmpty()) {
            cashierRow.GetStr(CCwBill::ColAccount) = partyAccount;
            cashierRow.GetLong(CCwBill::ColDirection) = -cashierRow.GetLong(CCwBill::ColDirection);
            if (cashierRow.InsertRecord(db, QoLedgerBook2, receipt ? paymentLine : receiptLine, 1, 0, 0) != 1)
                return false;
        }
    }

    QString text = GetBillKindCaption(kind, subKind) + QStringLiteral("№") + number;
    if (stored && renumbered)
        text = GetBillKindCaption(current.Kind(), current.SubKind()) + QStringLiteral("№")
            + current.GetStr(CYsMoney::ColNumber) + QStringLiteral("～") + text;
    text = (stored ? QStringLiteral("修改") : QStringLiteral("新开")) + text;

    // 12. A transfer cheque to an account makes the deposit slip that goes with it.
    if (kind == 1 && subKind == 1 && hasParty) {
        result.depositSlip = true;
        if (!db->LockForTransaction(BillNumberingLockKey(4, bill.GetStr(CYsMoney::ColMonth)))
            || !bill.MakeDepositSlipFromCheque(db, unit) || !insertBillRow(db, unit, bill, 1))
            return false;
        if (party.GetInt(CYsBank::ColType) == 2) {
            result.internalTransfer = true;
            const QString slipNumber = bill.GetStr(CYsMoney::ColNumber);
            CCwBill slipRow;
            if (bill.MakeCashierBookRow(unit, party.GetStr(CYsBank::ColCashierAccount), slipRow)
                && slipRow.InsertRecord(db, QoLedgerBook2, receiptLine, 1, 0, 0) != 1)
                return false;
            if (!WriteQoLog(db, 2, 58, QStringLiteral("新开") + GetBillKindCaption(4, 0) + QStringLiteral("№") + slipNumber))
                return false;
        }
    }

    // 14. The log row is the save's last word.
    return WriteQoLog(db, 2, 2 * kind + 50, text) != 0;
}

} // namespace

bool SaveChequeOrSlip(CQodbs* db, const QString& unit, CYsMoney& bill, const CYsMoney* stored, QList<CQords>& items,
                      QoBillSaveResult& result)
{
    result = QoBillSaveResult();
    CQoTransaction trans(db);
    return trans && writeChequeOrSlip(db, unit, bill, stored, items, result) && trans.Commit();
}
