/*
 * Sends mouse, key and input-method events to a report view over a report held in memory and
 * checks the document state, the geometry and the drawn pixels. A fixture owns the state and the
 * view that points to it; the table is filled before the view is redrawn and shown. Points for
 * clicks come from the view's own geometry methods, so they follow zoom and scrolling. Most checks
 * read the edit state, cell texts and undo steps, which the view changes in answer to the events.
 * Rights and the read-only flag are switched directly in the state between events.
 */
#include "reports/document/CQobbView.h"

#include "controls/app/CommandIds.h"
#include "controls/dialogs/ClipboardText.h"
#include "reports/model/RichCellText.h"

#include <QCoreApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Ends a part of a cell's text. What stands before the first one is the master text, part 0; the
// sub-table value is part 3.
const QChar kPart = kBbPartSeparator;

// A document state whose rights the test decides.
class CRightsState : public CQobbDocState {
public:
    // Nothing is denied at first. Right 3 covers editing in the normal mode; in sub-table mode the
    // view must not depend on it.
    int CheckRight(int right) const override { return !denied.contains(right); }
    QSet<int> denied;
};

// Cells of 200 × 60 tenths of a millimetre (75 × 22 pixels at zoom 100), every cell "r,c".
void makeReport(CQobbDocState& s, int cols, int rows)
{
    CQobb& t = s.Table();
    t.nColNum = cols;
    t.nRowNum = rows;
    // The texts are appended below, so those of an earlier table have to go first.
    t.cellTexts.clear();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            t.cellTexts << QStringLiteral("%1,%2").arg(r).arg(c) + kPart + kPart;
    t.colWidths = QList<quint32>(cols, 200);
    t.rowHeights = QList<quint32>(rows, 60);
    // One entry for each grid point, which is one row and one column more than there are cells.
    t.lineStyles = QList<QoBbPair>((rows + 1) * (cols + 1), QoBbPair{1, 1});
    t.lineColors = QList<QoBbColorPair>((rows + 1) * (cols + 1), QoBbColorPair{0xC0C0C0, 0xC0C0C0});
    t.bkColors = QList<quint32>(rows * cols, 0xFFFFFF);
    t.aligns = QList<QoBbPair>(rows * cols);
    t.blockStarts = QList<QoBbPair>(rows * cols);
    t.blockEnds = QList<QoBbPair>(rows * cols);
    t.numFormats = QList<QoBbPair>(rows * cols, QoBbPair{-1, -1});
}

// The state is declared before the view because the view is built on its address and has to be
// destroyed first.
struct ViewFixture {
    // 40 rows of 22 pixels are 880 pixels in a window 400 high, so the default report has to
    // scroll vertically, while its six columns fit the width.
    explicit ViewFixture(int cols = 6, int rows = 40) : view(&state)
    {
        makeReport(state, cols, rows);
        view.resize(600, 400);
        // The view was constructed while the table was still empty, so it has to take in the new
        // table and size here.
        view.RedrawAll(true);
        view.show();
        view.setFocus();
    }
    // In viewport coordinates, which is why the tests send their mouse events to the viewport and
    // not to the view.
    QPoint cellCentre(int col, int row) const { return view.CellRect(col, row).center(); }
    QString master(int col, int row) const { return state.GetCellPartText(col, row, 0); }
    CRightsState state;
    CQobbView view;
};

} // namespace

