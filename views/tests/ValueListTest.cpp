#include "views/tests/FakeTableDoc.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/ClipboardText.h"
#include "foundation/util/QoStdioFile.h"
#include "views/FormAreas.h"
#include "views/ViewCommandIds.h"
#include "views/ViewListBox.h"

#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A view whose cells offer a list of three values.
class ListView : public CTestFormView {
public:
    using CTestFormView::CTestFormView;
    int GetValueList(int mode, int& result, QSize& size, int row, int column, const QString& area) override
    {
        modes << mode;
        if (!offer)
            return 0;
        ValueListBox()->clear();
        ValueListBox()->addItems(items);
        if (proposed.isValid())
            size = proposed;
        return 1;
    }
    void CommitCellText(int row, int column, const QString& area, const QString& text) override
    {
        commits << QStringLiteral("%1,%2=%3").arg(row).arg(column).arg(text);
    }
    bool offer = true;
    QStringList items{QStringLiteral("现金"), QStringLiteral("银行存款"), QStringLiteral("应收账款")};
    // The size the view proposes; none: the default.
    QSize proposed;
    QList<int> modes;
    QStringList commits;
};

class ValueListTest : public ::testing::Test {
protected:
    std::unique_ptr<ListView> open(CFakeTableDoc& d, const QList<QStringList>& rows, bool edit = true, int flag = 501)
    {
        d.Form().SetKeys(flag, 1);
        d.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
        d.AddColumn(102, 0, 0, 0, QStringLiteral("备注"));
        d.AddColumn(103, 1212, 8, 2, QStringLiteral("金额/NUMBER/RIGHT"));
        d.AddColumn(104, 1010, 0, 0, QStringLiteral("说明"));
        d.Finish(rows);
        auto view = std::make_unique<ListView>(&d, 8);
        view->resize(800, 400);
        view->OnInitialUpdate();
        view->SetEditMode(edit);
        view->show();
        view->activateWindow();
        view->setFocus();
        return view;
    }
    QString cell(CFakeTableDoc& d, int row, int column)
    {
        QString text, type;
        int length = 0, extra = 0;
        d.GetCellEditInfo(row, column, kText, text, type, length, extra);
        return text;
    }
    static QList<int> commands(QMenu& menu)
    {
        QList<int> ids;
        for (QAction* a : menu.actions())
            if (const int id = CommandIdOf(a))
                ids << id;
        return ids;
    }
    static bool enabled(QMenu& menu, int id)
    {
        for (QAction* a : menu.actions())
            if (CommandIdOf(a) == id)
                return a->isEnabled();
        return false;
    }

    CFakeTableDoc doc;
};

// A read-only view offers none of the commands that change cells or rows.
TEST_F(ValueListTest, TheMenuFollowsEditModeAndHiddenColumns)
{
    auto view = open(doc, {{QStringLiteral("甲")}, {}}, false);
    QMenu readOnly;
    view->FillContextMenu(&readOnly);
    const QList<int> shown = commands(readOnly);
    for (int id : {int(QoCmd::Cut), int(QoCmd::Paste), QoViewCmd::PasteToCells, QoViewCmd::FillColumn,
                   QoViewCmd::InsertRowHere, QoViewCmd::InsertRowAfter, QoViewCmd::Replace, QoViewCmd::ColumnValue})
        EXPECT_FALSE(shown.contains(id)) << id;
    EXPECT_TRUE(shown.contains(int(QoCmd::Copy)));
    // The note column is hidden, so the menu can show it.
    EXPECT_TRUE(shown.contains(QoViewCmd::ShowHiddenColumns));
    EXPECT_FALSE(enabled(readOnly, QoCmd::Copy));
    EXPECT_FALSE(shown.contains(QoViewCmd::Sort) && !doc.ReSortEnabled());

    view->SetEditMode(true);
    view->RunCommand(QoViewCmd::ShowHiddenColumns);
    ASSERT_TRUE(CopyTextToClipboard(QString::fromLatin1(kQoTextFormat), QStringLiteral("x")));
    QMenu editing;
    view->FillContextMenu(&editing);
    const QList<int> offered = commands(editing);
    EXPECT_TRUE(offered.contains(int(QoCmd::Paste)));
    EXPECT_TRUE(enabled(editing, QoCmd::Paste));
    EXPECT_TRUE(enabled(editing, QoViewCmd::InsertRowHere));
    EXPECT_FALSE(offered.contains(QoViewCmd::ShowHiddenColumns));
    // The totals view sets a column by formula in edit mode of a writable document.
    EXPECT_TRUE(offered.contains(QoViewCmd::ColumnValue));
    EXPECT_TRUE(enabled(editing, QoViewCmd::ColumnValue));
    // No separator is left at either end or doubled.
    const QList<QAction*> actions = editing.actions();
    EXPECT_FALSE(actions.first()->isSeparator());
    EXPECT_FALSE(actions.last()->isSeparator());
    for (qsizetype i = 1; i < actions.size(); ++i)
        EXPECT_FALSE(actions[i]->isSeparator() && actions[i - 1]->isSeparator());
}

