/*
 * Checks the caption built from two date texts of four, six or eight digits, with and without
 * expanding them to whole periods. Each row calls the formatter once and compares the complete
 * caption, so a part that is dropped or repeated at the second end shows up. An end of another
 * length empties the whole caption, even if the other end is well formed.
 */
#include "foundation/util/DateRangeCaption.h"
#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

TEST(DateRangeCaption, CaptionsOfPeriods)
{
    struct Case { bool expand; const char* from; const char* to; const char* sep; const char* caption; };
    // An empty separator selects 年, 月 and 日; another one stands between the numeric parts only.
    // When expanded, the second end drops the leading parts it shares with the first: 20230405 to
    // 20230620 share the year, so the caption ends in 06月20日. A range that fills one month or year
    // exactly shrinks to that period's name, which is why 20240229 gives 2024/02.
    const Case cases[] = {
        // Without expanding, each end is written as it stands.
        {false, "202301", "202303", "", "2023年01月～2023年03月"},
        {false, "202301", "202303", "-", "2023-01～2023-03"},
        {false, "202301", "", "", "2023年01月"},
        {false, "20230415", "20230415", "-", "2023-04-15"},
        {false, "2023", "2024", "", "2023年～2024年"},
        // Expanded: whole years and months are named as such.
        {true, "2023", "", "", "2023年"},
        {true, "2023", "", "-", "2023"},
        {true, "20230101", "20231231", "", "2023年"},
        {true, "202301", "202303", "", "2023年01月～03月"},
        {true, "202304", "202306", "-", "2023-04～06"},
        {true, "202302", "", "", "2023年02月"},
        {true, "20240201", "20240229", "/", "2024/02"},
        {true, "2022", "2023", "", "2022年～2023年"},
        {true, "2022", "2023", "-", "2022～2023"},
        {true, "202211", "202302", "", "2022年11月～2023年02月"},
        {true, "202211", "202302", "-", "2022-11～2023-02"},
        // Not whole months: days are named.
        {true, "20230415", "20230415", "", "2023年04月15日"},
        {true, "20230415", "20230415", "-", "2023-04-15"},
        {true, "20230405", "20230420", "", "2023年04月05日～20日"},
        {true, "20230405", "20230420", "-", "2023-04-05～20"},
        {true, "20230405", "20230620", "", "2023年04月05日～06月20日"},
        {true, "20230405", "20230620", "-", "2023-04-05～06-20"},
        {true, "20221205", "20230110", "", "2022年12月05日～2023年01月10日"},
        {true, "20221205", "20230110", "-", "2022-12-05～2023-01-10"},
        // The 28th of February 2024 is not the month's last day.
        {true, "20240201", "20240228", "", "2024年02月01日～28日"},
        {true, "202304", "20230415", "", "2023年04月01日～15日"},
        // Other lengths give no caption.
        {true, "20231", "202303", "", ""},
        {false, "202301", "2023031", "", ""},
        {true, "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDateRange(c.expand, c.from, c.to, c.sep), QString(c.caption))
            << c.from << "～" << c.to << " sep '" << c.sep << "'" << (c.expand ? " expanded" : "");
    }
}
