/*
 * Splits names into root and rest with "\" between the levels, and turns them back to "/" wherever
 * the file system is asked. SetPath clears the stored parts, lets ParsePath take off the root and
 * then draws title and extension from the rest; CheckFileExists goes on from the status this
 * leaves. CreateFolderPath parses a path of its own and makes it level by level. They share
 * m_status, which ParsePath changes only on an error, so both of its callers set it to 1
 * beforehand.
 */
#include "foundation/util/QoFilename.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The colon is missing here because this set is tested on the whole path, where a drive may carry
// one; the set below is for the rest behind the root.
const QString kWildChars = QStringLiteral("?*|<>\"");
const QString kBadNameChars = QStringLiteral(":?*|<>\"");

bool containsAny(const QString& text, const QString& set)
{
    for (const QChar ch : text) {
        if (set.contains(ch))
            return true;
    }
    return false;
}

QString withForwardSlashes(const QString& path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    return p;
}

bool rootExists(const QString& root)
{
    // Drive letters and network shares have no counterpart here.
    if (root.startsWith(u"\\\\") || root.contains(u':'))
        return false;
    return QFileInfo::exists(withForwardSlashes(root));
}

} // namespace

CQoFilename::CQoFilename() = default;

CQoFilename::CQoFilename(const QString& path)
{
    SetPath(path);
}

CQoFilename::~CQoFilename() = default;

void CQoFilename::SetPath(const QString& path)
{
    m_path = path;
    m_extension.clear();
    m_title.clear();
    m_drive.clear();
    m_server.clear();
    m_status = StatusOk;

    QString root;
    QString rest;
    ParsePath(path, root, rest);
    // A drive's colon has gone into root by now, so one still in rest, as in "\a:b", is forbidden.
    if (containsAny(rest, kBadNameChars)) {
        m_status = StatusBadChars;
        return;
    }
    // Extension and title belong to the name part: a dot in a folder name makes no extension.
    const QString name = rest.mid(rest.lastIndexOf(u'\\') + 1);
    // The last dot divides the name: "a.tar.gz" gives the title "a.tar" and the extension "gz".
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) {
        m_extension = name.mid(dot + 1);
        m_title = name.left(dot);
    } else {
        m_title = name;
    }
}

int CQoFilename::ParsePath(const QString& path, QString& root, QString& rest)
{
    root.clear();
    // On an early error rest is still the whole path, so SetPath finds the forbidden character
    // again and leaves title and extension empty.
    rest = path;
    if (path.isEmpty()) {
        m_status = StatusEmpty;
        return m_status;
    }
    if (containsAny(path, kWildChars)) {
        m_status = StatusBadChars;
        return m_status;
    }
    QString p = path;
    p.replace(u'/', u'\\');
    rest = p;

    // "\\srv\share\a\b" gives the server "srv", the drive "share", the root "\\srv\share\" and the
    // rest "a\b".
    if (p.startsWith(u"\\\\")) {
        root = QStringLiteral("\\\\");
        rest = p.mid(2);
        if (rest.contains(u"\\\\")) {
            m_status = StatusBadChars;
            return m_status;
        }
        const qsizetype serverEnd = rest.indexOf(u'\\');
        if (serverEnd < 0) {
            m_server = rest;
            root += rest;
            rest.clear();
            m_status = StatusNoDrive;
            return m_status;
        }
        // Three leading separators leave an empty server name.
        if (serverEnd == 0) {
            m_status = StatusBadChars;
            return m_status;
        }
        m_server = rest.left(serverEnd);
        root += m_server + u'\\';
        rest = rest.mid(serverEnd + 1);
        const qsizetype shareEnd = rest.indexOf(u'\\');
        m_drive = shareEnd < 0 ? rest : rest.left(shareEnd);
        root += m_drive;
        if (shareEnd >= 0) {
            root += u'\\';
            rest = rest.mid(shareEnd + 1);
        } else {
            rest.clear();
        }
        if (!rootExists(root))
            m_status = StatusBadDrive;
        return m_status;
    }
    if (p == u".") {
        root = QStringLiteral(".\\");
        rest.clear();
        return m_status;
    }
    if (p.startsWith(u'\\')) {
        root = QStringLiteral("\\");
        rest = p.mid(1);
        return m_status;
    }
    // Both forms have a root of two characters; a bare ".." leaves the rest empty.
    if (p.startsWith(u".\\") || p == u"..") {
        root = p.left(2);
        rest = p.mid(2);
        return m_status;
    }
    if (p.startsWith(u"..\\")) {
        root = p.left(3);
        rest = p.mid(3);
        return m_status;
    }
    // Any other leading dot, as in ".config", is refused.
    if (p.startsWith(u'.')) {
        m_status = StatusBadChars;
        return m_status;
    }
    const qsizetype colon = p.indexOf(u':');
    // "C:\a" gives the root "C:\" and the rest "a". A relative "docs\a" gets the root "\" although
    // it has none, which CreateFolderPath takes off again.
    root = (colon >= 0 ? p.left(colon + 1) : QString()) + u'\\';
    rest = colon >= 0 ? p.mid(colon + 1) : p;
    if (rest.startsWith(u'\\'))
        rest.remove(0, 1);
    if (colon >= 0)
        m_drive = p.left(colon);
    if (!rootExists(root))
        m_status = StatusBadDrive;
    return m_status;
}

