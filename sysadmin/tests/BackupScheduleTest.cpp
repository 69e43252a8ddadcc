/*
 * Checks when a backup falls due, from the last date, today and an interval code, and how an
 * archive's file name is put together.
 */
#include "shell/AutoBackup.h"

#include <gtest/gtest.h>

#include <QString>

TEST(BackupNames, TheScheduleCountsCalendarDays)
{
    struct Case {
        const char* last;
        const char* today;
        int interval;
        int due;
    };
    // Interval 1 turns at seven days: 20240103 is due on 20240110, 20240104 is not. Interval 2
    // turns at 30 days. A last date after today counts as due.
    const Case cases[] = {
        {"", "20240110", 1, -1},         {"2024011", "20240110", 0, -1},  {"20240110", "20240110", 0, 0},
        {"20240109", "20240110", 0, 1},  {"20240104", "20240110", 1, 0},  {"20240103", "20240110", 1, 1},
        {"20240101", "20240130", 2, 0},  {"20240101", "20240131", 2, 1},  {"20240111", "20240110", 1, 1},
        {"20240110", "20240110", 7, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckBackupDue(QString::fromLatin1(c.last), QString::fromLatin1(c.today), c.interval), c.due)
            << c.last << ' ' << c.today << ' ' << c.interval;
    EXPECT_EQ(AutoBackupFileName(QStringLiteral("/b/"), QStringLiteral("某单位"), QStringLiteral("20231129150000"),
                                 QStringLiteral("808"), 2023, QStringLiteral("vqd")),
              QStringLiteral("/b/某单位20231129150000_808_2023_vqd.bak"));
}
