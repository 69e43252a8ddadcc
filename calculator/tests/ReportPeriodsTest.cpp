/*
 * Pins down, with tables of literal expectations, how a report period code is decoded into six
 * texts and how codes and kind numbers are turned into names and letters.
 */
#include "calculator/ReportPeriods.h"

#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

TEST(ReportPeriods, DecodesSubTableNumbers)
{
    // The texts are, in order: the start of the year, the start of the month or longer period, the
    // start and end of the period itself, its last day as a full date, and its name.
    struct Case {
        const char* code;
        bool ok;
        QStringList texts;
    };
    const Case cases[] = {
        {"N2023\\Y02", true, {"202301", "202302", "202302", "202302", "20230228", "2023年02月"}},
        {"N2024\\Y02\\X03", true, {"20240101", "20240201", "20240221", "20240229", "20240229", "2024年02月下旬"}},
        {"N2023\\Y04\\X01", true, {"20230101", "20230401", "20230401", "20230410", "20230410", "2023年04月上旬"}},
        {"N2023\\Y04\\C02", true, {"20230101", "20230401", "20230416", "20230430", "20230430", "2023年04月下半月"}},
        {"N2023\\Y04\\R15", true, {"20230101", "20230401", "20230415", "20230415", "20230415", "2023年04月15日"}},
        {"N2023\\J04", true, {"202301", "202310", "202310", "202312", "20231231", "2023年4季度"}},
        {"N2023\\B01", true, {"202301", "202301", "202301", "202306", "20230630", "2023年上半年"}},
        {"N2023", true, {"2023", "2023", "2023", "2023", "20231231", "2023年"}},
        {"Y2023", false, QStringList(6)},
        {"N20a3\\Y01", false, QStringList(6)},
        {"", false, QStringList(6)},
    };
    for (const Case& c : cases) {
        // The list starts with a leftover entry, so a failing decode must also replace it, here
        // with six empty strings.
        QStringList out{QStringLiteral("stale")};
        EXPECT_EQ(DecodeReportPeriod(out, QString::fromUtf8(c.code)), c.ok) << c.code;
        EXPECT_EQ(out, c.texts) << c.code;
    }
}

TEST(ReportPeriods, NamesOfCodes)
{
    EXPECT_EQ(GetPeriodName(QStringLiteral("B01")), QStringLiteral("上半年"));
    EXPECT_EQ(GetPeriodName(QStringLiteral("N2023\\Y04\\X03")), QStringLiteral("下旬"));
    EXPECT_EQ(GetPeriodName(QStringLiteral("N2023")), QStringLiteral("年"));
    EXPECT_EQ(GetPeriodName(QStringLiteral("B")), QStringLiteral("半年"));
    // A number with no name of its own falls back to the name of the kind, while an unknown letter
    // gives an empty text.
    EXPECT_EQ(GetPeriodName(QStringLiteral("X07")), QStringLiteral("旬"));
    EXPECT_EQ(GetPeriodName(QStringLiteral("Z01")), QString());
    EXPECT_EQ(GetPeriodName(QString()), QString());
    // Numbers count from 0 here, so 1 is the second of the three; -1 asks for the kind alone.
    EXPECT_EQ(GetPeriodKindName(5, 1), QStringLiteral("中旬"));
    EXPECT_EQ(GetPeriodKindName(6, 0), QStringLiteral("上半月"));
    EXPECT_EQ(GetPeriodKindName(1, -1), QStringLiteral("月"));
    EXPECT_EQ(GetPeriodLetter(3), QLatin1Char('B'));
    EXPECT_TRUE(GetPeriodLetter(7).isNull());
}
