/*
 * Checks two report functions against fixed examples: the text CellValueText makes of a stored
 * cell, and whether SubTableInPeriod accepts a sub-table path under a period filter.
 */
#include "reports/calc/BatchCalc.h"
#include "reports/calc/ReportFunctions.h"

#include "reports/model/CQobb.h"

#include <gtest/gtest.h>

namespace {

const QChar kSep = kBbPartSeparator;

} // namespace

// A workbook-kind report's cell gives its visible first part; a report table's value stays.
TEST(ReportCellValueTest, WorkbookCellsKeepTheirVisibleFirstPart)
{
    const QString cell = QStringLiteral("\x1b" "G合计") + kSep + "A1+A2";
    EXPECT_EQ(CellValueText("/d/表.vrl", cell), QStringLiteral("合计"));
    EXPECT_EQ(CellValueText("/d/2024.vqd\\1\\N2024", cell), cell);
}

TEST(ReportPeriodFilterTest, SubTablesOverlappingTheFilter)
{
    // J01 meets the filter 202403 and J02 does not, so a path can match by containing the month.
    // N2024 alone meets 2024 but not 202403. A path without a period, such as 01, passes, and so
    // does an empty filter.
    const struct {
        QString sub;
        QString filter;
        bool in;
    } cases[] = {
        {"N2024\\Y03", "202403", true},  {"N2024\\J01", "202403", true},   {"N2024\\Y03\\R05", "202403", true},
        {"N2024\\Y04", "202403", false}, {"N2024\\J02", "202403", false},  {"N2024", "202403", false},
        {"N2024", "2024", true},         {"N2023\\Y12", "2024", false},    {"01", "202403", true},
        {"N2024\\Y04", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubTableInPeriod(c.sub, c.filter), c.in) << c.sub.toStdString() << " " << c.filter.toStdString();
}
