/*
 * Drives the data file information dialog through its controls and CheckAndAccept, then compares
 * the database, the operation log and the application's own copy of the identity record. The base
 * fixture covers plain edits and refused input. The derived one prepares a file that starts in
 * 2023, so that choosing 2024 sets off a carry-over through the modules, which either succeeds or
 * fails as a whole.
 */
#include "sysadmin/tests/SysAdminFixture.h"

#include "controls/dialogs/CQoEdit.h"
#include "sysadmin/YearFileInfoDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace {

class YearFileInfoTest : public SysAdminTest {
protected:
    // "NA|MM|JT|T13" of the identity row.
    QString identity()
    {
        QStringList cols[4];
        // Anything but exactly one row gives "<rows>", which fails the comparison and keeps
        // first() away from empty lists.
        if (db.QueryColumns(QStringLiteral("Select NA,MM,JT,T13 From SysTab"), cols, 4) != 1)
            return QStringLiteral("<rows>");
        return cols[0].first() + u'|' + cols[1].first() + u'|' + cols[2].first() + u'|' + cols[3].first();
    }
    QString param() { return scalar(QStringLiteral("Select CsVal From SysCsTab Where Cs=0 And CsN=0")); }
};

TEST_P(YearFileInfoTest, ChangingTheUnitNameWritesTheRowTheParameterAndOneLogLine)
{
    CYearFileInfoDlg dialog(&db);
    dialog.show();
    EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("某单位"));
    EXPECT_EQ(dialog.StartYearCombo()->count(), 1);
    if (!isPg()) {
        EXPECT_TRUE(savePicture(dialog, QStringLiteral("data_file_info_dialog.png")));
    }
    dialog.NameEdit()->setText(QStringLiteral("新单位"));
    EXPECT_EQ(dialog.CheckAndAccept(), 1) << rec.messages.join(u'\n').toStdString();
    EXPECT_TRUE(rec.questions.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("Select NA From SysTab")), QStringLiteral("新单位"));
    EXPECT_EQ(count(QStringLiteral("SysTab")), 1);
    // The value is the carry-over mode times ten plus the log switch: 1 is simple mode with
    // logging on, 11 advanced mode with logging on, 0 simple mode with logging off.
    EXPECT_EQ(param(), QStringLiteral("1"));
    EXPECT_EQ(logNotes(2), QStringList{QStringLiteral("修改了数据文件信息")});
    // The application sees the new name at once.
    EXPECT_EQ(app->SysTab().GetStr(CSysTab::ColName), QStringLiteral("新单位"));
}

TEST_P(YearFileInfoTest, RefusalsKeepTheDialogOpenAndTheDataFileUntouched)
{
    CYearFileInfoDlg dialog(&db);
    dialog.show();
    dialog.ToolTipEdit()->setText(QStringLiteral("0"));
    EXPECT_EQ(dialog.CheckAndAccept(), 0);
    EXPECT_EQ(rec.messages.value(0), QStringLiteral("显示提示等待时间(毫秒)应为一个正数！"));
    dialog.ToolTipEdit()->setText(QStringLiteral("500"));
    // Blanks alone count as an empty name. The recorder keeps the first refusal, so this one is
    // found at index 1.
    dialog.NameEdit()->setText(QStringLiteral("  "));
    EXPECT_EQ(dialog.CheckAndAccept(), 0);
    EXPECT_EQ(rec.messages.value(1), QStringLiteral("单位名称名不能为空！"));
    EXPECT_TRUE(logNotes(2).isEmpty());
    EXPECT_EQ(param(), QStringLiteral("<none>"));

    // Simple mode keeps no earlier years, whatever the combo shows; the log switch goes off.
    dialog.NameEdit()->setText(QStringLiteral("某单位"));
    dialog.KeptYearsCombo()->setCurrentIndex(3);
    dialog.ModeCombo()->setCurrentIndex(0);
    dialog.LogCombo()->setCurrentIndex(0);
    EXPECT_EQ(dialog.CheckAndAccept(), 1);
    EXPECT_EQ(scalar(QStringLiteral("Select T13 From SysTab")), QStringLiteral("0"));
    EXPECT_EQ(param(), QStringLiteral("0"));
}

