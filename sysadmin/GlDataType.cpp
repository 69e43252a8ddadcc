/*
 * Connects the management branch of the function tree with the dialogs, documents and commands
 * behind it. InstallManagementModule registers the module's maker and the dialog runners;
 * RegisterTemplates then adds the document templates and command dialogs, and DefineTreeItems
 * builds the branch from TreeItems. A chosen item arrives at ExecuteTreeCommand, which takes its
 * offset from kBase and sends a command to the main frame, opens a dialog itself or calls an
 * installed runner. Runners, template makers and the client check are kept in statics that the Set
 * functions fill and that the availability test and the dispatcher read. The overrides for
 * data-file work pass on to the Gl functions.
 */
#include "sysadmin/GlDataType.h"

#include "sysadmin/AccountSetTransfer.h"
#include "sysadmin/AttachDlg.h"
#include "sysadmin/CCwWbrDlg.h"
#include "sysadmin/ExecuteSQLDlg.h"

#include "sysadmin/ComparePswdDlg.h"
#include "sysadmin/Printers.h"

#include "controls/app/CommandIds.h"
#include "controls/app/KelApp.h"
#include "views/FormChildFrm.h"

#include "accounts/CQoPrj.h"
#include "accounts/CwDataType.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "codetables/CQodw.h"
#include "foundation/util/MessageSink.h"
#include "shell/AppAccessors.h"
#include "shell/CtrlDlg.h"
#include "shell/ModuleDataTypes.h"
#include "shell/NewDataFileHook.h"
#include "shell/Opr.h"
#include "shell/QoApp.h"
#include "shell/QoMainFrm.h"
#include "shell/SysTab.h"
#include "sysadmin/BackupDlg.h"
#include "sysadmin/DataInfoDlg.h"
#include "sysadmin/HelpDlg.h"
#include "sysadmin/ModifyRNDlg.h"
#include "sysadmin/YearFileInfoDlg.h"
#include "sysadmin/IncomeTaxDlg.h"
#include "sysadmin/VrlMonthDlg.h"
#include "sysadmin/MonthEnd.h"
#include "sysadmin/QoLogDoc.h"
#include "sysadmin/TabDictionary.h"
#include "sysadmin/YearFileNewDlg.h"

// The archive, the report cell documents and the branch's remaining items.
#include "accounts/CCwPrjDlg.h"
#include "codetables/CQoArchive.h"
#include "codetables/CQoDwDlg.h"
#include "documents/DocTemplate.h"
#include "documents/QobbDwDoc.h"
#include "foundation/database/QoConnInfo.h"
#include "foundation/util/NumberText.h"
#include "controls/lists/CtrlThread.h"
#include "shell/SignedUpdate.h"
#include "sysadmin/QoArchiveDoc.h"
#include "sysadmin/QoArchiveView.h"

#include <map>


namespace {

constexpr int kBase = CGlDataType::kBase;

bool accountingEnabled()
{
    return FindDataType(QoModuleAccounting, true) != nullptr;
}

// False when there is no application or no main frame yet, as well as when the frame does not take
// the command.
bool sendToMainFrame(int commandId)
{
    CQoApp* app = GetQoApp();
    CQoMainFrm* frame = app ? app->MainFrame() : nullptr;
    return frame && frame->OnCommand(commandId);
}

// Keyed by the offset from kBase, so the SQL console is 10 and not 10010.
std::map<int, QoGlDialogRunner>& dialogRunners()
{
    static std::map<int, QoGlDialogRunner> runners;
    return runners;
}

// An empty function means that no answer has been installed and the real check applies.
QoClientCheck& clientCheck()
{
    static QoClientCheck check;
    return check;
}

// A client computer of a remote database server may not run the item.
bool refusedOnClient(CQodbs* db)
{
    // An installed check decides alone. Otherwise the server must be remote and must also publish
    // programs; the remote test comes first, so the maintenance database is not opened for a local
    // server.
    const bool client = clientCheck() ? clientCheck()(db) : !IsLocalServer(db) && IsClientComputer(db);
    if (client)
        QoShowMessage(QStringLiteral("客户端上不能执行此功能！"), QoMsgKind::Error);
    return client;
}

// Gives 0 when no runner is installed for the offset or there is no application; otherwise the
// runner's own answer becomes the item's result.
int runDialog(int offset)
{
    const auto found = dialogRunners().find(offset);
    CQoApp* app = GetQoApp();
    if (found == dialogRunners().end() || !found->second || !app)
        return 0;
    return found->second(app->GetDb(), app->MainFrame());
}

} // namespace