int CQoFilename::CheckFileExists()
{
    // Only status 1 is looked at, so an earlier error is not overwritten and a second call keeps
    // the 2.
    if (m_status == StatusOk && QFileInfo(withForwardSlashes(m_path)).isFile())
        m_status = StatusExists;
    return m_status;
}

int CQoFilename::CreateFolderPath(const QString& folderPath)
{
    m_status = StatusOk;
    QString root;
    QString rest;
    ParsePath(folderPath, root, rest);
    // The path to be created is the one to test, whatever path the object holds.
    if (m_status == StatusOk && QFileInfo(withForwardSlashes(folderPath)).isFile())
        m_status = StatusExists;
    if (m_status != StatusOk)
        return m_status;
    if (containsAny(rest, kBadNameChars)) {
        m_status = StatusBadChars;
        return m_status;
    }
    // A relative name is made below the current folder, not below the file system's root.
    QString normalised = folderPath;
    normalised.replace(u'/', u'\\');
    if (root == u"\\" && !normalised.startsWith(u'\\'))
        root.clear();

    qsizetype from = 0;
    // root grows by one level a round: "/a/b" is tested as "/a" and then as "/a/b". With an empty
    // rest nothing is made and the status stays 1. When a level fails, the folders made before it
    // remain.
    while (from < rest.size()) {
        const qsizetype slash = rest.indexOf(u'\\', from);
        const qsizetype end = slash < 0 ? rest.size() : slash + 1;
        root += rest.mid(from, end - from);
        from = end;
        QString level = withForwardSlashes(root);
        // With a trailing "/" a file at this level would look like a missing folder.
        while (level.size() > 1 && level.endsWith(u'/'))
            level.chop(1);
        const QFileInfo info(level);
        if (!info.exists()) {
            // mkdir makes only the last folder of its path, so the parent must exist from the
            // round before.
            if (!QDir().mkdir(level)) {
                m_status = StatusCreateFailed;
                return m_status;
            }
        } else if (!info.isDir()) {
            m_status = StatusIsFile;
            return m_status;
        }
    }
    return m_status;
}

int CQoFilename::GetStatusText(QString& message) const
{
    message = StatusMessage(m_status);
    return m_status;
}

QString CQoFilename::StatusMessage(int status)
{
    switch (status) {
    case StatusEmpty:
        return QStringLiteral("文件名为空！");
    case StatusOk:
        return QStringLiteral("文件名正确！");
    case StatusExists:
        return QStringLiteral("文件名已存在！");
    case StatusNotLocal:
        return QStringLiteral("非本机文件名！");
    case StatusBadDrive:
        return QStringLiteral("文件名中含有无效驱动器名！");
    case StatusNoDrive:
        return QStringLiteral("文件名无驱动器名！");
    case StatusFolderExists:
        return QStringLiteral("此文件夹已经存在！");
    case StatusBadChars:
        return QStringLiteral("文件名不能包含以下字母！\n\n\t/ ? * | < > \"");
    case StatusNoCurrentPath:
        return QStringLiteral("当前路径不存在！");
    case StatusNoParent:
        return QStringLiteral("此文件夹的父文件夹不存在！");
    case StatusSyntax:
        return QStringLiteral("文件名语法出错！");
    case StatusDiskFull:
        return QStringLiteral("磁盘空间不够！");
    case StatusIsFile:
        return QStringLiteral("不是一个文件夹而是一个已存在的文件！");
    case StatusCreateFailed:
        return QStringLiteral("创建文件夹失败！");
    default:
        return {};
    }
}
