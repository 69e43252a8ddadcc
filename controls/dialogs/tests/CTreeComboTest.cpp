/*
 * Exercises CTreeCombo, a combo whose list is a popup tree, from taking over a dialog's combo to
 * the notifications sent while the tree opens and closes. The fixture records these notifications,
 * and the tests compare their exact order for each way of closing: Escape, Enter, double click,
 * Tab, or a click inside or outside the button. Selections are named by paths whose parts are
 * joined with a newline, and the shown text is only the last part. Path lookup and drop placement
 * are tested on their own, without a dialog.
 */
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CTreeCombo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A dialog with an edit, the unit combo 1035 in a layout and another edit; the tree combo
// takes the combo's place and holds
//   机关 ─ 办公室, 财务科
//   学校
class TreeComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&dialog);
        before = new QLineEdit(&dialog);
        auto* placeholder = new QComboBox(&dialog);
        // CreateFromCombo finds the combo to replace by this id, and the notifications carry it
        // later.
        SetCtrlId(placeholder, 1035);
        after = new QLineEdit(&dialog);
        layout->addWidget(before);
        layout->addWidget(placeholder);
        layout->addWidget(after);
        dialog.resize(300, 120);
        dialog.show();

        // Created without a parent; CreateFromCombo makes it a child of the dialog, which then
        // deletes it. The fixture must not delete it as well.
        combo = new CTreeCombo;
        ASSERT_TRUE(combo->CreateFromCombo(1035, &dialog));
        auto* office = new QTreeWidgetItem(&combo->Tree(), {QStringLiteral("机关")});
        new QTreeWidgetItem(office, {QStringLiteral("办公室")});
        new QTreeWidgetItem(office, {QStringLiteral("财务科")});
        new QTreeWidgetItem(&combo->Tree(), {QStringLiteral("学校")});
        combo->SelectByText(QStringLiteral("机关\n财务科"));
        // Connected only after the first selection, so the notification from SelectByText above is
        // not counted.
        spy = std::make_unique<QSignalSpy>(combo, &CTreeCombo::notified);
    }
    // Some tests end with the tree still dropped; the popup is closed here before the dialog is
    // destroyed.
    void TearDown() override
    {
        if (combo->Tree().isVisible())
            combo->Tree().hide();
    }

    // Returns the notification codes since the last call and empties the record, checking the
    // control id of each on the way. Tests also call it just to discard what a setup step sent.
    QList<int> codes()
    {
        QList<int> out;
        for (const QList<QVariant>& call : *spy) {
            EXPECT_EQ(call.at(0).toInt(), 1035);
            out << call.at(1).toInt();
        }
        spy->clear();
        return out;
    }
    // Opens the tree by its button and discards the notifications of opening, so a test sees only
    // what follows. A close state of 2 means the tree is open and not yet decided; accepting
    // leaves 1 and Escape leaves 0.
    void drop()
    {
        combo->Button().click();
        ASSERT_TRUE(combo->Tree().isVisible());
        ASSERT_EQ(combo->Tree().CloseState(), 2);
        spy->clear();
    }
    // Moves the selection as a user would while the tree is open, which sends QoCbnSelChange but
    // does not accept anything yet.
    void pick(const QString& path) { combo->Tree().setCurrentItem(combo->Tree().FindItemByPath(path)); }

    QWidget dialog;
    QLineEdit* before = nullptr;
    QLineEdit* after = nullptr;
    CTreeCombo* combo = nullptr;
    std::unique_ptr<QSignalSpy> spy;
};

} // namespace

TEST_F(TreeComboTest, TakesThePlaceOfTheDialogCombo)
{
    EXPECT_EQ(FindCtrl(&dialog, 1035), combo);
    EXPECT_EQ(dialog.findChildren<QComboBox*>().size(), 0);
    EXPECT_EQ(combo->parentWidget(), &dialog);
    EXPECT_GE(dialog.layout()->indexOf(combo), 0);
    EXPECT_EQ(combo->Text(), QStringLiteral("财务科"));
    EXPECT_EQ(combo->SelectedPath(), QStringLiteral("机关\n财务科"));
    // The tab order runs through the shown part where the combo stood.
    EXPECT_EQ(before->nextInFocusChain(), &combo->Edit());
    // The id now belongs to a CTreeCombo, which is not a QComboBox, so there is nothing left to
    // replace.
    EXPECT_FALSE(CTreeCombo().CreateFromCombo(1035, &dialog));
}