TEST(CQobbViewTest, GeometryFollowsTheZoomAndSkipsHiddenRows)
{
    ViewFixture f;
    EXPECT_EQ(f.view.ColPixels(0), 75);
    EXPECT_EQ(f.view.RowPixels(0), 22);
    EXPECT_EQ(f.view.HeaderWidth(), 30);
    EXPECT_EQ(f.view.HeaderHeight(), 20);
    // The zoom is set in the table with no redraw, so the sizes must be worked out when asked for:
    // 30 × 20 becomes 15 × 10 and a row of 22 pixels becomes 11.
    f.state.Table().nScrFact = 50;
    EXPECT_EQ(f.view.HeaderWidth(), 15);
    EXPECT_EQ(f.view.HeaderHeight(), 10);
    EXPECT_EQ(f.view.HeaderFontHeight(), 6);
    EXPECT_EQ(f.view.RowPixels(0), 11);
    f.state.Table().nScrFact = 100;

    // A row of height 0 takes no pixels, no click reaches it and Down steps over it.
    f.state.Table().rowHeights[2] = 0;
    EXPECT_EQ(f.view.RowTop(3), f.view.RowTop(2));
    // Rows 2 and 3 start at the same pixel now; the hit must go to the visible one.
    const QoBbHit hit = f.view.HitTestCell(f.cellCentre(1, 3));
    EXPECT_EQ(hit.row, 3);
    f.view.SetCurrentCell(0, 1);
    // From row 1 a plain step would land on the hidden row 2, so the cell has to go on to row 3.
    QTest::keyClick(&f.view, Qt::Key_Down);
    EXPECT_EQ(f.state.Table().edit.curRow, 3);
}

TEST(CQobbViewTest, TheLastRowScrollsToTheTopAndPagesMoveAtLeastOneRow)
{
    ViewFixture f;
    // The scroll bar counts rows, and its end is the last row's index, not the last full page.
    // That lets row 39 stand directly below the header.
    EXPECT_EQ(f.view.verticalScrollBar()->maximum(), 39);
    f.view.verticalScrollBar()->setValue(39);
    EXPECT_EQ(f.view.FirstRow(), 39);
    EXPECT_EQ(f.view.RowTop(39), f.view.HeaderHeight());
    f.view.PageDown();
    EXPECT_EQ(f.view.FirstRow(), 39) << "from the last row a page down does nothing";

    f.view.ScrollTo(0, 0);
    f.view.PageDown();
    // The view started at row 0, so the new first row is also the number of rows the page moved.
    const int page = f.view.FirstRow();
    EXPECT_GT(page, 1);
    // The row just above the new first one must have begun inside the old data area; otherwise the
    // page would have jumped over rows nobody had seen.
    EXPECT_LE(f.view.RowTop(page - 1), f.view.DataArea().bottom() + 1) << "the rows before it were in sight";
    f.view.PageUp();
    EXPECT_EQ(f.view.FirstRow(), 0);

    // A report without cells ignores scrolling.
    CRightsState empty;
    // With no rows or columns there is no valid first cell, so scrolling must stay at 0 and not
    // run into empty lists.
    CQobbView blank(&empty);
    blank.resize(300, 200);
    blank.ScrollTo(3, 3);
    EXPECT_EQ(blank.FirstRow(), 0);
}

TEST(CQobbViewTest, TypingAndInputMethodCommitsTakeOnePathWithItsChecks)
{
    ViewFixture f;
    // Empties the master text, so that what is typed is all the cell holds.
    f.state.SetCellText(1, 1, QString(kPart) + kPart);
    f.view.SetCurrentCell(1, 1);
    QTest::keyClicks(&f.view, QStringLiteral("abc"));
    EXPECT_EQ(f.master(1, 1), "abc");
    QTest::keyClick(&f.view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.master(1, 1), QString()) << "three typed characters are one step";

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("中文"));
    QCoreApplication::sendEvent(&f.view, &commit);
    EXPECT_EQ(f.master(1, 1), QStringLiteral("中文"));

    // A click between two typings makes two steps.
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.cellCentre(1, 1));
    // Puts the caret behind the two committed characters, wherever the click had left it.
    f.state.Table().edit.caret = 2;
    QTest::keyClicks(&f.view, QStringLiteral("x"));
    // The commit and the x make the two steps; the undone "abc" no longer counts.
    EXPECT_EQ(f.state.undoSteps.size(), 2);

    const QString before = f.state.CellText(1, 1);
    f.state.readOnly = true;
    QCoreApplication::sendEvent(&f.view, &commit);
    QTest::keyClicks(&f.view, QStringLiteral("q"));
    // Lifted again, so that in the next attempt the missing right alone has to keep the text out.
    f.state.readOnly = false;
    f.state.denied << 3;
    QCoreApplication::sendEvent(&f.view, &commit);
    EXPECT_EQ(f.state.CellText(1, 1), before) << "read-only or without the right nothing enters";

    // In sub-table mode the sub-table right counts.
    f.state.editMode = 3;
    // Two separators make three parts, so the commit also has to create part 3. Right 3 is still
    // denied here, which shows that the normal mode's right is not asked for.
    f.state.SetCellText(4, 4, QString(kPart) + kPart);
    f.view.SetCurrentCell(4, 4);
    QCoreApplication::sendEvent(&f.view, &commit);
    EXPECT_EQ(f.state.GetCellPartText(4, 4, 3), QStringLiteral("中文"));
}

