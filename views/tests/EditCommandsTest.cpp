#include "views/tests/FakeTableDoc.h"

#include "controls/app/Calculators.h"
#include "controls/dialogs/ClipboardText.h"
#include "views/FormAreas.h"
#include "views/ViewCommandIds.h"

#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QSet>
#include <QTest>

namespace {

// A view with cells that refuse editing and a record of what reaches the commit hook.
class CommandView : public CTestFormView {
public:
    using CTestFormView::CTestFormView;
    int IsCellEditable(int row, int column, const QString& area) override
    {
        return locked.contains(qMakePair(row, column)) ? 0 : 1;
    }
    void CommitCellText(int row, int column, const QString& area, const QString& text) override
    {
        commits << QStringLiteral("%1,%2=%3").arg(row).arg(column).arg(text);
    }
    // The anchor at the first cell, the cursor at the second.
    void Block(int r1, int c1, int r2, int c2)
    {
        SetCurrentCell(r1, c1, 0, QStringLiteral("TEXT"));
        m_extend = true;
        SetCurrentCell(r2, c2, 0, QStringLiteral("TEXT"));
        m_extend = false;
    }
    QSet<QPair<int, int>> locked;
    QStringList commits;
};

class EditCommandsTest : public ::testing::Test {
protected:
    // Text, code and amount columns.
    std::unique_ptr<CommandView> open(const QList<QStringList>& rows)
    {
        doc.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
        doc.AddColumn(102, 1010, 0, 0, QStringLiteral("代码/STRING DIGIT"));
        doc.AddColumn(103, 1212, 8, 2, QStringLiteral("金额/NUMBER/RIGHT"));
        doc.Finish(rows);
        auto view = std::make_unique<CommandView>(&doc, 8);
        view->resize(800, 600);
        view->OnInitialUpdate();
        view->SetEditMode(true);
        return view;
    }
    QString cell(int row, int column)
    {
        QString text, type;
        int length = 0, extra = 0;
        doc.GetCellEditInfo(row, column, kText, text, type, length, extra);
        return text;
    }
    QList<QStringList> body()
    {
        QList<QStringList> rows;
        for (int r = 0; r < doc.RowCount(); ++r)
            rows << QStringList{cell(r, 0), cell(r, 1), cell(r, 2)};
        return rows;
    }
    static QStringList row(const QString& a = QString(), const QString& b = QString(), const QString& c = QString())
    {
        return {a, b, c};
    }

