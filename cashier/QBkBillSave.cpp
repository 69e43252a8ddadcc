/*
 * Decides what the one action button of a fund request bill says and does in each role. The main
 * function runs its checks in a fixed order, completes the bill's derived fields on the way, and
 * opens a transaction only when the checks have passed. The role number picks the right, the
 * signer's column and the branch of work, so the numbering of the roles and the order of the step
 * columns must stay in step. A refusal travels back as false, with its reason in the connection
 * and the control to focus in a reference argument.
 */
#include "cashier/QBkBillSave.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CQoPrj.h"
#include "cashier/QBkBill.h"
#include "cashier/YsBank.h"
#include "cashier/YsMoney.h"
#include "codetables/CQodw.h"
#include "codetables/CVrlMonth.h"
#include "codetables/PeriodChecks.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/NumberText.h"
#include "shell/ModuleIds.h"
#include "shell/QoLog.h"

#include <cmath>

namespace {

// Indexed by role 0 to 3. The allocating role 4 has no word, so the role's range is tested before
// each use.
const char16_t* const kStepWords[] = {u"开具", u"审核", u"核准", u"审批"};

// The result is false on every call, so that a check can set focus and reason and leave in one
// return statement.
bool refuse(CQodbs* db, int& focus, int control, const QString& text)
{
    focus = control;
    db->SetErrorText(text);
    return false;
}

} // namespace

QString GetRequestActionCaption(int role, const CQBkBill& bill)
{
    QString word = QStringLiteral("保存");
    if (role >= QoRequestReview && role <= QoRequestLeader) {
        word = QString::fromUtf16(kStepWords[role]);
        // Role 1 reads ColStep1 itself, role 3 the column two further. A filled column means the
        // step is signed, and the button then cancels it.
        if (!bill.GetStr(CQBkBill::ColStep1 + role - 1).isEmpty())
            word = QStringLiteral("取消\n　") + word;
    } else if (role == QoRequestAllocate) {
        word = (bill.GetStr(CQBkBill::ColAllocation).isEmpty() ? QStringLiteral("生成") : QStringLiteral("查询"))
            + QStringLiteral("\n拨款单");
    }
    return QStringLiteral("&S.") + word;
}

QString WidenRequestDateFilter(const QString& filter, const CQBkBill& bill)
{
    const QString& day = bill.GetStr(CQBkBill::ColDate);
    const QString& month = bill.GetStr(CQBkBill::ColMonth);
    // More than six characters means a day: the filter 20240315 with a bill of 20240320 in month
    // 202403 becomes 202403, the bill's month.
    if (filter.size() > 6 && filter != day)
        return month;
    // The filter 202402 with a bill of month 202403 becomes 2024. Filters of four characters or
    // fewer come back unchanged.
    if (filter.size() > 4 && filter != month)
        return month.left(4);
    return filter;
}

