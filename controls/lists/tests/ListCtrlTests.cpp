/*
 * Drives the list widgets through simulated keys, clicks and commands and compares what they show
 * afterwards. Most list tests fill a small list with four fixed rows and read it back as one
 * string of code, image and check state, so that a lost image or check shows up as well as a
 * missing row. The column width test goes through the registry and clears its key at both ends.
 * The text export test replaces the save-file chooser for its duration. The last tests cover the
 * view base class, which searches without filtering, and the numbered icons.
 */
#include "controls/lists/QoListCtrl.h"
#include "controls/lists/QoListView.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/UiPrompts.h"
#include "controls/dialogs/QoDlg.h"
#include "controls/lists/ListExport.h"
#include "controls/lists/QoTreeCtrl.h"
#include "controls/lists/ResourceIcons.h"
#include "controls/lists/tests/FakeDataFile.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "foundation/util/QoStdioFile.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class TestList : public CQoListCtrl {
public:
    // The data file and the columns are set before the rows are added. The fake data file is a
    // member, so it already exists when this body runs, and the virtual FillItems called here is
    // the one of this class.
    TestList()
    {
        SetDb(fake.own());
        SetColumns({80, 120}, {QStringLiteral("代码"), QStringLiteral("名称")});
        FillItems();
    }
    void FillItems() override
    {
        // Clearing first lets a refresh call this again without doubling the rows.
        clear();
        AddRow({"101", QStringLiteral("现金")}, 2, 1);
        AddRow({"102", QStringLiteral("银行存款")}, 3, 0);
        // The last two arguments are the image and the check state. This row has neither, so it
        // reads back as "121/-1/-1".
        AddRow({"121", QStringLiteral("应收账款")}, -1, -1);
        AddRow({"201", QStringLiteral("短期借款")}, 1, 1);
        // The constructor's own fill already makes this 1, so one refresh brings it to 2.
        ++fills;
    }
    void OpenItem() override { ++opened; }
    FakeDataFile fake;
    int fills = 0;
    int opened = 0;
};

// Gives one "code/image/check" group for each row shown, in row order and separated by blanks. An
// empty list gives an empty string.
QString rows(QTreeWidget& l)
{
    QStringList out;
    for (int i = 0; i < l.topLevelItemCount(); ++i)
        out << l.topLevelItem(i)->text(0) + "/" + QString::number(GetListItemImage(&l, i)) + "/"
                   + QString::number(GetTreeItemCheck(l.topLevelItem(i)));
    return out.join(' ');
}

} // namespace

TEST(ListFilter, FilterAndRestoreKeepImagesAndChecks)
{
    TestList l;
    const QString all = rows(l);
    EXPECT_EQ(all, "101/2/1 102/3/0 121/-1/-1 201/1/1");
    // The letters are matched anywhere in the initials, not just at the start: JK is the end of
    // DQJK for 短期借款.
    QTest::keyClicks(&l, "jk");
    EXPECT_EQ(rows(l), "201/1/1") << "短期借款 by its initials";
    ASSERT_EQ(l.topLevelItemCount(), 1);
    EXPECT_TRUE(l.topLevelItem(0)->isSelected());
    QTest::keyClick(&l, Qt::Key_Backspace);
    EXPECT_EQ(rows(l), "101/2/1 201/1/1") << "现金 and 短期借款 hold a J";
    QTest::keyClick(&l, 'z');
    EXPECT_EQ(rows(l), "") << "no row matches";
    EXPECT_EQ(l.SearchBoxText(), "JZ") << "a list filter never says not found";
    // Two steps remove the Z and the J. With the search text empty the cached rows return, and the
    // comparison with the string taken before filtering covers their images and checks too.
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(&l, Qt::Key_Backspace);
    EXPECT_EQ(rows(l), all);
    // The digits must stand together: 121 holds "12", while 102 and 201 hold both digits but not
    // side by side.
    QTest::keyClicks(&l, "12");
    EXPECT_EQ(rows(l), "121/-1/-1") << "digits match any column's text";
}

TEST(ListFilter, DeletingAllRowsEndsTheFilter)
{
    TestList l;
    QTest::keyClicks(&l, "xj");
    ASSERT_EQ(l.topLevelItemCount(), 1);
    // The refill runs while one row is filtered out of four. Its clear() has to drop the search
    // text and the cached rows, or the old filter would go on describing rows that are gone.
    l.FillItems();
    EXPECT_TRUE(l.SearchText().isEmpty());
    EXPECT_TRUE(l.SearchBoxText().isEmpty());
    // Of the four names just 短期借款 (DQJK) has a D, so a single row is left.
    QTest::keyClick(&l, 'd');
    EXPECT_EQ(rows(l), "201/1/1") << "a fresh filter caches the refilled rows";
}

