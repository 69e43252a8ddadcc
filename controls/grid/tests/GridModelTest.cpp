/*
 * Checks how a grid builds its rows, edits cells and carries out its commands. A typical test
 * fills data, calls SetupColumns, selects a block, then opens an editor or runs a command and
 * reads the cells back. SetSelection takes column before row for both corners, while TextMatrix
 * takes row before column. Some tests touch state outside the grid: the clipboard, the registry
 * key of the column widths, the grid host and the calculator hooks; the host and the hooks are put
 * back after use.
 */
#include "GridTestGrids.h"

#include "controls/app/Calculators.h"
#include "controls/dialogs/QoDlg.h"
#include "controls/dialogs/VrlFormView.h"
#include "controls/grid/GridEditors.h"
#include "controls/grid/GridHost.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"

#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

namespace {

TEST(GridSetup, EmptyEntryGridHasOneBlankRowAndTotalsLast)
{
    TestEntryGrid grid(true);
    grid.SetupColumns();
    ASSERT_EQ(grid.Rows(), 3); // caption, blank entry row, totals
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 1);
    EXPECT_EQ(grid.TextMatrix(0, 1), QStringLiteral("编码"));
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("1"));
    EXPECT_FALSE(grid.IsReadOnly());
    EXPECT_TRUE(grid.IsCellLocked(2, 1)) << "the totals row is locked";

    // Typing into the blank row appends another blank row above the totals row.
    grid.SetSelection(3, 1, 3, 1);
    // StartCellEdit opens the editor over the selected cell and EndCellEdit writes its text to the
    // grid. Afterwards the rows are caption, the typed row, a new blank row and the totals, hence
    // 4.
    grid.StartCellEdit();
    ASSERT_TRUE(grid.EditEditor()->isVisibleTo(grid.viewport()));
    grid.EditEditor()->setText(QStringLiteral("1000"));
    grid.EndCellEdit();
    ASSERT_EQ(grid.Rows(), 4);
    EXPECT_TRUE(grid.IsRowEmpty(2));
    EXPECT_EQ(grid.TextMatrix(3, 3), QStringLiteral("1,000.00")) << "the totals row stays last and is current";
}

// Without data and without an entry row the grid still shows one empty row under the caption, but
// it takes no input: starting an edit opens no editor.
TEST(GridSetup, DisplayGridWithoutDataIsLocked)
{
    TestEntryGrid grid;
    grid.entry = false;
    grid.SetupColumns();
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_TRUE(grid.IsReadOnly());
    EXPECT_TRUE(grid.IsCellLocked(1, 1));
    grid.SetSelection(1, 1, 1, 1);
    grid.StartCellEdit();
    EXPECT_EQ(grid.VisibleEditor(), nullptr);
}

// GetColumnCount then returns 1, the row-number column alone. The grid treats this as nothing to
// show and drops the caption row and that column too.
TEST(GridSetup, NoDataColumnsEmptiesTheControl)
{
    TestEntryGrid grid;
    grid.columns = 0;
    grid.SetupColumns();
    EXPECT_EQ(grid.Rows(), 0);
    EXPECT_EQ(grid.Cols(), 0);
}

// Totals read amounts with or without thousands separators: "1,000" + "2.5" gives 1,002.50.
// GetCellValue strips the separators from a number column only, so the same kind of text in the
// name column comes back unchanged.
TEST(GridSetup, TotalsAndCellValues)
{
    TestEntryGrid grid(true);
    grid.data = {{"a", "x", "1,000"}, {"b", "y", "2.5"}};
    grid.SetupColumns();
    EXPECT_EQ(grid.TextMatrix(grid.Rows() - 1, 3), QStringLiteral("1,002.50"));
    EXPECT_EQ(grid.GetCellValue(1, 3), QStringLiteral("1000"));
    grid.SetTextMatrix(1, 2, QStringLiteral("1,234.50"));
    EXPECT_EQ(grid.GetCellValue(1, 2), QStringLiteral("1,234.50")) << "a text cell keeps its separators";

    TestEntryGrid plain(true);
    plain.thousands = 0;
    plain.data = {{"a", "x", "1000"}, {"b", "y", "2.5"}};
    plain.SetupColumns();
    EXPECT_EQ(plain.TextMatrix(plain.Rows() - 1, 3), QStringLiteral("1002.50"));

    // 5 and -5 add up to zero, and a zero total is shown as an empty cell, not as "0.00".
    TestEntryGrid zero(true);
    zero.data = {{"a", "x", "5"}, {"b", "y", "-5"}};
    zero.SetupColumns();
    EXPECT_EQ(zero.TextMatrix(zero.Rows() - 1, 3), QString());
}