// Without a kept size the list opens 150 by 200, below the cell, or above it near the bottom.
TEST_F(ValueListTest, TheListOpensAtTheCell)
{
    QList<QStringList> rows(30, QStringList{QStringLiteral("甲")});
    auto view = open(doc, rows);
    view->SetCurrentCell(0, 0, 0, kText);
    view->SelectCellValue();
    CViewListBox* list = view->ValueListBox();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->size(), QSize(150, 200));
    const QRect top = view->CellRect(0, 0, kText, QoViewDC{});
    EXPECT_GT(list->geometry().top(), top.bottom());

    const int last = view->RowCount(false) - 1;
    ASSERT_GT(last, 3);
    view->SetCurrentCell(last, 0, 0, kText);
    view->SelectCellValue();
    QoViewDC dc;
    const QRect bottom = view->CellRect(last, 0, kText, dc);
    EXPECT_LT(list->geometry().bottom(), bottom.top());
    EXPECT_EQ(view->modes, QList<int>({0, 0}));

    // Enter takes the entry into the cell.
    QTest::keyClick(view.get(), Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(cell(doc, last, 0), QStringLiteral("银行存款"));
    EXPECT_TRUE(view->commits.contains(QStringLiteral("%1,0=银行存款").arg(last)));
    EXPECT_EQ(view->CaretPos(), 4);
}

// A size the program proposes too small for its entries grows to show them whole, and the list
// stays inside the view wherever its cell is: beside the right edge, in a view too low for it
// to open above or below the cell.
TEST_F(ValueListTest, AProposedListShowsItsEntriesWholeInsideTheView)
{
    const struct {
        const char* name;
        QSize viewSize;
        bool lastColumn;
    } cases[] = {
        {"room enough", QSize(800, 400), false},
        {"at the right edge", QSize(800, 400), true},
        {"a low view", QSize(800, 90), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeTableDoc d;
        auto view = open(d, {{QStringLiteral("甲")}, {}}, true, 778);
        view->resize(c.viewSize);
        view->items = QStringList{QStringLiteral("1 己方达账<√　>"), QStringLiteral("2 对方达账<　√>"),
                                  QStringLiteral("3 双方达账<√√>")};
        view->proposed = QSize(40, 20);
        view->SetCurrentCell(0, c.lastColumn ? 3 : 0, 0, kText);
        view->SelectCellValue();
        CViewListBox* list = view->ValueListBox();
        ASSERT_TRUE(list->isVisible());
        const QRect client = view->viewport()->rect();
        EXPECT_TRUE(client.contains(list->geometry())) << list->geometry().x() << "," << list->geometry().y();
        EXPECT_GE(list->width(), list->sizeHintForColumn(0));
        if (c.viewSize.height() >= 200) {
            for (int i = 0; i < list->count(); ++i)
                EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(i)))) << i;
        }
        view->HideValueList(true);
    }
}

