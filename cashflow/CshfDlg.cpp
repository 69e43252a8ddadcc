#include "cashflow/CshfDlg.h"

#include "accounts/CwDataType.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/CshfModifyDlg.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "shell/AdminUnitBooks.h"

namespace {

void showError(CQodbs* db)
{
    const QString text = db ? db->GetLastError() : QString();
    QoShowMessage(text.isEmpty() ? QStringLiteral("有错误") : text, QoMsgKind::Error);
}

} // namespace

CCshfDlg::CCshfDlg(CQodbs* db, int tableType, int purpose, int mode, const QString& code, QWidget* parent)
    : CQosetDlg(kTemplateId, CCashFlow(), db, tableType, purpose, QString(), parent)
    , m_tableType(tableType)
    , m_mode(mode)
{
    SetItemDialog(new CCshfModifyDlg(this, db));
    // The items belong to the data file, not to a unit.
    Panel().unitSetting = 0;
    if (mode == 2)
        setWindowTitle(QStringLiteral("现金流量表"));
    else if (mode == 1)
        setWindowTitle(QStringLiteral("打开现金流量账"));
    if (!code.isEmpty())
        SetStartCode(code);
}

CCshfModifyDlg* CCshfDlg::ItemDlg() const
{
    return qobject_cast<CCshfModifyDlg*>(ItemDialog());
}

bool PrepareCashFlowItems(CQodbs* db, int tableType)
{
    if (!db)
        return false;
    if (tableType == QoCashFlowItems)
        return true;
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
    if (n > 0)
        return true;
    // Items and entry accounts replace what the table held as one unit: a failure keeps it.
    CQoTransaction trans(db);
    if (!trans || !CCashFlow::InstallDefaultItems(tableType, 1, db) || !trans.Commit()) {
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

QString PickCashFlowItem(CQodbs* db, int tableType, const QString& text, QWidget* parent)
{
    if (!PrepareCashFlowItems(db, tableType))
        return text;
    CCshfDlg dlg(db, tableType, 2, 0, text, parent);
    return dlg.exec() == QDialog::Accepted ? dlg.Record().GetCode() : text;
}

void InstallCashFlowItemDialogs()
{
    // Command 36 of the accounting module's tree is 差异项目; the cashier module's 36 is
    // another command.
    SetAccountingCommandRunner(36, [](CQodbs* db, int moduleId) {
        return moduleId == QoModuleAccounting ? RunCashFlowItemsDialog(db, QoDifferenceItems) : 0;
    });
    SetCashFlowItemPicker([](CQodbs* db, int tableType, const QString& text) {
        return PickCashFlowItem(db, tableType, text);
    });
}
