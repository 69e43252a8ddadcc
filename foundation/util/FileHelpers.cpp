#include "foundation/util/FileHelpers.h"

#include "foundation/util/NumberText.h"
#include "foundation/util/PathText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString fileSystemPath(const QString& path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    return p;
}

constexpr QFileDevice::Permissions kOwnerGroupReadWrite =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
constexpr QFileDevice::Permissions kOwnerGroupExe = QFileDevice::ExeOwner | QFileDevice::ExeGroup;

bool grantTree(const QFileInfo& info)
{
    if (info.isSymLink())
        return true;
    const bool folder = info.isDir();
    QFileDevice::Permissions rights = kOwnerGroupReadWrite | (info.permissions() & kOwnerGroupExe);
    if (folder)
        rights |= kOwnerGroupExe;
    if (!QFile::setPermissions(info.filePath(), rights))
        return false;
    if (!folder)
        return true;
    const QFileInfoList items =
        QDir(info.filePath()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& item : items) {
        if (!grantTree(item))
            return false;
    }
    return true;
}

} // namespace

bool DeleteFolderTree(const QString& folder)
{
    // An empty name would mean the current folder.
    if (folder.isEmpty())
        return false;
    const QString path = fileSystemPath(folder);
    const QFileInfo self(path);
    if (!self.isDir() || self.isSymLink())
        return false;
    // Entries of a folder can only be removed while the folder is writable.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QFileInfoList items =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& item : items) {
        if (item.isDir() && !item.isSymLink()) {
            if (!DeleteFolderTree(item.filePath()))
                return false;
            continue;
        }
        if (!item.isSymLink())
            QFile::setPermissions(item.filePath(), item.permissions() | QFileDevice::WriteOwner);
        if (!ShellDeleteFile(item.filePath(), false))
            return false;
    }

    // Here a folder can be removed while it is current, which would leave the program in a
    // folder that no longer exists; so step up first.
    const QString canonical = self.canonicalFilePath();
    if (!canonical.isEmpty() && QDir::current().canonicalPath() == canonical)
        QDir::setCurrent(QFileInfo(canonical).path());
    return QDir().rmdir(path);
}

bool ShellDeleteFile(const QString& path, bool permanent)
{
    const QString p = fileSystemPath(path);
    const QFileInfo info(p);
    if (!info.exists() && !info.isSymLink())
        return false;
    if (permanent) {
        if (info.isDir() && !info.isSymLink())
            return QDir(p).removeRecursively();
        return QFile::remove(p);
    }
    // Without the user's data folder the trash cannot be set up, and the file would be moved
    // to a "files" folder beside the current one instead.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return QFile::moveToTrash(p);
}

QString GetDefaultDataFolder()
{
    return QDir::homePath() + QStringLiteral("/澜启星数据");
}

bool GrantFolderAccess(const QString& path)
{
    // The path itself may be a link to the folder; links below it are left alone.
    const QString target = QFileInfo(fileSystemPath(path)).canonicalFilePath();
    if (target.isEmpty())
        return false;
    return grantTree(QFileInfo(target));
}

QString GetExePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QString GetFileModifiedTime(const QString& path)
{
    const QFileInfo info(fileSystemPath(path));
    if (!info.isFile())
        return {};
    return info.lastModified().toLocalTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

int SplitNumberedPath(const QString& path, QString& root, int& number, QString& rest)
{
    QString current = path;
    current.replace(u'/', u'\\');
    while (current.endsWith(u'\\'))
        current.chop(1);
    QString below;
    QString previous;
    for (;;) {
        const QString level = current.mid(current.lastIndexOf(u'\\') + 1);
        if (level.isEmpty())
            return -1;
        if (level.contains(u'.') || level.size() > 5)
            break;
        current = GetFolderOfPath(current);
        QString joined = previous;
        if (!below.isEmpty())
            joined += u'\\' + below;
        below = joined;
        previous = level;
    }
    // The number and the sub-table levels are codes written in upper case; the root is a file
    // path and keeps its case and its separators, or a data file on this platform would no
    // longer be found by its own name.
    root = path.left(current.size());
    number = StrToInt(previous);
    rest = below.toUpper();
    return 1;
}

void RebasePath(QString& path, const QString& reference)
{
    path.replace(u'/', u'\\');
    QString referenceRoot;
    QString root;
    QString rest;
    int number = 0;
    int referenceNumber = 0;
    if (SplitNumberedPath(reference, referenceRoot, referenceNumber, rest) != 1)
        return;
    if (SplitNumberedPath(path, root, number, rest) != 1)
        return;
    path = referenceRoot + u'\\' + QString::number(number) + u'\\' + rest;
}