namespace {

// Keyed by the full item number, such as 997, unlike the dialog runners, which use the offset.
std::map<int, QoGlTemplateMaker>& glTemplateMakers()
{
    static std::map<int, QoGlTemplateMaker> makers;
    return makers;
}

} // namespace

// A second maker for a key replaces the first. Removing a maker does not withdraw a template that
// has already been registered from it.
void SetManagementTemplate(int key, QoGlTemplateMaker maker)
{
    if (maker)
        glTemplateMakers()[key] = std::move(maker);
    else
        glTemplateMakers().erase(key);
}

// A later runner for the same offset replaces the earlier one. After a null runner the offset is
// gone from the map, and IsItemAvailable answers false for it.
void SetManagementDialog(int offset, QoGlDialogRunner runner)
{
    if (runner)
        dialogRunners()[offset] = std::move(runner);
    else
        dialogRunners().erase(offset);
}

void SetClientComputerCheck(QoClientCheck check)
{
    clientCheck() = std::move(check);
}

bool IsClientComputer(CQodbs* db)
{
    // This answer is not kept, so asking before a data file is open, or on a local one, does not
    // settle the result for a server opened later.
    if (!db || !db->IsOpen() || db->GetKind() == 0)
        return false;
    // The answer stands for the run.
    static int known = -1;
    // -1 means not asked yet, 0 no and 1 yes. Once set, the answer also holds for any other
    // server's data file opened in the same run.
    if (known < 0) {
        CQodbs spare;
        CQodbs* master = nullptr;
        // A maintenance database that cannot be opened leaves known at -1, so the next call tries
        // again.
        if (!OpenMasterDb(db, &spare, &master))
            return false;
        // The table is looked for before its rows are counted, so no count runs on a missing
        // table. Only results above zero make a client: a table with no rows is kept as 0.
        known = master->TableOrColumnExists(QStringLiteral("VRLProgram")) > 0
                && master->CountRecords(QStringLiteral("VRLProgram"), QString(), QString()) > 0
            ? 1
            : 0;
    }
    return known == 1;
}

// Without an application object the three command dialogs are left out, but the document templates
// are still registered.
void CGlDataType::RegisterTemplates()
{
    // The document templates (log, data dictionary, archive, provision, external data) come
    // with their documents.
    SetIdentity(QoModuleManagement, QStringLiteral("管理"), 308);
    // The operation log and the data dictionary.
    RegisterDocTemplate(MakeLogTemplate());
    RegisterDocTemplate(MakeDictionaryTemplate());
    InstallPrintersDialog();
    InstallIncomeTaxDialog();
    InstallComparePasswordDialog();
    if (CQoApp* app = GetQoApp()) {
        // Each lambda builds its dialog when the command runs and looks up the parent window then,
        // so the main window need not exist at registration. The answer is true only when the
        // dialog was accepted.
        app->SetCommandDialog(43110, [](CQodbs* db) {
            CVrlMonthDlg dialog(db, GetKelApp()->GetMainWindow());
            return dialog.exec() == QDialog::Accepted;
        });
        // ExecuteTreeCommand sends this same id for item 3, so the two numbers must stay equal.
        app->SetCommandDialog(43108, [](CQodbs* db) {
            CYearFileInfoDlg dialog(db, GetKelApp()->GetMainWindow());
            return dialog.exec() == QDialog::Accepted;
        });
        app->SetCommandDialog(43162, [](CQodbs* db) {
            CDataInfoDlg dialog(db, GetKelApp()->GetMainWindow());
            return dialog.exec() == QDialog::Accepted;
        });
    }
    // The accounting archive and the report cell documents, which the report view opens.
    // Its own frame, so that the archive command stands on the toolbar.
    RegisterFrameToolBar(CQoArchiveDoc::kTemplateKey,
                         {CQoArchiveDoc::kArchiveCommand, 0, QoCmd::Refresh, 0, QoCmd::Help});
    // The three functions make the document, its frame and its view. The frame is given the same
    // key as the toolbar registered above; with a different key the two would not belong together.
    RegisterDocTemplate(new CQoDocTemplate([]() -> CVrlDoc* { return new CQoArchiveDoc; },
                                           []() -> CQoChildFrm* { return new CFormChildFrm(CQoArchiveDoc::kTemplateKey); },
                                           [](CVrlDoc* doc) -> QWidget* {
                                               return new CQoArchiveView(qobject_cast<CQoArchiveDoc*>(doc));
                                           },
                                           CQoArchiveDoc::kTemplateKey, 0));
    // Takes only the makers installed by now. They stay in the map, where IsItemAvailable finds
    // one that came later.
    for (const auto& [key, maker] : glTemplateMakers())
        RegisterDocTemplate(maker());
    // The two cell documents give no function for a frame or a view, only one that makes the
    // document.
    RegisterDocTemplate(new CQoDocTemplate([]() -> CVrlDoc* { return new CQobbDwDoc; }, nullptr, nullptr,
                                           CQobbDwDoc::kTemplateKey, 0));
    RegisterDocTemplate(new CQoDocTemplate([]() -> CVrlDoc* { return new CQobbTimeDoc; }, nullptr, nullptr,
                                           CQobbTimeDoc::kTemplateKey, 0));
}