TEST(ListSelection, CtrlClickDeselectsASelectedRow)
{
    TestList l;
    l.resize(300, 200);
    l.show();
    // The rectangles are in viewport coordinates, which is why the clicks below go to the viewport
    // and not to the list. The list is shown first so that its rows are laid out.
    const QPoint p0 = l.visualItemRect(l.topLevelItem(0)).center();
    const QPoint p1 = l.visualItemRect(l.topLevelItem(1)).center();
    QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, p0);
    QTest::mouseClick(l.viewport(), Qt::LeftButton, Qt::ControlModifier, p1);
    QStringList sel;
    EXPECT_EQ(l.GetSelectedTexts(sel), 2);
    QTest::mouseClick(l.viewport(), Qt::LeftButton, Qt::ControlModifier, p0);
    // The string list still holds the two texts of the first call. The exact comparison below
    // therefore also requires the call to replace the old content.
    l.GetSelectedTexts(sel);
    EXPECT_EQ(sel, QStringList{"102"});
}

TEST(ListCommands, SingleSelectionMenuHasNoSelectAllOrInvert)
{
    TestList l;
    auto menu = l.PrepareContextMenu();
    ASSERT_NE(FindMenuCommand(menu.get(), QoCmd::SelectAll), nullptr);
    EXPECT_NE(FindMenuCommand(menu.get(), QoCmd::InvertSelection), nullptr);
    l.SetSingleSelection(true);
    // The menu is prepared again because the first one was built while several rows could be
    // selected.
    menu = l.PrepareContextMenu();
    EXPECT_EQ(FindMenuCommand(menu.get(), QoCmd::SelectAll), nullptr);
    EXPECT_EQ(FindMenuCommand(menu.get(), QoCmd::InvertSelection), nullptr);
    QTest::keyClick(&l, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(l.selectedItems().isEmpty()) << "Ctrl+A does nothing";
}

TEST(ListCommands, EnablingRules)
{
    TestList l;
    // Copy needs a selection, while NextPage needs exactly one selected row: it is off with none,
    // on with one and off again with two.
    EXPECT_EQ(l.IsCmdEnabled(QoCmd::Copy), 0);
    EXPECT_EQ(l.IsCmdEnabled(QoCmd::NextPage), 0);
    EXPECT_EQ(l.IsCmdEnabled(QoCmd::Print), 0) << "a list outside a dialog has no identity";
    l.topLevelItem(1)->setSelected(true);
    EXPECT_EQ(l.IsCmdEnabled(QoCmd::NextPage), 1);
    l.topLevelItem(2)->setSelected(true);
    EXPECT_EQ(l.IsCmdEnabled(QoCmd::NextPage), 0);
    EXPECT_EQ(l.IsCmdEnabled(QoCmd::Copy), 1);
    // Rows 102 and 121 are selected, so inverting leaves 101 and 201.
    l.InvertSelection();
    QStringList sel;
    l.GetSelectedTexts(sel);
    EXPECT_EQ(sel, (QStringList{"101", "201"}));
    // Both selected rows go from check 1 to 0. Row 102, already 0, and row 121, without a check,
    // are not selected and stay as they were.
    l.ToggleSelectedChecks();
    EXPECT_EQ(rows(l), "101/2/0 102/3/0 121/-1/-1 201/1/0");
    // Two rows are selected here, yet Enter opens once and not once per row.
    QTest::keyClick(&l, Qt::Key_Return);
    EXPECT_EQ(l.opened, 1);
}

TEST(ListCommands, RefreshKeepsTheSelection)
{
    TestList l;
    l.topLevelItem(3)->setSelected(true);
    l.topLevelItem(1)->setSelected(true);
    // F5 refills the list, which deletes the row items, so the selection has to be found again by
    // content. The rows were selected as 201, then 102, but are reported in list order.
    QTest::keyClick(&l, Qt::Key_F5);
    EXPECT_EQ(l.fills, 2);
    QStringList sel;
    l.GetSelectedTexts(sel);
    EXPECT_EQ(sel, (QStringList{"102", "201"}));
}

// Rows are painted in their own colour; a row without one (an invalid colour) keeps the list's
// background instead of turning black.
TEST(ListRows, RowsWithoutAColourKeepTheBackground)
{
    TestList l;
    l.resize(300, 200);
    // Two colours for four rows: row 0 has an invalid colour, row 1 is red, and row 2 lies past
    // the end of the colour list.
    l.SetRowColours({QColor(), QColor(Qt::red)});
    // A selected or current row may be painted with a highlight, which would hide the colour being
    // sampled.
    l.clearSelection();
    l.setCurrentItem(nullptr);
    const QImage shot = l.viewport()->grab().toImage();
    const auto colourAt = [&](int row) {
        const QRect r = l.visualItemRect(l.topLevelItem(row));
        // The sample is taken near the right end of the row, away from the left-aligned text.
        return shot.pixelColor(r.right() - 4, r.center().y());
    };
    EXPECT_EQ(colourAt(0), l.viewport()->palette().color(QPalette::Base));
    EXPECT_EQ(colourAt(1), QColor(Qt::red));
    EXPECT_EQ(colourAt(2), l.viewport()->palette().color(QPalette::Base));
}

TEST(ListSelection, SelectByDataAndCommonValue)
{
    TestList l;
    // With the last argument true a missing text falls to a neighbour: "120" lies between 102 and
    // 121 and gives row 2, and "999" lies past the end and gives the last row. With false a
    // missing text gives -1.
    EXPECT_EQ(SelectListItemText(&l, "120", true), 2);
    EXPECT_EQ(SelectListItemText(&l, "999", true), 3);
    EXPECT_EQ(SelectListItemText(&l, "120", false), -1);
    l.clearSelection();
    EXPECT_EQ(SelectListItemsByData(&l, false, false, false, {QStringLiteral("应收账款")}, {1}), 2);
    // Compared as text, "99" would sort after "201" and land at the other end of the list.
    EXPECT_EQ(SelectListItemsByData(&l, true, false, true, {"99"}, {0}), 0) << "99 is below 101 as a number";
    l.clearSelection();
    QString v;
    // No selection gives -1. Two rows with different values give 0, and the text then holds the
    // value of the last selected row.
    EXPECT_EQ(GetListSelCommonValue(0, &l, v), -1);
    SelectListItemsByTexts(&l, {"101", "201"});
    EXPECT_EQ(GetListSelCommonValue(0, &l, v), 0);
    EXPECT_EQ(v, "201");
}

// The widths are kept per dialog and per set of headings.
class DialogWithList : public CQoDlg {
public:
    DialogWithList()
        : CQoDlg(4711)
    {
        setWindowTitle(QStringLiteral("科目列表"));
        auto* lay = new QVBoxLayout(this);
        // The list is created without a parent. Adding it to the layout hands it to the dialog,
        // which then deletes it.
        list = new TestList;
        lay->addWidget(list);
    }
    TestList* list;
};

TEST(ListColumns, WidthsAreRememberedPerHeadingSet)
{
    FakeDataFile fake;
    const QString key = GetAppRegPath() + QStringLiteral("\\ListColumnWidth\\4711");
    CQoRegKey reg;
    // Widths left by an earlier run would otherwise be read back as if this test had saved them.
    reg.DeleteKeyTree(QoRegRoot::CurrentUser, key);
    {
        DialogWithList d;
        d.list->SetDb(fake.own());
        d.list->setColumnWidth(0, 55);
        d.list->setColumnWidth(1, 66);
        EXPECT_TRUE(d.list->HasTitle());
        d.list->SaveColumnWidths();
    }
    QString text;
    // The value name is the headings joined without a separator, and the value is the widths in
    // column order, separated by a blank.
    ASSERT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, key, QStringLiteral("代码名称"), text));
    EXPECT_EQ(text, "55 66");
    {
        DialogWithList d;
        d.list->SetDb(fake.own());
        // The list set its columns in its own constructor, before it belonged to a dialog. Setting
        // them again inside the dialog is what looks up the stored widths.
        d.list->SetColumns({80, 120}, {QStringLiteral("代码"), QStringLiteral("名称")});
        EXPECT_EQ(d.list->columnWidth(0), 55);
        EXPECT_EQ(d.list->columnWidth(1), 66);
        d.list->SetColumns({80, 120, 90}, {QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("余额")});
        EXPECT_EQ(d.list->columnWidth(0), 80) << "another heading set keeps its defaults";
    }
    // Neither field is a positive number, so the widths passed to SetColumns must stay.
    reg.WriteString(QoRegRoot::CurrentUser, key, QStringLiteral("代码名称"), "0 x");
    DialogWithList d;
    d.list->SetDb(fake.own());
    d.list->SetColumns({80, 120}, {QStringLiteral("代码"), QStringLiteral("名称")});
    EXPECT_EQ(d.list->columnWidth(0), 80) << "no positive field restores nothing";
    reg.DeleteKeyTree(QoRegRoot::CurrentUser, key);
}