TEST_F(TreeComboTest, EscapeRestoresTheSelectionThenCancelsAndClosesUp)
{
    drop();
    pick(QStringLiteral("学校"));
    EXPECT_EQ(codes(), QList<int>{QoCbnSelChange});

    QTest::keyClick(&combo->Tree(), Qt::Key_Escape);
    // The leading QoCbnSelChange comes from putting 财务科 back; it is sent before the cancel code.
    EXPECT_EQ(codes(), (QList<int>{QoCbnSelChange, QoCbnSelEndCancel, QoCbnKillFocus, QoCbnCloseUp}));
    EXPECT_FALSE(combo->Tree().isVisible());
    EXPECT_EQ(combo->Tree().CloseState(), 0);
    EXPECT_EQ(combo->SelectedPath(), QStringLiteral("机关\n财务科"));
    EXPECT_EQ(combo->Text(), QStringLiteral("财务科"));
    EXPECT_FALSE(combo->IsDropped());

    // Unchanged selection: nothing to restore.
    drop();
    QTest::keyClick(&combo->Tree(), Qt::Key_Escape);
    EXPECT_EQ(codes(), (QList<int>{QoCbnSelEndCancel, QoCbnKillFocus, QoCbnCloseUp}));
}

TEST_F(TreeComboTest, EnterAndDoubleClickAcceptTheSelection)
{
    drop();
    pick(QStringLiteral("学校"));
    // Drops the QoCbnSelChange of the pick, so the list below holds only what Enter sends.
    codes();
    QTest::keyClick(&combo->Tree(), Qt::Key_Return);
    EXPECT_EQ(codes(), (QList<int>{QoCbnSelEndOk, QoCbnKillFocus, QoCbnCloseUp}));
    EXPECT_EQ(combo->Text(), QStringLiteral("学校"));
    EXPECT_EQ(combo->Tree().CloseState(), 1);
    EXPECT_FALSE(combo->Tree().isVisible());

    drop();
    QTreeWidgetItem* office = combo->Tree().FindItemByPath(QStringLiteral("机关"));
    combo->Tree().setCurrentItem(office);
    codes();
    // The rectangle is in viewport coordinates, which is why the double click is sent to the
    // viewport and not to the tree.
    const QPoint at = combo->Tree().visualItemRect(office).center();
    QTest::mouseDClick(combo->Tree().viewport(), Qt::LeftButton, {}, at);
    const QList<int> got = codes();
    ASSERT_GE(got.size(), 4);
    // Only the last four codes are compared, as the clicks may send others before them.
    EXPECT_EQ(got.mid(got.size() - 4), (QList<int>{QoCbnDblClk, QoCbnSelEndOk, QoCbnKillFocus, QoCbnCloseUp}));
    EXPECT_EQ(combo->Text(), QStringLiteral("机关"));
}

TEST_F(TreeComboTest, TabAcceptsAndMovesToTheNextControl)
{
    drop();
    pick(QStringLiteral("学校"));
    codes();
    QTest::keyClick(&combo->Tree(), Qt::Key_Tab);
    // Tab accepts like Enter, but the recorded codes end with QoCbnKillFocus and contain no
    // QoCbnCloseUp.
    EXPECT_EQ(codes(), (QList<int>{QoCbnSelEndOk, QoCbnKillFocus}));
    EXPECT_EQ(combo->Text(), QStringLiteral("学校"));
    EXPECT_EQ(dialog.focusWidget(), after);
}

TEST_F(TreeComboTest, ClickElsewhereRestoresWithoutAccepting)
{
    drop();
    pick(QStringLiteral("学校"));
    codes();
    // The cursor position decides what closing the popup means: away from the button the old
    // selection comes back, over the button the new one is accepted. It has to be set before
    // close().
    QCursor::setPos(dialog.mapToGlobal(QPoint(-50, -50)));
    combo->Tree().close(); // what the platform does to a popup on a click outside it
    // Neither QoCbnSelEndOk nor QoCbnSelEndCancel is sent here; the first code reports the
    // restored selection.
    EXPECT_EQ(codes(), (QList<int>{QoCbnSelChange, QoCbnKillFocus, QoCbnCloseUp}));
    EXPECT_EQ(combo->SelectedPath(), QStringLiteral("机关\n财务科"));
    EXPECT_EQ(combo->Text(), QStringLiteral("财务科"));
    EXPECT_FALSE(combo->IsDropped());
}

TEST_F(TreeComboTest, ClickOnTheButtonWhileOpenAcceptsAndTheNextClickOpens)
{
    drop();
    pick(QStringLiteral("学校"));
    codes();
    QCursor::setPos(combo->Button().mapToGlobal(combo->Button().rect().center()));
    combo->Tree().close(); // the press on the button closes the popup and goes no further
    EXPECT_EQ(codes(), (QList<int>{QoCbnSelEndOk, QoCbnKillFocus, QoCbnCloseUp}));
    EXPECT_EQ(combo->Text(), QStringLiteral("学校"));
    EXPECT_FALSE(combo->Tree().isVisible());

    // The close above must not leave a state behind that swallows this click.
    combo->Button().click();
    EXPECT_TRUE(combo->Tree().isVisible());
    EXPECT_TRUE(codes().contains(QoCbnDropDown));
}