TEST(CQobbViewTest, TheCaretKnowsTheFontInEffectThere)
{
    ViewFixture f;
    // The code with G turns bold on and the one with H turns it off. Both stand inside the text
    // but are not visible characters.
    const QString bold = QString(kRichEsc) + QChar(u'G');
    const QString plain = QString(kRichEsc) + QChar(u'H');
    f.state.SetCellText(2, 2, "ab" + bold + "cd" + plain + "ef" + kPart + kPart);
    f.view.SetCurrentCell(2, 2);
    f.state.Table().edit.caret = 0;
    QTest::keyClick(&f.view, Qt::Key_Home);
    EXPECT_EQ(f.state.caretFont.weight, 400);
    // Three steps pass a, b and c; the font code between b and c must not cost a step of its own.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&f.view, Qt::Key_Right);
    EXPECT_EQ(f.state.caretFont.weight, 700) << "after the bold c";
    // The report is editable, so End moves the caret within the text, past the code that ends the
    // bold run.
    QTest::keyClick(&f.view, Qt::Key_End);
    EXPECT_EQ(f.state.caretFont.weight, 400);
}

TEST(CQobbViewTest, TheFirstKeyAfterABlockOnlyEndsIt)
{
    ViewFixture f;
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.cellCentre(0, 0));
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, Qt::ShiftModifier, f.cellCentre(2, 2));
    EXPECT_EQ(f.state.Table().edit.selMode, 2);
    EXPECT_TRUE(f.state.IsInSelection(1, 1));
    // The key is used up by ending the block, so the z must not show up in A1.
    QTest::keyClicks(&f.view, QStringLiteral("z"));
    EXPECT_EQ(f.state.Table().edit.selMode, 0);
    EXPECT_EQ(f.master(0, 0), "0,0");
}

TEST(CQobbViewTest, ADragBelowTheWindowGrowsTheBlockOneRowPerTick)
{
    ViewFixture f;
    // The timer starts with the press, so the block can keep growing while the pointer rests
    // outside the window.
    QTest::mousePress(f.view.viewport(), Qt::LeftButton, {}, f.cellCentre(1, 12));
    EXPECT_TRUE(f.view.DragTimer().isActive());
    EXPECT_EQ(f.view.DragTimer().interval(), 100);
    QTest::mouseMove(f.view.viewport(), f.cellCentre(2, 15));
    EXPECT_EQ(f.state.Table().edit.cornerRow, 15);
    QTest::mouseMove(f.view.viewport(), QPoint(f.cellCentre(2, 15).x(), f.view.viewport()->height() + 30));
    // Read after the move, since that event may have changed the corner already; from here on each
    // tick has to add exactly one row.
    const int afterMove = f.state.Table().edit.cornerRow;
    for (int tick = 1; tick <= 3; ++tick) {
        // Called directly, so the test need not wait for the 100 ms timer.
        f.view.DragTick();
        EXPECT_EQ(f.state.Table().edit.cornerRow, afterMove + tick);
    }
    EXPECT_GT(f.view.FirstRow(), 0) << "the view scrolls with the block";
    QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, {}, QPoint(10, f.view.viewport()->height() + 30));
    EXPECT_FALSE(f.view.DragTimer().isActive());
    EXPECT_EQ(f.state.Table().edit.selMode, 2);
}

