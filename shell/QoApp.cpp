/*
 * Carries the application from construction to exit: it installs the session, services and command
 * dialogs, brings up the main frame and the login, and owns the module types and background tasks.
 * InitInstance sets the identity before it registers the modules and makes the frame before the
 * login. Tasks run on threads of their own but may call back into the user-interface thread, so
 * closing has to wait for them while serving those calls. The destructor takes things down in a
 * fixed order: tasks, data file, services, frame, modules, session.
 */
#include "shell/QoApp.h"
#include "shell/UnitDataDlg.h"

#include "foundation/util/AppRegPath.h"
#include "foundation/util/MessageSink.h"
#include "shell/AppAccessors.h"
#include "shell/QoDataType.h"
#include "shell/QoAppSession.h"
#include "shell/QoMainFrm.h"
#include "shell/RegSettings.h"
#include "shell/SystemTables.h"

#include "shell/AppListServices.h"

#include "controls/dialogs/MsgDlg.h"
#include "controls/dialogs/WaitWnd.h"
#include "controls/lists/CtrlThread.h"
#include "shell/OprDlg.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

CQoApp::CQoApp()
    : m_appId(QStringLiteral("Qorn.AppID.NoVersion"))
    , m_session(std::make_unique<CQoAppSession>(this))
    , m_relatedKinds({QStringLiteral("vkd"), QStringLiteral("财务"), QStringLiteral("wvkd"),
                      QStringLiteral("集团财务监控汇总")})
    , m_archiveWord(QStringLiteral("会计档案"))
{
    m_previousSession = SetQoSession(m_session.get());
    // A virtual call would not reach a derived class from here; a product's own identity takes
    // effect when InitInstance calls SetProductIdentity again.
    CQoApp::SetProductIdentity();
    RegisterSystemTables();
    auto services = std::make_unique<CQoAppListServices>(this);
    InstallAppServices(this, services.get());
    // Moving the unique_ptr leaves the object where it is, so the pointer installed above stays
    // valid.
    m_listServices = std::move(services);
    InstallAppDataFileHooks();
    // The lambda reads m_mainFrame when the command runs; at this point it is still null.
    SetCommandDialog(43104, [this](CQodbs* db) {
        COprDlg dlg(db, m_mainFrame);
        return dlg.exec() == QDialog::Accepted;
    });
    InstallUnitDataCommands();
}

namespace {

// Waits for the task's thread to end while delivering the calls it posts to this thread (its
// questions and messages go through the user-interface thread and wait for it): a plain wait
// would leave both sides waiting for each other for good.
void waitServingTask(QThread& thread)
{
    // Each round waits at most 20 ms and then delivers the queued calls. Other kinds of posted
    // events stay queued.
    while (!thread.wait(QDeadlineTimer(20)))
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

} // namespace

CQoApp::~CQoApp()
{
    // A task still running at the very end is asked to stop and waited for; its connection
    // and the data file go only after it.
    for (const CQoThread& task : m_tasks) {
        if (task.handle) {
            task.handle->requestInterruption();
            waitServingTask(*task.handle);
        }
    }
    CloseDataFile();
    UninstallAppServices();
    DestroyMainFrame();
    // The modules go before the settings path they were read from is reset.
    m_dataTypes.clear();
    SetAppRegPath(QString());
    // If another session has been installed since, it stays in place.
    if (GetQoSession() == m_session.get())
        SetQoSession(m_previousSession);
}

bool CQoApp::ParseCommandLine(const QStringList& args, QString* file, QString* printTo)
{
    // Both results are cleared first and filled only after the whole line is accepted, so a
    // refusal leaves them empty.
    if (file)
        file->clear();
    if (printTo)
        printTo->clear();
    QStringList rest = args;
    QString printer;
    if (!rest.isEmpty() && rest.front() == QStringLiteral("--print-to")) {
        if (rest.size() < 2 || rest.at(1).trimmed().isEmpty())
            return false;
        printer = rest.at(1);
        rest = rest.mid(2);
    }
    // "--print-to P1 a.vkd" leaves one word here and passes; "a.vkd --print-to P1" still has three
    // and is refused.
    if (rest.size() > 1 || (rest.size() == 1 && (rest.front().isEmpty() || rest.front().startsWith(u'-'))))
        return false;
    if (file && !rest.isEmpty())
        *file = rest.front();
    if (printTo)
        *printTo = printer;
    return true;
}

bool CQoApp::InitInstance(const QStringList& args)
{
    // Goes back to 0 only after a successful login; the failing returns leave it at 1.
    m_starting = 1;
    // The one start-up check that has a counterpart here: the windowing platform must be up.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || QGuiApplication::platformName().isEmpty()) {
        QoShowMessage(QStringLiteral("初始化图形界面失败!"), QoMsgKind::Error);
        return false;
    }

    // Also sets the settings path, which has to stand before the modules registered below read
    // from it.
    SetProductIdentity();
    m_surfaceIndex = ReadAppSurface();
    RegisterDataTypes();
    SetProductIdentity();
    m_dlgPos.Load();
    LoadCurrentPrinter();
    RegisterDataFileType();

    m_mainFrame = CreateMainFrame();
    if (!m_mainFrame)
        return false;
    SetMainWindow(m_mainFrame);

    QString file;
    QString printTo;
    if (!ParseCommandLine(args, &file, &printTo)) {
        DestroyMainFrame();
        return false;
    }
    SetPrintToPrinter(printTo);

    m_mainFrame->showMinimized();
    if (!Login(file)) {
        DestroyMainFrame();
        return false;
    }
    m_mainFrame->ShowAtSavedPlacement();
    m_mainFrame->FocusFunctionTree();
    m_starting = 0;
    return true;
}

