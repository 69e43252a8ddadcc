/*
 * Drives the cell editor of a form view over an in-memory table: typing, deleting, undo,
 * input-method text, copying and handing the edited cell to the document. Each case places the
 * cursor with row, column and caret position, sends text or keys, then reads the cell back through
 * the document. The fixture has a text column and a number column with one filled and one empty
 * row. Later sections use a table of their own for the clipboard and a view that records its
 * commits.
 */
#include "views/tests/FakeTableDoc.h"

#include "controls/dialogs/ClipboardText.h"
#include "views/FormAreas.h"

#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QTest>

namespace {

class CellEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
        doc.AddColumn(103, 2012, 2, 2, QStringLiteral("金额/NUMBER/RIGHT"));
        // Row 0 holds 甲乙 and 12, and row 1 is empty, so caret position 2 is the end of either
        // filled cell.
        doc.Finish({{QStringLiteral("甲乙"), QStringLiteral("12")}, {}});
        view = std::make_unique<CTestFormView>(&doc, 8);
        view->resize(800, 600);
        view->OnInitialUpdate();
        view->SetEditMode(true);
    }
    // The cell's stored text, as the editor sees it.
    QString cell(int row, int column)
    {
        QString text, type;
        int length = 0, extra = 0;
        doc.GetCellEditInfo(row, column, kText, text, type, length, extra);
        return text;
    }

    CFakeTableDoc doc;
    // Declared after the document it points to, so it is destroyed first.
    std::unique_ptr<CTestFormView> view;
};