TEST(CQobbViewTest, DraggingARowBoundaryAboveItsTopEmptiesItAndShrinksTheRowAbove)
{
    ViewFixture f;
    // A copy, kept to compare with after the drag and after the undo.
    const QList<quint32> heights = f.state.Table().rowHeights;
    const int hw = f.view.HeaderWidth();
    // The lower edge of row 3: 20 for the header plus 4 × 22 gives 108. Pressing there in the row
    // header takes hold of the boundary.
    const int bottom = f.view.RowTop(3) + f.view.RowPixels(3);
    // A drag that ends where it began changes nothing.
    QTest::mousePress(f.view.viewport(), Qt::LeftButton, {}, QPoint(hw / 2, bottom));
    QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, {}, QPoint(hw / 2, bottom));
    EXPECT_EQ(f.state.Table().rowHeights, heights);
    EXPECT_TRUE(f.state.undoSteps.isEmpty());

    // 20 + 2 × 22 + 11 = 75, which is 11 pixels above the top of row 3 at 86. Row 3 is used up
    // entirely, and row 2 keeps the 11 pixels above the pointer.
    const int target = f.view.RowTop(2) + 11;
    QTest::mousePress(f.view.viewport(), Qt::LeftButton, {}, QPoint(hw / 2, bottom));
    QTest::mouseMove(f.view.viewport(), QPoint(hw / 2, target));
    QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, {}, QPoint(hw / 2, target));
    EXPECT_EQ(f.state.Table().rowHeights.at(3), 0u);
    // Heights are stored in tenths of a millimetre, so the pixels are divided by the screen scale
    // and cut to a whole number.
    EXPECT_EQ(f.state.Table().rowHeights.at(2), quint32(11 / CQobbView::kScreenScale));
    // Both rows change in one step, so one undo must restore both heights.
    ASSERT_EQ(f.state.undoSteps.size(), 1);
    EXPECT_EQ(f.state.undoSteps.first().kind, 3);
    f.view.UndoRedo(true);
    EXPECT_EQ(f.state.Table().rowHeights, heights);
}

TEST(CQobbViewTest, ABlockCopiesAsTabLinesAndPastesBackWithItsFonts)
{
    ViewFixture f;
    const QString bold = QString(kRichEsc) + QChar(u'G');
    f.state.SetCellText(0, 0, bold + "粗" + kPart + kPart);
    QoBbEditState& e = f.state.Table().edit;
    EXPECT_FALSE(f.view.IsCmdAvailable(QoCmd::Copy)) << "the current cell alone is not a selection";
    // The anchor stays at A1, so the corner at C2 makes a block of three columns and two rows.
    e.selMode = 2;
    e.cornerCol = 2;
    e.cornerRow = 1;
    ASSERT_TRUE(f.view.IsCmdAvailable(QoCmd::Copy));
    QTest::keyClick(&f.view, Qt::Key_C, Qt::ControlModifier);
    QString clip;
    ASSERT_TRUE(GetClipboardText(clip));
    // Tabs part the cells, and each row ends with a line break, the last one included. The font
    // code of A1 is left out of the plain text.
    EXPECT_EQ(clip, QStringLiteral("粗\t0,1\t0,2\r\n1,0\t1,1\t1,2\r\n"));

    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.cellCentre(3, 5));
    QTest::keyClick(&f.view, Qt::Key_V, Qt::ControlModifier);
    // The clipboard's plain text has no fonts, so a paste of the view's own copy must get the bold
    // code from somewhere else than that text.
    EXPECT_EQ(f.master(3, 5), bold + "粗");
    // The block starts at D6, so its last cell, C2, lands two columns right and one row down, in
    // F7.
    EXPECT_EQ(f.master(5, 6), "1,2");
    QTest::keyClick(&f.view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.master(3, 5), "5,3");

    // Text copied elsewhere arrives plain.
    CopyTextToClipboard(QString::fromLatin1(kQoTextFormat), QStringLiteral("粗\t外\r\n"));
    f.view.RunCommand(QoCmd::Paste);
    EXPECT_EQ(f.master(3, 5), QStringLiteral("粗"));

    f.state.readOnly = true;
    EXPECT_FALSE(f.view.IsCmdAvailable(QoCmd::Paste));
    EXPECT_FALSE(f.view.IsCmdAvailable(QoCmd::Undo)) << "read-only: no undo even with steps";
    // The command is run although it is reported as unavailable: it has to refuse by itself and
    // not rely on a disabled button.
    f.view.RunCommand(QoCmd::Paste);
    EXPECT_EQ(f.master(3, 5), QStringLiteral("粗"));
}

