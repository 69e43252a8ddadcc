/*
 * Decides which application-level commands are available and carries them out. Some commands open
 * dialogs that are registered from outside under their command id, and these stay disabled until a
 * dialog is registered. IsAppCommandEnabled answers for the menus and may note a refusal text;
 * OnAppCommand runs the command and reports whether it was handled. Operator management wraps its
 * dialog in two rebuilds of the function tree, so the order of its steps matters.
 */
#include "shell/QoApp.h"

#include "controls/app/CommandIds.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/CommandRefusal.h"
#include "foundation/util/MessageSink.h"
#include "shell/AppAccessors.h"
#include "shell/ChangeUserPasswdDlg.h"
#include "shell/QoDTTree.h"
#include "shell/QoDataType.h"
#include "shell/QoMainFrm.h"

namespace {

// The values 43104 and 43108 are repeated in shell/QoAppLogin.cpp, which sends them to the main
// window after a login with a new data file; change both places together.
constexpr int kLogin = 43100;
constexpr int kOperators = 43104;
constexpr int kPassword = 43105;
constexpr int kDataFileInfo = 43108;
constexpr int kBusinessMonth = 43110;
constexpr int kDataInfo = 43162;
constexpr int kPrinters = 43168;

bool dataFileOpen(CQodbs* db)
{
    return db && db->IsOpen();
}

} // namespace

// An empty dialog removes the entry instead of being stored. A registered id therefore has
// something callable behind it, which OnAppCommand relies on when it calls the dialog without
// testing it.
void CQoApp::SetCommandDialog(int commandId, CommandDialog dialog)
{
    if (dialog)
        m_commandDialogs.insert(commandId, std::move(dialog));
    else
        m_commandDialogs.remove(commandId);
}

bool CQoApp::HasCommandDialog(int commandId) const
{
    return m_commandDialogs.contains(commandId);
}

// Returns 0 without asking anything when no data file is open or no calculator is set. The dialog
// fills a local text, so the caller's result changes only on success; result may be null.
int CQoApp::ShowIncomeTaxDlg(int value, QString* result)
{
    CQodbs* db = GetDb();
    if (!dataFileOpen(db) || !m_incomeTaxDialog)
        return 0;
    QString text;
    const int ok = m_incomeTaxDialog(db, value, &text) ? 1 : 0;
    if (ok && result)
        *result = text;
    return ok;
}

int CQoApp::CanExportDocuments()
{
    return CheckModuleRight(0, 12, 0);
}

bool CQoApp::IsAppCommandEnabled(int commandId)
{
    switch (commandId) {
    case kLogin:
    case kPassword:
        return true;
    case kOperators:
        return HasCommandDialog(kOperators);
    case kDataFileInfo:
        return HasCommandDialog(commandId) && CheckModuleRight(0, 1, 0) != 0;
    case kDataInfo:
    case kPrinters:
        return HasCommandDialog(commandId);
    case QoCmd::IncomeTaxCalculator:
        return m_incomeTaxDialog != nullptr;
    case QoCmd::FileNew:
    case QoCmd::FileOpen: {
        CQoDTTree* tree = GetFunctionTree();
        if (m_mainFrame && IsDocumentOpen()) {
            QoNoteCommandRefusal(QStringLiteral("文档窗口打开时，请用文档窗口自己的新增、打开，或先关闭文档"));
            return false;
        }
        return m_mainFrame && tree && tree->IsCmdAvailable(commandId == QoCmd::FileNew ? QoCmd::New : QoCmd::Open);
    }
    case kBusinessMonth: {
        if (!HasCommandDialog(kBusinessMonth))
            return false;
        if (IsDocumentOpen()) {
            QoNoteCommandRefusal(QStringLiteral("请关闭当前打开的文档，再执行此功能！"));
            return false;
        }
        CQoDataType* type = GetCurrentDataType();
        if (!type)
            return false;
        const int right = type->GetPeriodRight(nullptr);
        // The C++ remainder keeps the sign of the left operand: -1 % 100 is -1 and the module is
        // refused, while 112 % 100 is 12 and the right is checked.
        if (right % 100 < 0) {
            QoNoteCommandRefusal(QStringLiteral("“%1”模块没有业务月：请先在功能树中选择用业务月的模块").arg(type->Caption()));
            return false;
        }
        return CheckModuleRight(type->ModuleId(), right, 0) != 0;
    }
    default:
        return false;
    }
}

