#include "shell/AppAccessors.h"

#include "controls/app/KelApp.h"
#include "foundation/util/FileAssociation.h"
#include "foundation/util/MessageSink.h"
#include "shell/QoApp.h"
#include "shell/QoDTTree.h"
#include "shell/QoDataType.h"
#include "shell/QoMainFrm.h"

#include <QCoreApplication>
#include <QMdiArea>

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

int GetProgramVersion()
{
    CQoApp* app = GetQoApp();
    return app ? app->GetVersionNumber() : 0;
}

int AreDataFilesYearly()
{
    CQoApp* app = GetQoApp();
    return app ? app->IsYearlyDataFile() : 1;
}

void InitAppRecordCaches()
{
    if (CQoApp* app = GetQoApp())
        app->InitRecordCaches();
}

void GetVersionCode(QString& out)
{
    out.clear();
    if (CQoApp* app = GetQoApp())
        out = app->GetDbKindLetter() + app->GetVersionName() + app->GetIdentityPrefix();
}

void GetFullVersionCode(QString& out)
{
    out.clear();
    if (CQoApp* app = GetQoApp())
        out = app->GetDbKindLetter() + app->GetVersionName() + u'.' + QString::number(app->GetBuildNumber())
            + app->GetIdentityPrefix();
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

bool RegisterDataFileType()
{
    CQoApp* app = GetQoApp();
    if (!app)
        return false;
    return RegisterFileAssociation(app->GetDataFileExt(), app->GetDataFileDesc(),
                                   QCoreApplication::applicationFilePath(), QString(), QString());
}
