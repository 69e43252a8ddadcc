#include "shell/SysTab.h"

#include "foundation/util/AppRegPath.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/QoRegKey.h"
#include "shell/RegSettings.h"

namespace {

constexpr auto kUser = QoRegRoot::CurrentUser;

int readInt(CQoRegKey& reg, const QString& path, const QString& name, int def)
{
    QString text;
    if (!reg.ReadString(kUser, path, name, text))
        return def;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : def;
}

} // namespace

void CSysTab::ReadLoginSettings()
{
    const QString path = GetAppRegPath();
    CQoRegKey reg;
    loginMode = readInt(reg, path, QStringLiteral("LoginMode"), 0);
    reg.ReadString(kUser, path, QStringLiteral("DataDir"), dataFile);
    dbKind = readInt(reg, path, QStringLiteral("DBType"), 0);
    if (!reg.ReadString(kUser, path, QStringLiteral("Opno"), operatorCode))
        operatorCode = QStringLiteral("101");
    if (!reg.ReadString(kUser, path, QStringLiteral("RootDir"), rootDir))
        rootDir = GetDefaultDataFolder();
    reg.ReadString(kUser, path, QStringLiteral("ADO_DSN"), server);
    ReadAdoLinkSettings(1, server, user, catalogue);
}

void CSysTab::WriteLoginSettings()
{
    const QString path = GetAppRegPath();
    CQoRegKey reg;
    reg.WriteString(kUser, path, QStringLiteral("LoginMode"), QString::number(loginMode));
    reg.WriteString(kUser, path, QStringLiteral("DBType"), QString::number(dbKind));
    reg.WriteString(kUser, path, QStringLiteral("Opno"), operatorCode);
    if (dbKind != 0) {
        reg.WriteString(kUser, path, QStringLiteral("ADO_DSN"), server);
        WriteAdoLinkSettings(dbKind, server, user, catalogue);
        return;
    }
    reg.WriteString(kUser, path, QStringLiteral("RootDir"), rootDir);
    reg.WriteString(kUser, path, QStringLiteral("DataDir"), dataFile);
    SaveRecentDataFile();
}

void CSysTab::SaveRecentDataFile()
{
    QStringList roots;
    QStringList files;
    ReadRecentDataFiles(roots, files);
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        if (files[i].compare(dataFile, Qt::CaseInsensitive) == 0) {
            files.removeAt(i);
            roots.removeAt(i);
        }
    }
    if (files.size() >= 6) {
        files = files.mid(0, 5);
        roots = roots.mid(0, 5);
    }
    files.prepend(dataFile);
    roots.prepend(rootDir);
    const QString path = GetAppRegPath();
    const QString rootKey = path + QStringLiteral("\\RecentlyRoot");
    const QString fileKey = path + QStringLiteral("\\RecentlyFile");
    CQoRegKey reg;
    reg.DeleteAllValues(kUser, rootKey);
    reg.DeleteAllValues(kUser, fileKey);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString name = QString::number(i + 1);
        reg.WriteString(kUser, rootKey, name, roots[i]);
        reg.WriteString(kUser, fileKey, name, files[i]);
    }
}
