/*
 * Composes data file names from account set, year and extension, and gets the account set or the
 * folder back out of them. Parts the caller leaves empty come from the login session, so the
 * results depend on which data file is open and on whether data files are yearly. The process's
 * current folder is also set from here, by the same notion of the open data file.
 */
#include "shell/DataFileNames.h"

#include "foundation/database/QoConnInfo.h"
#include "foundation/database/Qodbs.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"
#include "shell/SysTab.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString productExt(const QString& ext)
{
    if (!ext.isEmpty())
        return ext;
    CQoSession* app = GetQoSession();
    return app ? app->GetDataFileExt() : QString();
}

QString openYearText()
{
    const int year = GetCurrentYear();
    return year > 0 ? QString::number(year) : QString();
}

QString withoutTrailingSeparators(QString path)
{
    while (!path.isEmpty() && (path.back() == u'/' || path.back() == u'\\'))
        path.chop(1);
    return path;
}

// While the connection is closed the name comes from the session's system record instead; without
// a session it is empty.
QString openDataFileName()
{
    CQoSession* app = GetQoSession();
    if (!app)
        return QString();
    if (CQodbs* db = app->GetDb(); db && db->IsOpen())
        return db->GetDataFileName(true);
    return app->SysTab().dataFile;
}

} // namespace

// With yearly files, extension "abc" and year 2024, the server set "Shop1" gives "abcshop12024"
// and the local folder "D:/Shop1/" gives "D:/Shop1/2024.abc". Without yearly files they give
// "abcshop1" and the folder text followed by ".abc", with its separators left as given.
void BuildDataFileName(QString& out, int serverFlag, const QString& folderOrName, const QString& yearText,
                       const QString& ext)
{
    const QString year = yearText.isEmpty() ? openYearText() : yearText;
    const QString extension = productExt(ext);
    if (AreDataFilesYearly()) {
        if (serverFlag)
            out = (extension + folderOrName + year).toLower();
        else
            out = QStringLiteral("%1/%2.%3").arg(withoutTrailingSeparators(folderOrName), year, extension);
        return;
    }
    if (serverFlag)
        out = (extension + folderOrName).toLower();
    else
        out = folderOrName + u'.' + extension;
}

// Cuts by length alone and does not compare the characters it drops: with a three-letter extension
// and yearly files, "abcshop12024" has 12 characters, loses 3 in front and 4 behind, and leaves
// "shop1".
QString ServerBaseName(const QString& name)
{
    const QString given = name.isEmpty() ? openDataFileName() : name;
    if (given.compare(QStringLiteral("master"), Qt::CaseInsensitive) == 0
        || given.compare(QString::fromLatin1(kQoMaintenanceDb), Qt::CaseInsensitive) == 0)
        return QString();
    const bool yearly = AreDataFilesYearly() != 0;
    if (yearly && GetCurrentYear() <= 0)
        return QString();
    const qsizetype front = productExt(QString()).size();
    const qsizetype back = yearly ? 4 : 0;
    // Keeps the length handed to mid from going negative.
    if (given.size() < front + back)
        return QString();
    return given.mid(front, given.size() - front - back);
}

QString DataFileFolder(const QString& name)
{
    const QString given = name.isEmpty() ? openDataFileName() : name;
    if (given.isEmpty())
        return QString();
    return QFileInfo(given).path();
}

int IsMasterDatabase(int dbKind, const QString& connectionText)
{
    if (dbKind != QoDbServer)
        return 0;
    // The server's maintenance database stands where the master database stood.
    return connectionText.startsWith(QStringLiteral("master"), Qt::CaseInsensitive)
            || connectionText.startsWith(QString::fromLatin1(kQoMaintenanceDb), Qt::CaseInsensitive)
        ? 1
        : 0;
}

void SetCurrentDirToDataFile(CQodbs* db)
{
    if (!db) {
        CQoSession* app = GetQoSession();
        db = app ? app->GetDb() : nullptr;
    }
    QString folder;
    // Only a local data file is a file of its own; a server database has no folder here.
    if (db && db->IsOpen() && db->IsLocalDataFile())
        folder = QFileInfo(db->GetDataFileName(true)).absolutePath();
    // Reached with an empty folder when there is no session, the connection is closed or the data
    // file is on a server.
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    QDir::setCurrent(folder);
}
