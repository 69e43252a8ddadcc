/*
 * Finds the application object and, through it, the main frame, its function tree and its active
 * document window, and connects the lists' data-file hooks to the application. The lookups build
 * on each other, from GetQoApp to mainFrame to GetFunctionTree, so a missing step comes out as
 * null or 0 at the end.
 */
#include "shell/AppAccessors.h"

#include "controls/app/KelApp.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/util/MessageSink.h"
#include "shell/OtherDataFileLogin.h"
#include "shell/QoApp.h"
#include "shell/QoDTTree.h"
#include "shell/QoDataType.h"
#include "shell/QoMainFrm.h"

#include <QDate>
#include <QMdiArea>

// The accessors of the application object and its main frame; the domain code reads the
// session instead (AppSession.h).

namespace {

CQoMainFrm* mainFrame()
{
    CQoApp* app = GetQoApp();
    return app ? qobject_cast<CQoMainFrm*>(app->GetMainWindow()) : nullptr;
}

} // namespace

CQoApp* GetQoApp()
{
    return dynamic_cast<CQoApp*>(GetKelApp());
}

CQoDTTree* GetFunctionTree()
{
    CQoMainFrm* frame = mainFrame();
    return frame ? frame->FunctionTree() : nullptr;
}

CQoDataType* GetCurrentDataType()
{
    CQoDTTree* tree = GetFunctionTree();
    if (!tree)
        return nullptr;
    const int module = tree->GetItemModule(tree->currentItem());
    return module < 0 ? nullptr : FindDataType(module);
}

int IsDocumentOpen()
{
    CQoMainFrm* frame = mainFrame();
    return frame && frame->MdiArea()->activeSubWindow() ? 1 : 0;
}

int RequireNoOpenDocument()
{
    if (!IsDocumentOpen())
        return 1;
    QoShowMessage(QStringLiteral("请关闭当前打开的文档，再执行此功能！"), QoMsgKind::Error);
    return 0;
}

void InstallAppDataFileHooks()
{
    // Setting empty hooks hands back the installed ones; four of them are replaced below and the
    // set is put back, so that the others survive. In between, the hooks are empty.
    QoDataFileHooks hooks = SetQoDataFileHooks(QoDataFileHooks());
    // The application is looked up on each call rather than captured, so the hook also answers
    // when none exists.
    hooks.currentYear = [] {
        CQoApp* app = GetQoApp();
        return app ? app->SysTab().Year() : QDate::currentDate().year();
    };
    hooks.startYear = [] {
        CQoApp* app = GetQoApp();
        return app ? app->SysTab().GetInt(CSysTab::ColFirstYear) : QDate::currentDate().year();
    };
    hooks.isYearlyDataFile = [] { return AreDataFilesYearly(); };
    hooks.loginToDataFile = LoginToOtherDataFile;
    SetQoDataFileHooks(hooks);
}