    CFakeTableDoc doc;
};

const QString kRowsClip = QStringLiteral("p1\t11\t1.5\r\np2\tx9\t2\r\np3\t33\tabc\r\n");

// A text of whole rows pasted at column 0 goes in as new rows at the cursor; a value the column
// refuses stays out.
TEST_F(EditCommandsTest, PastingWholeRowsAtColumnZeroInsertsThem)
{
    auto view = open({row("a"), row("b")});
    ASSERT_TRUE(CopyTextToClipboard(QString::fromLatin1(kQoTextFormat), kRowsClip));
    view->SetCurrentCell(1, 0, 0, kText);
    view->PasteText();
    EXPECT_EQ(view->BodyRows(), 5);
    EXPECT_EQ(body(), QList<QStringList>({row("a"), row("p1", "11", "1.5"), row("p2", QString(), "2"),
                                          row("p3", "33"), row("b")}));
    EXPECT_EQ(view->CursorRow(), 4);
    EXPECT_EQ(view->CursorColumn(), 0);
    EXPECT_TRUE(view->IsModified());
}

// Elsewhere the text is laid over the cells from the cursor, never beyond the body.
TEST_F(EditCommandsTest, PastingRowsElsewhereOverlaysTheCells)
{
    auto view = open({row("a"), row("b"), row("c")});
    ASSERT_TRUE(CopyTextToClipboard(QString::fromLatin1(kQoTextFormat),
                                    QStringLiteral("1\t2.5\tz\r\n3\tq\tz\r\n5\t6\tz\r\n")));
    view->SetCurrentCell(0, 1, 0, kText);
    view->PasteText();
    EXPECT_EQ(view->BodyRows(), 3);
    EXPECT_EQ(body(), QList<QStringList>({row("a", "1", "2.5"), row("b", "3"), row("c", "5", "6")}));

    // On the last row only the cells that exist are written, and no row is added.
    view->SetCurrentCell(2, 2, 0, kText);
    view->PasteText();
    EXPECT_EQ(view->BodyRows(), 3);
    EXPECT_EQ(body().last(), row("c", "5", "1"));
}

// One value is inserted at the caret like typed text and undone like it.
TEST_F(EditCommandsTest, PastingOneValueTypesIt)
{
    auto view = open({row("甲乙", "12", "3")});
    ASSERT_TRUE(CopyTextToClipboard(QString::fromLatin1(kQoTextFormat), QStringLiteral("丙\r\n")));
    view->SetCurrentCell(0, 0, 1, kText);
    view->PasteText();
    EXPECT_EQ(cell(0, 0), QStringLiteral("甲丙乙"));
    EXPECT_EQ(view->CaretPos(), 2);
    view->UndoRedo(true);
    EXPECT_EQ(cell(0, 0), QStringLiteral("甲乙"));

    // A digits-only column takes nothing else.
    view->SetCurrentCell(0, 1, 2, kText);
    view->PasteText();
    EXPECT_EQ(cell(0, 1), QStringLiteral("12"));

    // Outside edit mode nothing is pasted.
    view->SetEditMode(false);
    view->SetCurrentCell(0, 0, 0, kText);
    view->PasteText();
    EXPECT_EQ(cell(0, 0), QStringLiteral("甲乙"));
}

// Clearing a block over all columns removes the rows whose cells may all be edited and closes the
// gap; a row with a locked cell stays, its other cells emptied.
TEST_F(EditCommandsTest, ClearingWholeRowsRemovesTheEditableOnes)
{
    auto view = open({row("r0", "0"), row("r1", "1"), row("r2", "2"), row("r3", "3"), row("r4", "4")});
    view->locked.insert(qMakePair(2, 1));
    view->Block(1, 0, 3, 2);
    view->RunCommand(QoViewCmd::Clear);
    EXPECT_EQ(body(), QList<QStringList>({row("r0", "0"), row(QString(), "2"), row("r4", "4")}));
    EXPECT_EQ(view->BodyRows(), 3);
    EXPECT_EQ(view->CursorRow(), 2);
    EXPECT_EQ(view->CursorColumn(), 0);
    EXPECT_TRUE(view->commits.contains(QStringLiteral("1,0=")));

    // A block short of the last column only empties its cells.
    view->Block(0, 0, 1, 1);
    view->RunCommand(QoViewCmd::Clear);
    EXPECT_EQ(body(), QList<QStringList>({row(), row(), row("r4", "4")}));
    EXPECT_EQ(view->BodyRows(), 3);
}

// Cut copies first; without a selection it neither copies nor clears.
TEST_F(EditCommandsTest, CutNeedsASelection)
{
    auto view = open({row("甲乙", "12"), row("丙", "34")});
    ASSERT_TRUE(CopyTextToClipboard(QString::fromLatin1(kQoTextFormat), QStringLiteral("keep")));
    view->SetCurrentCell(0, 0, 1, kText);
    view->CutSelection();
    QString clip;
    ASSERT_TRUE(GetClipboardText(clip));
    EXPECT_EQ(clip, QStringLiteral("keep"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("甲乙"));

    view->Block(0, 1, 1, 1);
    view->CutSelection();
    ASSERT_TRUE(GetClipboardText(clip));
    EXPECT_EQ(clip, QStringLiteral("12\r\n34\r\n"));
    EXPECT_EQ(cell(0, 1), QString());
    EXPECT_EQ(cell(1, 1), QString());
}

// One value into every editable cell of a block that accepts it.
TEST_F(EditCommandsTest, PasteIntoManyCells)
{
    auto view = open({row("a", "1"), row("b", "2"), row("c", "3")});
    view->locked.insert(qMakePair(1, 1));
    ASSERT_TRUE(CopyTextToClipboard(QString::fromLatin1(kQoTextFormat), QStringLiteral("77\r\n")));
    view->Block(0, 0, 2, 1);
    QTest::keyClick(view.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(body(), QList<QStringList>({row("77", "77"), row("77", "2"), row("77", "77")}));

    // A text of two cells is not one value.
    ASSERT_TRUE(CopyTextToClipboard(QString::fromLatin1(kQoTextFormat), QStringLiteral("x\ty\r\n")));
    view->OnPasteToCells();
    EXPECT_EQ(cell(0, 0), QStringLiteral("77"));
}

// Ctrl+L writes the cell's text down its column, leaving blank rows and refused cells alone.
TEST_F(EditCommandsTest, FillColumnSkipsBlankRowsAndRefusedCells)
{
    auto view = open({row("a", "1"), row(), row("c"), row("d", "4")});
    view->locked.insert(qMakePair(3, 1));
    view->SetCurrentCell(0, 1, 0, kText);
    QTest::keyClick(view.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(body(), QList<QStringList>({row("a", "1"), row(), row("c", "1"), row("d", "4")}));

    // Text the number column refuses stays out of it.
    doc.SetCellText(0, 2, kText, QStringLiteral("abc"));
    view->SetCurrentCell(0, 2, 0, kText);
    view->OnFillColumn();
    EXPECT_EQ(cell(2, 2), QString());
}

// Shift+Enter opens a blank row at the cursor, Ctrl+Enter one after it and moves there.
TEST_F(EditCommandsTest, BlankRowsAtAndAfterTheCursor)
{
    auto view = open({row("a"), row("b")});
    view->SetCurrentCell(0, 0, 0, kText);
    QTest::keyClick(view.get(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(body(), QList<QStringList>({row(QString()), row("a"), row("b")}));
    EXPECT_EQ(view->CursorRow(), 0);

    view->SetCurrentCell(1, 0, 0, kText);
    QTest::keyClick(view.get(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(body(), QList<QStringList>({row(QString()), row("a"), row(QString()), row("b")}));
    EXPECT_EQ(view->CursorRow(), 2);
    EXPECT_EQ(view->BodyRows(), 4);

    // Read-only: nothing.
    view->SetEditMode(false);
    QTest::keyClick(view.get(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(view->BodyRows(), 4);
}

// Delete clears a block, Shift+Delete cuts it and Shift+Insert pastes; a read-only view ignores
// all three.
TEST_F(EditCommandsTest, DeleteCutAndPasteKeys)
{
    auto view = open({row("a", "1"), row("b", "2"), row("c", "3", "4.5")});
    view->Block(0, 1, 1, 1);
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_EQ(body(), QList<QStringList>({row("a"), row("b"), row("c", "3", "4.5")}));
    EXPECT_EQ(view->CursorRow(), 0);

    view->Block(2, 1, 2, 2);
    QTest::keyClick(view.get(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(body().last(), row("c"));
    QString clip;
    ASSERT_TRUE(GetClipboardText(clip));
    EXPECT_EQ(clip, QStringLiteral("3\t4.5\r\n"));

    view->SetCurrentCell(0, 1, 0, kText);
    QTest::keyClick(view.get(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(body(), QList<QStringList>({row("a", "3", "4.5"), row("b"), row("c")}));

    view->SetEditMode(false);
    view->Block(0, 0, 1, 2);
    QTest::keyClick(view.get(), Qt::Key_Delete);
    QTest::keyClick(view.get(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(body(), QList<QStringList>({row("a", "3", "4.5"), row("b"), row("c")}));
}

TEST_F(EditCommandsTest, ShowHiddenColumnsGivesWidthBack)
{
    auto view = open({row("a")});
    view->SetColumnWidths({10, 0, 12});
    view->RunCommand(QoViewCmd::ShowHiddenColumns);
    EXPECT_EQ(view->WorkingWidths(), QList<int>({10, 14, 12}));
}

// The calculator starts from the block's numbers and writes its result into a number cell.
TEST_F(EditCommandsTest, CalculatorStartsFromTheBlockAndWritesBack)
{
    auto view = open({row("a", "", "1"), row("b", "", ""), row("c", "", "2.5")});
    QString started;
    bool writable = false;
    const QoCalculatorHooks old = SetQoCalculatorHooks(
        {[&](QWidget*, bool w, const QString& start, QString* result) {
             started = start;
             writable = w;
             *result = QStringLiteral("3.5");
             return true;
         },
         nullptr});
    const auto restore = qScopeGuard([&] { SetQoCalculatorHooks(old); });

    view->Block(0, 2, 2, 2);
    QTest::keyClick(view.get(), Qt::Key_F12);
    EXPECT_EQ(started, QStringLiteral("1+2.5"));
    EXPECT_TRUE(writable);
    EXPECT_EQ(cell(2, 2), QStringLiteral("3.5"));
    view->UndoRedo(true);
    EXPECT_EQ(cell(2, 2), QStringLiteral("2.5"));

    // A text cell takes no result.
    view->SetCurrentCell(0, 0, 0, kText);
    view->OnCalculator();
    EXPECT_EQ(started, QString());
    EXPECT_FALSE(writable);
    EXPECT_EQ(cell(0, 0), QStringLiteral("a"));
}

// F12 in a number cell being typed opens the view's calculator, whose result goes back into the
// cell, although the program's window holds F12 as a shortcut of its own calculator, which has
// no cell to send to.
TEST_F(EditCommandsTest, F12InACellBeingTypedBelongsToTheView)
{
    QMainWindow window;
    auto view = open({row("a", "", "5000")});
    QAction global(&window);
    global.setShortcut(QKeySequence(Qt::Key_F12));
    global.setShortcutContext(Qt::ApplicationShortcut);
    window.addAction(&global);
    QObject::connect(&global, &QAction::triggered, &window, [&window] { ShowCalculator(&window); });
    bool writable = false;
    int shown = 0;
    const QoCalculatorHooks old = SetQoCalculatorHooks({[&](QWidget*, bool w, const QString&, QString* result) {
                                                            ++shown;
                                                            writable = w;
                                                            if (result)
                                                                *result = QStringLiteral("150");
                                                            return w;
                                                        },
                                                        nullptr});
    const auto restore = qScopeGuard([&] { SetQoCalculatorHooks(old); });
    window.setCentralWidget(view.get());
    window.show();
    view->setFocus();

    view->SetCurrentCell(0, 2, 0, kText);
    QTest::keyClicks(view.get(), QStringLiteral("6000"));
    QTest::keyClick(view.get(), Qt::Key_F12);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(writable);
    EXPECT_EQ(cell(0, 2), QStringLiteral("150"));
    window.takeCentralWidget();
}

} // namespace
