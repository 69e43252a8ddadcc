/*
 * Saves the identity record straight through SaveYearFileInfo, starting from an empty table and
 * then from one with a surplus row, and expects a single row each time.
 */
#include "sysadmin/tests/SysAdminCoreFixture.h"

#include "sysadmin/YearFileInfo.h"

#include <gtest/gtest.h>

namespace {

// The data file information saved without its dialog.
class YearFileInfoTest : public SysAdminCoreTest { };

TEST_P(YearFileInfoTest, TheIdentityTableEndsWithExactlyOneRow)
{
    CSysTab record;
    record.SetYear(2024);
    // The record is loaded before the table is emptied, so the save still has a full set of values
    // to write.
    ASSERT_TRUE(record.Load(&db, false));
    record.GetStr(CSysTab::ColName) = QStringLiteral("甲单位");
    CYearFileInfoChange change;
    change.newStartYear = 2024;
    exec(QStringLiteral("Delete From SysTab"));
    ASSERT_EQ(SaveYearFileInfo(&db, record, change), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(count(QStringLiteral("SysTab")), 1);
    // The table now holds two rows; the save must leave one, carrying the record's name and not 乙.
    exec(QStringLiteral("Insert Into SysTab (NA,PY,MM,JT,T13) Values ('乙',2024,2024,'202400','0')"));
    ASSERT_EQ(SaveYearFileInfo(&db, record, change), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(count(QStringLiteral("SysTab")), 1);
    EXPECT_EQ(scalar(QStringLiteral("Select NA From SysTab")), QStringLiteral("甲单位"));
    // Twice the parameter row was replaced, not added.
    EXPECT_EQ(count(QStringLiteral("SysCsTab"), QStringLiteral("Where Cs=0 And CsN=0")), 1);
}

QOLT_ENGINE_SUITE(YearFileInfoTest);

} // namespace