// The registry is the only link between the grids in this test. The key is deleted at the start so
// that widths left by an earlier run cannot change the defaults, and again at the end.
TEST(GridSetup, WidthsAreRememberedPerLayout)
{
    const QString key = GetAppRegPath() + QStringLiteral("\\GridColumnWidth");
    CQoRegKey().DeleteKeyTree(QoRegRoot::CurrentUser, key);
    {
        TestEntryGrid grid;
        grid.SetupColumns();
        // 450 is the row-number width from the test grid's column description; the other columns
        // have the default of 1000.
        EXPECT_EQ(grid.ColumnWidthText(), QStringLiteral("450;1000;1000;1000"));
        grid.SetColWidth(2, 2000);
        grid.BuildColumnWidthText();
    }
    {
        TestEntryGrid grid;
        grid.SetupColumns();
        EXPECT_EQ(grid.ColWidth(2), 2000);
        // The value name joins the class name without its first letter, the captions of the data
        // columns and nothing for the row-number column, which has no caption. A changed caption
        // therefore means a different remembered layout.
        EXPECT_EQ(grid.ColumnWidthValueName(), QStringLiteral("estEntryGrid编码名称金额3"));
    }
    // Two fields for four columns: 500 goes to the row-number column, 600 to column 1, and columns
    // 2 and 3 have no field.
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, key, QStringLiteral("estEntryGrid编码名称金额3"),
                            QStringLiteral("500;600"));
    {
        TestEntryGrid grid;
        grid.SetKeepWidths(true);
        grid.SetupColumns();
        EXPECT_EQ(grid.ColWidth(1), 600);
        EXPECT_EQ(grid.ColWidth(3), 0) << "a missing field reads as 0";
        grid.SetKeepWidths(false);
    }
    CQoRegKey().DeleteKeyTree(QoRegRoot::CurrentUser, key);
}

// Three data rows and the blank entry row make four, and the inserted one makes five. The new row
// takes position 2, so "b" moves to row 3 and the numbers below are written anew.
TEST(GridSetup, InsertRowRenumbersBelow)
{
    TestEntryGrid grid;
    grid.data = {{"a"}, {"b"}, {"c"}};
    grid.SetupColumns();
    grid.InsertRow(2);
    QStringList numbers;
    for (int r = 1; r < grid.Rows(); ++r)
        numbers << grid.TextMatrix(r, 0);
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(grid.TextMatrix(3, 1), QStringLiteral("b"));
}

// ---- editing ----

