/*
 * Checks how a CVrlFormView shares commands with the control that has the focus. A small form with
 * a tree-like control, a line edit and a button is shown for each test. The tree and the form each
 * log the ids that reach them, so the two logs tell who got a command and under which id. Focus
 * and menuOn must be set before routing, since they decide the receiver.
 */
#include "controls/app/CommandIds.h"
#include "controls/app/CommandTarget.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/VrlFormView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A tree-like control that takes the shared commands.
class FakeTree : public QWidget, public CQoCmdTarget {
public:
    explicit FakeTree(QWidget* parent)
        : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
    // Paste alone is refused, so a test can see that the enabled state is the tree's own answer.
    bool IsCmdAvailable(int id) override { return id != QoCmd::Paste; }
    bool RunCommand(int id) override
    {
        received << id;
        return true;
    }
    bool IsContextMenuOn() const override { return menuOn; }
    QList<int> received;
    bool menuOn = true;
};

class CTestFormView : public CVrlFormView {
public:
    CTestFormView()
        : CVrlFormView(500)
    {
        auto* layout = new QVBoxLayout(this);
        tree = new FakeTree(this);
        edit = new QLineEdit(this);
        hiddenOk = new QPushButton(this);
        SetCtrlId(hiddenOk, 3);
        layout->addWidget(tree);
        layout->addWidget(edit);
        layout->addWidget(hiddenOk);
    }
    // The three controls are children of the form, which deletes them.
    FakeTree* tree;
    QLineEdit* edit;
    QPushButton* hiddenOk;
    QList<int> viewCommands;

protected:
    bool OnViewCommand(int id) override
    {
        viewCommands << id;
        return true;
    }
};

class VrlFormView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shown before the initial update, so a button found invisible later was hidden by the
        // update and not by an unshown parent.
        view.show();
        // hasFocus() is true only inside the active window.
        QApplication::setActiveWindow(&view);
        view.OnInitialUpdate();
    }
    CTestFormView view;
};

TEST_F(VrlFormView, CommandsGoToTheFocusedTreeUnderTheirMappedIds)
{
    view.tree->setFocus();
    ASSERT_TRUE(view.tree->hasFocus());
    EXPECT_TRUE(view.RouteCommand(QoCmd::Delete));
    EXPECT_TRUE(view.RouteCommand(QoCmd::Ok));
    EXPECT_TRUE(view.RouteCommand(QoCmd::FileNew));
    EXPECT_TRUE(view.RouteCommand(QoCmd::Cancel));
    // Delete arrives unchanged, while Ok becomes Modify, FileNew becomes New and Cancel becomes
    // PreviousPage.
    EXPECT_EQ(view.tree->received, (QList<int>{QoCmd::Delete, QoCmd::Modify, QoCmd::New, QoCmd::PreviousPage}));
    EXPECT_FALSE(view.IsCommandEnabled(QoCmd::Paste));
    EXPECT_TRUE(view.IsCommandEnabled(QoCmd::Copy));

    // Commands outside the routed set stay with the view.
    view.RouteCommand(QoCmd::Refresh);
    // Modify reaches the tree only as the mapping of Ok; sent under its own id it ends at the
    // view, though the tree still has the focus.
    view.RouteCommand(QoCmd::Modify);
    EXPECT_EQ(view.viewCommands, (QList<int>{QoCmd::Refresh, QoCmd::Modify}));
}

TEST_F(VrlFormView, WithTheFocusElsewhereOrTheMenuOffTheViewTakesTheCommand)
{
    view.edit->setFocus();
    view.RouteCommand(QoCmd::Delete);
    view.tree->setFocus();
    // The tree has the focus again, so menuOn alone keeps Copy from it.
    view.tree->menuOn = false;
    view.RouteCommand(QoCmd::Copy);
    EXPECT_TRUE(view.tree->received.isEmpty());
    EXPECT_EQ(view.viewCommands, (QList<int>{QoCmd::Delete, QoCmd::Copy}));
    // Starts as true, so the false expected below must have been written by the call.
    bool handled = true;
    EXPECT_FALSE(view.IsCommandEnabled(QoCmd::Copy, &handled));
    EXPECT_FALSE(handled);
}

TEST_F(VrlFormView, InitialUpdateHidesControlThreeAndGivesHints)
{
    EXPECT_FALSE(view.hiddenOk->isVisible());
    EXPECT_FALSE(view.IsInInitialUpdate());
    int mapped = 0;
    EXPECT_TRUE(view.MapCommand(57601, &mapped));
    EXPECT_EQ(mapped, QoCmd::Modify);
    // 43039 is refused between the accepted 43038 and 43040, so one plain range check would not
    // do.
    for (int refused : {43003, 43039, 43048, 57606, 57642})
        EXPECT_FALSE(view.MapCommand(refused, &mapped)) << refused;
    for (int accepted : {43034, 43038, 43040, 43047, 57644})
        EXPECT_TRUE(view.MapCommand(accepted, &mapped)) << accepted;
}

} // namespace
