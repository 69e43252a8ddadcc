/*
 * Decides from its name alone whether a file belongs to a year's backups, and registers the writer
 * that automatic backups use.
 */
#include "sysadmin/BackupServices.h"

#include "shell/AutoBackup.h"
#include "sysadmin/QoMDBBak.h"

#include <QFileInfo>

bool IsListedBackup(const QString& fileName, int year, const QString& ext)
{
    const QFileInfo info(fileName);
    if (info.suffix().compare(QLatin1String("bak"), Qt::CaseInsensitive) != 0)
        return false;
    const QString base = info.completeBaseName();
    if (!base.contains(QStringLiteral("_%1_").arg(year)))
        return false;
    // "_abc" must end the base name or be followed by "_": "u_2024_abc_1.bak" passes,
    // "u_2024_abcd.bak" does not.
    const QString lower = base.toLower();
    const QString e = ext.toLower();
    return lower.contains(u'_' + e + u'_') || lower.endsWith(u'_' + e);
}

void InstallBackupServices()
{
    SetQoArchiveWriter([](CQodbs* db, const QString& path, int productKind, int year, const QString& madeBy) {
        CQoMDBBak doc(db, productKind, year, madeBy);
        return doc.WriteArchiveFile(path);
    });
}