TEST(GridEditing, NumberCellShowsFormattedWhileRawIsTyped)
{
    // 12345.6 is padded to the column's two decimals, with separators only when thousands is set.
    // Zero and text that is no number both leave the cell empty.
    struct Case {
        int thousands;
        const char* typed;
        const char* shown;
    } cases[] = {{1, "12345.6", "12,345.60"}, {0, "12345.6", "12345.60"}, {1, "0", ""}, {1, "abc", ""}};
    for (const Case& c : cases) {
        TestEntryGrid grid;
        grid.thousands = c.thousands;
        grid.SetupColumns();
        grid.SetSelection(3, 1, 3, 1);
        grid.StartCellEdit();
        grid.EditEditor()->setText(QString::fromLatin1(c.typed));
        grid.EndCellEdit();
        EXPECT_EQ(grid.TextMatrix(1, 3), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(grid.EditEditor()->text(), QString::fromLatin1(c.typed)) << "the editor keeps the raw text";
    }
}

// Lets a test choose the editor and alignment of column 1 while the other columns keep their
// descriptions. The fields are read whenever the grid asks for a description, so a change can take
// effect without building a new grid.
class KindGrid : public TestEntryGrid {
    Q_OBJECT
public:
    // The tests use 0 for a plain text editor, 1 for a combo box, 2 for text with a button beside
    // it and 3 for a check box.
    int kind = 0;
    // 9 lets the content of the cell decide the side when the editor opens.
    int align = 1;
    CQoGridCol GetDefaultColumnDesc(int row, int col) override
    {
        CQoGridCol d = TestEntryGrid::GetDefaultColumnDesc(row, col);
        if (col == 1) {
            d.editorKind = kind;
            d.alignment = align;
        }
        return d;
    }
};

TEST(GridEditing, EditorsByKind)
{
    KindGrid grid;
    grid.kind = 2;
    grid.resize(600, 300);
    grid.SetupColumns();
    grid.SetSelection(1, 1, 1, 1);
    grid.StartCellEdit();
    const QRect cell = grid.visualRect(grid.model()->index(1, 1));
    // The button takes the last 20 pixels of the cell and the text editor gets the rest, so the
    // two do not overlap.
    EXPECT_EQ(grid.EditEditor()->width(), cell.width() - 20);
    EXPECT_TRUE(grid.EditButton()->isVisibleTo(grid.viewport()));
    EXPECT_EQ(grid.EditButton()->geometry().left(), cell.left() + cell.width() - 20);

    // Check-box cells: ticking writes "√", clearing empties.
    grid.kind = 3;
    // Only the field kind has changed, without a new SetupColumns; opening the editor picks up the
    // new kind.
    grid.StartCellEdit();
    ASSERT_TRUE(grid.CheckEditor()->isVisibleTo(grid.viewport()));
    grid.CheckEditor()->setChecked(true);
    // ToggleCheck carries the present state of the box into the cell, which is why the test sets
    // the box first.
    grid.ToggleCheck();
    EXPECT_EQ(grid.TextMatrix(1, 1), QString(QChar(0x221A)));
    grid.CheckEditor()->setChecked(false);
    grid.ToggleCheck();
    EXPECT_EQ(grid.TextMatrix(1, 1), QString());

    // Alignment 9 opens right-aligned for numbers, left for text.
    grid.kind = 0;
    grid.align = 9;
    grid.SetupColumns();
    // The text is set after SetupColumns, which builds the rows again from data, and data is empty
    // here.
    grid.SetTextMatrix(1, 1, QStringLiteral("-12.5"));
    grid.SetSelection(1, 1, 1, 1);
    grid.StartCellEdit();
    EXPECT_TRUE(grid.EditEditor()->alignment() & Qt::AlignRight);
    grid.SetTextMatrix(1, 1, QStringLiteral("abc"));
    // The side is chosen each time the editor opens, so the new text needs a second StartCellEdit.
    grid.StartCellEdit();
    EXPECT_TRUE(grid.EditEditor()->alignment() & Qt::AlignLeft);
}

// A pick-only combo cannot show free text, so opening it looks for an item that begins with the
// cell's text. "北" fits items 1 and 2, and the first of them wins.
TEST(GridEditing, PickOnlyComboSelectsFirstMatch)
{
    KindGrid grid;
    grid.kind = 1;
    grid.SetComboStyleDropList(true);
    grid.SetupColumns();
    grid.ComboEditor()->addItems({"甲", "北京", "北方"});
    grid.SetTextMatrix(1, 1, QStringLiteral("北"));
    grid.SetSelection(1, 1, 1, 1);
    grid.StartCellEdit();
    EXPECT_EQ(grid.ComboEditor()->currentIndex(), 1);
    grid.SetTextMatrix(1, 1, QStringLiteral("南"));
    grid.StartCellEdit();
    EXPECT_EQ(grid.ComboEditor()->currentIndex(), 1) << "no match leaves the selection";
    grid.ComboEditor()->setCurrentIndex(2);
    // Choosing an item changes only the combo; this call writes the chosen text to the cell.
    grid.OnEditorComboChanged();
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("北方"));
}

