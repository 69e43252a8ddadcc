/*
 * Two commands that change voucher numbers in bulk: OnRenumber closes up the numbering of the
 * list's whole scope, and OnMoveNumbers shifts the chosen voucher and those after it by one. Both
 * check the command and the right, then that the period is open, ask the operator, run the backup,
 * and only then change the data and refill the list.
 */
#include "vouchers/CwPzDlg.h"

#include "accounts/AccountingHooks.h"
#include "accounts/AccountingParameters.h"
#include "codetables/PeriodChecks.h"
#include "controls/dialogs/WaitWnd.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "ledger/CCwBill.h"

#include <algorithm>
#include <functional>

namespace {

constexpr int kRenumberRight = 38;

// A bulk number change, which keeps its own transaction and log line; its failure is shown.
bool runNumberChange(CQodbs* db, const std::function<bool()>& change)
{
    if (change())
        return true;
    db->ShowLastError();
    return false;
}

} // namespace

QString CCwPzList::NumberingPeriod() const
{
    // With a month of "202403", numbering by year gives "2024" and numbering by month gives
    // "202403"; a month holding just a year gives that year either way.
    const bool byYear = GetAccountingParameterInt(QoModuleAccounting, QoParamNumberingByYear, Db()) != 0;
    return byYear || month.size() < 6 ? month.left(4) : month.left(6);
}

void CCwPzList::OnRenumber()
{
    if (!IsCmdAllowed(CmdRenumber) || !GetQoListServices().CheckModuleRight(m_book, kRenumberRight, true))
        return;
    const QString period = NumberingPeriod();
    QString error;
    if (!CheckPeriodOpen(period, &error)) {
        QoShowMessage(error, QoMsgKind::Error);
        return;
    }
    CCwBill work;
    // The count is taken before anything is changed: a negative one is an error, zero ends the
    // command with a notice, and a positive one is shown in the question.
    const int count = work.CountRenumberChanges(Db(), unit, period, letters);
    if (count < 0) {
        QoShowMessage(Db()->GetLastError(), QoMsgKind::Error);
        return;
    }
    const QString text = DescribeRenumberScope(Db(), unit, period, letters) + QStringLiteral("凭证的凭证号经重排后，");
    if (count < 1) {
        QoShowMessage(text + QStringLiteral("没有变化，不需要重排！"), QoMsgKind::Info);
        return;
    }
    if (QoAskQuestion(text + QStringLiteral("有%1张凭证的凭证号将发生变化，真的要执行重排吗？").arg(count), QoMsgYesNoCancel)
        != QoAnswerYes)
        return;
    CQoWaitWnd wait;
    // The backup has to come after the consent and before the change; when it returns false the
    // numbers stay untouched.
    if (!RunChangeBackup(Db(), QStringLiteral("重排凭证号")))
        return;
    if (!runNumberChange(Db(), [&] { return work.RenumberVouchers(Db(), unit, period, letters); }))
        return;
    FillItems();
}

void CCwPzList::OnMoveNumbers()
{
    const QList<QoVoucherListRow> rows = selectedRows();
    // The shift starts from one voucher, so no selection or a multiple one does nothing.
    if (rows.size() != 1 || !IsCmdAllowed(CmdMoveNumbers)
        || !GetQoListServices().CheckModuleRight(m_book, kRenumberRight, true))
        return;
    const QoVoucherListRow& chosen = rows.first();
    QString error;
    if (!CheckPeriodOpen(chosen.month, &error)) {
        QoShowMessage(error, QoMsgKind::Error);
        return;
    }
    // This record carries only the key of the chosen voucher. It supplies the class letters and
    // the voucher's name for the question, and later tells ShiftVoucherNumbers where to start.
    CCwBill row;
    row.SetUnit(chosen.unit);
    row.GetStr(CCwBill::ColMonth) = chosen.month;
    row.GetStr(CCwBill::ColNumber) = chosen.number;
    const QString question = QStringLiteral("在")
        + DescribeRenumberScope(Db(), chosen.unit, chosen.month, row.GetVoucherClassLetters())
        + QStringLiteral("的凭证中,把凭证“") + row.FormatVoucherKey(Db())
        + QStringLiteral("”及其之后的凭证的凭证号向后移动一号，继续否？");
    if (QoAskQuestion(question, QoMsgYesNoCancel) != QoAnswerYes)
        return;
    CQoWaitWnd wait;
    if (!RunChangeBackup(Db(), QStringLiteral("移动凭证号")))
        return;
    // The position is remembered as an index, because FillItems rebuilds the list and an item
    // pointer taken now could not be relied on afterwards.
    const int position = currentItem() ? indexOfTopLevelItem(currentItem()) : indexOfTopLevelItem(selectedItems().first());
    if (!runNumberChange(Db(), [&] { return ShiftVoucherNumbers(row, Db()); }))
        return;
    FillItems();
    // The index is held to the last row in case the refilled list is shorter: position 9 in a list
    // of 8 items becomes 7. An empty list gives -1, for which topLevelItem returns null, and the
    // selection is skipped.
    if (QTreeWidgetItem* item = topLevelItem(std::min(position, topLevelItemCount() - 1))) {
        clearSelection();
        setCurrentItem(item);
        item->setSelected(true);
        scrollToItem(item);
        setFocus();
    }
}
