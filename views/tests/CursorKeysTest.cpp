#include "views/tests/FakeTableDoc.h"

#include "foundation/util/tests/PrintQString.h"
#include "views/FormAreas.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QTest>
#include <QWheelEvent>

namespace {

// A view recording what reaches the commit hook.
class CommitRecordingView : public CTestFormView {
public:
    using CTestFormView::CTestFormView;
    void CommitCellText(int row, int column, const QString& area, const QString& text) override
    {
        commits << QStringLiteral("%1,%2,%3=%4").arg(area).arg(row).arg(column).arg(text);
    }
    QStringList commits;
};

class CursorKeysTest : public ::testing::Test {
protected:
    // Text, hidden-or-shown note and amount columns.
    void columns(int middleWidth)
    {
        doc.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
        doc.AddColumn(102, middleWidth * 100 + 10, 0, 0, QStringLiteral("备注"));
        doc.AddColumn(103, 2012, 2, 2, QStringLiteral("金额/NUMBER/RIGHT"));
    }

    std::unique_ptr<CommitRecordingView> open(const QList<QStringList>& rows, bool edit = true,
                                              QSize size = QSize(800, 600))
    {
        doc.Finish(rows);
        auto view = std::make_unique<CommitRecordingView>(&doc, 8);
        view->resize(size);
        view->OnInitialUpdate();
        view->SetEditMode(edit);
        return view;
    }