// The full-width stop is a decimal point only in a number cell.
TEST_F(CellEditTest, AFullWidthStopBecomesAPointOnlyInNumbers)
{
    // The caret stands behind 12, so the converted point is appended and gives 12. as the text of
    // the number cell.
    view->SetCurrentCell(0, 1, 2, kText);
    view->TypeText(QStringLiteral("。"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("12."));

    view->SetCurrentCell(0, 0, 2, kText);
    view->TypeText(QStringLiteral("。"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("甲乙。"));
}

TEST_F(CellEditTest, TypingReplacesAnInCellSelectionButNotABlock)
{
    view->SetCurrentCell(0, 0, 0, kText);
    // Selects from position 0 up to but not including 1, which is 甲. The typed character replaces
    // it and the caret ends behind it, at 1.
    view->SelectInCell(0, 1);
    view->TypeText(QStringLiteral("丙"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("丙乙"));
    EXPECT_EQ(view->CaretPos(), 1);

    // A block from (0,0) to (1,1): typing changes nothing.
    view->SetCurrentCell(0, 0, 0, kText);
    QTest::keyClick(view.get(), Qt::Key_Down, Qt::ShiftModifier);
    // Makes sure Shift+Down really extended the selection to a second row; otherwise the unchanged
    // text below would prove nothing about blocks.
    ASSERT_EQ(view->CursorRow(), 1);
    view->TypeText(QStringLiteral("x"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("丙乙"));
    EXPECT_EQ(cell(1, 0), QString());
}

TEST_F(CellEditTest, DeletingNothingPushesNoUndoRecord)
{
    ASSERT_EQ(cell(0, 0), QStringLiteral("甲乙"));
    view->SetCurrentCell(0, 0, 0, kText);
    ASSERT_EQ(cell(0, 0), QStringLiteral("甲乙"));
    // At position 0 there is nothing to the left to remove, just as Delete at position 2 finds
    // nothing to the right. An undo record for either would make the user's next undo appear to do
    // nothing.
    view->HandleKey(Qt::Key_Backspace, Qt::NoModifier);
    ASSERT_EQ(cell(0, 0), QStringLiteral("甲乙"));
    view->SetCurrentCell(0, 0, 2, kText);
    view->HandleKey(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_TRUE(view->UndoStack().isEmpty());
    EXPECT_EQ(cell(0, 0), QStringLiteral("甲乙"));

    // The same key at the end of the text does remove a character and pushes one record, so the
    // empty stack above is not due to keys being ignored.
    view->HandleKey(Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_EQ(cell(0, 0), QStringLiteral("甲"));
    EXPECT_EQ(view->UndoStack().size(), 1);
}

TEST_F(CellEditTest, UndoRedoAndANewKeystrokeEmptiesRedo)
{
    view->SetCurrentCell(0, 0, 2, kText);
    // Two separate calls make two undo records, so undo takes back b first and then a.
    view->TypeText(QStringLiteral("a"));
    view->TypeText(QStringLiteral("b"));
    ASSERT_EQ(cell(0, 0), QStringLiteral("甲乙ab"));

    view->UndoRedo(true);
    EXPECT_EQ(cell(0, 0), QStringLiteral("甲乙a"));
    view->UndoRedo(true);
    EXPECT_EQ(cell(0, 0), QStringLiteral("甲乙"));
    view->UndoRedo(false);
    EXPECT_EQ(cell(0, 0), QStringLiteral("甲乙a"));
    // Redo puts the caret behind the restored character: 甲乙a has three characters.
    EXPECT_EQ(view->CaretPos(), 3);

    // Command 57644 is available while the redo stack has entries, and 57643 while there is
    // something to undo.
    EXPECT_TRUE(view->IsCmdAvailable(57644));
    view->TypeText(QStringLiteral("c"));
    EXPECT_TRUE(view->RedoStack().isEmpty());
    EXPECT_FALSE(view->IsCmdAvailable(57644));
    EXPECT_TRUE(view->IsCmdAvailable(57643));
    // With an empty redo stack this changes nothing; the undone b does not come back behind the
    // new c.
    view->UndoRedo(false);
    EXPECT_EQ(cell(0, 0), QStringLiteral("甲乙ac"));
}

// An input-method commit passes the format check like a typed character.
TEST_F(CellEditTest, InputMethodCommitsTakeTheTypingPath)
{
    view->SetCurrentCell(1, 0, 0, kText);
    QInputMethodEvent chinese;
    chinese.setCommitString(QStringLiteral("中文"));
    QApplication::sendEvent(view.get(), &chinese);
    EXPECT_EQ(cell(1, 0), QStringLiteral("中文"));

    view->SetCurrentCell(1, 1, 0, kText);
    QInputMethodEvent letters;
    letters.setCommitString(QStringLiteral("中文"));
    QApplication::sendEvent(view.get(), &letters);
    EXPECT_EQ(cell(1, 1), QString());
    // The single record is from the text cell. The number cell refused the characters and pushed
    // no record of its own.
    EXPECT_EQ(view->UndoStack().size(), 1);
}

TEST_F(CellEditTest, NothingIsTypedOutsideEditMode)
{
    // The keys reach the same cell before and after the switch; the cursor is not placed again, so
    // the edit mode alone makes the difference.
    view->SetEditMode(false);
    view->SetCurrentCell(1, 0, 0, kText);
    QTest::keyClicks(view.get(), QStringLiteral("ab"));
    EXPECT_EQ(cell(1, 0), QString());
    view->SetEditMode(true);
    QTest::keyClicks(view.get(), QStringLiteral("ab"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("ab"));
}

} // namespace

namespace {

// A 2×3 block copies as two lines of three texts; characters of one cell copy without a line end.
TEST(CopyTest, BlocksAndCharactersGoToTheClipboard)
{
    CFakeTableDoc doc;
    doc.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
    doc.AddColumn(102, 1010, 0, 0, QStringLiteral("备注"));
    doc.AddColumn(103, 1010, 0, 0, QStringLiteral("说明"));
    doc.Finish({{QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("c1")},
                {QStringLiteral("a2"), QString(), QStringLiteral("c2")}});
    CTestFormView view(&doc, 8);
    view.resize(800, 600);
    view.OnInitialUpdate();
    view.SetEditMode(false);

    view.SetCurrentCell(0, 0, 0, kText);
    // Shift+Down and then Shift+End stretch the block from (0,0) to the last column of row 1,
    // which makes it two rows by three columns.
    view.HandleKey(Qt::Key_Down, Qt::ShiftModifier);
    view.HandleKey(Qt::Key_End, Qt::ShiftModifier);
    ASSERT_EQ(view.CursorColumn(), 2);
    ASSERT_EQ(view.CopySelection(), 1);
    QString text;
    ASSERT_TRUE(GetClipboardText(text));
    // Cells are parted by tabs and each row ends with a line break, the last one too. The empty
    // cell in the middle keeps its place as two tabs in a row, so columns still line up when
    // pasted.
    EXPECT_EQ(text, QStringLiteral("a1\tb1\tc1\r\na2\t\tc2\r\n"));

    doc.SetCellText(1, 1, kText, QStringLiteral("一二三四五"));
    view.SetCurrentCell(1, 1, 1, kText);
    // Positions 1 to 4 with the end left out: of 一二三四五 this takes the second to fourth characters.
    view.SelectInCell(1, 4);
    ASSERT_EQ(view.CopySelection(), 1);
    ASSERT_TRUE(GetClipboardText(text));
    EXPECT_EQ(text, QStringLiteral("二三四"));

    view.SetCurrentCell(1, 1, 1, kText);
    // A bare caret selects nothing, so the result is 0 and not a copy of the whole cell.
    EXPECT_EQ(view.CopySelection(), 0);

    // Select all takes the whole body.
    view.RunCommand(57642);
    // Starting from -1 lets a value that was not filled in show up. The order is column before
    // row: columns 0 to 2 and rows 0 to 1.
    int c1 = -1, r1 = -1, c2 = -1, r2 = -1;
    EXPECT_EQ(view.GetSelectionRect(c1, r1, c2, r2), 1);
    EXPECT_EQ(QList<int>({c1, r1, c2, r2}), QList<int>({0, 0, 2, 1}));
}

} // namespace

namespace {

// A view that lists the cells handed to the document.
class CommitWatchView : public CTestFormView {
public:
    using CTestFormView::CTestFormView;
    // Notes the call and then passes it on, so the document still receives the text as it would
    // from an ordinary view.
    void CommitCellText(int row, int column, const QString& area, const QString& text) override
    {
        commits << QStringLiteral("%1,%2=%3").arg(row).arg(column).arg(text);
        CTestFormView::CommitCellText(row, column, area, text);
    }
    QStringList commits;
};

} // namespace

// A save from the toolbar or at closing first hands over the cell being typed, once.
TEST_F(CellEditTest, TheDocumentTakesTheCellBeingTypedBeforeSaving)
{
    CommitWatchView watch(&doc, 8);
    watch.resize(800, 600);
    watch.OnInitialUpdate();
    watch.SetEditMode(true);
    // The document reaches its views through this registration, so without it CommitViewEdits
    // would not ask this view.
    doc.AddView(&watch);
    watch.SetCurrentCell(0, 0, 2, kText);
    watch.TypeText(QStringLiteral("丙"));
    doc.CommitViewEdits();
    EXPECT_EQ(watch.commits, QStringList{QStringLiteral("0,0=甲乙丙")});
    // Nothing was typed since the first call, so the cell is not handed over a second time.
    doc.CommitViewEdits();
    EXPECT_EQ(watch.commits.size(), 1);
}
