/*
 * Follows an operator's work on a report: showing and writing cell parts, selecting, typing,
 * deleting, copying, pasting and entering a formula. A cell text is a row of parts joined by
 * separators, and editMode decides which part is read and written, with the first part, the
 * master, lending its leading codes to the others. Editing goes to the current cell or the
 * selection in the table's edit state and records undo steps there. Typing extends the open step
 * until it is sealed, so the order of calls decides how much one undo takes back.
 */
#include "reports/model/CQobbDocState.h"
#include "reports/model/RichCellText.h"

#include <gtest/gtest.h>

namespace {

const QChar kSep = kBbPartSeparator;

QString bold()
{
    return QString(kRichEsc) + QChar(u'G');
}

// A state over a table of the size with empty three-part cells.
void makeEditTable(CQobbDocState& s, int cols, int rows)
{
    // Only the counts, texts and number formats are filled. Two separators make three empty parts,
    // and (-1,-1) shows a value without formatting.
    CQobb& t = s.Table();
    t.nColNum = cols;
    t.nRowNum = rows;
    t.cellTexts = QStringList(cols * rows, QString(kSep) + kSep);
    t.numFormats = QList<QoBbPair>(cols * rows, QoBbPair{-1, -1});
}

// Mode 2 is a block selection. Blocks kept in moreBlocks are not cleared here.
void selectBlock(CQobbDocState& s, int left, int top, int right, int bottom)
{
    QoBbEditState& e = s.Table().edit;
    e.curCol = e.anchorCol = left;
    e.curRow = e.anchorRow = top;
    e.cornerCol = right;
    e.cornerRow = bottom;
    e.selMode = 2;
}

} // namespace

TEST(ReportEditingTest, EditTextFollowsTheModeAndTheNumberFormat)
{
    CQobbDocState s;
    makeEditTable(s, 2, 2);
    // The parts are master, formula, an empty one and the value, which has index 3 and is edited
    // in mode 3.
    s.SetCellText(0, 0, bold() + "收入" + kSep + "公式" + kSep + kSep + "1234.5");
    s.Table().numFormats[0] = {2, 2};
    EXPECT_EQ(s.GetCellPartText(0, 0, 0), bold() + "收入");
    EXPECT_EQ(s.GetCellPartText(0, 0, 1), bold() + "公式") << "later parts take the master's leading codes";
    s.editMode = 3;
    // The last argument asks for the number format: (2,2) turns 1234.5 into 1,234.50, while false
    // gives the value as it is typed.
    EXPECT_EQ(s.GetCellEditText(0, 0, true), bold() + "1,234.50");
    EXPECT_EQ(s.GetCellEditText(0, 0, false), bold() + "1234.5");
    s.Table().numFormats[0] = {-1, -1};
    EXPECT_EQ(s.GetCellEditText(0, 0, true), bold() + "1234.5");

    s.editMode = 1;
    // Mode 1 writes part 1. The bold code is dropped there because reading the part puts the
    // master's code in front again.
    s.SetCellEditText(0, 0, bold() + "新公式");
    EXPECT_EQ(s.CellText(0, 0), bold() + "收入" + kSep + "新公式" + kSep + kSep + "1234.5")
        << "a later part keeps only its visible text, the other parts stay";
}