// Leaves a picture of a formatted report beside the test program for a person to look at.
TEST(CQobbViewTest, APictureOfAFormattedReportIsKept)
{
    // Twelve rows fit into the window, so the cells checked below are in sight without scrolling.
    ViewFixture f(6, 12);
    CQobb& t = f.state.Table();
    const QString bold = QString(kRichEsc) + QChar(u'G');
    const QString red = QString(kRichEsc) + "Q255" + kRichFs;
    f.state.SetCellText(0, 0, bold + "资产负债表" + kPart + kPart);
    t.aligns[0] = {6, 0};
    // Each of the cells A1 to D1 stores the first and last cell of the merged block, so all four
    // have to be written alike.
    for (int c = 0; c <= 3; ++c) {
        t.blockStarts[c] = {0, 0};
        t.blockEnds[c] = {3, 0};
        t.aligns[c] = {6, 0};
    }
    f.state.SetCellText(0, 2, "项目" + red + "红字" + kPart + kPart);
    f.state.SetCellText(1, 2, "1234.5" + QString(kPart) + kPart);
    t.numFormats[t.CellIndex(1, 2)] = {2, 2};
    t.aligns[t.CellIndex(1, 2)] = {1, 0};
    f.state.SetCellText(2, 3, "分 散 对 齐" + QString(kPart) + kPart);
    t.aligns[t.CellIndex(2, 3)] = {3, 0};
    // A block merged down three rows: its lines stack from the top.
    for (int r = 4; r <= 6; ++r) {
        t.aligns[t.CellIndex(0, r)] = {0, 4};
        t.blockStarts[t.CellIndex(0, r)] = {0, 4};
        t.blockEnds[t.CellIndex(0, r)] = {0, 6};
    }
    // Colours hold red in the lowest byte, so 0x00FFFF is red plus green, which is yellow; the
    // pixel check below confirms it.
    t.bkColors[t.CellIndex(4, 4)] = 0x00FFFF;
    // Line styles and colours are looked up by grid point, hence PointIndex and not CellIndex.
    t.lineStyles[t.PointIndex(4, 4)] = {2, 2};
    t.lineColors[t.PointIndex(4, 4)] = {0xFF0000, 0xFF0000};
    t.edit.curCol = 1;
    t.edit.curRow = 2;
    t.edit.caret = 4;
    // A block C8:D10 selected, with the ctrl-clicked cell F9 kept beside it.
    t.edit.selMode = 2;
    t.edit.anchorCol = 2;
    t.edit.anchorRow = 7;
    t.edit.cornerCol = 3;
    t.edit.cornerRow = 9;
    t.edit.moreBlocks << QoBbRect{5, 8, 5, 8};
    // The picture is of the whole view, so points from CellRect have to be moved by the viewport's
    // position before they are looked up in it.
    const QImage picture = f.view.grab().toImage();
    // The fixed name means that a new run replaces the earlier picture.
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/report_view.png");
    ASSERT_TRUE(picture.save(file));
    // The yellow background of cell E5 is drawn where the cell lies.
    const QPoint inside = f.view.CellRect(4, 4).center() + f.view.viewport()->pos();
    EXPECT_EQ(picture.pixelColor(inside), QColor(255, 255, 0));
    // A selected cell shows its text in the colour that stands out against its background.
    const QRect selected = f.view.CellRect(2, 7).adjusted(3, 3, -3, -3).translated(f.view.viewport()->pos());
    // The area was drawn in by 3 pixels to keep the grid lines out; its corner is then taken as
    // the plain background.
    const QColor back = picture.pixelColor(selected.topLeft());
    // Counts pixels whose grey differs by more than 100 from the background. A few are enough to
    // show that the selected text can be read.
    int standingOut = 0;
    for (int y = selected.top(); y <= selected.bottom(); ++y)
        for (int x = selected.left(); x <= selected.right(); ++x)
            standingOut += qAbs(qGray(picture.pixel(x, y)) - back.lightness()) > 100;
    EXPECT_GT(standingOut, 5);
}