void CGlDataType::GetTables(QList<CQoTable>& out)
{
    GlTables(out);
}

int CGlDataType::InitNewDataFile(CQodbs* db, int year)
{
    // The first rows are written only after the form module's own step has succeeded.
    return CFormDataType::InitNewDataFile(db, year) ? GlInitNewDataFile(db, year) : 0;
}

int CGlDataType::ClearPeriodData(CQodbs* source, CQodbs* target, int mode, int firstYear, int secondYear)
{
    // A 0 from the form module stops the work before the exchange rates are touched.
    if (!CFormDataType::ClearPeriodData(source, target, mode, firstYear, secondYear))
        return 0;
    return GlClearPeriodData(source, target, mode, firstYear, secondYear);
}

int CGlDataType::UpgradeDataFile(CQodbs* db, int, int)
{
    return GlUpgradeDataFile(db);
}

int CGlDataType::PrepareNewYear(CQodbs* db, int startYear, int year, const QString& closedPeriod)
{
    return GlPrepareNewYear(db, startYear, year, closedPeriod);
}

int CGlDataType::ChangeUnitCode(const QString& targetUnit, CQodbs* target, const QString& sourceUnit, CQodbs* source)
{
    return GlChangeUnitCode(targetUnit, target, sourceUnit, source);
}

// Gives -1 when the groups cannot be read, otherwise the length of the whole list, which includes
// entries that were in it before the call.
int CGlDataType::GetProvidableItems(CQodbs* db, QList<CQoArchive>& items)
{
    QMap<int, QString> groups;
    if (!GlReadSharedSubjectGroups(db, groups))
        return -1;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        // Only the fifteen groups have a subject table.
        if (it.key() < 0 || it.key() >= kQoAuxGroups)
            continue;
        // The table name identifies the entry: GetProvideItemInfo finds the group again by
        // comparing it. Group 3, for example, has the table numbered QoAccountSubjects + 3.
        const QString table = CQoPrj().GetTableName(QoAccountSubjects + it.key());
        // A group whose table is empty or cannot be counted gets no entry.
        if (db->CountRecords(table, QString(), QString()) > 0)
            CQoArchive::AppendEntry(items, ModuleId(), QString(), table, it.value(), QStringLiteral("QoList"), QString(),
                                    0, true);
    }
    return int(items.size());
}

int CGlDataType::GetProvideItemInfo(CQodbs* db, CQoArchive& entry, QList<CQoArchive>&, CCtrlThread* task, CQoPdfDoc& pdf)
{
    // Tries the group tables in turn until one bears the entry's name, ignoring case; the first
    // match decides the result and ends the search.
    for (int g = 0; g < kQoAuxGroups; ++g) {
        CQoPrj subjects;
        const int nTab = QoAccountSubjects + g;
        if (subjects.GetTableName(nTab).compare(entry.Id(), Qt::CaseInsensitive) != 0)
            continue;
        // The unit chosen in the archive window.
        const auto* source = task ? qobject_cast<CVrlDoc*>(task->m_userData.value<QObject*>()) : nullptr;
        // Without a task, or when its user data is not a document, the unit stays empty.
        const QString unit = source ? source->GetUnitCode() : QString();
        return subjects.ExportTablePdf(db, nTab, unit, nullptr, entry, pdf) ? 1 : -1;
    }
    return 0;
}