// A computed month shows its texts beside its figures: in every mode a cell whose part is
// empty shows the master text, in the master text's format; the cell being edited (the raw
// part) stays empty, so typing there writes the part of the mode.
TEST(ReportEditingTest, AnEmptyPartShowsTheMasterText)
{
    CQobbDocState s;
    makeEditTable(s, 3, 1);
    s.SetCellText(0, 0, bold() + "资产负债表" + kSep + kSep + kSep);
    s.SetCellText(1, 0, QString("1001") + kSep + kSep + kSep);
    s.SetCellText(2, 0, QString() + kSep + "fd(\"1001\")" + kSep + kSep + "5999.25");
    s.Table().numFormats = {{-1, 0}, {-1, 0}, {2, 2}};
    struct Case {
        int mode;
        QStringList shown;
    };
    // Column 2 has no master text, so in mode 0 it shows nothing, although its formula and value
    // are filled. The fallback goes from a part to the master and never the other way.
    const Case cases[] = {
        {0, {bold() + "资产负债表", "1001", ""}},
        {1, {bold() + "资产负债表", "1001", "fd(\"1001\")"}},
        {3, {bold() + "资产负债表", "1001", "5,999.25"}},
    };
    for (const Case& c : cases) {
        s.editMode = c.mode;
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(s.GetCellEditText(col, 0, true), c.shown.at(col)) << "mode " << c.mode << ", column " << col;
    }
    // The current cell shows what it edits; in the sub-table mode a text of the form holds no
    // value, so selecting the title does not blank it.
    s.editMode = 3;
    EXPECT_EQ(s.GetCellPartText(0, 0, 3), bold()) << "the raw part of a text cell is empty";
    EXPECT_EQ(s.GetCurrentCellText(0, 0), bold() + "资产负债表");
    EXPECT_EQ(s.GetCurrentCellText(2, 0), "5999.25") << "a value as it is edited, unformatted";
    s.SetCellText(2, 0, QString(",") + kSep + kSep + kSep);
    EXPECT_EQ(s.GetCurrentCellText(2, 0), QString()) << "a cell of commas takes a value: it edits an empty one";
    s.editMode = 1;
    EXPECT_EQ(s.GetCurrentCellText(0, 0), bold()) << "a formula is written into an empty formula";
}

TEST(ReportEditingTest, SelectionHitsCellsAndWholeRowsOrColumns)
{
    CQobbDocState s;
    makeEditTable(s, 4, 6);
    // Columns 0 to 3 are the full width, so column -1, the row header, belongs to the selection
    // for rows 3 to 5.
    selectBlock(s, 0, 3, 3, 5);
    EXPECT_TRUE(s.IsInSelection(-1, 5)) << "a block of whole rows holds the row header";
    EXPECT_FALSE(s.IsInSelection(-1, 2));
    EXPECT_FALSE(s.IsInSelection(1, -1)) << "not all rows";
    EXPECT_TRUE(s.IsInSelection(2, 4));
    selectBlock(s, 1, 3, 3, 5);
    EXPECT_FALSE(s.IsInSelection(-1, 5)) << "not all columns";
    selectBlock(s, 0, 0, 3, 5);
    // The corner (-1,-1) belongs to a selection of the whole table.
    EXPECT_TRUE(s.IsInSelection(-1, -1));
    s.Table().edit.selMode = 0;
    EXPECT_FALSE(s.IsInSelection(1, 1)) << "only a block selection selects";

    // Ctrl-click keeps the block and starts another; a plain click drops the kept ones.
    selectBlock(s, 0, 0, 1, 1);
    EXPECT_FALSE(s.ClickSelection(3, 4, Qt::ControlModifier));
    EXPECT_EQ(s.Table().edit.moreBlocks, QList<QoBbRect>({{0, 0, 1, 1}}));
    EXPECT_EQ(s.Table().edit.anchorCol, 3);
    EXPECT_FALSE(s.ClickSelection(3, 4, Qt::ShiftModifier | Qt::ControlModifier));
    // The result tells whether kept blocks were dropped. The plain click drops the one kept by the
    // Ctrl-click, so the same click again returns false.
    EXPECT_TRUE(s.ClickSelection(3, 4, Qt::NoModifier));
    EXPECT_FALSE(s.ClickSelection(3, 4, Qt::NoModifier));
}