// The lines of a block merged down several rows stack from its top: lines taller than the
// block stay inside it and the clip cuts what overflows, instead of landing above the block.
TEST(CQobbViewTest, LinesOfATallMergedBlockStartInsideIt)
{
    ViewFixture f(3, 6);
    CQobb& t = f.state.Table();
    // Without grid lines the dark pixels counted below can come from the text alone.
    t.lineStyles.fill(QoBbPair{0, 0});
    const QString big = QString(kRichEsc) + "P60" + kRichFs;
    for (int r = 1; r <= 3; ++r) {
        const int k = t.CellIndex(0, r);
        // 40 tenths of a millimetre are 15 pixels, so the merged block is about 45 pixels high,
        // too low for the large lines.
        t.rowHeights[r] = 40;
        t.aligns[k] = {0, 4};
        t.blockStarts[k] = {0, 1};
        t.blockEnds[k] = {0, 3};
        f.state.SetCellText(0, r, big + "WWW" + kPart + kPart);
    }
    // Moves the current cell to C6, so that its marking does not add dark pixels to the block.
    t.edit.curCol = 2;
    t.edit.curRow = 5;
    // The viewport itself is grabbed here, so CellRect matches the picture without an offset.
    const QImage picture = f.view.viewport()->grab().toImage();
    const QRect block = f.view.CellRect(0, 1).united(f.view.CellRect(0, 3));
    int dark = 0;
    for (int y = block.top(); y <= block.bottom(); ++y)
        for (int x = block.left(); x <= block.right(); ++x)
            dark += qGray(picture.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);

    // In a height of 60, two lines of 10 leave 40 spare, 10 above and 10 below each: the first top
    // is 10, the next 10 + 10 + 10 + 10 = 40. An empty line gets no share, so it sits at 30 and
    // the line after it still starts at 40. Two lines of 30 in a height of 20 leave nothing to
    // share, so they stack from 0 and 30.
    const struct {
        const char* why;
        int height;
        QList<int> lines;
        QList<int> tops;
    } cases[] = {
        {"spare room shared out around each line", 60, {10, 10}, {10, 40}},
        {"an empty line takes no room", 60, {10, 0, 10}, {10, 30, 40}},
        {"lines taller than the block start at its top", 20, {30, 30}, {0, 30}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CQobbView::StackBlockLines(0, c.height, c.lines), c.tops) << c.why;
}

TEST(CQobbViewTest, TheContextMenuFollowsTheLockAndTheSelection)
{
    ViewFixture f;
    // Makes an undo step, without which the Undo item would be disabled for another reason than
    // the lock.
    QTest::keyClicks(&f.view, QStringLiteral("a"));
    // The items get their state when the menu is built, so a new menu is made at each call. An id
    // the menu does not contain reads as false in the map.
    const auto enabled = [&f] {
        std::unique_ptr<QMenu> menu(f.view.BuildContextMenu());
        QMap<int, bool> states;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                states[action->data().toInt()] = action->isEnabled();
        }
        return states;
    };
    QMap<int, bool> states = enabled();
    EXPECT_TRUE(states[QoCmd::Undo]);
    EXPECT_FALSE(states[QoCmd::Copy]) << "no selection";
    EXPECT_TRUE(states[QoBbCmd::FunctionWizard]);
    EXPECT_TRUE(states[QoBbCmd::EditFormula]);

    // With a block selected and the report locked, Copy must be the one edit item left on, since
    // it changes nothing.
    f.state.Table().edit.selMode = 2;
    f.state.readOnly = true;
    states = enabled();
    EXPECT_FALSE(states[QoCmd::Undo]) << "a read-only report is locked";
    EXPECT_FALSE(states[QoCmd::Cut]);
    EXPECT_TRUE(states[QoCmd::Copy]);
    EXPECT_FALSE(states[QoBbCmd::FunctionWizard]);
}