void CGlDataType::GetRights(QStringList& codes, QStringList& names)
{
    GlRights(codes, names);
}

void CGlDataType::GetTaskNames(QList<int>& numbers, QStringList& names)
{
    GlTaskNames(numbers, names);
}

// Built anew on each call, so a change of data file shows at the next call. Each heading stands
// before its items, and the order here is the order of the branch.
QList<CGlTreeItem> CGlDataType::TreeItems()
{
    CQoApp* app = GetQoApp();
    const bool monthEnd = app && app->HasMonthEndClosing();
    const bool shared = app && app->HasSharedSubjects();
    const bool accounting = accountingEnabled();
    QString unitTerm = QStringLiteral("内部核算单位");
    // Only the wording is wanted here, so the result is ignored and the default text stands if the
    // call leaves it alone. Whether the item is shown is decided in IsCommandVisible.
    if (app)
        app->IsGroupMode(&unitTerm);

    QList<CGlTreeItem> items;
    const auto add = [&](int number, int parent, int isTemplate, const QString& text, int image, const char* right) {
        items << CGlTreeItem{number, parent, isTemplate, text, image, QString::fromLatin1(right)};
    };
    const int b = kBase;
    add(b + 90, 0, 0, QStringLiteral("设置"), 0, "");
    add(b + 1, b + 90, 0, QStringLiteral("操作环境注册"), 598, "");
    add(b + 2, b + 90, 0, QStringLiteral("建立新数据文件"), 129, "");
    add(b + 3, b + 90, 0, QStringLiteral("数据文件信息"), 314, "01");
    add(b + 52, b + 90, 0, QStringLiteral("数据访问权限"), 510, "01");
    if (monthEnd)
        add(b + 14, b + 90, 0, QStringLiteral("月结"), 538, "");
    add(b + 91, 0, 0, QStringLiteral("角色"), 0, "");
    add(b + 5, b + 91, 0, QStringLiteral("操作员及操作权限"), 514, "");
    add(b + 6, b + 91, 0, QStringLiteral("设置或更改密码"), 598, "");
    add(b + 4, b + 91, 0, unitTerm, 506, "");
    // ExecuteTreeCommand tests the same setting again before it opens one of these four, so a tree
    // built earlier cannot open them once the setting is off.
    if (shared) {
        add(b + 39, b + 91, 0, QStringLiteral("公用科目组"), 541, "");
        add(b + 40, b + 91, 0, QStringLiteral("公用科目"), 315, "");
        add(b + 38, b + 91, 0, QStringLiteral("外币"), 518, "");
        add(b + 37, b + 91, 0, QStringLiteral("外币汇率"), 549, "");
    }
    add(b + 12, b + 91, 0, QStringLiteral("打印机管理"), 575, "");
    add(b + 92, 0, 0, QStringLiteral("数据"), 0, "");
    // Document items carry the number of their template without the base, and isTemplate is 1.
    add(991, b + 92, 1, QStringLiteral("数据字典"), 508, "");
    // The right is the code GlRights lists for the same function, so a code changed there must be
    // changed here too.
    add(b + 10, b + 92, 0, QStringLiteral("SQL语言数据维护"), 584, "07");
    add(b + 8, b + 92, 0, QStringLiteral("数据备份"), 595, "06");
    add(b + 9, b + 92, 0, QStringLiteral("数据恢复"), 596, "04");
    // The three conversion items share the right "18", which GlRights adds under this same
    // condition.
    if (accounting) {
        add(b + 20, b + 92, 0, QStringLiteral("导出标准接口数据"), 599, "18");
        add(b + 21, b + 92, 0, QStringLiteral("标准接口数据导入"), 600, "18");
        add(b + 22, b + 92, 0, QStringLiteral("其他软件数据转换"), 556, "18");
        add(997, b + 92, 1, QStringLiteral("数据提供"), 592, "");
    }
    add(998, b + 92, 1, QStringLiteral("外部数据读取接口"), 556, "");
    add(994, b + 92, 1, QStringLiteral("数据存档"), 537, "");
    add(990, b + 92, 1, QStringLiteral("操作日志"), 583, "13");
    add(b + 93, 0, 0, QStringLiteral("工具"), 0, "");
    add(b + 13, b + 93, 0, QStringLiteral("计算器"), 546, "");
    add(b + 15, b + 93, 0, QStringLiteral("计息器"), 546, "");
    add(b + 16, b + 93, 0, QStringLiteral("薪酬所得税计税器"), 566, "");
    return items;
}

