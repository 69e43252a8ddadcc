/*
 * Runs one dialog over the cash-flow and difference items in three modes: keeping or picking
 * items, choosing what the cash-flow book shows, and listing items with amounts from given
 * records. The free functions at the end are the entry points: they construct CCshfDlg, set the
 * fields its mode needs, run it and take the result. Views and boxes are filled while the dialog
 * starts, so those fields have to be set between construction and running. PrepareCashFlowItems
 * goes first where a table may need its default items, and InstallCashFlowItemDialogs registers
 * the entry points with the code that calls them.
 */
#include "cashflow/CshfDlg.h"

#include "accounts/CwDataType.h"
#include "books/accountbook/BookPeriodRow.h"
#include "books/accountbook/CwBookDoc.h"
#include "cashflow/CashFlowGeneration.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/CshfModifyDlg.h"
#include "controls/app/CtrlIds.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"
#include "shell/AdminUnitBooks.h"
#include "views/ViewDialogs.h"
#include "vouchers/CwPzDlg.h"

#include <QBoxLayout>
#include <QCheckBox>

namespace {

// The general text stands in when there is no connection or it holds no message.
void showError(CQodbs* db)
{
    const QString text = db ? db->GetLastError() : QString();
    QoShowMessage(text.isEmpty() ? QStringLiteral("有错误") : text, QoMsgKind::Error);
}

} // namespace

namespace {
// The tag of the amount column, past every column the item table declares.
constexpr int kAmountTag = 0x10000;
} // namespace

void CCshfList::SetRecords(const QList<CQords>& records)
{
    m_records = records;
    // Set even for an empty list of records, so the column 金额 is still there when the vouchers
    // have no cash-flow records.
    m_amounts = true;
}

int CCshfList::ListColumns(CQoDbColArray& columns) const
{
    CQosetList::ListColumns(columns);
    if (m_amounts) {
        CQoDbCol amount = CQoDbCol::InitDisplayColumn(QChar(), QStringLiteral("金额"), 100, 2, false);
        amount.tag = kAmountTag;
        columns << amount;
    }
    return int(columns.size());
}

void CCshfList::OnRowsFetched(QList<CQords>& rows)
{
    // Kept because an outline label depends on the levels of the other rows, while CellText is
    // given only one row.
    m_loaded = rows;
}

QString CCshfList::CellText(const CQoset& row, int column) const
{
    // Only the text shown: the rows keep their names for the item dialog.
    if (Mode() == 1 && column == row.FindColumnByKind(QoKindName))
        return row.GetOutlineLabel(m_loaded);
    // column is compared as a tag, not as a position; whatever is not the added amount column goes
    // to the base class.
    if (column != kAmountTag)
        return CQosetList::CellText(row, column);
    return FormatNumberPrefixed(0, 2, 2, false, QString(),
                                SumCashFlowItemRecords(row, m_records).GetDouble(CCwBill::ColAmount));
}

CCshfDlg::CCshfDlg(CQodbs* db, int tableType, int purpose, int mode, const QString& code, QWidget* parent)
    : CQosetDlg(kTemplateId, CCashFlow(), db, tableType, purpose, QString(), parent, new CCshfList)
    , m_tableType(tableType)
    , m_mode(mode)
{
    SetItemDialog(new CCshfModifyDlg(this, db));
    // The items belong to the data file, not to a unit; the book of mode 1 is a unit's.
    Panel().unitSetting = m_mode == 1 ? -1 : 0;
    if (!code.isEmpty())
        SetStartCode(code);
    if (m_mode == 1)
        addBookRows();
}

void CCshfDlg::addBookRows()
{
    auto* panel = new QWidget(this);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* row = nullptr;
    box->addWidget(AddBookDialogRow(panel, row));
    AddBookPeriodRow(panel, row);
    QWidget* checks = AddBookDialogRow(panel, row);
    auto* unreviewed = new QCheckBox(QStringLiteral("&A.包含未审核凭证"), checks);
    SetCtrlId(unreviewed, IdUnreviewed);
    row->addWidget(unreviewed);
    row->addStretch(1);
    box->addWidget(checks);
    // Below the items, above the open and cancel buttons.
    if (auto* outer = qobject_cast<QVBoxLayout*>(layout()))
        outer->insertWidget(outer->count() - 1, panel);
    // Both boxes steer the same state, so toggling either one runs the whole of OnPeriodCheck.
    for (const int id : {int(IdByPeriod), int(IdRange)}) {
        if (auto* check = qobject_cast<QCheckBox*>(FindCtrl(this, id)))
            connect(check, &QCheckBox::toggled, this, [this] { OnPeriodCheck(); });
    }
}

void CCshfDlg::InitViews()
{
    // The book's unit, not the one the dialog remembered last.
    if (m_mode == 1)
        SetUnitCode(m_bookUnit);
    // The base class call comes after the unit is set, so the views start from it.
    CQosetDlg::InitViews();
}

void CCshfDlg::OnInitDialog()
{
    if (m_mode == 1) {
        m_period.periodInUse = m_byPeriod ? 1 : 0;
        if (auto* check = qobject_cast<QCheckBox*>(FindCtrl(this, IdByPeriod)))
            check->setChecked(m_byPeriod);
        if (auto* check = qobject_cast<QCheckBox*>(FindCtrl(this, IdRange)))
            check->setChecked(m_period.rangeEndShown != 0);
        if (auto* check = qobject_cast<QCheckBox*>(FindCtrl(this, IdUnreviewed)))
            check->setChecked(m_withUnreviewed);
    }
    CQosetDlg::OnInitDialog();
    if (m_mode == 2)
        setWindowTitle(QStringLiteral("现金流量表"));
    else if (m_mode == 1)
        setWindowTitle(QStringLiteral("打开现金流量账"));
    // Run once explicitly: setChecked emits toggled only when the state changes, so boxes that
    // already had their value would leave the combos unadjusted.
    if (m_mode == 1)
        OnPeriodCheck();
}