TEST(ListExportText, WritesRowsAndRefusesAnEmptyList)
{
    TestList l;
    MessageRecorder rec;
    const QString path = TestEnv::tempRoot() + "/list.txt";
    auto old = SetQoSaveFileChooser([&](QWidget*, const QString& proposed, const QStringList&, int&, const QString&) {
        EXPECT_EQ(proposed, QStringLiteral("澜启星文档.txt"));
        return path;
    });
    l.OnExport();
    QString text;
    CQoStdioFile f;
    ASSERT_TRUE(f.Open(path, 0));
    QString line;
    QStringList lines;
    // Four lines for four rows, with the second row at index 1, show that the file starts directly
    // with the data.
    while (f.ReadString(line))
        lines << line;
    EXPECT_NE(lines.value(0), QStringLiteral("代码\t名称")) << "no heading line";
    EXPECT_EQ(lines.value(1), QStringLiteral("102\t银行存款"));
    EXPECT_EQ(lines.size(), 4);
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // In UTF-16 little endian a line end takes four bytes. The length is passed because the text
    // holds zero bytes and would otherwise be cut after the first character.
    EXPECT_FALSE(raw.readAll().endsWith(QByteArray("\r\0\n\0", 4))) << "no line end after the last row";
    l.clear();
    l.OnExport();
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("空文档！")});
    SetQoSaveFileChooser(old);
}