// Undo and redo change the report as an edit does: without the edit mode's right the toolbar
// button, Ctrl+Z and Ctrl+Y are off like the context menu's items, and the steps stay.
TEST(CQobbViewTest, UndoAndRedoNeedTheEditModesRight)
{
    ViewFixture f;
    QTest::keyClicks(&f.view, QStringLiteral("a"));
    ASSERT_EQ(f.master(0, 0), QStringLiteral("a0,0"));
    f.state.denied = {3};
    std::unique_ptr<QMenu> menu(f.view.BuildContextMenu());
    for (QAction* action : menu->actions())
        if (action->data().toInt() == QoCmd::Undo) {
            EXPECT_FALSE(action->isEnabled());
        }
    EXPECT_FALSE(f.view.IsCmdAvailable(QoCmd::Undo));
    // Goes through the key handling, and the next line through the method itself; both must
    // respect the missing right.
    QTest::keyClick(&f.view, Qt::Key_Z, Qt::ControlModifier);
    f.view.UndoRedo(true);
    EXPECT_EQ(f.master(0, 0), QStringLiteral("a0,0")) << "no undo without the right";
    // A refused undo must not use up its step, or granting the right again would find nothing to
    // undo.
    EXPECT_EQ(f.state.undoSteps.size(), 1);

    f.state.denied.clear();
    QTest::keyClick(&f.view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.master(0, 0), QStringLiteral("0,0"));
    f.state.denied = {3};
    EXPECT_FALSE(f.view.IsCmdAvailable(QoCmd::Redo));
    // The refused redo must also keep its step, so that Redo is available again at the end.
    QTest::keyClick(&f.view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f.master(0, 0), QStringLiteral("0,0")) << "no redo without the right";
    f.state.denied.clear();
    EXPECT_TRUE(f.view.IsCmdAvailable(QoCmd::Redo));
}

