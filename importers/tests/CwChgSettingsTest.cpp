/*
 * Checks that conversion settings survive a Save and a fresh Load, all but the password. The test
 * resets the shell settings so that the first Load yields defaults, then changes and saves that
 * object and compares a second one loaded separately. It also reads the raw stored values, because
 * an empty password after loading would not prove that none was written.
 */
#include "importers/CwChgSettings.h"

#include "foundation/util/AppRegPath.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/QoRegKey.h"
#include "shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

TEST(ConversionSettings, SourcesAreKeptPerKindWithoutTheirPasswords)
{
    ResetShellSettings();
    CCwChgSettings fresh = CCwChgSettings::Load();
    EXPECT_EQ(fresh.dbKind, 0);
    ASSERT_EQ(fresh.sources.size(), 5);
    EXPECT_EQ(fresh.sources[0].server, GetDefaultDataFolder());
    EXPECT_EQ(fresh.sources[1].server, QString());  // no data source named yet
    EXPECT_EQ(fresh.targetFolder, GetDefaultDataFolder());
    EXPECT_EQ(CCwChgSettings::Kinds(), (QList<int>{0, 1, 6, 7, 5}));

    // This kind is expected at position 4, yet entries 0 and 1 are filled and must both come back,
    // so Save cannot stop at one source.
    fresh.dbKind = QoDbSybase;
    fresh.sources[0].server = QStringLiteral("/data/金蝶");
    fresh.sources[1].server = QStringLiteral("kis_server");
    fresh.sources[1].user = QStringLiteral("sa");
    fresh.sources[1].password = QStringLiteral("Secret-7x");
    fresh.sources[1].catalog = QStringLiteral("AIS2021");
    fresh.targetFolder = QStringLiteral("/data/转换");
    fresh.Save();

    const CCwChgSettings read = CCwChgSettings::Load();
    EXPECT_EQ(read.dbKind, QoDbSybase);
    EXPECT_EQ(read.Position(), 4);
    EXPECT_EQ(read.sources[0].server, QStringLiteral("/data/金蝶"));
    EXPECT_EQ(read.sources[1].server, QStringLiteral("kis_server"));
    EXPECT_EQ(read.sources[1].user, QStringLiteral("sa"));
    EXPECT_EQ(read.sources[1].catalog, QStringLiteral("AIS2021"));
    EXPECT_TRUE(read.sources[1].password.isEmpty());
    EXPECT_EQ(read.targetFolder, QStringLiteral("/data/转换"));

    // Nothing saved holds the password.
    QStringList names;
    QStringList values;
    CQoRegKey key;
    ASSERT_TRUE(key.EnumValueNames(QoRegRoot::CurrentUser, GetAppRegPath(), names, values));
    for (const QString& value : values)
        EXPECT_FALSE(value.contains(QStringLiteral("Secret-7x")));
    // The loop above would also pass on an empty list; finding this name shows that the
    // enumeration reached saved settings.
    EXPECT_TRUE(names.contains(QStringLiteral("CwChgDlg_Rsd1")));
}
