/*
 * Checks how dialog controls, looked up by id and picked by position, are shown, hidden, disabled
 * or made read-only, and where a new command lands beside the delete command of a menu. The range
 * tests share a fixture that googletest builds anew for each test, so no state passes between
 * tests, while the calls inside one test build on each other. In the show argument -1 leaves
 * visibility alone, 0 hides and 1 shows.
 */
#include "controls/app/CtrlIds.h"
#include "controls/app/EnableControls.h"
#include "controls/app/InsertCommandNearDelete.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

// A dialog of two rows of three controls each:  label 10, edit 11, combo 12 at y 10;
// label 20, edit 21, button 22 at y 50.
class ControlsRangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog.resize(400, 100);
        place(new QLabel("名称", &dialog), 10, 10);
        place(new QLineEdit(&dialog), 11, 110);
        place(new QComboBox(&dialog), 12, 210);
        place(new QLabel("金额", &dialog), 20, 10, 50);
        place(new QLineEdit(&dialog), 21, 110, 50);
        place(new QPushButton("确定", &dialog), 22, 210, 50);
    }
    // The default y is the first row; the second row passes 50. At 90 by 24 pixels the controls do
    // not overlap, so each lies clearly inside or outside a range.
    void place(QWidget* w, int id, int x, int y = 10)
    {
        SetCtrlId(w, id);
        w->setGeometry(x, y, 90, 24);
    }
    QWidget* ctrl(int id) { return FindCtrl(&dialog, id); }
    // Owns the placed controls as their Qt parent. It is not shown, so isVisible would be false
    // for its children; the tests ask isVisibleTo instead.
    QWidget dialog;
};

} // namespace

TEST_F(ControlsRangeTest, RangeOfTwoControlsCoversTheRectangleBetweenThem)
{
    // Edit 11 to button 22: the right two columns of both rows.
    EnableCtrlsInRange(&dialog, 11, 22, -1, 0);
    EXPECT_TRUE(ctrl(10)->isEnabled());
    EXPECT_FALSE(ctrl(11)->isEnabled());
    EXPECT_FALSE(ctrl(12)->isEnabled());
    EXPECT_TRUE(ctrl(20)->isEnabled());
    EXPECT_FALSE(ctrl(21)->isEnabled());
    EXPECT_FALSE(ctrl(22)->isEnabled());
}

TEST_F(ControlsRangeTest, OpenSidesAndStaticControls)
{
    // Without a last control everything right of and below the first one's corner.
    EnableCtrlsInRange(&dialog, 21, -1, 0, 0);
    // The corner of edit 21 is (110, 50): 11 and 12 at y 10 lie above it, button 22 at (210, 50)
    // lies in the range.
    EXPECT_TRUE(ctrl(11)->isEnabled());
    EXPECT_FALSE(ctrl(21)->isEnabled());
    EXPECT_FALSE(ctrl(22)->isEnabled());
    EXPECT_TRUE(ctrl(12)->isVisibleTo(&dialog));
    EXPECT_FALSE(ctrl(22)->isVisibleTo(&dialog));

    // Neither given: every control; labels only follow the show command.
    EnableCtrlsInRange(&dialog, -1, -1, 1, 0);
    EXPECT_TRUE(ctrl(10)->isEnabled());
    EXPECT_TRUE(ctrl(20)->isEnabled());
    EXPECT_FALSE(ctrl(11)->isEnabled());
    EXPECT_TRUE(ctrl(22)->isVisibleTo(&dialog));
}

TEST_F(ControlsRangeTest, EditFlagTurnsEditsReadOnlyInsteadOfDisabled)
{
    EnableCtrlsInRange(&dialog, -1, -1, -1, 2);
    auto* edit = static_cast<QLineEdit*>(ctrl(11));
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_FALSE(ctrl(12)->isEnabled()); // the combo has no read-only state

    // 3 reverses 2, so this step depends on the call above having set the read-only and disabled
    // states.
    EnableCtrlsInRange(&dialog, -1, -1, -1, 3);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_TRUE(ctrl(12)->isEnabled());
}

TEST_F(ControlsRangeTest, EnableDlgItemLeavesLabelsEnabled)
{
    EXPECT_EQ(EnableDlgItem(&dialog, 10, 0, false), 1); // was visible
    EXPECT_TRUE(ctrl(10)->isEnabled());
    EXPECT_FALSE(ctrl(10)->isVisibleTo(&dialog));

    // With -1 the visibility stays and -1 comes back; an id without a control, such as 99 below,
    // gives 0.
    EXPECT_EQ(EnableDlgItem(&dialog, 11, -1, false), -1);
    EXPECT_FALSE(ctrl(11)->isEnabled());
    EXPECT_TRUE(ctrl(11)->isVisibleTo(&dialog));
    EXPECT_EQ(EnableDlgItem(&dialog, 99, 5, true), 0);
}

TEST(InsertCommandNearDelete, BeforeOrAfterTheDeleteCommand)
{
    // Reduces a menu to its command ids, with 0 for a separator, so order and position can be
    // compared in one go.
    auto ids = [](const QMenu& menu) {
        QList<int> out;
        for (const QAction* a : menu.actions())
            out << (a->isSeparator() ? 0 : a->data().toInt());
        return out;
    };
    QMenu menu;
    menu.addAction("新增")->setData(43004);
    menu.addAction("删除")->setData(43007);
    menu.addSeparator();
    menu.addAction("刷新")->setData(43028);

    EXPECT_TRUE(InsertCommandNearDelete(&menu, "替换", false));
    EXPECT_EQ(ids(menu), (QList<int>{43004, 43556, 43007, 0, 43028}));
    EXPECT_EQ(menu.actions().at(1)->text(), QStringLiteral("替换"));

    QMenu other;
    other.addAction("新增")->setData(43004);
    other.addAction("删除")->setData(43007);
    EXPECT_TRUE(InsertCommandNearDelete(&other, "替换", true));
    EXPECT_EQ(ids(other), (QList<int>{43004, 43007, 43556}));

    // Without a delete command there is no place to insert at: both directions return false and
    // the menu keeps its single action.
    QMenu none;
    none.addAction("刷新")->setData(43028);
    EXPECT_FALSE(InsertCommandNearDelete(&none, "替换", false));
    EXPECT_FALSE(InsertCommandNearDelete(&none, "替换", true));
    EXPECT_EQ(none.actions().size(), 1);
}