// A size given to the list is kept for the module and column, head and foot cells apart.
TEST_F(ValueListTest, AResizedListKeepsItsSizePerModuleAndColumn)
{
    auto view = open(doc, {{QStringLiteral("甲")}, {}}, true, 777);
    view->SetCurrentCell(0, 3, 0, kText);
    view->SelectCellValue();
    view->ValueListBox()->resize(220, 120);
    view->HideValueList(true);

    CFakeTableDoc other;
    auto second = open(other, {{}}, true, 777);
    second->SetCurrentCell(0, 3, 0, kText);
    second->SelectCellValue();
    EXPECT_EQ(second->ValueListBox()->size(), QSize(220, 120));
    second->SetCurrentCell(0, 0, 0, kText);
    second->SelectCellValue();
    EXPECT_EQ(second->ValueListBox()->size(), QSize(150, 200));

    QSize size;
    EXPECT_FALSE(second->LoadOrSaveListSize(0, 3, QStringLiteral("HEAD"), true, size));
    EXPECT_TRUE(second->LoadOrSaveListSize(0, 3, kText, true, size));
}

// A letter typed with the list open goes into the cell, and the list is asked again.
TEST_F(ValueListTest, TypingWithTheListOpenGoesToTheCell)
{
    auto view = open(doc, {{QStringLiteral("甲")}, {}});
    view->SetCurrentCell(0, 0, 1, kText);
    view->SelectCellValue();
    CViewListBox* list = view->ValueListBox();
    ASSERT_TRUE(list->isVisible());
    QTest::keyClicks(list, QStringLiteral("a"));
    EXPECT_EQ(cell(doc, 0, 0), QStringLiteral("甲a"));
    EXPECT_EQ(view->modes, QList<int>({0, 2}));
    // Esc closes the list and the view keeps the cell.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(cell(doc, 0, 0), QStringLiteral("甲a"));
}

// A tab-separated file of 3 lines loads into three blank rows opened at the cursor row, in either
// encoding; a value a column refuses leaves its cell blank.
TEST_F(ValueListTest, ATextFileLoadsIntoRowsAtTheCursor)
{
    for (bool unicode : {false, true}) {
        SCOPED_TRACE(unicode ? "UTF-16" : "GB18030");
        CFakeTableDoc d;
        QList<QStringList> rows;
        for (int i = 0; i < 7; ++i)
            rows << QStringList{QStringLiteral("行%1").arg(i)};
        auto view = open(d, rows);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("载入.txt"));
        ASSERT_TRUE(CQoStdioFile::WriteTextFile(
            path, QStringLiteral("甲\t备\t1.5\t说明甲\n乙\t备\tabc\t说明乙\n丙\t备\t3\t说明丙\n"), unicode));
        view->RunCommand(QoViewCmd::ShowHiddenColumns);
        view->SetCurrentCell(5, 0, 0, kText);
        view->LoadTextFile(path);
        EXPECT_EQ(view->BodyRows(), 10);
        EXPECT_EQ(d.RowCount(), 10);
        EXPECT_EQ(view->CursorRow(), 8);
        EXPECT_EQ(cell(d, 4, 0), QStringLiteral("行4"));
        EXPECT_EQ(cell(d, 5, 0), QStringLiteral("甲"));
        EXPECT_EQ(cell(d, 5, 2), QStringLiteral("1.5"));
        EXPECT_EQ(cell(d, 5, 3), QStringLiteral("说明甲"));
        EXPECT_EQ(cell(d, 6, 2), QString());
        EXPECT_EQ(cell(d, 7, 0), QStringLiteral("丙"));
        EXPECT_EQ(cell(d, 8, 0), QStringLiteral("行5"));
        EXPECT_EQ(cell(d, 9, 0), QStringLiteral("行6"));
        EXPECT_TRUE(view->IsModified());
    }
}

// An empty cell takes the text of the nearest row above it, else below it.
TEST_F(ValueListTest, FillFromTheNearestRow)
{
    auto view = open(doc, {{}, {}, {QStringLiteral("丙")}, {QStringLiteral("丁")}});
    view->SetCurrentCell(0, 0, 0, kText);
    view->FillFromNearestRow();
    EXPECT_EQ(cell(doc, 0, 0), QStringLiteral("丙"));
    view->SetCurrentCell(1, 0, 0, kText);
    view->FillFromNearestRow();
    EXPECT_EQ(cell(doc, 1, 0), QStringLiteral("丙"));
    EXPECT_EQ(view->CaretPos(), 1);
}

} // namespace
