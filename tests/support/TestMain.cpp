#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QtGlobal>

#ifdef QOLT_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and the home folder of the program under test live in a private folder.
    const QString root = TestEnv::tempRoot();
    QDir().mkpath(root + "/config");
    QDir().mkpath(root + "/home");
    QDir().mkpath(root + "/data");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/config"));
    // Desktop registration and the default data folder must not touch the real user's files.
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/data"));
    qputenv("HOME", QFile::encodeName(root + "/home"));
    // A runtime folder of the program's own, so that no case warns of a missing one.
    QDir().mkpath(root + "/runtime");
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + "/runtime"));
    // The machine's printers stay out of the cases: they install the printers they need, and a
    // default printer of the machine would change what printing does.
    qputenv("CUPS_SERVER", QFile::encodeName(root + "/no-print-server"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root + "/config");
    QSettings::setDefaultFormat(QSettings::IniFormat);

    TestApplication app(argc, argv);
    TestApplication::setOrganizationName("verolan");
    TestApplication::setApplicationName("Qolt");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
