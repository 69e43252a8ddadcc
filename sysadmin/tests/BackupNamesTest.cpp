/*
 * Checks backup file names from both ends: the filter that decides whether a name is listed for a
 * year and product, and the generator of automatic names. Generated names are fed back into the
 * filter, so a change to either pattern must suit the other.
 */
#include "shell/AutoBackup.h"
#include "sysadmin/BackupServices.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(BackupNames, TheRestoreListsTheArchivesOfTheYearAndProduct)
{
    struct Case {
        const char* name;
        bool listed;
    };
    // The year counts only between underscores: 20240105_2023 is refused for 2024 although its
    // date begins with 2024, and 某单位2024 has no underscore before the year. Letter case is
    // ignored, and text may follow the product.
    const Case cases[] = {
        {"某单位20240105_2024_vqd.bak", true},
        {"某单位20240105_2024_VQD.BAK", true},
        {"某单位20240105120000_升级_1507_2024_vqd.bak", true},
        {"某单位20240105_2023_vqd.bak", false},
        {"某单位20240105_2024_vqd.txt", false},
        {"某单位20240105_2024_abc.bak", false},
        {"某单位2024_vqd.bak", false},
        {"x_2024_vqd_y.bak", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsListedBackup(QString::fromUtf8(c.name), 2024, QStringLiteral("vqd")), c.listed) << c.name;
}

// Two automatic backups within one second: the second archive goes beside the first, under a
// name the restore dialog still lists.
TEST(BackupNames, AnArchiveOfTheSameSecondGoesBesideTheEarlierOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto name = [&] {
        return AutoBackupFileName(folder.path(), QStringLiteral("某单位"), QStringLiteral("20231129150000"),
                                  QStringLiteral("升级_808"), 2023, QStringLiteral("vqd"));
    };
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        names << name();
        // Opening for writing leaves an empty file on disk; without it the next name(), given the
        // same arguments, would have no reason to move on to _2 and then _3.
        QFile file(names.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(names.join(u'|'), QStringList({folder.filePath(QStringLiteral("某单位20231129150000_升级_808_2023_vqd.bak")),
                                             folder.filePath(QStringLiteral("某单位20231129150000_2_升级_808_2023_vqd.bak")),
                                             folder.filePath(QStringLiteral("某单位20231129150000_3_升级_808_2023_vqd.bak"))})
                                    .join(u'|'));
    for (const QString& n : names)
        EXPECT_TRUE(IsListedBackup(n, 2023, QStringLiteral("vqd"))) << n.toStdString();
}