// HandleEditorKey returns true when the editor uses the key itself, and false when the key should
// move on to another cell. F2 drops the selection and puts the caret at the start, from where the
// arrow keys walk through the text.
TEST(GridEditing, CaretKeys)
{
    TestEntryGrid grid;
    grid.SetupColumns();
    grid.SetTextMatrix(1, 1, QStringLiteral("abc"));
    grid.SetSelection(1, 1, 1, 1);
    grid.StartCellEdit();
    // Whole text selected: Right leaves the cell.
    EXPECT_FALSE(grid.HandleEditorKey(Qt::Key_Right, Qt::NoModifier));
    EXPECT_TRUE(grid.HandleEditorKey(Qt::Key_F2, Qt::NoModifier));
    EXPECT_EQ(grid.EditEditor()->cursorPosition(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(grid.HandleEditorKey(Qt::Key_Right, Qt::NoModifier));
    // Three steps have taken the caret from 0 to 3, the end of "abc", so a fourth has nowhere to
    // go.
    EXPECT_FALSE(grid.HandleEditorKey(Qt::Key_Right, Qt::NoModifier)) << "at the end Right leaves the cell";

    grid.SetTextMatrix(1, 1, QStringLiteral("abcd"));
    grid.StartCellEdit();
    grid.HandleEditorKey(Qt::Key_F2, Qt::NoModifier);
    grid.HandleEditorKey(Qt::Key_Right, Qt::NoModifier);
    // Shift arrives as a key press of its own before End, as from a keyboard. The caret stands at
    // 1 by then, so End selects "bcd" and leaves out the "a".
    grid.HandleEditorKey(Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(grid.HandleEditorKey(Qt::Key_End, Qt::ShiftModifier));
    EXPECT_EQ(grid.EditEditor()->selectedText(), QStringLiteral("bcd"));

    grid.SetTextMatrix(1, 1, QString());
    grid.StartCellEdit();
    // In an empty cell the caret is at both ends at once, so either arrow leaves.
    EXPECT_FALSE(grid.HandleEditorKey(Qt::Key_Left, Qt::NoModifier));
    EXPECT_FALSE(grid.HandleEditorKey(Qt::Key_Right, Qt::NoModifier));
}

// Tab at the last column goes on to the first cell of the next row that takes input, whose
// text is selected so that typing replaces it; after the last row that takes input (the totals
// row takes none) the focus goes on to the next control.
TEST(GridEditing, TabAtTheLastColumnGoesOnToTheNextRow)
{
    QWidget window;
    auto* grid = new TestEntryGrid(true, &window);
    grid->data = {{QStringLiteral("101"), QStringLiteral("甲"), QStringLiteral("1200")},
                  {QStringLiteral("102"), QStringLiteral("乙"), QStringLiteral("800")}};
    // Created after the grid, so it follows the grid in Qt's tab order and is the next control to
    // take the focus.
    auto* after = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(grid);
    layout->addWidget(after);
    window.show();
    grid->SetupColumns();
    grid->SetSelection(3, 1, 3, 1);
    grid->StartCellEdit();

    ASSERT_TRUE(grid->PreTranslateKey(Qt::Key_Tab, Qt::NoModifier));
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->EditEditor()->selectedText(), QStringLiteral("102"));

    // The totals row is last and the blank entry row is just above it: with two data rows there
    // are 5 rows, so this is row 3.
    const int blank = grid->Rows() - 2;
    grid->SetSelection(3, blank, 3, blank);
    grid->StartCellEdit();
    grid->PreTranslateKey(Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(grid->Row(), blank);
    // The window's own focus widget is asked for because it is kept even while the window is not
    // the active one.
    EXPECT_EQ(window.focusWidget(), after);
}

// ---- commands ----

QStringList Column(CMSFlexGrid& grid, int col)
{
    QStringList out;
    // Starts below the captions but runs to the very end, so expected lists also hold the blank
    // entry row and the totals row where the grid has them.
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r)
        out << grid.TextMatrix(r, col);
    return out;
}

TEST(GridCommands, CopyGivesTabbedLines)
{
    TestEntryGrid grid;
    grid.data = {{"a", "b", "1"}, {"c", "d", "2"}};
    grid.SetupColumns();
    // Each row ends with a line break, the last one included, and there is no tab after the last
    // field.
    EXPECT_EQ(grid.GetBlockText(1, 1, 3, 2), QStringLiteral("a\tb\t1\nc\td\t2\n"));
    grid.SetSelection(1, 1, 3, 2);
    grid.OnEditCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a\tb\t1\nc\td\t2\n"));
}

// Each clipboard line has a field for all three data columns, so the lines go in as new rows above
// the current one instead of overwriting it. "old" and the blank entry row move down and the row
// numbers are renewed.
TEST(GridCommands, PastingWholeRowsInsertsAbove)
{
    TestEntryGrid grid;
    grid.data = {{"old", "x", "1"}};
    grid.SetupColumns();
    QGuiApplication::clipboard()->setText(QStringLiteral("p1\tn1\t10\r\np2\tn2\t20\r\np3\tn3\t30\r\n"));
    grid.SetSelection(1, 1, 1, 1);
    grid.OnEditPaste();
    EXPECT_EQ(Column(grid, 1), (QStringList{"p1", "p2", "p3", "old", ""}));
    EXPECT_EQ(Column(grid, 0), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(grid.TextMatrix(3, 3), QStringLiteral("30")) << "no carriage return kept";
}

// A single column overwrites cells downwards from the current one. Rows 1 and 2 take "1" and "2",
// the other three lines are dropped at the totals row, and the total becomes 3.00.
TEST(GridCommands, PastingFiveRowsTwoAboveTotalsFillsTwo)
{
    TestEntryGrid grid(true);
    grid.data = {{"a", "x", "1"}};
    grid.SetupColumns(); // caption, a, blank, totals
    QGuiApplication::clipboard()->setText(QStringLiteral("1\n2\n3\n4\n5\n"));
    grid.SetSelection(3, 1, 3, 1);
    grid.OnEditPaste();
    EXPECT_EQ(Column(grid, 3), (QStringList{"1", "2", "3.00"}));
}

// The same command depends on the kind of grid. An entry grid loses the selected rows but keeps a
// blank one to type into; a display grid keeps its rows and only the cells in the block are
// emptied.
TEST(GridCommands, DeleteRemovesRowsOrClearsCells)
{
    TestEntryGrid entry;
    entry.data = {{"a"}, {"b"}, {"c"}};
    entry.SetupColumns();
    entry.SetSelection(1, 1, 3, 4); // rows a..c and the blank entry row
    entry.OnDeleteRow();
    EXPECT_EQ(Column(entry, 1), (QStringList{""})) << "the blank entry row stays";

    TestEntryGrid display;
    display.entry = false;
    display.data = {{"a"}, {"b"}, {"c"}};
    display.SetupColumns();
    display.SetSelection(1, 1, 3, 2);
    display.OnDeleteRow();
    EXPECT_EQ(Column(display, 1), (QStringList{"", "", "c"}));
}

// MoveRows takes true for down and false for up, and returns 0 when nothing moved. The row numbers
// belong to the positions, so they stay 1, 2, 3 while the contents change places.
TEST(GridCommands, MoveAndFill)
{
    TestEntryGrid grid(true);
    grid.data = {{"a"}, {"b"}, {"c"}};
    grid.SetupColumns();
    grid.SetSelection(1, 1, 3, 1);
    EXPECT_EQ(grid.MoveRows(false), 0) << "the top row does not move up";
    EXPECT_EQ(grid.MoveRows(true), 1);
    EXPECT_EQ(Column(grid, 1), (QStringList{"b", "a", "c", "", ""}));
    EXPECT_EQ(Column(grid, 0).mid(0, 3), (QStringList{"1", "2", "3"}));

    grid.SetSelection(2, 2, 2, 2);
    grid.SetTextMatrix(2, 2, QStringLiteral("同"));
    // The fill starts from row 2 yet also reaches row 1 above it. It covers the three data rows
    // and leaves the blank entry row and the totals row alone.
    grid.OnFillColumn();
    EXPECT_EQ(Column(grid, 2), (QStringList{"同", "同", "同", "", ""}));
}

// Cells are joined with a plus sign, zeros are left out, and a negative number brings its own
// sign: 12.5, 3, 0 and -2 give "12.5+3-2", which is 13.5.
TEST(GridCommands, CalculatorExpressionOfBlock)
{
    TestEntryGrid grid;
    grid.data = {{"", "", "12.5"}, {"", "", "3"}, {"", "", "0"}, {"", "", "-2"}};
    grid.SetupColumns();
    grid.SetSelection(3, 1, 3, 4);
    EXPECT_EQ(grid.BuildCalculatorExpression(), QStringLiteral("12.5+3-2"));
    double value = 0;
    ASSERT_TRUE(EvaluateArithmetic(grid.BuildCalculatorExpression(), value));
    EXPECT_DOUBLE_EQ(value, 13.5);
    // A division by zero and an unfinished expression are both reported through the return value.
    EXPECT_FALSE(EvaluateArithmetic(QStringLiteral("1/0"), value));
    EXPECT_FALSE(EvaluateArithmetic(QStringLiteral("1+"), value));

    // A block gives nothing back.
    grid.OnCalculator();
    EXPECT_EQ(grid.TextMatrix(1, 3), QStringLiteral("12.5"));

    // One editable cell starts the calculator on its value and takes the result back.
    QString started;
    QoCalculatorHooks hooks;
    // Plays the calculator: it notes the start value and gives a result only when the cell may be
    // written.
    hooks.calculator = [&](QWidget*, bool writable, const QString& start, QString* result) {
        started = start;
        *result = writable ? QStringLiteral("15.456") : QString();
        return true;
    };
    const QoCalculatorHooks old = SetQoCalculatorHooks(hooks);
    grid.SetSelection(3, 2, 3, 2);
    grid.OnCalculator();
    // The hook refers to local variables of this test, so the old hooks go back as soon as the
    // call is done.
    SetQoCalculatorHooks(old);
    EXPECT_EQ(started, QStringLiteral("3"));
    // 15.456 is rounded to the two decimals of the amount column.
    EXPECT_EQ(grid.TextMatrix(2, 3), QStringLiteral("15.46"));
}

// The selection starts on a single cell of row 1. Opening the menu over column 0 of row 2 moves it
// and widens it to the whole row, so the menu is built for a block and not for a cell.
TEST(GridCommands, ContextMenuOnRowNumberSelectsRow)
{
    TestEntryGrid grid;
    grid.data = {{"a"}, {"b"}};
    grid.SetupColumns();
    grid.SetSelection(2, 1, 2, 1);
    grid.ShowContextMenuAt(QPoint(-1, -1), 0, 2);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_TRUE(grid.IsWholeRowsSelected());
    // The menu is not shown, so the test owns it and deletes it.
    std::unique_ptr<QMenu> menu(grid.BuildContextMenu());
    QStringList texts;
    // Only the part before the tab is compared, which leaves out any shortcut text after it.
    for (QAction* a : menu->actions())
        texts << a->text().section(QLatin1Char('\t'), 0, 0);
    EXPECT_TRUE(texts.contains(QStringLiteral("删除(&R)")));
    EXPECT_FALSE(texts.contains(QStringLiteral("在当前行处加一空行"))) << "disabled with a block selected";
    EXPECT_FALSE(texts.contains(QStringLiteral("打印 ..."))) << "no title without a data file";
}

} // namespace

#include "GridModelTest.moc"

namespace {

// Remembered widths and the print title are keyed by the dialog's template id or the form
// view's id that the grid sits in.
TEST(GridSetup, HostDialogOrFormViewKeysWidthsAndTitle)
{
    CQoGridHost host;
    host.isDatabaseOpen = [] { return true; };
    const CQoGridHost old = SetGridHost(host);
    CQoDlg dlg(872);
    dlg.setWindowTitle(QStringLiteral("导入"));
    CVrlFormView view(318);
    view.setWindowTitle(QStringLiteral("凭证"));
    struct Case {
        QWidget* host;
        QString prefix;
        int id;
        QString title;
    };
    // The expected ids are 20000 plus the id of the host: 872 gives 20872 and 318 gives 20318.
    for (const Case& c : {Case{&dlg, QStringLiteral("Dlg872_"), 20872, QStringLiteral("导入")},
                          Case{&view, QStringLiteral("FormView318_"), 20318, QStringLiteral("凭证")}}) {
        // The grid is a child of the host but lives on the stack. It is destroyed at the end of
        // each pass, before its parent, and so is not deleted a second time.
        TestEntryGrid grid(false, c.host);
        grid.SetKeepWidths(false);
        grid.SetupColumns();
        EXPECT_TRUE(grid.ColumnWidthValueName().startsWith(c.prefix)) << grid.ColumnWidthValueName().toStdString();
        int id = 0;
        QString title;
        ASSERT_TRUE(grid.GetTitle(id, title));
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(title, c.title);
    }
    SetGridHost(old);
}

} // namespace