bool CGlDataType::IsItemAvailable(const CQoOpenRequest& item)
{
    // The items whose dialogs other parts of the program install.
    const int offset = item.key - kBase;
    // These offsets open only through an installed runner. A document item cannot match by
    // accident: 997 gives an offset of -9003.
    if (offset == 10 || offset == 20 || offset == 21 || offset == 22 || offset == 52)
        return dialogRunners().count(offset) > 0;
    if (item.documentItem && (item.key == 997 || item.key == 998)) {
        // A maker installed after the module registered its templates still counts.
        const auto maker = glTemplateMakers().find(item.key);
        // Once registered, the template is found by the next call, so asking repeatedly does not
        // register it twice.
        if (!FindTemplate(item.key) && maker != glTemplateMakers().end())
            RegisterDocTemplate(maker->second());
        return FindTemplate(item.key) != nullptr;
    }
    return CFormDataType::IsItemAvailable(item);
}

// Takes the full number, so 10014 is tested as 14. Items other than the two named here count as
// visible.
int CGlDataType::IsCommandVisible(int commandId)
{
    CQoApp* app = GetQoApp();
    switch (commandId - kBase) {
    case 4: return app && app->IsGroupMode(nullptr) ? 1 : 0;
    case 14: return app && app->HasMonthEndClosing() ? 1 : 0;
    default: return 1;
    }
}

void CGlDataType::DefineTreeItems()
{
    // The parents come first in the list, so a heading's node has been added before the items that
    // refer to it.
    for (const CGlTreeItem& def : TreeItems()) {
        AddTemplateNode(def.number, -1, def.parent, def.isTemplate != 0, 0, def.text, QString(), false, def.right,
                        def.image);
    }
}

// The key is the full item number: 10009 becomes 9 and opens the restore. 1 means that the item
// did its work; 0 covers a refusal, a cancelled dialog and a number without a case, such as those
// of the document items.
int CGlDataType::ExecuteTreeCommand(int key, int)
{
    // The tools of the other items come with their own dialogs and documents.
    switch (key - kBase) {
    case 1: return sendToMainFrame(43100) ? 1 : 0;
    case 2: return RunNewDataFile();
    case 3: return sendToMainFrame(43108) ? 1 : 0;
    case 5: return sendToMainFrame(43104) ? 1 : 0;
    case 6: return sendToMainFrame(43105) ? 1 : 0;
    case 8: {
        CQoApp* app = GetQoApp();
        // The tests run from left to right, so the operator is not asked about open documents when
        // there is no data file to back up.
        if (!app || !app->GetDb() || !RequireNoOpenDocument())
            return 0;
        return RunBackupDialog(app->GetDb(), app->MainFrame()) ? 1 : 0;
    }
    case 9: {
        CQoApp* app = GetQoApp();
        if (!app || !app->GetDb() || !RequireNoOpenDocument())
            return 0;
        CQoRestoreDlg dialog(app->GetDb(), app->MainFrame());
        // A refused restore left the data file as it was: the operator works on.
        if (dialog.exec() != QDialog::Accepted || !dialog.Restored())
            return 0;
        // The data file has been replaced: the operator logs in to it again.
        sendToMainFrame(43100);
        // The answer is 1 whatever becomes of the login, because the restore itself has been done.
        return 1;
    }
    case 12: return sendToMainFrame(43168) ? 1 : 0;
    case 4: {
        CQoApp* app = GetQoApp();
        if (!app || !app->GetDb() || !RequireNoOpenDocument())
            return 0;
        // The management module's units come with their data commands.
        CQoDwDlg dialog(app->GetDb(), 0, false, QString(), app->MainFrame());
        return dialog.exec() == QDialog::Accepted ? 1 : 0;
    }
    case 10: {
        CQoApp* app = GetQoApp();
        // The client test comes last: it needs the connection, may open the server's maintenance
        // database and shows a message of its own when it refuses.
        if (!app || !app->GetDb() || !RequireNoOpenDocument() || refusedOnClient(app->GetDb()))
            return 0;
        return runDialog(10);
    }
    case 20:
    case 21:
    case 22:
    // Unlike item 10, these go straight to the runner, with no test here for open documents or a
    // client computer.
    case 52: return runDialog(key - kBase);
    case 37:
    case 38:
    case 39:
    case 40: {
        CQoApp* app = GetQoApp();
        // The setup dialog is chosen by the offset, so the case numbers 37 to 40 are also the
        // numbers it is called with.
        return app && app->HasSharedSubjects() ? OpenAccountingSetupDialog(key - kBase) : 0;
    }
    case 14: {
        CQoApp* app = GetQoApp();
        return app ? RunMonthEndDialog(app->GetDb(), app->MainFrame()) : 0;
    }
    case 13: return sendToMainFrame(43002) ? 1 : 0;
    case 15: return sendToMainFrame(43001) ? 1 : 0;
    case 16: return sendToMainFrame(43039) ? 1 : 0;
    default: return 0;
    }
}

