/*
 * Answers questions about the running program and its open data file by asking GetQoSession afresh
 * on each call, so that the accessors built on it have a fallback answer while there is no
 * session. The closed year and month are cut from the text that GetClosedPeriodText returns. The
 * server check is the exception: it works on the connection it is given and keeps its answer in a
 * file-wide variable until ResetLocalServerCache clears it.
 */
#include "shell/AppAccessors.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/FileAssociation.h"
#include "foundation/util/NumberText.h"
#include "shell/AppSession.h"
#include "shell/SysTab.h"

#include <QCoreApplication>

namespace {

// Whether the server of the open data file is this computer: -1 until asked.
int g_localServer = -1;

} // namespace

CQodbs* GetAppDb()
{
    CQoSession* app = GetQoSession();
    return app ? app->GetDb() : nullptr;
}

int GetProgramVersion()
{
    CQoSession* app = GetQoSession();
    return app ? app->GetVersionNumber() : 0;
}

int AreDataFilesYearly()
{
    CQoSession* app = GetQoSession();
    // Without a session the answer is 1, not 0, so callers then assume yearly files.
    return app ? app->IsYearlyDataFile() : 1;
}

void InitAppRecordCaches()
{
    if (CQoSession* app = GetQoSession())
        app->InitRecordCaches();
}

void GetVersionCode(QString& out)
{
    out.clear();
    if (CQoSession* app = GetQoSession())
        out = app->GetDbKindLetter() + app->GetVersionName() + app->GetIdentityPrefix();
}

void GetFullVersionCode(QString& out)
{
    out.clear();
    if (CQoSession* app = GetQoSession())
        out = app->GetDbKindLetter() + app->GetVersionName() + u'.' + QString::number(app->GetBuildNumber())
            + app->GetIdentityPrefix();
}

bool RegisterDataFileType()
{
    CQoSession* app = GetQoSession();
    if (!app)
        return false;
    return RegisterFileAssociation(app->GetDataFileExt(), app->GetDataFileDesc(),
                                   QCoreApplication::applicationFilePath(), QString(), QString());
}

QString GetClosedPeriodText(bool reload)
{
    CQoSession* app = GetQoSession();
    if (!app)
        return QString();
    CSysTab& record = app->SysTab();
    if (reload && record.Connection()) {
        // Reads into a separate record, so that a failed or empty Select leaves the session's
        // values as they were; on success the values are copied one by one, up to the smaller
        // count, into the record the session already holds.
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
    CQoSession* app = GetQoSession();
    CQodbs* db = app ? app->GetDb() : nullptr;
    return db ? db->GetConnInfo() : CQoConnInfo();
}

int IsLocalServer(CQodbs* db, QString* serverName)
{
    // The kept answer is not tied to db: once set, it is returned for whatever connection is
    // passed, unless a server name is wanted.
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
        // Drops what follows the last comma, such as a port: "srv1, 1433" gives "srv1".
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

