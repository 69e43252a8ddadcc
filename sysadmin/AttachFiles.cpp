#include "sysadmin/AttachFiles.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"
#include "shell/BookDirNames.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

bool countsAsDataFile(const QFileInfo& file)
{
    if (AreDataFilesYearly())
        return IsYearFileName(file.fileName());
    return file.suffix().compare(BookDirExt(), Qt::CaseInsensitive) == 0;
}

void scan(const QDir& top, const QString& folder, QStringList& out)
{
    const QDir here(folder);
    const QFileInfoList entries =
        here.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir())
            scan(top, entry.filePath(), out);
        else if (countsAsDataFile(entry))
            out << top.relativeFilePath(entry.filePath());
    }
}

// Where a found data file goes below the root: its path below the chosen folder, and a data
// file that lies in the chosen folder itself goes into an account-set folder named after it, so
// that it never stands at the root without a set.
QString attachTarget(const QString& folder, const QString& path, const QString& root)
{
    QString relative = path;
    if (!relative.contains(u'/')) {
        const QString set = QFileInfo(QDir::cleanPath(folder)).fileName();
        relative = (set.isEmpty() ? QStringLiteral("账套") : set) + u'/' + relative;
    }
    return QDir(root).filePath(relative);
}

} // namespace

QStringList ScanAttachFolder(const QString& folder)
{
    QStringList found;
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        scan(QDir(folder), folder, found);
    return found;
}

QList<CAttachRow> TryAttachFiles(const QString& folder, const QString& root)
{
    QList<CAttachRow> rows;
    CQoSession* session = GetQoSession();
    for (const QString& path : ScanAttachFolder(folder)) {
        CAttachRow row;
        row.path = path;
        const QString target = attachTarget(folder, path, root);
        if (QFileInfo::exists(target)) {
            row.message = QStringLiteral("目标数据文件“%1”已存在！").arg(target);
        } else {
            CQodbs db(QoDbLocal);
            CQoShowErrors quiet(&db, false);
            db.SetReadOnly(true);
            bool ok = db.Open(QDir(folder).filePath(path), CQoConnInfo(QoDbLocal));
            if (ok && session != nullptr) {
                // One that needs an upgrade is taken; the login offers the upgrade later.
                int version = 0;
                int build = 0;
                const int state = session->CheckDataFileVersion(&db, &version, &build);
                ok = state == 0 || state == 1;
            }
            if (!ok)
                row.message = db.GetLastError().isEmpty() ? QStringLiteral("不是本软件的数据文件！") : db.GetLastError();
        }
        rows << row;
    }
    return rows;
}

bool AttachDataFile(const QString& folder, const QString& path, const QString& root, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString target = attachTarget(folder, path, root);
    // Attaching never replaces a data file.
    if (QFileInfo::exists(target))
        return fail(QStringLiteral("目标数据文件“%1”已存在！").arg(target));
    const QString targetFolder = QFileInfo(target).path();
    if (!QDir().mkpath(targetFolder))
        return fail(QStringLiteral("无法创建文件夹“%1”！").arg(targetFolder));
    CQodbs db(QoDbLocal);
    CQoShowErrors quiet(&db, false);
    db.SetReadOnly(true);
    if (!db.Open(QDir(folder).filePath(path), CQoConnInfo(QoDbLocal)))
        return fail(db.GetLastError());
    // Copied through the engine under a name of its own, so that a failure or a kill never
    // leaves a half copy under the data file's name.
    QTemporaryFile temp(targetFolder + QStringLiteral("/.attach-XXXXXX"));
    if (!temp.open())
        return fail(QStringLiteral("无法创建文件“%1”！").arg(temp.fileTemplate()));
    temp.close();
    QString copy = temp.fileName();
    const bool copied = db.CopyDatabase(QString(), &copy);
    db.Close();
    if (!copied)
        return fail(db.GetLastError());
    if (!QFile::rename(copy, target))
        return fail(QStringLiteral("%1 --> %2，改名失败").arg(copy, target));
    temp.setAutoRemove(false);
    return true;
}