    CFakeTableDoc doc;
};

TEST_F(CursorKeysTest, EnterAtTheLastColumnWrapsAndTabGoesOnToTheNextRow)
{
    columns(10);
    auto view = open({{QStringLiteral("甲"), QString(), QStringLiteral("1")}, {}, {}}, false);
    view->SetCurrentCell(0, 2, 0, kText);

    view->HandleKey(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(view->CursorRow(), 1);
    EXPECT_EQ(view->CursorColumn(), 0);

    // Tab as a real key event stays in the view and moves one column right.
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_EQ(view->CursorColumn(), 1);
    // At the last column it goes on to the next row, not staying in the cell.
    QTest::keyClick(view.get(), Qt::Key_Tab);
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_EQ(view->CursorRow(), 2);
    EXPECT_EQ(view->CursorColumn(), 0);
}

// A grid whose first column is a code that may not be typed: Tab at the end of a row lands on
// the next row's first cell that takes input, and what is typed after a move replaces the
// entered cell's text instead of running on behind it ("1200" Tab "800" is two amounts, not
// 1200800).
TEST_F(CursorKeysTest, TabFromTheLastColumnTypesIntoTheNextRowsFirstEditableCell)
{
    class CodeLockedView : public CommitRecordingView {
    public:
        using CommitRecordingView::CommitRecordingView;
        int IsCellEditable(int, int column, const QString&) override { return column != 0; }
    };
    columns(10);
    doc.Finish({{QStringLiteral("101"), QString(), QString()}, {QStringLiteral("102"), QString(), QStringLiteral("5")}});
    CodeLockedView view(&doc, 8);
    view.resize(800, 600);
    view.OnInitialUpdate();
    view.SetEditMode(true);
    view.SetCurrentCell(0, 2, 0, kText);

    QTest::keyClicks(&view, QStringLiteral("1200"));
    QTest::keyClick(&view, Qt::Key_Tab);
    EXPECT_EQ(view.CursorRow(), 1);
    EXPECT_EQ(view.CursorColumn(), 1);
    QTest::keyClick(&view, Qt::Key_Tab);
    QTest::keyClicks(&view, QStringLiteral("800"));
    // Each amount went into its own row, none ran on behind the other.
    EXPECT_EQ(doc.GetCellText(0, 2, kText), QStringLiteral("1,200.00"));
    EXPECT_EQ(doc.GetCellText(1, 2, kText), QStringLiteral("800.00"));
    EXPECT_EQ(doc.GetCellText(1, 0, kText), QStringLiteral("102"));
}

// After the last row, where no row is added, Tab hands the focus to the next control.
TEST_F(CursorKeysTest, TabAfterTheLastRowLeavesTheGrid)
{
    columns(10);
    doc.Finish({{QStringLiteral("甲"), QString(), QStringLiteral("1")}});
    QWidget window;
    auto* view = new CommitRecordingView(&doc, 8);
    auto* after = new QLineEdit;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(view);
    layout->addWidget(after);
    window.resize(800, 600);
    window.show();
    view->OnInitialUpdate();
    view->SetEditMode(false);
    view->setFocus();
    view->SetCurrentCell(0, 2, 0, kText);

    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(view->CursorRow(), 0);
    EXPECT_EQ(window.focusWidget(), after);
}

// Down on the last row appends a row only in edit mode and only when the row holds a value.
TEST_F(CursorKeysTest, DownOnTheLastRowAppendsOnlyAFilledRow)
{
    struct Case {
        QString text;
        QString amount;
        bool edit;
        int rowsAfter;
    };
    const QList<Case> cases = {
        {QString(), QString(), true, 1},
        {QString(), QStringLiteral("0"), true, 1},
        {QString(), QStringLiteral("0.00000001"), true, 1},
        {QString(), QStringLiteral("-0.5"), true, 2},
        {QStringLiteral("摘"), QString(), true, 2},
        {QStringLiteral("摘"), QStringLiteral("3"), false, 1},
    };
    for (const Case& c : cases) {
        CFakeTableDoc fresh;
        fresh.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
        fresh.AddColumn(103, 2012, 2, 2, QStringLiteral("金额/NUMBER/RIGHT"));
        fresh.Finish({{c.text, c.amount}});
        CTestFormView view(&fresh, 8);
        view.resize(800, 600);
        view.OnInitialUpdate();
        view.SetEditMode(c.edit);
        view.HandleKey(Qt::Key_Down, Qt::NoModifier);
        EXPECT_EQ(fresh.RowCount(), c.rowsAfter) << c.text.toStdString() << "|" << c.amount.toStdString();
        EXPECT_EQ(view.BodyRows(), c.rowsAfter);
        EXPECT_EQ(view.CursorRow(), c.rowsAfter - 1);
    }
}

TEST_F(CursorKeysTest, AHiddenColumnIsNeverMadeCurrent)
{
    columns(0);
    auto view = open({{QStringLiteral("甲"), QString(), QStringLiteral("1")}}, false);

    view->HandleKey(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(view->CursorColumn(), 2);
    view->HandleKey(Qt::Key_Left, Qt::NoModifier);
    EXPECT_EQ(view->CursorColumn(), 0);
    view->SetCurrentCell(0, 1, 0, kText);
    EXPECT_EQ(view->CursorColumn(), 0);
}

TEST_F(CursorKeysTest, RightInEditModeMovesTheCaretFirst)
{
    columns(10);
    auto view = open({{QStringLiteral("甲乙"), QString(), QStringLiteral("1")}});
    view->HandleKey(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(view->CursorColumn(), 0);
    EXPECT_EQ(view->CaretPos(), 1);
    view->HandleKey(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(view->CaretPos(), 2);
    view->HandleKey(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(view->CursorColumn(), 1);
    EXPECT_EQ(view->CaretPos(), 0);
}

// Right at the last frozen column gives the collapsed columns after it their widths back.
TEST_F(CursorKeysTest, RightAtTheLastFrozenColumnRestoresCollapsedColumns)
{
    columns(10);
    doc.Form().SetPackedFlags(doc.Form().GetPackedFlags() % 100 + 100);
    auto view = open({{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("1")}}, false);
    ASSERT_EQ(view->FrozenColumns(), 1);
    view->SetColumnWidth(1, 0);
    ASSERT_EQ(view->WorkingWidths()[1], 0);

    view->HandleKey(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(view->WorkingWidths()[1], view->Widths()[1]);
    EXPECT_GT(view->WorkingWidths()[1], 0);
    EXPECT_EQ(view->CursorColumn(), 1);
}

// A cell wholly right of the window is scrolled into it.
TEST_F(CursorKeysTest, ScrollingBringsACellRightOfTheWindowIntoView)
{
    for (int i = 0; i < 12; ++i)
        doc.AddColumn(101 + i, 2010, 0, 0, QStringLiteral("栏%1").arg(i));
    auto view = open({{}}, false, QSize(300, 200));
    const int width = view->viewport()->width();
    ASSERT_GT(view->horizontalScrollBar()->maximum(), 0);

    for (int column : {6, 9, 3}) {
        view->SetCurrentCell(0, column, 0, kText);
        view->ScrollToCurrentCell();
        const int scroll = view->horizontalScrollBar()->value();
        const QRect cell = view->CellRect(0, column, kText, QoViewDC());
        const int left = cell.left();
        const int right = cell.right();
        EXPECT_GE(left, scroll) << column;
        EXPECT_LE(right, scroll + width) << column;
    }
}

// A changed cell is committed when left, once more by the leaving hook; an unchanged editable
// cell only by the hook, with the text it shows.
TEST_F(CursorKeysTest, LeavingACellCommitsItsPresentText)
{
    columns(10);
    auto view = open({{QStringLiteral("甲"), QString(), QStringLiteral("1")}});
    view->HandleKey(Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(view->commits, QStringList{QStringLiteral("TEXT,0,0=甲")});

    view->commits.clear();
    doc.SetCellText(0, 1, kText, QStringLiteral("改"));
    view->HandleKey(Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(view->commits, (QStringList{QStringLiteral("TEXT,0,1=改"), QStringLiteral("TEXT,0,1=改")}));
}

} // namespace

namespace {

// One wheel event moves exactly one row, a full notch as well as a small high-resolution step.
TEST(WheelTest, OneRowPerWheelEvent)
{
    CFakeTableDoc doc;
    doc.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
    QList<QStringList> rows;
    for (int i = 0; i < 200; ++i)
        rows << QStringList{QString::number(i)};
    doc.Finish(rows);
    CTestFormView view(&doc, 8);
    view.resize(400, 300);
    view.OnInitialUpdate();
    ASSERT_GT(view.verticalScrollBar()->maximum(), 5);

    const auto wheel = [&view](int angle) {
        QWheelEvent event(QPointF(50, 100), QPointF(50, 100), QPoint(0, angle / 4), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
        return view.verticalScrollBar()->value();
    };
    EXPECT_EQ(wheel(-360), 1);
    EXPECT_EQ(wheel(-8), 2);
    EXPECT_EQ(wheel(120), 1);
    EXPECT_EQ(wheel(3), 0);
    EXPECT_EQ(wheel(3), 0);
}

} // namespace

namespace {

// Up from the body reaches the head cells, Down past the body the foot cells; the page keys do
// nothing outside the body and moves beyond the areas leave the cursor.
TEST_F(CursorKeysTest, UpAndDownCrossIntoTheHeadAndFootCells)
{
    columns(10);
    doc.AddField(0, 0, 1510, 0, 1, QStringLiteral("期间"), QStringLiteral("期间："));
    doc.AddField(1, 0, 820, 0, 1, QStringLiteral("制表"), QString());
    auto view = open({{QStringLiteral("甲")}, {QStringLiteral("乙")}}, false);
    const auto at = [&view] {
        return QStringLiteral("%1,%2,%3").arg(view->CursorArea()).arg(view->CursorRow()).arg(view->CursorColumn());
    };
    view->SetCurrentCell(0, 2, 0, kText);

    view->HandleKey(Qt::Key_Up, Qt::NoModifier);
    EXPECT_EQ(at(), QStringLiteral("HEAD,0,0"));
    view->HandleKey(Qt::Key_Up, Qt::NoModifier);
    view->HandleKey(Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_EQ(at(), QStringLiteral("HEAD,0,0"));

    view->HandleKey(Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(at(), QStringLiteral("TEXT,0,0"));
    view->HandleKey(Qt::Key_Down, Qt::NoModifier);
    view->HandleKey(Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(at(), QStringLiteral("FOOT,0,0"));
    view->HandleKey(Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(at(), QStringLiteral("FOOT,0,0"));
    view->HandleKey(Qt::Key_Up, Qt::NoModifier);
    EXPECT_EQ(at(), QStringLiteral("TEXT,1,0"));
}

} // namespace
