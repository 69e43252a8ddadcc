#include "shell/SignedUpdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

// The updater the program starts after a login (reason 0) and after it wrote a newer program
// from the server beside itself (reason 1). For reason 1 it checks the new program's release
// signature again under the public key of the settings, only then moves it over the program in
// one rename, and starts the new program in place of the one that ended for it. Arguments: the
// program's folder, its internal name, title, database kind letter, version name, version code,
// build, update mode, reason and the program's file name.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 10 || args.at(8) != QStringLiteral("1"))
        return 0;
    const QString folder = args.at(0);
    const QString name = args.at(1);
    const QString versionName = args.at(4);
    const QString file = args.at(9);
    // The program replaced is the one in the named folder, never a path smuggled into a name.
    if (!QDir::isAbsolutePath(folder) || file.isEmpty() || file.contains(u'/') || file == QStringLiteral("..")
        || name.contains(u'\\') || versionName.contains(u'\\'))
        return 2;
    const QString target = QDir(folder).filePath(file);
    if (!QFileInfo(target).isFile())
        return 2;
    const QString key = ReadUpdatePublicKey(QStringLiteral("Software\\verolan\\%1\\%2").arg(name, versionName));
    return InstallAndRestartProgram(target + QStringLiteral("bak"), target, key, [&folder](const QString& program) {
        return QProcess::startDetached(program, QStringList(), folder);
    });
}
