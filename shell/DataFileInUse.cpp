/*
 * Decides whether a data file is free for work that needs it alone, and words the refusal when it
 * is not. The login session is asked first; after that a local file is taken alone for a moment,
 * while a server database has its sessions counted. An empty result means that no obstacle was
 * found, which includes a blank name, a missing local file and a server that cannot be opened.
 */
#include "shell/DataFileInUse.h"

#include "foundation/database/DataFileLock.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"

#include <QFileInfo>
#include <QThread>

namespace {

// The same local file by any of its paths.
bool sameLocalFile(const QString& a, const QString& b)
{
    const QFileInfo x(a);
    const QFileInfo y(b);
    // Canonical paths see through links but are empty for a missing file, so they serve only when
    // both files exist.
    if (x.exists() && y.exists())
        return x.canonicalFilePath() == y.canonicalFilePath();
    return x.absoluteFilePath() == y.absoluteFilePath();
}

} // namespace

QString DataFileInUseReason(int kind, const QString& name, const CQoConnInfo& info, const QString& doing)
{
    if (name.trimmed().isEmpty())
        return QString();
    if (CQoSession* app = GetQoSession(); app && app->LoggedInKind() == kind) {
        const bool same = kind == QoDbServer
                              ? app->LoggedInDataFile().compare(name, Qt::CaseInsensitive) == 0
                                    && app->LoggedInServer().compare(info.server, Qt::CaseInsensitive) == 0
                              : sameLocalFile(app->LoggedInDataFile(), name);
        if (same)
            return QStringLiteral("数据文件“%1”是本程序正在使用的数据文件，不能%2！").arg(name, doing);
    }
    const QString others = QStringLiteral("数据文件“%1”正在被使用，不能%2！请等别人退出该数据文件后再试。").arg(name, doing);
    if (kind != QoDbServer) {
        // Taking the file alone for a moment tells whether any connection holds it.
        if (!QFileInfo(name).isFile())
            return QString();
        const CQoDataFileAlone alone(name);
        return alone ? QString() : others;
    }
    CQodbs master(QoDbServer);
    CQoShowErrors quiet(&master, false);
    if (!master.Open(QString::fromLatin1(kQoMaintenanceDb), info))
        return QString();
    // A session that has just closed may still be listed for a moment.
    for (int wait = 0;; ++wait) {
        // Counted from the maintenance database, so this connection is not itself a session of the
        // database asked about.
        const int sessions = master.CountOtherSessions({name});
        if (sessions <= 0)
            return QString();
        // The count is taken up to 21 times with 20 pauses of 100 ms between, so a refusal comes
        // after about two seconds.
        if (wait == 20)
            return others;
        QThread::msleep(100);
    }
}
