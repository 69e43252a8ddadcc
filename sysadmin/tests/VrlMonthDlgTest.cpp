/*
 * Drives the business month dialog by calling its OnOK and reject directly, on the fixture's data
 * file. OnOK has two roles: outside edit mode it opens the selected month for editing, and in edit
 * mode it checks the date, asks and stores. One case follows a change from the calendar default to
 * the stored row, the other takes a right away and also tries a module without months.
 */
#include "sysadmin/tests/SysAdminFixture.h"

#include "controls/dialogs/CQoEdit.h"
#include "shell/ModuleDataTypes.h"
#include "sysadmin/VrlMonthDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

namespace {

class VrlMonthDlgTest : public SysAdminTest {
protected:
    // The checking module with business months named as the accounting books name theirs.
    CQoDataType* books()
    {
        checking->periodRight = 204;
        return checking;
    }

    QStringList row(CVrlMonthDlg& dialog, int month)
    {
        // Months count from 1 and items from 0. An index out of range gives a null item and so an
        // empty list, which fails a comparison instead of crashing.
        QTreeWidgetItem* item = dialog.List()->topLevelItem(month - 1);
        return item ? QStringList{item->text(0), item->text(1), item->text(2)} : QStringList();
    }
};

TEST_P(VrlMonthDlgTest, AMonthWithoutARowShowsTheCalendarMonthAndAChangeIsStored)
{
    CVrlMonthDlg dialog(&db, nullptr, books());
    dialog.show();
    ASSERT_TRUE(dialog.HasModule());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("核对：会计月"));
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 12);
    // No month is stored yet, so February runs to the calendar's end, the 29th in the leap year
    // 2024.
    EXPECT_EQ(row(dialog, 2), (QStringList{QStringLiteral("02"), QStringLiteral("2024年02月01日"), QStringLiteral("2024年02月29日")}));

    dialog.List()->topLevelItem(2)->setSelected(true);
    dialog.List()->setCurrentItem(dialog.List()->topLevelItem(2));
    EXPECT_EQ(dialog.FirstEdit()->text(), QStringLiteral("20240301"));
    EXPECT_EQ(dialog.OkButton()->text(), QStringLiteral("&O.修改"));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    EXPECT_FALSE(dialog.FirstEdit()->isEnabled());

    dialog.OnOK();
    EXPECT_TRUE(dialog.IsEditing());
    EXPECT_TRUE(dialog.FirstEdit()->isEnabled());
    EXPECT_FALSE(dialog.List()->isEnabled());
    EXPECT_EQ(dialog.OkButton()->text(), QStringLiteral("&S.确定"));
    if (!isPg()) {
        EXPECT_TRUE(savePicture(dialog, QStringLiteral("business_month_dialog.png")));
    }

    // Too early: refused before anything is asked.
    dialog.FirstEdit()->setText(QStringLiteral("20240209"));
    // 9 February is 21 days before 1 March. The refusal keeps edit mode on, so the next date can
    // be typed straight away.
    dialog.OnOK();
    EXPECT_EQ(rec.messages.value(0), QStringLiteral("月初日太过提前！"));
    EXPECT_TRUE(rec.questions.isEmpty());
    EXPECT_TRUE(dialog.IsEditing());

    // Four days before 1 March is accepted, after the question is answered with Yes.
    dialog.FirstEdit()->setText(QStringLiteral("20240226"));
    rec.answers = {QoAnswerYes};
    dialog.OnOK();
    EXPECT_EQ(rec.questions.value(0), QStringLiteral("修改会计月应持慎重态度！\n真的要修改吗？"));
    EXPECT_FALSE(dialog.IsEditing()) << rec.messages.join(u'\n').toStdString();
    EXPECT_EQ(row(dialog, 3).value(1), QStringLiteral("2024年02月26日"));
    // Neighbouring months stay joined: March now starts on 26 February, so February ends on the
    // 25th.
    EXPECT_EQ(row(dialog, 2).value(2), QStringLiteral("2024年02月25日"));
    EXPECT_EQ(scalar(QStringLiteral("Select T0 From VrlMonth Where nType=7 And YY='2024' And MM='03'")), QStringLiteral("20240226"));
}

TEST_P(VrlMonthDlgTest, WithoutThePeriodRightTheEditsStayOffAndAModuleWithoutMonthsCloses)
{
    // Taken away before the dialog is built, so the right is already missing whenever the dialog
    // asks for it.
    app->denied = {4};
    CVrlMonthDlg dialog(&db, nullptr, books());
    dialog.show();
    dialog.List()->topLevelItem(0)->setSelected(true);
    dialog.OnOK();
    // Edit mode is entered even without the right; what the missing right holds back is the two
    // date fields.
    EXPECT_TRUE(dialog.IsEditing());
    EXPECT_FALSE(dialog.FirstEdit()->isEnabled());
    EXPECT_FALSE(dialog.LastEdit()->isEnabled());
    // Esc leaves edit mode only.
    dialog.reject();
    EXPECT_FALSE(dialog.IsEditing());
    EXPECT_TRUE(dialog.isVisible());

    CVrlMonthDlg none(&db, nullptr, FindDataType(0));
    EXPECT_FALSE(none.HasModule());
}

QOLT_ENGINE_SUITE(VrlMonthDlgTest);

} // namespace
