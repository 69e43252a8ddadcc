/*
 * Stores fund request bills and takes them through up to three signatures to an allocation bill. A
 * bill's progress is read from which of OPNO1 to OPNO3 and BkDH are filled, while the flow bits
 * tell which of the three steps exist. Saving, signing, allocating and deleting put the state they
 * expect into the Where clause and check the affected rows, so a bill changed meanwhile is not
 * overwritten. SaveBill and DeleteBill commit by themselves; ApproveStep and
 * GenerateAllocationBill open no transaction, so their several writes hold together only inside
 * the caller's.
 */
#include "cashier/QBkBill.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CQoPrj.h"
#include "calculator/FormulaTexts.h"
#include "cashier/YsBank.h"
#include "cashier/YsMoney.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/CodeNumbers.h"
#include "ledger/CCwBill.h"
#include "ledger/RegisterLines.h"
#include "shell/ModuleIds.h"
#include "shell/QoLog.h"

#include <cmath>

namespace {

constexpr int kLogTask = 26;
// Indexed by step - 1; the names go into the log text of ApproveStep.
const char16_t* const kStepNames[] = {u"业务审核", u"支付核准", u"领导审批"};

QString operatorColumn(int step)
{
    return QStringLiteral("OPNO%1").arg(step);
}

// Steps 0 (the maker) and 4 (the allocation bill) are always there; 1 .. 3 as the flow says.
bool stepPresent(int flow, int step)
{
    // Bit step - 1 stands for a step: flow 5 (binary 101) has steps 1 and 3 but not 2. Steps
    // outside 1 to 3 are answered before the shift, which also ends the loops that search up or
    // down for the next existing step.
    return step <= 0 || step >= 4 || (flow & (1 << (step - 1))) != 0;
}

// The column that records a step: the maker, an approver or the allocation bill.
QString stepColumn(int step)
{
    return step >= 4 ? QStringLiteral("BkDH") : operatorColumn(step);
}


} // namespace

int CQBkBillTable::GetColumns(CQoDbColArray& columns) const
{
    CQoList::GetColumns(columns);
    columns << Col::Text(QStringLiteral("T"), QStringLiteral("日期"), 8).Kind(QoKindDay).Pos(CQBkBill::ColDate)
            << Col::Text(QStringLiteral("TT"), QStringLiteral("出纳月"), 6).Kind(QoKindMonth).Pos(CQBkBill::ColMonth)
            << Col::Text(QStringLiteral("DH"), QStringLiteral("单号"), 20).Key().Pos(CQBkBill::ColNumber)
            << Col::Text(QStringLiteral("BkDH"), QStringLiteral("拨款单号"), 20).Key().Pos(CQBkBill::ColAllocation)
            << Col::Text(QStringLiteral("MRY"), QStringLiteral("摘要"), 100).Pos(CQBkBill::ColSummary)
            << Col::Int(QStringLiteral("typ"), QStringLiteral("对方科目账别")).Default(1).Pos(CQBkBill::ColAccountBook)
            << Col::Text(QStringLiteral("KNO"), QStringLiteral("对方主科目"), 30).Pos(CQBkBill::ColAccount);
    // The group number runs through field, caption and position alike: group 2 is field K2,
    // caption letter C and ColAux0 + 2.
    for (int i = 0; i < kQoAuxGroups; ++i)
        columns << Col::Text(QStringLiteral("K%1").arg(i), QStringLiteral("对方辅助科目%1").arg(QChar(u'A' + i)), 30)
                       .Pos(CQBkBill::ColAux0 + i);
    columns << Col::Text(QStringLiteral("MNO0"), QStringLiteral("付款账户"), 10).Pos(CQBkBill::ColOwnAccount)
            << Col::Text(QStringLiteral("MNO1"), QStringLiteral("收款账户"), 10).Pos(CQBkBill::ColPartyAccount)
            << Col::Number(QStringLiteral("MY0"), QStringLiteral("请拨金额"), 18, 2).Pos(CQBkBill::ColRequested)
            << Col::Number(QStringLiteral("MY1"), QStringLiteral("核拨金额"), 18, 2).Pos(CQBkBill::ColApproved)
            << Col::Text(QStringLiteral("OPNO0"), QStringLiteral("制单"), 3).Kind(QoKindOperator).Pos(CQBkBill::ColMaker);
    const char16_t* approvers[] = {u"请拨单核", u"支付单核", u"单批领导"};
    // Approver i belongs to step i + 1, which matches the ColStep1 + step - 1 used when a
    // signature is stored in the record.
    for (int i = 0; i < 3; ++i)
        columns << Col::Text(operatorColumn(i + 1), QString::fromUtf16(approvers[i]), 3)
                       .Kind(QoKindOperator)
                       .Pos(CQBkBill::ColStep1 + i);
    columns << Col::Int(QStringLiteral("PR"), QStringLiteral("打印标志")).Pos(CQBkBill::ColPrinted);
    return int(columns.size());
}