TEST(CQobbViewTest, KeysMoveTheCellAndGrowTheBlock)
{
    struct Key {
        int key;
        Qt::KeyboardModifiers mods;
    };
    // All cases start at B2. The numbers are the current cell, the corner and the selection mode
    // afterwards: two Downs with Shift keep the cell at 1,1 and move the corner to row 3, while
    // plain moves take the corner along. Arrows and End are tried read-only, because in an
    // editable report Right and End move the caret within the text.
    const struct {
        const char* why;
        bool readOnly;
        QList<Key> keys;
        int curCol, curRow, cornerCol, cornerRow, selMode;
    } cases[] = {
        {"arrows and Enter move the cell", true, {{Qt::Key_Right, {}}, {Qt::Key_Return, {}}}, 2, 2, 2, 2, 0},
        {"Shift extends the block from its end", false,
         {{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Down, Qt::ShiftModifier}}, 1, 1, 1, 3, 2},
        {"Esc ends the block", false, {{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Escape, {}}}, 1, 1, 1, 1, 0},
        {"Home and End move a column in a read-only report", true, {{Qt::Key_End, {}}, {Qt::Key_End, {}}}, 3, 1, 3, 1, 0},
        {"Ctrl+End reaches the last row and column", false, {{Qt::Key_End, Qt::ControlModifier}}, 5, 39, 5, 39, 0},
        {"Ctrl+Home the first", false, {{Qt::Key_Home, Qt::ControlModifier}}, 0, 0, 0, 0, 0},
        {"Tab goes right", false, {{Qt::Key_Tab, {}}}, 2, 1, 2, 1, 0},
    };
    for (const auto& c : cases) {
        // A new fixture for each case, so that no block, caret or scroll position carries over
        // from the one before.
        ViewFixture f;
        f.state.readOnly = c.readOnly;
        f.view.SetCurrentCell(1, 1);
        for (const Key& k : c.keys)
            QTest::keyClick(&f.view, Qt::Key(k.key), k.mods);
        const QoBbEditState& e = f.state.Table().edit;
        // Compared as lists, so that a failure prints all five numbers at once.
        EXPECT_EQ(QList<int>({e.curCol, e.curRow, e.cornerCol, e.cornerRow, e.selMode}),
                  QList<int>({c.curCol, c.curRow, c.cornerCol, c.cornerRow, c.selMode}))
            << c.why;
    }
}

TEST(CQobbViewTest, HitTestsTellHeadersBoundariesAndCells)
{
    ViewFixture f;
    // Hides column D, so the right edge of C is also the place where the hidden column lies.
    f.state.Table().colWidths[3] = 0;
    f.view.SetCurrentCell(1, 1);
    const int hw = f.view.HeaderWidth(), hh = f.view.HeaderHeight();
    const QRect b2 = f.view.CellRect(1, 2);
    const int rightOfB = f.view.ColLeft(2);
    const int rightOfC = f.view.ColLeft(3);
    // Code 1 is a header, 2 a boundary, 3 the boundary before a hidden column, 10 a cell and 11
    // the current cell; -1 marks a direction that does not apply. A boundary belongs to the column
    // or row before it, even one pixel past the edge: the point 181 is B's. Next to hidden D it
    // names D itself, column 3.
    const struct {
        const char* why;
        QPoint point;
        bool readOnly;
        int code, col, row;
    } cases[] = {
        {"the corner", QPoint(2, 2), false, 1, -1, -1},
        {"a column header", QPoint(f.view.ColLeft(2) + 10, hh / 2), false, 1, 2, -1},
        {"a row header", QPoint(hw / 2, f.view.RowTop(4) + 10), false, 1, -1, 4},
        {"a column boundary", QPoint(rightOfB + 1, hh / 2), false, 2, 1, -1},
        {"a row boundary", QPoint(hw / 2, f.view.RowTop(3) - 1), false, 2, -1, 2},
        {"the boundary before a hidden column", QPoint(rightOfC + 1, hh / 2), false, 3, 3, -1},
        {"read-only: a boundary is only a header", QPoint(rightOfB + 1, hh / 2), true, 1, 1, -1},
        {"a cell", b2.center(), false, 10, 1, 2},
        {"the current cell", f.view.CellRect(1, 1).center(), false, 11, 1, 1},
    };
    for (const auto& c : cases) {
        f.state.readOnly = c.readOnly;
        const QoBbHit hit = f.view.HitTest(c.point);
        EXPECT_EQ(QList<int>({hit.code, hit.col, hit.row}), QList<int>({c.code, c.col, c.row})) << c.why;
    }
    f.state.readOnly = false;
    // The hidden column takes no width, so the last column ends at 30 + 5 × 75 = 405, and the
    // point at 425 is still inside the window.
    const int pastTable = f.view.ColLeft(5) + f.view.ColPixels(5) + 20;
    EXPECT_EQ(f.view.HitTest(QPoint(pastTable, f.view.RowTop(2) + 5)).code, 0) << "nothing past the last column";
}
