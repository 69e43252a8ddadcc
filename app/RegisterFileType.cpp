#include "foundation/util/FileAssociation.h"
#include "shell/Qolt.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

// Registers the product's data-file type with the desktop of the current user, for the
// program given as the only argument. Used by the per-user desktop install.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("verolan");
    QCoreApplication::setApplicationName("Qolt");
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 1 || !QFileInfo(args.front()).isExecutable()) {
        err << "usage: qolt-register-filetype <path of the qolt program>\n";
        return 2;
    }
    CQolt qolt;
    const QString program = QFileInfo(args.front()).absoluteFilePath();
    if (!RegisterFileAssociation(qolt.GetDataFileExt(), qolt.GetDataFileDesc(), program, QString(), QString())) {
        err << "the data-file type could not be registered\n";
        return 1;
    }
    return 0;
}