TEST(ReportEditingTest, TypingIsOneStepUntilSealedAndUndoRestores)
{
    CQobbDocState s;
    makeEditTable(s, 3, 3);
    const QStringList original = s.Table().cellTexts;
    s.Table().edit.curCol = 1;
    // The three calls extend one open step, and the caret moves by one for each character, the
    // Chinese one included.
    s.TypeText("a");
    s.TypeText("b");
    s.TypeText("中");
    EXPECT_EQ(s.GetCellPartText(1, 0, 0), "ab中");
    EXPECT_EQ(s.Table().edit.caret, 3);
    EXPECT_EQ(s.undoSteps.size(), 1);
    s.UndoRedo(true);
    EXPECT_EQ(s.Table().cellTexts, original);
    EXPECT_FALSE(s.HasChanges());

    // A click in between (it seals the open step) makes two steps.
    s.TypeText("x");
    // Without sealing, "y" would join the step of "x" and one undo would remove both.
    s.SealLastUndoStep();
    s.TypeText("y");
    EXPECT_EQ(s.undoSteps.size(), 2);
    s.UndoRedo(true);
    EXPECT_EQ(s.GetCellPartText(1, 0, 0), "x");
    s.UndoRedo(false);
    EXPECT_EQ(s.GetCellPartText(1, 0, 0), "xy");

    // Backspace at the start records nothing; one that deletes records one step.
    s.Table().edit.caret = 0;
    const int steps = int(s.undoSteps.size());
    EXPECT_FALSE(s.DeleteCharAtCaret(false));
    EXPECT_EQ(s.undoSteps.size(), steps);
    // True deletes after the caret, false before it. At caret 0 of "xy" the first has "x" to take
    // and the second has nothing.
    EXPECT_TRUE(s.DeleteCharAtCaret(true));
    EXPECT_EQ(s.GetCellPartText(1, 0, 0), "y");
    EXPECT_EQ(s.undoSteps.size(), steps + 1);
}

TEST(ReportEditingTest, ABlockCopiesAsTabLinesAndPastesBackWithItsFonts)
{
    CQobbDocState s;
    makeEditTable(s, 4, 4);
    s.SetCellText(0, 0, bold() + "甲" + kSep + kSep);
    s.SetCellText(2, 1, "乙" + QString(kSep) + kSep);
    selectBlock(s, 0, 0, 2, 1);
    QString clip, reportCopy;
    ASSERT_TRUE(s.CopySelection(clip, reportCopy));
    // Cells are parted by tabs and each row ends with a line break, also the last one. The
    // clipboard text is plain, and the second string holds the same block with its codes.
    EXPECT_EQ(clip, "甲\t\t\r\n\t\t乙\r\n");
    EXPECT_EQ(reportCopy, bold() + "甲\t\t\r\n\t\t乙\r\n");

    // Pasting with the block selected only reduces the selection.
    EXPECT_EQ(s.PasteText(clip, reportCopy, false, false), 3);
    // PasteText reports what it did: 3 for only dropping the block selection, 2 for a pasted block
    // and, in a later test, 1 for text put into the cell.
    EXPECT_EQ(s.Table().edit.selMode, 0);
    // The block is three columns by two rows, so from column 1, row 2 its last cell lands on
    // (3,3), the corner of the table.
    s.Table().edit.curCol = 1;
    s.Table().edit.curRow = 2;
    EXPECT_EQ(s.PasteText(clip, reportCopy, false, false), 2);
    // The plain text still matches the report copy, so the version with codes is pasted.
    EXPECT_EQ(s.CellText(1, 2), bold() + "甲" + kSep + kSep) << "the cell keeps its font";
    EXPECT_EQ(s.CellText(3, 3), "乙" + QString(kSep) + kSep);
    s.UndoRedo(true);
    EXPECT_EQ(s.CellText(1, 2), QString(kSep) + kSep);

    // Text from another program arrives plain and forgets the report copy.
    QString foreign = QStringLiteral("x\ty\r\nz\tw\r\n");
    EXPECT_EQ(s.PasteText(foreign, reportCopy, false, false), 2);
    EXPECT_EQ(s.CellText(1, 2), "x" + QString(kSep) + kSep);
    // The text no longer matches the copied block, and keeping the report copy would give a later
    // paste the wrong fonts.
    EXPECT_TRUE(reportCopy.isEmpty());

    // Copying needs a selection and no further blocks.
    s.Table().edit.selMode = 0;
    EXPECT_FALSE(s.CopySelection(clip, reportCopy));
    selectBlock(s, 0, 0, 1, 1);
    s.Table().edit.moreBlocks << QoBbRect{2, 2, 3, 3};
    EXPECT_FALSE(s.CopySelection(clip, reportCopy));
}

