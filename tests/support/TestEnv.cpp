/*
 * Resolves the folders a test program works with, from one static temporary directory and one
 * environment variable.
 */
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QTemporaryDir>

namespace TestEnv {

QString tempRoot()
{
    static QTemporaryDir dir(QDir::tempPath() + "/qolt-test-XXXXXX");
    return dir.path();
}

QString sharedDataDir()
{
    const QByteArray fromEnv = qgetenv("QOLT_TEST_SHARED");
    return QString::fromLocal8Bit(fromEnv) + "/data";
}

} // namespace TestEnv
