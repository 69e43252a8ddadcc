#include "shell/AppAccessors.h"

#include "shell/OtherDataFileLogin.h"

#include "controls/app/KelApp.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/FileAssociation.h"
#include "foundation/util/MessageSink.h"
#include "shell/QoApp.h"
#include "shell/QoDTTree.h"
#include "shell/QoDataType.h"
#include "shell/QoMainFrm.h"

#include <QCoreApplication>
#include <QDate>
#include <QMdiArea>

namespace {

// Whether the server of the open data file is this computer: -1 until asked.
int g_localServer = -1;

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

CQodbs* GetAppDb()
{
    CQoApp* app = GetQoApp();
    return app ? app->GetDb() : nullptr;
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

QString GetClosedPeriodText(bool reload)
{
    CQoApp* app = GetQoApp();
    if (!app)
        return QString();
    CSysTab& record = app->SysTab();
    if (reload && record.Connection()) {
        CSysTab fresh;
        if (CQordsSql::Select(fresh, record.Connection(), 0, QString()) > 0) {
            for (int i = 0; i < fresh.GetValueCount() && i < record.GetValueCount(); ++i)
                record.GetValue(i) = fresh.GetValue(i);
        }
    }
    return record.GetStr(CSysTab::ColClosed);
}

int GetClosedYear()
{
    return StrToInt(GetClosedPeriodText().left(4));
}

int GetClosedMonth()
{
    return StrToInt(GetClosedPeriodText().mid(4, 2));
}

QString NormalizeClosedPeriod(const QString& period)
{
    if (period.mid(4, 2) < QLatin1String("01"))
        return QString::number(StrToInt(period.left(4)) - 1) + QStringLiteral("12");
    return period;
}

CQoConnInfo GetConnInfo()
{
    CQoApp* app = GetQoApp();
    CQodbs* db = app ? app->GetDb() : nullptr;
    return db ? db->GetConnInfo() : CQoConnInfo();
}

int IsLocalServer(CQodbs* db, QString* serverName)
{
    if (g_localServer >= 0 && !serverName)
        return g_localServer;
    if (serverName)
        serverName->clear();
    if (!db || db->GetKind() != QoDbServer) {
        g_localServer = 1;
        return 1;
    }
    if (serverName) {
        QString host = db->GetConnInfo().server.trimmed();
        if (const qsizetype comma = host.lastIndexOf(u','); comma >= 0)
            host = host.left(comma).trimmed();
        *serverName = host;
    }
    g_localServer = db->IsLocalServer() ? 1 : 0;
    return g_localServer;
}

void ResetLocalServerCache()
{
    g_localServer = -1;
}

void InstallAppDataFileHooks()
{
    QoDataFileHooks hooks = SetQoDataFileHooks(QoDataFileHooks());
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
