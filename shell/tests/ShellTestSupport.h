#pragma once

#include "tests/support/TestEnv.h"

#include <QDir>
#include <QSettings>

// Every test starts from a fresh configuration, and desktop files go to a private folder.
inline void ResetShellSettings()
{
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("verolan")).clear();
    const QString data = TestEnv::tempRoot() + QStringLiteral("/data");
    QDir().mkpath(data);
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
}