TEST_F(TreeComboTest, DownKeyOnTheShownPartDropsTheTree)
{
    QTest::keyClick(&combo->Edit(), Qt::Key_Down);
    EXPECT_FALSE(combo->Tree().isVisible()); // posted, not at once
    // Runs the event loop until the posted request has opened the tree.
    QTRY_VERIFY(combo->Tree().isVisible());
    EXPECT_TRUE(codes().contains(QoCbnDropDown));
    EXPECT_EQ(combo->SelectedPath(), QStringLiteral("机关\n财务科"));
}

TEST_F(TreeComboTest, SelectByTextOfAMissingPathEmptiesTheTextAndStillNotifies)
{
    // 机关 exists but has no such child. The search does not settle for the parent, and the earlier
    // selection of 财务科 is cleared too.
    EXPECT_EQ(combo->SelectByText(QStringLiteral("机关\n人事科")), nullptr);
    EXPECT_EQ(codes(), QList<int>{QoCbnSelChange});
    EXPECT_EQ(combo->Text(), "");
    EXPECT_EQ(combo->SelectedPath(), "");

    EXPECT_NE(combo->SelectByText(QStringLiteral("学校")), nullptr);
    EXPECT_EQ(codes(), QList<int>{QoCbnSelChange}); // once, not once more from the tree
    EXPECT_EQ(combo->Text(), QStringLiteral("学校"));
}

TEST(TreeComboPaths, SeparatorAndExactParts)
{
    CTreeCombo combo;
    CTreeDropList& tree = combo.Tree();
    auto* a = new QTreeWidgetItem(&tree, {"1001"});
    auto* b = new QTreeWidgetItem(a, {"100101"});
    new QTreeWidgetItem(&tree, {"1002"});
    EXPECT_EQ(tree.GetItemPath(b), "1001\n100101");
    EXPECT_EQ(tree.FindItemByPath("1001\n100101"), b);
    // "1001" is only the beginning of the child's text "100101", and a part has to match in full.
    EXPECT_EQ(tree.FindItemByPath("1001\n1001"), nullptr);
    EXPECT_EQ(tree.FindItemByPath("100"), nullptr);
    EXPECT_EQ(tree.FindItemByPath(""), nullptr);
    // The separator is used only to join and split paths, so the items already in the tree need no
    // change.
    tree.SetSeparator(QLatin1Char('/'));
    EXPECT_EQ(tree.GetItemPath(b), "1001/100101");
    EXPECT_EQ(tree.FindItemByPath("1001/100101"), b);
}

TEST(TreeComboPlacement, DropsAboveOrRightAlignedAtScreenEdges)
{
    const QRect screen(0, 0, 1000, 800);
    const QSize drop(200, 150);
    struct Case {
        QRect combo;
        QRect expected;
    };
    // In the second row the drop would end at 724 + 150 = 874, below 800, so its top becomes 700 -
    // 150 = 550. In the third it would reach 900 + 200 = 1100, past 1000, so its left edge becomes
    // 900 + 90 - 200 = 790.
    const Case cases[] = {
        {QRect(100, 100, 120, 24), QRect(100, 124, 200, 150)}, // room below and to the right
        {QRect(100, 700, 120, 24), QRect(100, 550, 200, 150)}, // near the bottom: above
        {QRect(900, 100, 90, 24), QRect(790, 124, 200, 150)},  // near the right: right edges align
        {QRect(900, 700, 90, 24), QRect(790, 550, 200, 150)},  // both
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTreeCombo::ComputeDropRect(c.combo, drop, screen), c.expected) << c.combo.x() << "," << c.combo.y();
}

TEST(TreeComboPlacement, MoveToTakesTheWidthAsDropWidth)
{
    CTreeCombo combo;
    combo.MoveTo(QRect(10, 20, 260, 26));
    EXPECT_EQ(combo.geometry(), QRect(10, 20, 260, 26));
    EXPECT_EQ(combo.DropSize().width(), 260);
    EXPECT_EQ(combo.Button().geometry().right(), combo.contentsRect().right());
    // QRect::right() is left + width - 1, so the added 1 means that edit and button touch without
    // gap or overlap.
    EXPECT_EQ(combo.Edit().geometry().right() + 1, combo.Button().geometry().left());
}
