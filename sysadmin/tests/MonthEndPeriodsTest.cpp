#include "shell/AppAccessors.h"
#include "sysadmin/MonthEndPeriods.h"
#include "sysadmin/tests/SysAdminCoreFixture.h"

#include <gtest/gtest.h>

namespace {

// Months close in order and the last closing cancels backwards; November closes into month 00
// of the next year, which is the same state as December closed.
TEST(MonthEndRules, TheClosedPeriodMovesOneMonthAtATime)
{
    struct Case {
        const char* before;
        const char* closeText;
        bool canClose;
        const char* afterClose;
        const char* cancelText;
        bool canCancel;
        const char* afterCancel;
    };
    const Case cases[] = {
        {"202400", "&E.执行2024年01月月结", true, "202401", "本账还未月结", false, ""},
        {"202401", "&E.执行2024年02月月结", true, "202402", "&C.取消2024年01月月结", true, "202400"},
        {"202410", "&E.执行2024年11月月结", true, "202411", "&C.取消2024年10月月结", true, "202409"},
        {"202411", "&E.执行2024年12月月结", true, "202500", "&C.取消2024年11月月结", true, "202410"},
        {"202500", "2024年12月已月结", false, "", "&C.取消2024年12月月结", true, "202411"},
        // Never written by the dialog, but treated like any month.
        {"202412", "2024年12月已月结", false, "", "&C.取消2024年12月月结", true, "202411"},
    };
    for (const Case& c : cases) {
        const QString before = QString::fromLatin1(c.before);
        const CMonthEndButtons b = GetMonthEndButtons(before, 2024, 2024, true);
        EXPECT_EQ(b.closeText, QString::fromUtf8(c.closeText)) << c.before;
        EXPECT_EQ(b.closeEnabled, c.canClose) << c.before;
        EXPECT_EQ(b.cancelText, QString::fromUtf8(c.cancelText)) << c.before;
        EXPECT_EQ(b.cancelEnabled, c.canCancel) << c.before;
        if (c.canClose) {
            EXPECT_EQ(ClosedPeriodAfterClosing(before), QString::fromLatin1(c.afterClose)) << c.before;
        }
        if (c.canCancel) {
            EXPECT_EQ(ClosedPeriodAfterCancelling(before), QString::fromLatin1(c.afterCancel)) << c.before;
        }
    }
    // December of an earlier year closes into January of the next.
    EXPECT_EQ(ClosedPeriodAfterClosing(QStringLiteral("202312")), QStringLiteral("202401"));
    EXPECT_EQ(NormalizeClosedPeriod(QStringLiteral("202400")), QStringLiteral("202312"));
    EXPECT_EQ(NormalizeClosedPeriod(QStringLiteral("202405")), QStringLiteral("202405"));

    // Without the right both texts stay and both buttons are off.
    const CMonthEndButtons none = GetMonthEndButtons(QStringLiteral("202405"), 2024, 2024, false);
    EXPECT_EQ(none.closeText, QStringLiteral("&E.执行2024年06月月结"));
    EXPECT_EQ(none.cancelText, QStringLiteral("&C.取消2024年05月月结"));
    EXPECT_FALSE(none.closeEnabled);
    EXPECT_FALSE(none.cancelEnabled);

    // Plausible: from the start year up to month 00 of the year after the data file's.
    EXPECT_TRUE(IsClosedPeriodPlausible(QStringLiteral("202300"), 2023, 2024));
    EXPECT_TRUE(IsClosedPeriodPlausible(QStringLiteral("202500"), 2023, 2024));
    EXPECT_FALSE(IsClosedPeriodPlausible(QStringLiteral("202501"), 2023, 2024));
    EXPECT_FALSE(IsClosedPeriodPlausible(QStringLiteral("1999xx"), 2023, 2024));
}

class MonthEndTest : public SysAdminCoreTest { };

// The closed period and its log line are one change: a failing log line keeps the old period.
TEST_P(MonthEndTest, TheClosedPeriodIsWrittenWithItsLogLineOrNotAtAll)
{
    const auto previous = CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QLatin1String("QoLog")); });
    {
        CQoShowErrors quiet(&db, false);
        EXPECT_FALSE(WriteClosedPeriod(&db, QStringLiteral("202401"), QStringLiteral("2024年01月月结")));
    }
    CQodbs::SetStatementFault(previous);
    EXPECT_EQ(closed(), QStringLiteral("202400"));
    EXPECT_TRUE(WriteClosedPeriod(&db, QStringLiteral("202401"), QStringLiteral("2024年01月月结")));
    EXPECT_EQ(closed(), QStringLiteral("202401"));
    EXPECT_EQ(logNotes(30), QStringList{QStringLiteral("2024年01月月结")});
}

QOLT_ENGINE_SUITE(MonthEndTest);

} // namespace
