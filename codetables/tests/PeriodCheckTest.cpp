/*
 * Checks whether a period or a whole year may still be changed, and how a partly typed date is
 * completed, all against a data file of 2023. The answers depend on the closed period, the
 * month-end setting and the next year's file, which the tests set in the services, and on the
 * years given by the hooks. A refusal goes into the caller's error text if there is one; otherwise
 * it is shown, or just recorded while the connection is quiet.
 */
#include "CodeTableFixture.h"

#include "codetables/PeriodChecks.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoTransaction.h"

#include <gtest/gtest.h>

// The checks against the open data file of 2023, which closes months; the closed period and
// whether the 2024 data file exists are set per case.
class PeriodCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetQosetServices(&services);
        QoDataFileHooks hooks;
        hooks.currentYear = [] { return 2023; };
        hooks.startYear = [] { return 2020; };
        hooks.isYearlyDataFile = [] { return 1; };
        m_oldHooks = SetQoDataFileHooks(hooks);
        SetQoDb(&db);
    }
    // Services, hooks and current connection are global and partly point to members of this
    // fixture, so they are reset before those members are destroyed.
    void TearDown() override
    {
        SetQoDb(nullptr);
        SetQoDataFileHooks(m_oldHooks);
        SetQosetServices(nullptr);
    }
    CTestQosetServices services;
    CQodbs db;
    MessageRecorder rec;

private:
    QoDataFileHooks m_oldHooks;
};

TEST_F(PeriodCheckTest, APeriodIsOpenAfterTheClosedMonthOfAnOpenYear)
{
    const QString nextFile = QStringLiteral("/账套/2024.vqd");
    const QString threeSentences = QStringLiteral("2024年度的数据文件已经存在，不能再在2023年度的数据文件中操作2024年度的数据."
                                                  "若真要操作2024年度的数据，请打开2024年度的数据文件！");
    // A year alone counts as its first month, so 2023 is refused as January. Closed period 202300
    // means that no month of 2023 is closed: 202301 is open, and an earlier year gets its own
    // refusal. 202401 is accepted until the 2024 file exists, while 2025 is refused either way.
    struct Case {
        const char* closed;
        bool nextYearFile;
        const char* period;
        const char* refusal; // "" when accepted
    } cases[] = {
        {"202303", false, "202303", "2023年03月已经月结！"},
        {"202303", false, "202304", ""},
        {"202303", false, "2023", "2023年01月已经月结！"},
        {"202303", false, "20230315", "2023年03月15日已经月结！"},
        {"202303", false, "20230401", ""},
        {"202303", false, "202212", "在本数据文件中，不能操作2022年度的数据！"},
        {"202303", false, "202401", ""},
        {"202303", true, "202401", "<three>"},
        {"202303", false, "202501", "在本数据文件中，不能操作2025年度的数据！"},
        {"202300", false, "202301", ""},
        {"202300", false, "202312", ""},
        {"202300", false, "202212", "当前操作年度是2023年，不能操作以前年度数据！"},
    };
    for (const Case& c : cases) {
        services.closed = QString::fromUtf8(c.closed);
        services.nextYearFile = c.nextYearFile ? nextFile : QString();
        QString error;
        // The marker in the table stands for the long text above; an empty refusal means that the
        // period must be accepted.
        const QString refusal = qstrcmp(c.refusal, "<three>") == 0 ? threeSentences : QString::fromUtf8(c.refusal);
        EXPECT_EQ(CheckPeriodOpen(QString::fromUtf8(c.period), &error), refusal.isEmpty()) << c.closed << " " << c.period;
        EXPECT_EQ(error, refusal) << c.closed << " " << c.period;
    }
    EXPECT_TRUE(rec.messages.isEmpty());

    // Without an error text the refusal is shown; without month-end closing every month is open.
    services.closed = QStringLiteral("202303");
    EXPECT_FALSE(CheckPeriodOpen(QStringLiteral("202302")));
    EXPECT_EQ(rec.messages, QStringList{"2023年02月已经月结！"});
    // The closed period is still 202303, so the same call succeeds just because months are no
    // longer closed.
    services.monthEnd = 0;
    EXPECT_TRUE(CheckPeriodOpen(QStringLiteral("202302")));
}

// A year closed and carried into the next year's data file is no longer changed here.
TEST_F(PeriodCheckTest, AYearCarriedIntoTheNextDataFileIsClosed)
{
    const QString closedYear = QStringLiteral("2023已经年结，2024年度数据文件已经生成，不能再操作2023年度的数据");
    // The year is closed when both hold: December is closed and the next file exists. Either one
    // alone leaves it open, and so does a December of the year before.
    struct Case {
        const char* closed;
        bool nextYearFile;
        bool open;
    } cases[] = {
        {"202312", true, false}, {"202312", false, true}, {"202311", true, true}, {"202212", true, true},
    };
    {
        // Batch work holds the connection quiet: the refusal is only recorded.
        CQoShowErrors quiet(&db, false);
        for (const Case& c : cases) {
            services.closed = QString::fromUtf8(c.closed);
            services.nextYearFile = c.nextYearFile ? QStringLiteral("/账套/2024.vqd") : QString();
            // An open year sets no text, so the refusal of an earlier case would otherwise still
            // be there.
            db.SetErrorText(QString());
            EXPECT_EQ(CheckYearOpen(), c.open) << c.closed << " " << c.nextYearFile;
            EXPECT_EQ(db.GetLastError(), c.open ? QString() : closedYear) << c.closed;
        }
    }
    EXPECT_TRUE(rec.messages.isEmpty()) << "a quiet connection shows nothing";

    // The commands that ask stop with the refusal shown, once.
    services.closed = QStringLiteral("202312");
    services.nextYearFile = QStringLiteral("/账套/2024.vqd");
    EXPECT_FALSE(CheckYearOpen());
    EXPECT_EQ(rec.messages, QStringList{closedYear});
    services.monthEnd = 0;
    EXPECT_TRUE(CheckYearOpen()) << "without month-end closing no year is ever closed";
}

TEST_F(PeriodCheckTest, APartlyTypedDateIsCompletedIntoTheDataFilesYears)
{
    // Missing parts come from today, and a day past the month's end is cut back: 202302 with a
    // 31st gives 20230228. A year outside 2023 and 2024 goes to the nearer of the two, so 2019
    // becomes 2023 and 2026 becomes 2024. An empty text gives today, and 20240229 stays because
    // 2024 is a leap year.
    struct Case {
        const char* text;
        const char* today;
        const char* completed;
    } cases[] = {
        {"20230231", "20240515", "20230228"}, {"2019", "20240515", "20230515"}, {"2023", "20240131", "20230131"},
        {"202302", "20240131", "20230228"},   {"", "20240515", "20240515"},     {"", "20230315", "20230315"},
        {"2026", "20230315", "20240315"},     {"20240229", "20230315", "20240229"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompleteDateText(QString::fromUtf8(c.text), QString::fromUtf8(c.today)), QString::fromUtf8(c.completed))
            << c.text << " " << c.today;
}