class TestView : public CQoListView {
public:
    void DefineColumns(QList<int>& w, QStringList& c) override
    {
        w = {60, 60};
        c = {QStringLiteral("号"), QStringLiteral("摘要")};
    }
    void FillItems() override
    {
        clear();
        AddRow({"1", QStringLiteral("现金")});
        AddRow({"2", QStringLiteral("银行")});
    }
    void ModifyItem() override { ++modified; }
    int modified = 0;
};

TEST(ListViewBase, NoIdentityNoFilterAndOpenModifies)
{
    FakeDataFile fake;
    TestView v;
    v.SetDb(fake.own());
    // Nothing is filled on construction here. Rebuild asks DefineColumns for the two columns and
    // FillItems for the two rows.
    v.Rebuild();
    EXPECT_EQ(v.topLevelItemCount(), 2);
    EXPECT_EQ(v.columnCount(), 2);
    for (int id : {QoCmd::Print, QoCmd::PageSetup, QoCmd::ChooseFont, QoCmd::ChooseBkColor})
        EXPECT_EQ(v.IsCmdEnabled(id), 0) << id;
    QTest::keyClicks(&v, "xj");
    EXPECT_EQ(v.SearchBoxText(), "XJ");
    EXPECT_EQ(v.topLevelItemCount(), 2) << "a view never filters";
    v.RunCommand(QoCmd::Open);
    EXPECT_EQ(v.modified, 1);
    // Unlike the filtering list, the view keeps the select-all command in its menu in
    // single-selection mode.
    v.SetSingleSelection(true);
    auto menu = v.PrepareContextMenu();
    EXPECT_NE(FindMenuCommand(menu.get(), QoCmd::SelectAll), nullptr);
    // The submenu is found by its caption, and the check after the loop stops the test before a
    // null menu is searched.
    QMenu* page = nullptr;
    for (QAction* a : menu->actions())
        if (a->menu() && a->text() == QStringLiteral("页面、打印"))
            page = a->menu();
    ASSERT_TRUE(page);
    EXPECT_EQ(FindMenuCommand(page, QoCmd::PrintSetup), nullptr);
}

// No picture is packaged for the numbered icons: every row must still show one, and the rows that say "forbidden"
// (a data file that cannot be attached, a refused rule) must not look like a folder or a permitted row.
TEST(ListImages, NumberedIconsWithoutAPackagedPictureStillShowOne)
{
    const QIcon folder = QoResourceIcon(500), forbidden = QoResourceIcon(580), permitted = QoResourceIcon(581),
                other = QoResourceIcon(4711);
    for (const QIcon* icon : {&folder, &forbidden, &permitted, &other})
        EXPECT_FALSE(icon->pixmap(16, 16).isNull());
    // QIcon has no comparison of its own, so the icons are compared by the pixels they render at
    // 16 by 16.
    const auto image = [](const QIcon& i) { return i.pixmap(16, 16).toImage(); };
    EXPECT_NE(image(forbidden), image(folder));
    EXPECT_NE(image(forbidden), image(permitted));
    EXPECT_NE(image(folder), image(other));
}