// The bill is changed while it is checked: month, maker, number and unit are set in the caller's
// object and stay set when a later check refuses. The right asked for is 26 to 29 for the roles 0
// to 3 and 50 for allocating.
bool SaveRequestInRole(CQodbs* db, int role, const QString& unit, bool isNew, CQBkBill& bill, const CQBkBill& loaded,
                       CYsMoney& allocation, int& focus)
{
    focus = QoRequestFocusNone;
    if (role < QoRequestMake || role > QoRequestAllocate)
        return false;

    // The cashier month of the day, and the open periods of the old and the new month.
    const QString date = bill.GetStr(CQBkBill::ColDate);
    // The month is derived from the day here and used for the period check, the bill and the log,
    // so a month already in the bill does not count.
    QString month, error;
    const CVrlMonth months(db, QoModuleCashier, date.left(4));
    if (!months.CheckDate(date, &month, &error))
        return refuse(db, focus, QoRequestFocusNone, error);
    bill.GetStr(CQBkBill::ColMonth) = month;
    // A changed date can move the bill to another month, so the month it was loaded with must be
    // open too. A new bill has no such month.
    if (!isNew && !CheckPeriodOpen(loaded.GetStr(CQBkBill::ColMonth), &error))
        return refuse(db, focus, QoRequestFocusNone, error);
    if (!CheckPeriodOpen(month, &error))
        return refuse(db, focus, QoRequestFocusNone, error);

    // The role's right, and only the signer changes what he signed.
    if (GetQoListServices().CheckModuleRight(QoModuleCashier, role <= QoRequestLeader ? 26 + role : 50, true) == 0)
        return refuse(db, focus, QoRequestFocusNone, QString());
    const QString me = GetCurrentOperatorCode();
    // Set before the signer test below, which a new bill then passes as the operator's own.
    if (role == QoRequestMake && isNew)
        bill.GetStr(CQBkBill::ColMaker) = me;
    if (role <= QoRequestLeader) {
        // An empty signer passes, as the step is still free to sign. Allocating signs no step and
        // skips this test.
        const QString signer = bill.GetStr(role == QoRequestMake ? CQBkBill::ColMaker : CQBkBill::ColStep1 + role - 1);
        if (!signer.isEmpty() && signer != me) {
            const QString word = QString::fromUtf16(kStepWords[role]);
            return refuse(db, focus, QoRequestFocusNone,
                          QStringLiteral("不是您") + word + QStringLiteral("的请拨单，您不能")
                              + (role == QoRequestMake ? QStringLiteral("修改它") : QStringLiteral("取消对它的") + word)
                              + QStringLiteral("！"));
        }
    }

    QString number = bill.GetStr(CQBkBill::ColNumber);
    if (number.isEmpty())
        return refuse(db, focus, QoRequestFocusNumber, QStringLiteral("未录单号！"));
    if (StrToInt(number) < 1)
        return refuse(db, focus, QoRequestFocusNumber, QStringLiteral("单号应大于0！"));
    // A number longer than the length stays as typed.
    PadLeftWithZeros(number, GetAccountingParameterInt(QoModuleCashier, QoParamRequestNumberLength, db) + 3, true);
    // Save and log carry the same padded text: with a parameter of 2 the length is 5, and 12
    // becomes 00012.
    bill.GetStr(CQBkBill::ColNumber) = number;
    // The absolute value lets negative requests through; amounts below 0.001 count as zero.
    if (std::fabs(bill.GetDouble(CQBkBill::ColRequested)) < 0.001)
        return refuse(db, focus, QoRequestFocusRequested, QStringLiteral("未录入有效的请拨数！"));
    // Unlike the request, the approved amount must be positive. Only the role is tested, so this
    // holds for cancelling the step as well.
    if (role == QoRequestPayment && bill.GetDouble(CQBkBill::ColApproved) < 0.001)
        return refuse(db, focus, QoRequestFocusApproved, QStringLiteral("未录入有效的核定拨款数！"));
    if (bill.GetStr(CQBkBill::ColSummary).isEmpty())
        return refuse(db, focus, QoRequestFocusPurpose, QStringLiteral("未指明款项用途！"));
    if (!CheckLeafUnit(unit, db))
        return false;
    bill.SetUnit(unit);

    // The counter account is optional: without a key its checks are skipped.
    const QString key = bill.AccountKey();
    if (!key.isEmpty()) {
        CQoPrj account;
        const int book = bill.GetInt(CQBkBill::ColAccountBook) == 2 ? QoAccountCashier : QoAccountLedger;
        if (!account.CheckAccountEntry(db, book, true, true, 0, key, unit))
            return false;
        if (account.GetAttribute(0) != 0)
            return refuse(db, focus, QoRequestFocusNone, QStringLiteral("会计科目已作它用！"));
    }

    // Index 0 is the payer, 1 the payee, matching two neighbouring columns from ColOwnAccount on.
    CYsBank accounts[2];
    for (int side = 0; side < 2; ++side) {
        const QString word = side == 0 ? QStringLiteral("付") : QStringLiteral("收");
        const int control = side == 0 ? QoRequestFocusPayer : QoRequestFocusPayee;
        const QString code = bill.GetStr(CQBkBill::ColOwnAccount + side);
        if (code.isEmpty())
            return refuse(db, focus, control, QStringLiteral("未选择有效的%1款账户！").arg(word));
        const int found = accounts[side].FindByUnitCode(db, 0, unit, code, 0);
        if (found < 0)
            return false;
        if (found != 1)
            return refuse(db, focus, control, QStringLiteral("%1款账户不存在！").arg(word));
    }
    // The payer must be of type 2 and the payee must not, so one account cannot stand on both
    // sides.
    if (accounts[0].GetInt(CYsBank::ColType) != 2)
        return refuse(db, focus, QoRequestFocusPayer, QStringLiteral("付款账户不是拨款账户！"));
    const int payeeType = accounts[1].GetInt(CYsBank::ColType);
    if (payeeType == 2)
        return refuse(db, focus, QoRequestFocusPayee, QStringLiteral("收款账户是拨款账户！"));
    // Ownership is compared only for payee types 0 and 1 and only when the bill names an
    // applicant.
    const QString applicant = bill.GetStr(CQBkBill::ColAux0 + 2);
    if ((payeeType == 0 || payeeType == 1) && !applicant.isEmpty() && applicant != accounts[1].GetStr(CYsBank::ColOwner))
        return refuse(db, focus, QoRequestFocusPayeeButton, QStringLiteral("不是指定单位的收款账户！"));

    CQoTransaction trans(db);
    if (!trans)
        return false;
    // The range test at the top leaves only the roles 1 to 3 for the default branch.
    switch (role) {
    case QoRequestMake: {
        if (!bill.SaveBill(db, isNew, &loaded))
            return false;
        const QString text = isNew
            ? QStringLiteral("新增：№%1-%2").arg(bill.GetStr(CQBkBill::ColMonth).left(4), number)
            : QStringLiteral("修改：№%1-%2～№%3-%4")
                  .arg(loaded.GetStr(CQBkBill::ColMonth).left(4), loaded.GetStr(CQBkBill::ColNumber),
                       bill.GetStr(CQBkBill::ColMonth).left(4), number);
        // Written inside the transaction: when the log line fails, the function leaves before
        // Commit and the bill is not saved either.
        if (!WriteQoLog(db, 2, isNew ? 26 : 25, text))
            return false;
        break;
    }
    case QoRequestAllocate:
        if (!bill.GenerateAllocationBill(db, allocation))
            return false;
        break;
    default:
        // A step that another operator changed meanwhile changes no row and says nothing itself.
        db->SetErrorText(QString());
        // The last argument is true to sign and false to cancel, chosen by whether the step's
        // column is empty in the bill at hand.
        if (!bill.ApproveStep(db, role, bill.GetStr(CQBkBill::ColStep1 + role - 1).isEmpty())) {
            if (db->GetLastError().isEmpty())
                db->SetErrorText(QStringLiteral("请拨单(%1)已被他人修改，请重新打开！").arg(number));
            return false;
        }
        break;
    }
    return trans.Commit();
}
