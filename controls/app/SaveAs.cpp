#include "controls/app/SaveAs.h"

#include "controls/app/KelApp.h"
#include "controls/app/UiPrompts.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/Leftovers.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/PathText.h"
#include "foundation/util/QoRegKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

struct SaveAsKind {
    const char* name;
    const char* extension;
};
const SaveAsKind kKinds[] = {
    {"文本文件", "txt"},
    {"Excel 97-2003文件", "xls"},
    {"Excel文件", "xlsx"},
    {"Access数据库文件", "db"},
    {"PDF文件", "pdf"},
};
constexpr int kKindCount = int(sizeof kKinds / sizeof kKinds[0]);

QString readSetting(const QString& name)
{
    QString text;
    CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), name, text);
    return text;
}
void writeSetting(const QString& name, const QString& value)
{
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), name, value);
}

QString extensionOf(int id)
{
    return QString::fromLatin1(kKinds[id].extension);
}

} // namespace

bool AskSaveAsFile(QString& fileName, int* type, int* chosenType, const QList<int>& typeIds, QWidget* parent)
{
    const QString savedCurrent = QDir::currentPath();

    QString folder = readSetting(QStringLiteral("SaveAsDir"));
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    QString proposed = folder.isEmpty() ? fileName : folder + QLatin1Char('/') + fileName;

    int current = StrToInt(readSetting(QStringLiteral("SaveAsType")));
    if (type)
        *type = current;

    QStringList filters;
    QString defaultExtension;
    int filterIndex = -1;
    for (int i = 0; i < typeIds.size(); ++i) {
        const int id = typeIds.at(i);
        if (id < 0 || id >= kKindCount)
            return false;
        const QString ext = extensionOf(id);
        filters << QStringLiteral("%1 %2(*.%3)").arg(id).arg(QString::fromUtf8(kKinds[id].name), ext);
        if (id == current && filterIndex < 0) {
            defaultExtension = ext;
            filterIndex = i;
        }
    }
    if (typeIds.isEmpty())
        return false;
    if (filterIndex < 0) {
        current = typeIds.constFirst();
        defaultExtension = extensionOf(current);
        filterIndex = 0;
        if (type)
            *type = current;
    }

    proposed += QLatin1Char('.') + defaultExtension;
    const QString chosen = QoAskSaveFileName(parent, proposed, filters, filterIndex, defaultExtension);
    QDir::setCurrent(savedCurrent);
    if (chosen.isEmpty())
        return false;

    fileName = chosen;
    const QFileInfo info(chosen);
    writeSetting(QStringLiteral("SaveAsDir"), GetFolderOfPath(chosen));

    const QString ext = GetFileExt(chosen).toLower();
    int found = -1;
    for (int id = 0; id < kKindCount; ++id) {
        if (ext == QLatin1String(kKinds[id].extension))
            found = id;
    }
    if (found < 0) {
        QoShowMessage(QStringLiteral("“%1”，文件名不正确，没有带正确的扩展（类型）名！").arg(chosen), QoMsgKind::Error);
        return false;
    }
    if (type)
        *type = found;
    if (GetFileNameOfPath(chosen, false).trimmed().isEmpty()) {
        QoShowMessage(QStringLiteral("空文件名！"), QoMsgKind::Error);
        return false;
    }
    writeSetting(QStringLiteral("SaveAsType"), QString::number(found));
    if (chosenType)
        *chosenType = found;

    if (!info.exists())
        return true;
    if (info.isDir())
        return false;
    // The old file stays until the new one is complete (CQoExportFile); here it is only made
    // sure that it can be replaced then.
    if (!QFileInfo(info.path()).isWritable()) {
        QoShowMessage(QStringLiteral("删除文件“%1”失败！").arg(chosen), QoMsgKind::Error);
        return false;
    }
    return true;
}

CQoExportFile::CQoExportFile(const QString& path)
    : m_path(path), m_temp(std::make_unique<CQoHeldFile>())
{
    // A name of our own, never one a user's file could have, held while this export lives, so
    // that what a killed export left in the folder can be told apart and removed.
    const QString folder = QFileInfo(path).absolutePath();
    RemoveExportLeftovers(folder);
    if (!CreateExportTemp(*m_temp, folder))
        m_temp.reset();
}

CQoExportFile::~CQoExportFile()
{
    // An export that was never put in place leaves nothing behind.
    if (m_temp)
        QFile::remove(m_temp->FileName());
}

bool CQoExportFile::IsOpen() const
{
    return m_temp != nullptr;
}

QString CQoExportFile::WritePath() const
{
    return m_temp ? m_temp->FileName() : QString();
}

bool CQoExportFile::Commit()
{
    if (!m_temp) {
        QoShowMessage(QStringLiteral("保存文件“%1”失败！").arg(m_path), QoMsgKind::Error);
        return false;
    }
    const QString written = m_temp->FileName();

    QFileDevice::Permissions permissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QString inTrash;
    if (QFileInfo::exists(m_path)) {
        permissions = QFile::permissions(m_path);
        // Qt makes the trash inside the data folder and, when that folder is missing, puts the
        // file into the current directory instead.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        if (!QFile::moveToTrash(m_path, &inTrash)) {
            QoShowMessage(QStringLiteral("删除文件“%1”失败！").arg(m_path), QoMsgKind::Error);
            return false;
        }
    }
    QFile::setPermissions(written, permissions);
    if (!QFile::rename(written, m_path)) {
        // Put the old file back where it was; the unfinished one goes.
        if (!inTrash.isEmpty())
            QFile::rename(inTrash, m_path);
        QFile::remove(written);
        m_temp.reset();
        QoShowMessage(QStringLiteral("保存文件“%1”失败！").arg(m_path), QoMsgKind::Error);
        return false;
    }
    // Under its final name the file is no longer ours to hold.
    m_temp.reset();
    return true;
}

bool CQoExportFile::CommitAndLog(const QString& title)
{
    if (!Commit())
        return false;
    GetKelApp()->LogEvent(QStringLiteral("“%1”导出：“%2”").arg(title, m_path));
    return true;
}