// Returns 1 when the command is dealt with, even if it was refused or could not run, and 0 when
// the caller may still pass it on, as with New and Open while a document is open.
int CQoApp::OnAppCommand(int commandId)
{
    switch (commandId) {
    case kLogin:
        OnLoginCommand();
        return 1;
    case kOperators:
        OnOperatorManagement();
        return 1;
    case kPassword:
        OnOperatorPassword();
        return 1;
    case QoCmd::FileNew:
    case QoCmd::FileOpen: {
        if (IsDocumentOpen())
            return 0;
        CQoDTTree* tree = GetFunctionTree();
        const int treeCommand = commandId == QoCmd::FileNew ? QoCmd::New : QoCmd::Open;
        if (tree && tree->IsCmdAvailable(treeCommand))
            tree->RunCommand(treeCommand);
        return 1;
    }
    case kDataFileInfo:
    case kBusinessMonth:
    case kDataInfo:
    case kPrinters: {
        // Besides the rights, this check guarantees that the dialog called below is registered.
        if (!IsAppCommandEnabled(commandId))
            return 1;
        if (commandId == kDataFileInfo && !RequireNoOpenDocument())
            return 1;
        const CommandDialog dialog = m_commandDialogs.value(commandId);
        if (dialog(GetDb()) && commandId == kDataFileInfo && m_mainFrame)
            m_mainFrame->UpdateFrameTitle();
        return 1;
    }
    default:
        return 0;
    }
}

void CQoApp::OnOperatorManagement()
{
    COpr& opr = m_sysTab.Operator();
    if (!opr.IsAdministrator()) {
        QoShowMessage(QStringLiteral("只有代码为“101”的操作员，即管理员才能使用此功能！"), QoMsgKind::Error);
        return;
    }
    if (!RequireNoOpenDocument())
        return;
    const CommandDialog dialog = m_commandDialogs.value(kOperators);
    if (!dialog)
        return;
    CQodbs* db = GetDb();
    CQoDTTree* tree = GetFunctionTree();
    QStringList path;
    if (tree)
        tree->GetSelectedTexts(path);

    // The order counts: UpdateModuleAvailability reads the tree's rights mode and the operator's
    // freshly loaded rights, and Build comes after the modules have been switched on or off.
    const auto rebuild = [&](int rightsMode) {
        if (tree) {
            tree->SetRightsMode(rightsMode);
            tree->SetOperatorCode(opr.GetCode());
        }
        if (dataFileOpen(db)) {
            opr.LoadRights(db, opr.GetCode());
            opr.LoadNoMenus(db, opr.GetCode());
        }
        UpdateModuleAvailability();
        if (tree)
            tree->Build();
    };
    rebuild(1);
    dialog(db);
    // The tree is fetched again after the dialog; rebuild captures the variable by reference and
    // so works on the new pointer.
    tree = GetFunctionTree();
    rebuild(0);
    if (tree) {
        tree->SelectItemPath(path);
        if (QTreeWidgetItem* root = tree->RootItem())
            tree->scrollToItem(root);
    }
}

// The command counts as enabled even without a data file, so the open connection is tested here.
void CQoApp::OnOperatorPassword()
{
    CQodbs* db = GetDb();
    if (!dataFileOpen(db))
        return;
    CChangeUserPasswdDlg dlg(db, m_sysTab.Operator().GetCode(), m_mainFrame);
    dlg.exec();
}