void CCshfDlg::OnPeriodCheck()
{
    // A box that is not in the dialog counts as unchecked.
    const auto checked = [this](int id) {
        auto* check = qobject_cast<QCheckBox*>(FindCtrl(this, id));
        return check && check->isChecked();
    };
    m_byPeriod = checked(IdByPeriod);
    m_period.rangeEndShown = checked(IdRange) ? 1 : 0;
    ShowPeriodEndCombos(this, m_period.rangeEndShown);
    UpdateBookPeriodRow(this, m_byPeriod, m_period.rangeEndShown != 0);
}

void CCshfDlg::OnOK()
{
    if (m_mode == 1) {
        // The fields are read from the boxes before the base class handles OK, because
        // RunCashFlowBookDialog takes them from the dialog once it is accepted.
        OnPeriodCheck();
        // Without the period box the book keeps its period: nothing of the combos is read.
        m_period.periodInUse = m_byPeriod ? 1 : 0;
        if (auto* check = qobject_cast<QCheckBox*>(FindCtrl(this, IdUnreviewed)))
            m_withUnreviewed = check->isChecked();
    }
    CQosetDlg::OnOK();
}

CCshfModifyDlg* CCshfDlg::ItemDlg() const
{
    return qobject_cast<CCshfModifyDlg*>(ItemDialog());
}

void CCshfDlg::SetRecords(const QList<CQords>& records)
{
    if (auto* list = qobject_cast<CCshfList*>(List()))
        list->SetRecords(records);
}

bool PrepareCashFlowItems(CQodbs* db, int tableType)
{
    if (!db)
        return false;
    if (tableType == QoCashFlowItems)
        return true;
    // Emptied so that an earlier message on the connection is not shown as the reason if the check
    // below fails without setting one; showError then falls back to its general text.
    db->SetErrorText(QString());
    if (!RequireAdminUnitBooks(db)) {
        showError(db);
        return false;
    }
    const int n = db->CountRecords(CCashFlow::GetTableName(tableType), QString(), QString());
    if (n < 0) {
        showError(db);
        return false;
    }
    // Items already there are left alone, even a single one; only an empty table (n = 0) is filled
    // with the defaults.
    if (n > 0)
        return true;
    // Items and entry accounts replace what the table held as one unit: a failure keeps it.
    if (!CCashFlow::InstallDefaultItems(tableType, 1, db)) {
        showError(db);
        return false;
    }
    return true;
}

int RunCashFlowItemsDialog(CQodbs* db, int tableType, QWidget* parent)
{
    if (!PrepareCashFlowItems(db, tableType))
        return 0;
    CCshfDlg dlg(db, tableType, 0, 0, QString(), parent);
    dlg.exec();
    return 1;
}

void ShowVoucherCashFlowItems(CQodbs* db, const QList<CQords>& vouchers)
{
    QList<CQords> records;
    if (!CollectVoucherCashFlowRecords(db, vouchers, records)) {
        showError(db);
        return;
    }
    CCshfDlg dlg(db, QoCashFlowItems, 0, 2);
    // Handed over before the dialog runs, because ListColumns adds the amount column only once
    // records are set.
    dlg.SetRecords(records);
    QoRunDialog(&dlg);
}

bool RunCashFlowBookDialog(QoCashFlowBookQuery& query)
{
    if (!PrepareCashFlowItems(query.db, QoCashFlowItems))
        return false;
    CCshfDlg dlg(query.db, QoCashFlowItems, 3, 1, query.codes);
    dlg.SetBookUnit(query.unit);
    dlg.m_period = query.period;
    dlg.m_byPeriod = query.byPeriod;
    dlg.m_withUnreviewed = query.withUnreviewed;
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return false;
    // Written only after OK: a cancelled dialog leaves the caller's query as it was. The code of
    // the chosen record replaces the one the dialog started from.
    query.codes = dlg.Record().GetCode();
    query.unit = dlg.UnitCode();
    query.period = dlg.m_period;
    query.byPeriod = dlg.m_byPeriod;
    query.withUnreviewed = dlg.m_withUnreviewed;
    return true;
}

QString PickCashFlowItem(CQodbs* db, int tableType, const QString& text, QWidget* parent)
{
    // A failed preparation gives text back just as a cancel does, so the caller can take the
    // result as its code in either case.
    if (!PrepareCashFlowItems(db, tableType))
        return text;
    CCshfDlg dlg(db, tableType, 2, 0, text, parent);
    return dlg.exec() == QDialog::Accepted ? dlg.Record().GetCode() : text;
}

void InstallCashFlowItemDialogs()
{
    // Command 36 of the accounting module's tree is 差异项目; the cashier module's 36 is
    // another command.
    SetAccountingCommandRunner(
        36, [](CQodbs* db, int) { return RunCashFlowItemsDialog(db, QoDifferenceItems); }, QoModuleAccounting);
    SetCashFlowItemPicker([](CQodbs* db, int tableType, const QString& text) {
        return PickCashFlowItem(db, tableType, text);
    });
    SetCashFlowBookDialog(RunCashFlowBookDialog);
    SetCashFlowItemNamer([](CQodbs* db, const QString& code) {
        CCashFlow item;
        // A code that is not found and a search that fails both give an empty name, and no message
        // is shown here.
        return item.FindByTypeCode(db, QoCashFlowItems, code, 0) > 0 ? item.GetName().trimmed() : QString();
    });
    SetVoucherCashFlowViewer(ShowVoucherCashFlowItems);
}
