#include "shell/QoApp.h"

#include "shell/BookDirDlg.h"

#include "controls/dialogs/WaitWnd.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoRegKey.h"
#include "shell/AppAccessors.h"
#include "shell/QoDTTree.h"
#include "shell/QoDataType.h"
#include "shell/QoMainFrm.h"
#include "shell/RegSettings.h"
#include "controls/lists/CtrlThread.h"
#include "shell/AutoBackup.h"
#include "shell/SignedUpdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdlib>
#include <optional>

namespace {

constexpr int kDataFileInfoCommand = 43108;
constexpr int kOperatorsCommand = 43104;

// The connection info of the record's data file. A password typed at login lives only in the
// connection's memory; it is kept for the same server and user and dropped for any other.
CQoConnInfo connInfoOf(const CSysTab& record, const CQodbs* db)
{
    if (record.dbKind == 0)
        return CQoConnInfo(0);
    CQoConnInfo info = db ? db->GetConnInfo() : CQoConnInfo(record.dbKind);
    if (info.server != record.server || info.user != record.user)
        info.password.clear();
    info.server = record.server;
    info.user = record.user;
    return info;
}

} // namespace

void CQoApp::SetLoginDialogRunner(LoginDialogRunner runner)
{
    m_loginRunner = std::move(runner);
}

void CQoApp::OnLoginCommand()
{
    if (!RequireNoOpenDocument())
        return;
    Login(QString());
}

void CQoApp::StartBackupTask()
{
    // Without the management module's archive writer there is nothing to back up with.
    if (m_sysTab.db == nullptr || !GetQoArchiveWriter())
        return;
    // The task works on a copy of the record, never on the application's.
    const CSysTab record = m_sysTab;
    StartBackgroundTask(QStringLiteral("数据备份"), [this, record](CQodbs* db) { RunScheduledBackup(record, db); });
}

void CQoApp::RunScheduledBackup(const CSysTab& record, CQodbs* db)
{
    if (db == nullptr)
        return;
    CSysTab copy = record;
    copy.db = db;
    copy.AutoBackup(QString(), true, nullptr);
    for (CQoDataType* type : DataTypes()) {
        if (QoTaskStopRequested())
            return;
        if (type->IsEnabled())
            type->RunPeriodicCheck(0);
    }
}

void CQoApp::SendMainWindowCommand(int commandId)
{
    if (m_mainFrame)
        m_mainFrame->OnCommand(commandId);
}

void CQoApp::EndProcessAfterFailedReopen()
{
    // The event loop ends and the program closes as it always does, its settings kept.
    QCoreApplication::exit(0);
}

void CQoApp::EndProcessForUpdate()
{
    std::_Exit(0);
}

bool CQoApp::LaunchUpdater(int reason)
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QString folder = program.absolutePath();
    const QString updater = QDir(folder).filePath(QStringLiteral("qolt-update"));
    if (folder.isEmpty() || !QFileInfo(updater).isExecutable())
        return false;
    QString versionCode;
    GetVersionCode(versionCode);
    const QStringList args{folder,
                           GetInternalName(),
                           GetProductTitle(),
                           GetDbKindLetter(),
                           GetVersionName(),
                           versionCode,
                           QString::number(GetBuildNumber()),
                           QString::number(ReadSoftUpMode()),
                           QString::number(reason),
                           program.fileName()};
    return QProcess::startDetached(updater, args, QFileInfo(folder).absolutePath());
}

void CQoApp::RunProgramUpdate(CQodbs* db)
{
    if (db == nullptr)
        return;
    if (db->IsLocalDataFile()) {
        LaunchUpdater(0);
        return;
    }
    if (db->IsLocalServer()) {
        CVRLProgram::PublishProgram(db);
        LaunchUpdater(0);
        return;
    }
    if (CVRLProgram::UpdateProgram(db) == 2)
        EndProcessForUpdate();
}

void CQoApp::CloseDataFile()
{
    CQodbs* db = m_sysTab.db;
    if (GetQoDb() == db || !db)
        SetQoDb(nullptr);
    if (db)
        db->Close();
}