// The steps depend on their order: the operator is checked while the current data file is still
// open, its name and connection settings are noted, and only then is it closed for the dialog.
int CGlDataType::RunNewDataFile()
{
    CQoApp* app = GetQoApp();
    if (!app || !RequireNoOpenDocument())
        return 0;
    CSysTab& current = app->SysTab();
    // Refused before anything is closed, so the operator goes on working in the open data file.
    if (!current.Operator().IsAdministrator()) {
        QoShowMessage(QStringLiteral("只有系统管理员“101”才能建立新数据文件！"), QoMsgKind::Error);
        return 0;
    }
    CQodbs* db = app->GetDb();
    CQoNewDataFileRequest request;
    request.kind = app->GetDbKind();
    request.fileText = current.dataFile;
    // With no connection to copy from, the dialog starts from blank settings for the application's
    // kind of database.
    request.info = db ? db->GetConnInfo() : CQoConnInfo(request.kind);
    // Read before the Close below, because the file is opened again by this name if the operator
    // stays with it.
    const QString previous = db ? db->GetDataFileName(true) : QString();
    request.askToOpen = 1;
    if (db)
        db->Close();

    // Only when he chose to open it (a new year's file is always opened) does the operator log
    // in to the new data file, as its administrator or anyone else; otherwise he stays here.
    if (RunYearFileNewDlg(request, app->MainFrame()) && request.openNow) {
        // The file is first opened under the administrator's code; only when that succeeds is the
        // login command sent.
        if (current.OpenWithConnInfo(request.resultFile, request.info, kOprAdministrator, true))
            sendToMainFrame(43100);
        else if (CQodbs* made = current.Connection())
            made->ShowLastError();
        return 1;
    }
    // Reached when the dialog was given up, and also when a new file was made but is not to be
    // opened now. With no earlier file name there is nothing to go back to.
    if (db && !previous.isEmpty()) {
        // The application is told only after the file is open again; a failure shows the
        // connection's error and leaves no data file open.
        if (db->Open(previous, request.info))
            app->OnDataFileOpened(db);
        else
            db->ShowLastError();
    }
    return 0;
}

// Must run before the tree is used, since the items for offsets 10 and 52 count as available only
// once their runners are in the map. The lambdas create the module or dialog when called, not
// here.
void InstallManagementModule()
{
    SetDataTypeMaker(QoModuleManagement, []() -> CQoDataType* { return new CGlDataType; });
    SetNewDataFileDialog(&RunYearFileNewDlg);
    InstallRenumberDialog();
    InstallAccountSetTransfer();
    InstallAttachDialog();
    SetRatesDialogRunner(&RunExchangeRatesDialog);
    InstallHelpDialogs();
    // ExecuteTreeCommand has made its tests for an open data file, open documents and a client
    // computer before this runs, so the runner only shows the console and turns its result into 1
    // or 0.
    SetManagementDialog(10, [](CQodbs* db, QWidget* parent) {
        CExecuteSQLDlg dialog(db, parent);
        return dialog.exec() == QDialog::Accepted ? 1 : 0;
    });
    SetManagementDialog(52, [](CQodbs* db, QWidget* parent) {
        CQoCtrlDlg dialog(db, parent);
        return dialog.exec() == QDialog::Accepted ? 1 : 0;
    });
}