int CQoApp::ExitInstance()
{
    m_dlgPos.Save();
    SaveCurrentPrinter();
    CloseDataFile();
    return 0;
}

CQoMainFrm* CQoApp::CreateMainFrame()
{
    auto* frame = new CQoMainFrm;
    // DestroyMainFrame deletes the frame; if closing deleted it as well, m_mainFrame would dangle.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    return frame;
}

void CQoApp::DestroyMainFrame()
{
    if (!m_mainFrame)
        return;
    if (GetMainWindow() == m_mainFrame)
        SetMainWindow(nullptr);
    delete m_mainFrame;
    m_mainFrame = nullptr;
}

CQodbs* CQoApp::GetDb()
{
    return m_sysTab.db;
}

int CQoApp::GetDbKind()
{
    return m_sysTab.dbKind;
}

QString CQoApp::GetRegistryPath()
{
    // The three-argument form replaces all places in one pass, so a "%" inside a part is not taken
    // for a place.
    return QStringLiteral("%1\\%2\\%3").arg(CKelApp::GetRegistryPath(), GetInternalName(), GetVersionName());
}

int CQoApp::IsGroupMode(QString* term)
{
    if (term)
        *term = QStringLiteral("内部核算单位");
    return 0;
}

void CQoApp::SetIdentity(int kind, const QString& prefix, const QString& ext, const QString& desc, const QString& name,
                         const QString& title)
{
    m_productKind = kind;
    m_identity[0] = prefix;
    m_identity[1] = ext;
    m_identity[2] = desc;
    m_identity[3] = name;
    m_identity[4] = title;
    // The path contains the internal name, so m_identity has to be filled before this.
    SetAppRegPath(GetRegistryPath());
}

void CQoApp::SetProductIdentity()
{
    SetIdentity(1, QString(), QStringLiteral("vkd"), QStringLiteral("澜启星财务数据文件"), QStringLiteral("Qorn"),
                QStringLiteral("澜启星财务软件"));
}

void CQoApp::RegisterDataTypes() { }

void CQoApp::GetAllRights(QStringList& codes, QStringList& names)
{
    codes.clear();
    names.clear();
    for (auto& type : m_dataTypes) {
        QStringList moduleCodes;
        QStringList moduleNames;
        type->GetRights(moduleCodes, moduleNames);
        const QString prefix = QStringLiteral("%1").arg(type->ModuleId(), 2, 10, QLatin1Char('0'));
        for (QString& code : moduleCodes) {
            // Code "10" of module 3 becomes "0310"; a longer code stays as it is. The position in
            // the list does not change, so codes and names keep matching as long as each module
            // fills both lists alike.
            if (code.size() == 2)
                code.prepend(prefix);
        }
        codes += moduleCodes;
        names += moduleNames;
    }
}

bool CQoApp::CanCloseWithTasks()
{
    return CheckUnfinishedTasks() != 0;
}

bool CQoThread::IsRunning() const
{
    return handle && handle->isRunning();
}

CQoThread CQoApp::StartBackgroundTask(const QString& name, BackgroundRoutine routine)
{
    CQoThread task;
    task.name = name;
    if (!routine)
        return task;
    // Taken on the calling thread and captured by value, so the task itself never reads m_sysTab.
    const CQoTaskDb taskDb(m_sysTab.db);
    std::shared_ptr<QThread> thread(QThread::create([taskDb, routine = std::move(routine)] {
        RunWithTaskDb(taskDb, routine, nullptr);
    }));
    thread->start();
    // A short task may already be over here, so not running alone does not mean that the start
    // failed.
    if (!thread->isRunning() && !thread->isFinished())
        return task;
    task.handle = std::move(thread);
    // The list shares the handle: the thread object lives on even if the caller drops his copy,
    // and a QThread must not be destroyed while it runs.
    m_tasks.append(task);
    return task;
}

int CQoApp::CheckUnfinishedTasks()
{
    QString names;
    for (const CQoThread& task : m_tasks) {
        if (task.IsRunning())
            names += QStringLiteral("\r\n\t") + task.name;
    }
    if (names.isEmpty())
        return 1;
    const int choice = ShowMsgDlg(3, QStringLiteral("以下任务还未完成：\r\n") + names + QStringLiteral("\r\n\r\n\t您作何选择？"),
                                  QStringLiteral("&Y.中止\n&N.等待\n&X.返回"));
    // The answer is the button's index: 0 stops, 1 waits, and anything else goes back without
    // touching the tasks.
    if (choice != 0 && choice != 1)
        return 0;
    // Nothing is killed: a stopped task returns at its next step and rolls back what it had
    // begun, so the data file is never left half written.
    for (const CQoThread& task : m_tasks) {
        if (choice == 0 && task.IsRunning())
            task.handle->requestInterruption();
    }
    {
        CQoWaitWnd wait;
        // Both choices wait here; a finished task returns at once. The block closes the wait
        // window before the caller goes on.
        for (const CQoThread& task : m_tasks) {
            if (task.handle)
                waitServingTask(*task.handle);
        }
    }
    return 1;
}

QString CQoApp::GetDbKindLetter()
{
    return GetDbKind() == 0 ? QStringLiteral("A") : QStringLiteral("S");
}

QList<CQoDataType*> CQoApp::DataTypes() const
{
    // The pointers stay owned by m_dataTypes and must not be used after the destructor has cleared
    // it.
    QList<CQoDataType*> list;
    list.reserve(qsizetype(m_dataTypes.size()));
    for (const auto& type : m_dataTypes)
        list.append(type.get());
    return list;
}

void CQoApp::AddDataType(std::unique_ptr<CQoDataType> type)
{
    if (type)
        m_dataTypes.push_back(std::move(type));
}