bool CQoApp::Login(const QString& file)
{
    const bool reLogin = m_sysTab.db && m_sysTab.db->IsOpen();
    const int mode = reLogin ? 0 : (file.isEmpty() ? 1 : 2);
    CQoDTTree* tree = GetFunctionTree();
    QStringList treePath;

    if (mode == 0) {
        if (!CanCloseWithTasks())
            return false;
        if (tree)
            tree->GetSelectedTexts(treePath);
    } else {
        m_sysTab.ReadLoginSettings();
        if (mode == 2) {
            // A data file opened from the desktop is always a local one.
            m_sysTab.dbKind = 0;
            if (m_sysTab.db)
                m_sysTab.db->SetKind(0);
            if (!m_sysTab.OpenWithConnInfo(file, CQoConnInfo(0), m_sysTab.operatorCode, true)) {
                if (m_sysTab.db)
                    m_sysTab.db->ShowLastError();
                CloseDataFile();
                return false;
            }
            // Whoever opens a file this way still has to say who he is in the dialog.
            m_sysTab.Operator().InitSchema();
            m_sysTab.operatorCode.clear();
            m_sysTab.operatorName.clear();
        }
        QString saved;
        CQoRegKey reg;
        if (!reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("DTTreeItem"), saved))
            saved = QStringLiteral("软件功能\n管理");
        treePath = saved.split(u'\n');
    }

    CloseDataFile();

    bool newDataFile = false;
    CSysTab chosen(m_sysTab);
    const bool accepted = m_loginRunner ? m_loginRunner(chosen, &newDataFile)
                                        : RunBookDirDlg(chosen, &newDataFile);
    if (accepted) {
        m_sysTab = chosen;
    } else {
        newDataFile = false;
        if (mode != 0)
            return false;
        // A cancelled re-login goes on with the record as it was: the same data file and operator.
    }

    m_starting = 0;
    // The busy window stands for the opening of the data file; it goes before the new data
    // file's dialogs ask the administrator anything.
    std::optional<CQoWaitWnd> wait(std::in_place);

    if (!m_sysTab.db || m_sysTab.db->GetKind() != m_sysTab.dbKind) {
        m_loginDb = std::make_shared<CQodbs>(m_sysTab.dbKind);
        m_sysTab.db = m_loginDb.get();
    }
    CQodbs* db = m_sysTab.db;
    if (!db->Open(m_sysTab.dataFile, connInfoOf(m_sysTab, db))) {
        db->ShowLastError();
        if (mode == 0) {
            // The data file the program was logged into is gone: the operator may choose
            // another one, and the program ends only when he does not, saying so.
            m_loggedInKind = -1;
            m_loggedInFile.clear();
            m_loggedInServer.clear();
            wait.reset();
            if (Login(QString()))
                return true;
            QoShowMessage(QStringLiteral("没有登录任何数据文件，程序将退出。"), QoMsgKind::Error);
            EndProcessAfterFailedReopen();
        }
        return false;
    }
    m_loggedInKind = m_sysTab.dbKind;
    m_loggedInFile = m_sysTab.dataFile;
    m_loggedInServer = m_sysTab.server;
    SetQoDb(db);
    ResetLocalServerCache();
    RunProgramUpdate(db);

    int recent = RecentMenuItemNum();
    int ime = ImeAutoChange();
    ReadUiSettings(&recent, &ime);
    SetRecentMenuItemNum(recent);
    SetImeAutoChange(ime);
    int delay = ToolTipWaitTime();
    ReadToolTipWaitTime(&delay);
    SetToolTipWaitTime(delay);
    COpr& opr = m_sysTab.Operator();
    if (opr.GetCode().isEmpty())
        opr.SetCode(m_sysTab.operatorCode);
    m_sysTab.operatorCode = opr.GetCode();
    m_sysTab.operatorName = opr.GetName();
    m_sysTab.WriteLoginSettings();

    opr.LoadRights(db, opr.GetCode());
    opr.LoadNoMenus(db, opr.GetCode());

    UpdateModuleAvailability();
    tree = GetFunctionTree();
    if (tree)
        tree->SetOperatorCode(opr.GetCode());
    OnDataFileOpened(db);
    if (tree)
        tree->Build();

    if (newDataFile) {
        wait.reset();
        SendMainWindowCommand(kDataFileInfoCommand);
        SendMainWindowCommand(kOperatorsCommand);
    }

    QString printer = PrinterName();
    if (SyncParam4001Choice(db, nullptr, printer) >= 0)
        SetPrinterName(printer);

    if (tree) {
        tree->SelectItemPath(treePath);
        if (QTreeWidgetItem* root = tree->RootItem())
            tree->scrollToItem(root);
        tree->setFocus(Qt::OtherFocusReason);
    }

    InitRecordCaches();
    StartBackupTask();
    return true;
}

void CQoApp::UpdateModuleAvailability()
{
    const CQoDTTree* tree = GetFunctionTree();
    const bool rightsMode = tree && tree->RightsMode() != 0;
    const COpr& opr = m_sysTab.Operator();
    for (auto& type : m_dataTypes) {
        type->SetEnabled(true);
        if (type->ModuleId() == 0 && opr.IsAdministrator())
            continue;
        if (!rightsMode)
            type->SetEnabled(opr.IsMenuAllowed(type->ModuleId(), 0, 0) != 0);
    }
    if (m_mainFrame)
        m_mainFrame->UpdateFrameTitle();
}

void CQoApp::InitRecordCaches()
{
    m_cacheReload[0] = 1;
    m_cacheReload[1] = 1;
    ++m_cacheGeneration;
}