class YearFileCarryTest : public YearFileInfoTest {
protected:
    void SetUp() override
    {
        YearFileInfoTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns here; without this check the
        // statements below would run on a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("Update SysTab Set MM=2023,JT='202305',T13='2'"));
        exec(QStringLiteral("Insert Into SysCsTab (Cs,CsN,CsNa,CsVal,Lpo) Values (0,0,'日志开关和年末结转模式','11','')"));
        // The SQL above bypasses the application's copy of the identity row, so it is reloaded to
        // match.
        ASSERT_TRUE(app->SysTab().Load(&db, false));
    }
    void chooseAdvancedMove(CYearFileInfoDlg& dialog)
    {
        dialog.show();
        // The choices are 2023 and 2024; index 1 moves the start year to 2024.
        ASSERT_EQ(dialog.StartYearCombo()->count(), 2);
        dialog.StartYearCombo()->setCurrentIndex(1);
        dialog.ModeCombo()->setCurrentIndex(1);
        // Yes to the carry-over, No to the backup offered before it.
        rec.answers = {QoAnswerYes, QoAnswerNo};
    }
};

TEST_P(YearFileCarryTest, MovingTheStartYearPastTheClosedYearReopensTheNewYear)
{
    CYearFileInfoDlg dialog(&db);
    chooseAdvancedMove(dialog);
    EXPECT_EQ(dialog.CheckAndAccept(), 1) << rec.messages.join(u'\n').toStdString();
    ASSERT_FALSE(rec.questions.isEmpty());
    EXPECT_TRUE(rec.questions.at(0).startsWith(QStringLiteral("2023 --> 2024年度余额结转：\n"))) << rec.questions.at(0).toStdString();
    // Period 202305 is closed, so the modules are asked about the end of that year, 202312, before
    // anything moves.
    EXPECT_EQ(checking->asked, (QList<int>{202312}));
    EXPECT_EQ(checking->cleared, QStringList{QStringLiteral("1:2023-2024")});
    // Closed period 202400 means that no month of 2024 is closed yet; the two kept years stay as
    // they were.
    EXPECT_EQ(identity(), QStringLiteral("某单位|2024|202400|2"));
    EXPECT_EQ(app->SysTab().GetStr(CSysTab::ColClosed), QStringLiteral("202400"));
}

TEST_P(YearFileCarryTest, AFailingModuleClearingLeavesEverything)
{
    checking->failClearing = true;
    const QString before = identity();
    CYearFileInfoDlg dialog(&db);
    chooseAdvancedMove(dialog);
    // The name is changed in the same save, so the unchanged identity below shows that the failed
    // clearing also holds back ordinary edits.
    dialog.NameEdit()->setText(QStringLiteral("新单位"));
    EXPECT_EQ(dialog.CheckAndAccept(), 0);
    EXPECT_EQ(identity(), before);
    EXPECT_EQ(param(), QStringLiteral("11"));
    EXPECT_TRUE(logNotes(2).isEmpty());
    EXPECT_TRUE(rec.messages.join(u'\n').contains(QStringLiteral("结转失败"))) << rec.messages.join(u'\n').toStdString();
    // The dialog's record must return to 2023 as well, or it would disagree with the data file
    // after the failure.
    EXPECT_EQ(dialog.Record().GetInt(CSysTab::ColFirstYear), 2023);
}

QOLT_ENGINE_SUITE(YearFileInfoTest);
// A derived fixture does not inherit the parameters of its base suite, so it needs its own
// instantiation.
QOLT_ENGINE_SUITE(YearFileCarryTest);

} // namespace
