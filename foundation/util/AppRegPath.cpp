/*
 * Holds one settings key for the whole process and builds a default from the application's name
 * and version while none is stored.
 */
#include "foundation/util/AppRegPath.h"

#include <QCoreApplication>

namespace {

QString& storedPath()
{
    static QString path;
    return path;
}

QString defaultPath()
{
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("Qolt");
    QString path = QStringLiteral("Software\\verolan\\") + name;
    const QString version = QCoreApplication::applicationVersion();
    if (!version.isEmpty())
        path += u'\\' + version;
    return path;
}

} // namespace

QString GetAppRegPath()
{
    const QString& path = storedPath();
    // The default is never stored, so a name or version set later still shows in the next call.
    return path.isEmpty() ? defaultPath() : path;
}

void SetAppRegPath(const QString& path)
{
    QString p = path;
    p.replace(u'/', u'\\');
    storedPath() = p;
}