QString CQBkBillTable::GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const
{
    if (column.field.compare(QLatin1String("typ"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("%1会计账、%2出纳账").arg(1).arg(2);
    return CQoList::GetColumnUseText(db, nTab, column);
}

QString CQBkBillTable::GetCaption(int) const
{
    return QStringLiteral("请拨单账簿");
}

QString CQBkBillTable::GetOrderBy(int) const
{
    // Unit, year and number are the same three values by which GetBillWhere identifies a bill.
    return QStringLiteral(" Order By HDO,Left(TT,4),DH");
}

int CQBkBillTable::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    relations.clear();
    AppendBillAccountRelations(relations);
    QList<CFieldRalate> own;
    CQoList::GetFieldRelations(db, nTab, own);
    relations += own;
    return int(relations.size());
}

CQBkBill::CQBkBill()
    : CQords(QoTableClassOf<CQBkBillTable>())
{
    InitSchema();
}

CQBkBill::CQBkBill(const CQords& record)
    : CQBkBill()
{
    Copy(record);
}

int CQBkBill::ApprovalFlow(CQodbs* db)
{
    // The mask keeps the bits of steps 1 to 3: a stored 13 (binary 1101) becomes 5, that is steps
    // 1 and 3.
    return GetAccountingParameterInt(QoModuleCashier, QoParamRequestApproval, db) & 7;
}

QString CQBkBill::GetBillWhere(const QString& unit, const QString& period, const QString& number)
{
    // Only the year of the period counts, as numbers run per unit and year: periods 202403 and
    // 202411 with the same number address the same bill.
    return QStringLiteral("Where ") + MakeEqualCondition(QStringLiteral("HDO"), unit, true) + QStringLiteral(" And ")
        + MakeDateCondition(period.left(4), QStringLiteral("="), QStringLiteral("TT")) + QStringLiteral(" And DH=")
        + QuoteText(number);
}

QString CQBkBill::GetBillWhere() const
{
    return GetBillWhere(GetUnit(), GetStr(ColMonth), GetStr(ColNumber));
}

QString CQBkBill::BuildListFilter(int flow, int role, const QString& date, const QString& applicant,
                                  const QString& unit)
{
    QStringList conditions;
    conditions << MakeDateCondition(date, QStringLiteral("="), QString()) << MakeLikeCondition(QStringLiteral("K2"), applicant)
               << MakeEqualCondition(QStringLiteral("HDO"), unit, true);
    // Roles 2 to 4 see a bill once the nearest existing step below them is signed. With flow 5,
    // role 3 skips the absent step 2 and asks for OPNO1. If no step exists below, nothing is
    // asked, since the maker's step needs no check.
    if (role >= 2 && role <= 4) {
        int j = role - 1;
        while (j >= 1 && !stepPresent(flow, j))
            --j;
        if (j >= 1)
            conditions << stepColumn(j) + QStringLiteral("<>''");
    }
    // The bill leaves the list when the nearest existing step above the role is done. With flow 5,
    // role 1 asks for an empty OPNO3 and role 3 for an empty BkDH. The role's own signature is not
    // tested, so a bill it has signed stays listed and can still be cancelled.
    if (role >= 0 && role <= 3) {
        int j = role + 1;
        while (!stepPresent(flow, j))
            ++j;
        conditions << MakeEqualCondition(stepColumn(j), QString(), true);
    }
    // Conditions that came out empty are dropped, or the join would leave an "And" with nothing
    // beside it.
    conditions.removeAll(QString());
    return QStringLiteral("Where ") + conditions.join(QStringLiteral(" And "));
}

bool CQBkBill::NextBillNumber(QString& out, CQodbs* db, const QString& unit, const QString& period)
{
    // The width shapes only the first number of a year: with a parameter of 2 it is 5, and
    // stepping starts from "00000". Later numbers follow the highest one found and keep its
    // length.
    const int width = GetAccountingParameterInt(QoModuleCashier, QoParamRequestNumberLength, db) + 3;
    QString highest;
    // DH is text, so Max compares character by character and "9" would beat "10". Numbers
    // therefore have to be of equal length, padded with zeros.
    if (db->QueryText(QStringLiteral("Max(DH) From QBkBill Where ") + MakeEqualCondition(QStringLiteral("HDO"), unit, true)
                          + QStringLiteral(" And ") + MakeDateCondition(period.left(4), QStringLiteral("="), QStringLiteral("TT")),
                      highest)
        < 0)
        return false;
    highest = highest.trimmed();
    QString number = highest.isEmpty() ? QString(width, u'0') : highest;
    if (!StepCodeNumber(number, true)) {
        db->SetErrorText(QStringLiteral("单号“%1”已是最大，不能再增加！").arg(number));
        return false;
    }
    out = number;
    return true;
}

int CQBkBill::SelectBill(CQodbs* db, const QString& unit, const QString& period, const QString& number)
{
    return CQordsSql::Select(*this, db, 0, GetBillWhere(unit, period, number));
}

bool CQBkBill::SaveBill(CQodbs* db, bool isNew, const CQBkBill* old)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    // The count below cannot see another connection's uncommitted row: saves of the unit's
    // year wait for each other here.
    if (!db->LockForTransaction(QStringLiteral("QBkBill/%1/%2").arg(GetUnit(), GetStr(ColMonth).left(4))))
        return false;
    // The key is unit, year and number. A change from 202403 to 202404 leaves it as it was, and
    // the check for a used number is skipped because it would find the bill itself.
    const bool moved = isNew || !old || old->GetUnit() != GetUnit()
        || old->GetStr(ColMonth).left(4) != GetStr(ColMonth).left(4) || old->GetStr(ColNumber) != GetStr(ColNumber);
    if (moved) {
        const int used = db->CountRecords(QStringLiteral("QBkBill"), QString(), GetBillWhere());
        if (used < 0)
            return false;
        if (used > 0) {
            db->SetErrorText(QStringLiteral("单号重复！"));
            return false;
        }
    }
    if (isNew || !old) {
        if (CQordsSql::Insert(*this, db, 0) != 1)
            return false;
    } else {
        // The whole row is written from the maker's copy: a bill signed or allocated since it
        // was loaded keeps its signatures.
        const QString where = GetBillWhere(old->GetUnit(), old->GetStr(ColMonth), old->GetStr(ColNumber))
            + QStringLiteral(" And ") + MakeEqualCondition(operatorColumn(1), QString(), true) + QStringLiteral(" And ")
            + MakeEqualCondition(QStringLiteral("BkDH"), QString(), true);
        // The row is found by the key it was loaded with, while the values written may carry a new
        // key; old must therefore be the bill as it was before editing.
        if (CQordsSql::Update(*this, db, 0, where) != 1)
            return false;
        if (db->GetRowsAffected() != 1) {
            db->SetErrorText(QStringLiteral("请拨单(%1)已被他人修改，请重新打开！").arg(old->GetStr(ColNumber)));
            return false;
        }
    }
    // Counted under the new key after the write: exactly one row may carry it. Other results
    // return before Commit, so the write does not stand.
    const int n = db->CountRecords(QStringLiteral("QBkBill"), QString(), GetBillWhere());
    if (n < 0)
        return false;
    if (n != 1) {
        db->SetErrorText(n == 0 ? QStringLiteral("保存失败！") : QStringLiteral("单号重复！"));
        return false;
    }
    return trans.Commit();
}

bool CQBkBill::ApproveStep(CQodbs* db, int step, bool approve)
{
    const int flow = ApprovalFlow(db);
    if (step < 1 || step > 3 || !stepPresent(flow, step))
        return false;
    const QString me = GetCurrentOperatorCode();
    // A signature without a signer would pass the step for nobody and let anyone cancel it.
    if (me.isEmpty())
        return false;
    const QString value = approve ? me : QString();
    QStringList sets;
    sets << operatorColumn(step) + u'=' + QuoteText(value);
    // Approving also signs the absent steps directly below, up to the next existing one. With flow
    // 4, approving step 3 fills OPNO2 and OPNO1 as well, so SaveBill and DeleteBill, which test
    // OPNO1, see a signed bill. Cancelling goes upward in the same way and clears.
    for (int j = approve ? step - 1 : step + 1; j >= 1 && j <= 3 && !stepPresent(flow, j); j += approve ? -1 : 1)
        sets << operatorColumn(j) + u'=' + QuoteText(value);
    // Step 2 is where the approved amount is entered: the caller sets ColApproved before the call,
    // and cancelling puts the stored amount back to 0.
    if (step == 2)
        sets << QStringLiteral("MY1=") + QString::number(approve ? GetDouble(ColApproved) : 0.0, 'f', 2);
    // Without step 2 nobody enters an approved amount, so step 3 takes over the requested one. If
    // step 3 is absent too, GenerateAllocationBill does this.
    if (!stepPresent(flow, 2)) {
        if (approve && step == 3)
            sets << QStringLiteral("MY1=MY0");
        else if (!approve && step == 1)
            sets << QStringLiteral("MY1=0");
    }
    // The state the step expects: this step undone (or signed by me), the one below done, the
    // one above (or the allocation bill) not yet.
    int neighbour = step;
    // The search ends at the latest at step 0 or 4, which stepPresent accepts. With flow 5,
    // approving step 3 requires a filled OPNO1, and cancelling step 1 requires an empty OPNO3.
    do
        neighbour += approve ? -1 : 1;
    while (!stepPresent(flow, neighbour));
    const QString sql = QStringLiteral("UpDate QBkBill Set ") + sets.join(u',') + u' ' + GetBillWhere()
        + QStringLiteral(" And ") + MakeEqualCondition(operatorColumn(step), approve ? QString() : me, true)
        + QStringLiteral(" And ")
        + (approve ? stepColumn(neighbour) + QStringLiteral("<>''") : MakeEqualCondition(stepColumn(neighbour), QString(), true));
    // No affected row means that the stored bill is not in the expected state, for example already
    // signed or allocated; no error text is set here for that case.
    if (!db->Execute(sql) || db->GetRowsAffected() != 1)
        return false;
    const QString note = QStringLiteral("请拨单") + (approve ? QString() : QStringLiteral("取消"))
        + QString::fromUtf16(kStepNames[step - 1]) + QStringLiteral("：") + GetStr(ColMonth).left(4) + u'-'
        + GetStr(ColNumber);
    if (!WriteQoLog(db, 2, kLogTask, note))
        return false;
    // The record takes over just this step's signature. Signatures of skipped steps and an MY1 set
    // by the SQL are not read back, so the bill must be selected again before those fields are
    // used.
    GetStr(ColStep1 + step - 1) = value;
    return true;
}

QString CQBkBill::AccountKey() const
{
    QString key = GetStr(ColAccount);
    // Empty groups are left out, and the letter tells which group a code belongs to: account 1001
    // with 05 in group 0 and 12 in group 2 gives "1001\A05\C12".
    for (int i = 0; i < kQoAuxGroups; ++i) {
        const QString& code = GetStr(ColAux0 + i);
        if (!code.isEmpty())
            key += u'\\' + QChar(u'A' + i) + code;
    }
    return key;
}

CYsMoney CQBkBill::ToAllocationBill() const
{
    // The number and the amount are provisional when GenerateAllocationBill calls this: it puts in
    // a number of the allocation series and later the stored approved amount.
    CYsMoney bill;
    bill.SetInt(CYsMoney::ColKind, 0);
    bill.SetUnit(GetUnit());
    bill.GetStr(CYsMoney::ColDate) = GetStr(ColDate);
    bill.GetStr(CYsMoney::ColMonth) = GetStr(ColMonth);
    bill.GetStr(CYsMoney::ColNumber) = GetStr(ColNumber);
    bill.GetStr(CYsMoney::ColSummary) = GetStr(ColSummary);
    bill.GetLong(CYsMoney::ColAccountBook) = GetLong(ColAccountBook);
    bill.GetStr(CYsMoney::ColAccount) = GetStr(ColAccount);
    for (int i = 0; i < kQoAuxGroups; ++i)
        bill.GetStr(CYsMoney::ColAux0 + i) = GetStr(ColAux0 + i);
    bill.GetStr(CYsMoney::ColOwnAccount) = GetStr(ColOwnAccount);
    bill.GetStr(CYsMoney::ColPartyAccount) = GetStr(ColPartyAccount);
    bill.GetDouble(CYsMoney::ColAmount) = GetDouble(ColApproved);
    return bill;
}

bool CQBkBill::GenerateAllocationBill(CQodbs* db, CYsMoney& allocation)
{
    const int flow = ApprovalFlow(db);
    // The same rule as MY1=MY0 in the update below, applied to the record so that the allocation
    // built from it starts with the requested amount.
    if (!stepPresent(flow, 2))
        GetDouble(ColApproved) = GetDouble(ColRequested);
    const QString me = GetCurrentOperatorCode();
    if (me.isEmpty())
        return false;
    const QString unit = GetUnit();
    const QString month = GetStr(ColMonth);
    allocation = ToAllocationBill();
    // The allocation number is taken under the bill book's lock of its series, so that no other
    // save takes it meanwhile.
    QString number;
    if (!db->LockForTransaction(BillNumberingLockKey(0, month))
        || !CYsMoney::NextBillNumber(number, unit, 0, -1, month, db))
        return false;
    allocation.GetStr(CYsMoney::ColNumber) = number;
    allocation.GetStr(CYsMoney::ColMaker) = me;

    QStringList sets;
    sets << QStringLiteral("BkDH=") + QuoteText(number);
    // Absent steps above the last existing one are signed by the current operator, and that last
    // one must already be signed. With flow 1, OPNO3 and OPNO2 are filled and OPNO1 is required;
    // with flow 0 all three are filled and no signature is required.
    int last = 3;
    for (; last >= 1 && !stepPresent(flow, last); --last)
        sets << operatorColumn(last) + u'=' + QuoteText(me);
    if (!stepPresent(flow, 2))
        sets << QStringLiteral("MY1=MY0");
    QString sql = QStringLiteral("UpDate QBkBill Set ") + sets.join(u',') + u' ' + GetBillWhere()
        + QStringLiteral(" And ") + MakeEqualCondition(QStringLiteral("BkDH"), QString(), true);
    if (last >= 1)
        sql += QStringLiteral(" And ") + operatorColumn(last) + QStringLiteral("<>''");
    if (!db->Execute(sql))
        return false;
    // The update asks for an empty BkDH, so a request can get an allocation number only once; a
    // second attempt changes no row and ends here.
    if (db->GetRowsAffected() != 1) {
        db->SetErrorText(QStringLiteral("请拨单(%1)已被他人修改，请重新打开！").arg(GetStr(ColNumber)));
        return false;
    }
    // The approved amount the allocation carries is the stored one, as the update left it.
    CQBkBill stored;
    if (stored.SelectBill(db, unit, month, GetStr(ColNumber)) != 1)
        return false;
    allocation.GetDouble(CYsMoney::ColAmount) = stored.GetDouble(ColApproved);
    // The bill book keeps no row without an amount: the request would point at no bill.
    if (std::fabs(stored.GetDouble(ColApproved)) < 0.005) {
        db->SetErrorText(QStringLiteral("核拨金额为零，不能生成拨款单！"));
        return false;
    }

    CYsBank payer;
    // The paying account must exist, because its cashier account is passed on for the register
    // row. For the payee a missing account is accepted below and gives sub-kind 0; only a failed
    // read stops there.
    const int paying = FindRequestFundAccount(db, unit, GetStr(ColOwnAccount), payer);
    if (paying < 0)
        return false;
    if (paying == 0) {
        db->SetErrorText(QStringLiteral("付款账户“%1”不存在！").arg(GetStr(ColOwnAccount)));
        return false;
    }
    // The payee account's allocation method chooses the allocation bill's bank form; an account
    // that cannot be read must not give the form of method 0.
    CYsBank payee;
    const int paid = FindRequestFundAccount(db, unit, GetStr(ColPartyAccount), payee);
    if (paid < 0)
        return false;
    allocation.SetInt(CYsMoney::ColSubKind, paid == 1 ? payee.GetInt(CYsBank::ColMethod) : 0);
    CCwBill cashierRow;
    // When no cashier row results, the allocation bill is still inserted and just the register
    // line is left out.
    const bool booked = allocation.MakeCashierBookRow(unit, payer.GetStr(CYsBank::ColCashierAccount), cashierRow);

    QList<CQords> rows{allocation};
    if (!allocation.InsertNewBillRows(db, rows))
        return false;
    // After every row entered before it, so a day's rows keep their entry order.
    int line = 0;
    if (booked && (!NextRegisterLine(db, line) || cashierRow.InsertRecord(db, QoLedgerBook2, line, 1, 0, 0) != 1))
        return false;
    // The record takes the stored row only after the inserts succeeded, so it then shows the
    // signatures and amount written by the update.
    Copy(stored);
    GetStr(ColAllocation) = number;
    return WriteQoLog(db, 2, kLogTask,
                      QStringLiteral("请拨单：") + month.left(4) + u'-' + GetStr(ColNumber) + QStringLiteral("生成拨款单：")
                          + allocation.GetStr(CYsMoney::ColMonth).left(4) + u'-' + number)
        != 0;
}

bool CQBkBill::DeleteBill(CQodbs* db)
{
    const QString me = GetCurrentOperatorCode();
    if (me.isEmpty())
        return false;
    CQoTransaction trans(db);
    if (!trans)
        return false;
    // The conditions carry the permission: the bill must be made by the current operator, unsigned
    // at step 1 and not allocated. Otherwise no row is deleted and the result is false.
    if (!db->Execute(QStringLiteral("Delete From QBkBill ") + GetBillWhere() + QStringLiteral(" And OPNO0=") + QuoteText(me)
                     + QStringLiteral(" And ") + MakeEqualCondition(QStringLiteral("OPNO1"), QString(), true)
                     + QStringLiteral(" And ") + MakeEqualCondition(QStringLiteral("BkDH"), QString(), true)))
        return false;
    if (db->GetRowsAffected() != 1)
        return false;
    // The log line comes before Commit, so a deletion that cannot be logged is not kept.
    return WriteQoLog(db, 2, kLogTask,
                      QStringLiteral("删除%1年第%2号请拨单").arg(GetStr(ColMonth).left(4), GetStr(ColNumber)))
        != 0
        && trans.Commit();
}

double CQBkBill::SumApprovedBefore(CQodbs* db) const
{
    QStringList conditions;
    // Each auxiliary group configured for requests narrows the sum to bills that match this bill's
    // code in that group; a parameter without a group adds no condition.
    for (int index = QoParamRequestItemGroup; index <= QoParamRequestFundLevelGroup; ++index) {
        const int group = GetRequestAuxiliaryGroup(db, index);
        if (group >= 0)
            conditions << MakeLikeCondition(QStringLiteral("K%1").arg(group), GetStr(ColAux0 + group));
    }
    // Earlier means a smaller number in the same unit and year, compared as text: for bill 00012
    // number 00003 counts and the bill itself does not.
    conditions << MakeDateCondition(GetStr(ColMonth).left(4), QStringLiteral("="), QStringLiteral("TT"))
               << QStringLiteral("DH<") + QuoteText(GetStr(ColNumber))
               << MakeEqualCondition(QStringLiteral("HDO"), GetUnit(), true);
    conditions.removeAll(QString());
    double sum = 0;
    // A failed query gives 0, the same result as when no earlier request exists.
    if (db->QueryDouble(QStringLiteral("Sum(MY1) From QBkBill Where ") + conditions.join(QStringLiteral(" And ")), sum)
        < 0)
        return 0;
    return sum;
}

bool CQBkBill::CountOverlayPrint(CQodbs* db, const QString& unit, const QString& period, const QString& number)
{
    CQoTransaction trans(db);
    // The counter is raised inside the statement, not from a value read before, so prints from two
    // places both count.
    return trans && db->Execute(QStringLiteral("Update QBkBill Set PR=PR+1 ") + GetBillWhere(unit, period, number))
        && WriteQoLog(db, 2, kLogTask, QStringLiteral("套打第%1号单据").arg(number)) && trans.Commit();
}

int GetRequestAuxiliaryGroup(CQodbs* db, int index)
{
    const int v = GetAccountingParameterInt(QoModuleCashier, index, db);
    // A setting of 1 stands for group 4, 2 for group 5 and so on while the group is below
    // kQoAuxGroups. Zero, negative or larger settings mean that no group is chosen; groups 0 to 3
    // cannot be configured here.
    return v >= 1 && v + 3 < kQoAuxGroups ? v + 3 : -1;
}

int FindRequestFundAccount(CQodbs* db, const QString& unit, const QString& code, CYsBank& account)
{
    // An empty code counts as not found without asking the database. Unless exactly one account is
    // found the output is reset, so the caller gets no values of an earlier lookup.
    const int n = code.isEmpty() ? 0 : account.FindByUnitCode(db, 0, unit, code, 0);
    if (n != 1)
        account = CYsBank();
    return n < 0 ? -1 : (n == 1 ? 1 : 0);
}

void SetAccountFromKey(const QString& key, CQords& record)
{
    QString main = key;
    QStringList parts;
    SplitTaggedText(main, parts);
    record.GetStr(CQBkBill::ColAccount) = main;
    // value(i) gives an empty text past the end of the list, so groups the key does not name are
    // cleared in the record instead of keeping their old codes.
    for (int i = 0; i < kQoAuxGroups; ++i)
        record.GetStr(CQBkBill::ColAux0 + i) = parts.value(i);
}

bool ResizeBillNumbers(CQodbs* db, int option)
{
    const QString caption = QStringLiteral("请拨单号长度");
    // Options 0 to 17 stand for lengths 3 to 20, and 20 is the width of the DH column.
    if (option < 0 || option > 17) {
        db->SetErrorText(caption + QStringLiteral("长度应设置在3～20位之间！"));
        return false;
    }
    const int newLength = option + 3;
    const int oldLength = GetAccountingParameterInt(QoModuleCashier, QoParamRequestNumberLength, db) + 3;
    QString highest;
    if (db->QueryText(QStringLiteral("max(DH) From QBkBill"), highest) < 0)
        return false;
    highest = highest.trimmed();
    // Leading zeros may be cut, other digits may not: a highest number 000123 still fits a length
    // of 3. The highest is taken over the whole table, not per unit.
    const int needed = CountWithoutLeadingZeros(highest);
    if (!highest.isEmpty() && needed > newLength) {
        db->SetErrorText(QStringLiteral("根据目前已有的%1，长度至少也要设置成%2位！").arg(caption).arg(needed));
        return false;
    }
    // The old length comes from the stored parameter, so this has to run before the new option is
    // saved; afterwards both would be equal and no number would be rewritten.
    if (newLength == oldLength)
        return true;
    // The concatenation goes through the dialect's marker: a plain "+" of texts is arithmetic
    // on SQLite and would write 0.
    const QString value = newLength > oldLength
        ? QuoteText(QString(newLength - oldLength, u'0')) + QStringLiteral("\a+\bDH")
        : QStringLiteral("\aMid\b(DH,%1,20)").arg(oldLength - newLength + 1);
    // Growing from 5 to 7 turns 00012 into 0000012. Shrinking from 7 to 5 reads from position 3
    // and gives 00012 again.
    return db->Execute(QStringLiteral("Update QBkBill Set DH=") + value + QStringLiteral(" Where DH<>''"));
}

int CountFundRequestBills(CQodbs* db)
{
    // A database without the table counts as having no requests, and so does a failed look for it;
    // a failure of the count itself is passed on.
    if (db->TableOrColumnExists(QStringLiteral("QBkBill")) <= 0)
        return 0;
    return db->CountRecords(QStringLiteral("QBkBill"), QString(), QString());
}