TEST(ReportEditingTest, ABlockPasteStopsAtTheTableEdge)
{
    CQobbDocState s;
    makeEditTable(s, 3, 6);
    QString block;
    for (int r = 0; r < 5; ++r)
        block += QStringLiteral("%1a\t%1b\t%1c\t%1d\t%1e\r\n").arg(r);
    // From column 1, row 4 a 3 by 6 table has room for two columns and two rows of the 5 by 5
    // block.
    s.Table().edit.curRow = 4;
    s.Table().edit.curCol = 1;
    QString reportCopy;
    EXPECT_EQ(s.PasteText(block, reportCopy, false, false), 2);
    EXPECT_EQ(s.Table().nRowNum, 6);
    EXPECT_EQ(s.Table().nColNum, 3);
    EXPECT_EQ(s.GetCellPartText(1, 4, 0), "0a");
    EXPECT_EQ(s.GetCellPartText(2, 5, 0), "1b");
    // Cells beyond the right edge are dropped and do not wrap into the next row.
    EXPECT_EQ(s.GetCellPartText(0, 5, 0), QString());
    EXPECT_EQ(s.GetCellPartText(1, 3, 0), QString());
}

TEST(ReportEditingTest, AValueOverATextSelectionMakesTwoSteps)
{
    CQobbDocState s;
    makeEditTable(s, 2, 2);
    s.SetCellText(0, 0, "abcdef" + QString(kSep) + kSep);
    QoBbEditState& e = s.Table().edit;
    e.selMode = 1;
    // Selected backwards, the range 1 to 4 covers "bcd". Deleting it gives "aef", and "XY" goes in
    // at position 1, which leaves the caret at 3.
    e.selStart = 4;
    e.selEnd = 1;
    e.caret = 4;
    QString reportCopy;
    EXPECT_EQ(s.PasteText("XY", reportCopy, false, false), 1);
    EXPECT_EQ(s.GetCellPartText(0, 0, 0), "aXYef");
    EXPECT_EQ(e.caret, 3);
    EXPECT_EQ(s.undoSteps.size(), 2);
    // The insertion is undone first, the deletion of the selected text second.
    s.UndoRedo(true);
    EXPECT_EQ(s.GetCellPartText(0, 0, 0), "aef");
    s.UndoRedo(true);
    EXPECT_EQ(s.GetCellPartText(0, 0, 0), "abcdef");

    // An empty text selection deletes nothing and records nothing.
    e.selMode = 1;
    e.selStart = e.selEnd = 2;
    s.DeleteSelection();
    // Undone steps leave undoSteps, so the list is empty here unless the empty selection had
    // recorded a step.
    EXPECT_TRUE(s.undoSteps.isEmpty());
    EXPECT_FALSE(s.HasChanges());

    // A text selection copies its characters with their codes.
    s.SetCellText(0, 0, "ab" + bold() + "cd" + kSep + kSep);
    e.selMode = 1;
    e.selStart = 1;
    e.selEnd = 3;
    QString clip;
    ASSERT_TRUE(s.CopySelection(clip, reportCopy));
    // The range starts in plain text and crosses the bold code, so the code is copied in its place
    // between the two characters.
    EXPECT_EQ(clip, "b" + bold() + "c");
}

TEST(ReportEditingTest, AFormulaJoinsTheOpenTypingStepAndBecomesTheFetchFormula)
{
    CQobbDocState s;
    makeEditTable(s, 2, 2);
    s.TypeText("x");
    // The typing went to the master and the formula goes to part 1. As the step is still open,
    // both belong to it and one undo clears both.
    s.ApplyFormulaText(QStringLiteral("QM(\"101\")"));
    EXPECT_EQ(s.CellText(0, 0), "x" + QString(kSep) + QStringLiteral("QM(\"101\")") + kSep);
    EXPECT_EQ(s.undoSteps.size(), 1);
    s.UndoRedo(true);
    EXPECT_EQ(s.CellText(0, 0), QString(kSep) + kSep);
}
