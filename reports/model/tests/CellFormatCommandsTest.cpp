/*
 * Runs the format commands on small tables held in memory and checks what they leave behind: the
 * table's lists, the state kept in formatStates, counters and structChanges, and the undo list. A
 * test fills a document, selects a block and calls a command function, whose bool result says
 * whether anything was changed. A repeated or refused command must return false. UndoRedo(true)
 * then takes steps back and UndoRedo(false) plays them again, so a command and its recorded step
 * are tested as a pair.
 */
#include "reports/model/CellFormatCommands.h"
#include "reports/model/RichCellText.h"
#include "reports/model/tests/GridTableFixture.h"

#include <gtest/gtest.h>

namespace {

// A document whose operator holds every right.
class FormatDoc : public CQobbDocState {
public:
    // The argument is ignored, so a false result in these tests comes from the table, the
    // selection or readOnly, not from a missing right.
    int CheckRight(int) const override { return 1; }
};

// Cells "x" at zoom 100.
void makeCommandTable(CQobbDocState& s, int cols, int rows)
{
    MakeGridTable(s, cols, rows, QoBbPair{0, 0}, QStringLiteral("x"));
    // MakeGridTable does not touch the zoom factor. The zoom test needs a start value other than
    // 75, or its first SetZoomIndex would have nothing to change.
    s.Table().nScrFact = 100;
}

// Weight in force at the count-th visible character, counted from 1. Codes standing before that
// character are included: for "ab", a bold code and "cd", a count of 3 gives 700.
int weightAt(const QString& text, int count)
{
    QoLogFont font;
    int colour = 0;
    ParseRichCellText(text, count, font, colour);
    return font.weight;
}

} // namespace

TEST(CellFormatCommandsTest, BoldOnAPartlyBoldCellMakesAllBoldThenAllNormal)
{
    FormatDoc doc;
    makeCommandTable(doc, 2, 1);
    const QString partly = QStringLiteral("ab") + kRichEsc + QChar(u'G') + "cd";
    doc.SetCellText(0, 0, partly);
    doc.SetCellText(1, 0, QStringLiteral("ef"));
    SelectGridBlock(doc, 0, 0, 1, 0);
    ASSERT_TRUE(ToggleFontAttribute(doc, QoBbFontToggle::Bold));
    // Characters 1 and 2 are "ab" and "ef", the ones that were plain, so 700 here shows that a
    // mixed selection goes to bold first.
    for (int c = 0; c < 2; ++c)
        for (int k = 1; k <= 2; ++k)
            EXPECT_EQ(weightAt(doc.CellText(c, 0), k), 700) << c << "," << k;
    // UpdateFormatState has not been called yet: the command itself must leave the bold state up
    // to date.
    EXPECT_EQ(doc.formatStates[0], 1);
    ASSERT_TRUE(ToggleFontAttribute(doc, QoBbFontToggle::Bold));
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(weightAt(doc.CellText(c, 0), 2), 400) << c;
    EXPECT_EQ(doc.formatStates[0], 0);
    EXPECT_EQ(doc.undoSteps.size(), 2);
    doc.UndoRedo(true);
    doc.UndoRedo(true);
    // The stored text is compared, so the bold code must be back in its old place, not merely the
    // look.
    EXPECT_EQ(doc.CellText(0, 0), partly);

    // A face that varies is not shown; the box keeps its item.
    doc.SetCellText(1, 0, QString(kRichEsc) + "O黑体" + kRichFs + "ef");
    SelectGridBlock(doc, 0, 0, 1, 0);
    EXPECT_TRUE(UpdateFormatState(doc).faceVaries);
    ASSERT_TRUE(SetSelectionFace(doc, QStringLiteral("楷体")));
    EXPECT_FALSE(UpdateFormatState(doc).faceVaries);
    EXPECT_EQ(UpdateFormatState(doc).face, QStringLiteral("楷体"));
}

TEST(CellFormatCommandsTest, ZoomAndAlignmentButtonsChangeOnlyWhatDiffers)
{
    FormatDoc doc;
    makeCommandTable(doc, 3, 3);
    ASSERT_TRUE(SetZoomIndex(doc, 2));
    EXPECT_EQ(doc.Table().nScrFact, 75);
    EXPECT_EQ(doc.counters[8], 1);
    // The factor is already 75, so the call returns false and counters[8] stays at 1.
    EXPECT_FALSE(SetZoomIndex(doc, 2));
    EXPECT_EQ(doc.counters[8], 1);
    EXPECT_TRUE(doc.undoSteps.isEmpty()) << "a zoom has no undo step";

    SelectGridBlock(doc, 0, 0, 2, 1);
    ASSERT_TRUE(SetAlignmentButton(doc, 2));
    ASSERT_EQ(doc.undoSteps.size(), 1);
    EXPECT_EQ(doc.undoSteps.last().kind, 4);
    EXPECT_FALSE(SetAlignmentButton(doc, 2)) << "centred cells stay as they are";
    ASSERT_TRUE(SetAlignmentButton(doc, 14));
    EXPECT_FALSE(SetAlignmentButton(doc, 14));
    // Both choices must show together, so button 14 may not reset what button 2 set in the other
    // direction.
    UpdateFormatState(doc);
    EXPECT_EQ(doc.formatStates[3], 2);
    EXPECT_EQ(doc.formatStates[4], 4);
    EXPECT_EQ(doc.undoSteps.size(), 2);
    doc.UndoRedo(true);
    doc.UndoRedo(true);
    // Nine default pairs for the 3 by 3 table: the six selected cells are restored and the three
    // in the last row were never touched.
    EXPECT_EQ(doc.Table().aligns, QList<QoBbPair>(9));

    doc.readOnly = true;
    EXPECT_FALSE(SetAlignmentButton(doc, 1));
    EXPECT_FALSE(SetZoomIndex(doc, 0));
}

TEST(CellFormatCommandsTest, LinePresetsKeepTheBackground)
{
    struct Case {
        int preset;
        int edge, inner;
    };
    for (const Case& k : {Case{3, 2, 1}, Case{8, 0, 0}, Case{0, 2, 1}, Case{7, 1, 0}}) {
        FormatDoc doc;
        makeCommandTable(doc, 4, 4);
        // t refers to the document's own table, so the checks after the command and after the undo
        // read the current lists, while before is a separate copy.
        CQobb& t = doc.Table();
        t.bkColors[t.CellIndex(1, 1)] = 0x00FF00;
        // Three columns and rows are selected because GetLineState reads no inner line from a
        // block of two by two.
        SelectGridBlock(doc, 0, 0, 2, 2);
        const CQobb before(t);
        ASSERT_TRUE(ApplyLinePreset(doc, k.preset)) << k.preset;
        QoBbLineState st;
        ASSERT_TRUE(doc.GetLineState(st));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(st.styles[i], k.edge) << k.preset << " edge " << i;
        EXPECT_EQ(st.styles[4], k.inner) << k.preset;
        EXPECT_EQ(t.bkColors, before.bkColors) << k.preset;
        ASSERT_EQ(doc.undoSteps.size(), 1);
        doc.UndoRedo(true);
        EXPECT_EQ(t.lineStyles, before.lineStyles) << k.preset;
        EXPECT_EQ(t.lineColors, before.lineColors) << k.preset;
    }

    FormatDoc doc;
    makeCommandTable(doc, 4, 4);
    SelectGridBlock(doc, 0, 0, 1, 1);
    doc.Table().edit.moreBlocks.append({3, 3, 3, 3});
    EXPECT_FALSE(ApplyLinePreset(doc, 0)) << "several blocks have no frame";
}

TEST(CellFormatCommandsTest, NumberFormatsSizesAndRowsAreUndoneAndRedone)
{
    FormatDoc doc;
    makeCommandTable(doc, 3, 2);
    CQobb& t = doc.Table();
    t.numFormats[t.CellIndex(1, 0)] = {2, 2};
    SelectGridBlock(doc, 0, 0, 2, 0);
    ASSERT_TRUE(ApplyNumberFormatStep(doc, 2, 2));
    // One line is recorded per changed cell. Column 1 already has the format 2,2, so only columns
    // 0 and 2 give lines.
    EXPECT_EQ(doc.undoSteps.last().text.count(u'\n'), 2);
    EXPECT_FALSE(ApplyNumberFormatStep(doc, 2, 2));
    doc.UndoRedo(true);
    EXPECT_EQ(t.numFormats[t.CellIndex(0, 0)], (QoBbPair{0, 0}));
    EXPECT_EQ(t.numFormats[t.CellIndex(1, 0)], (QoBbPair{2, 2}));
    doc.UndoRedo(false);
    EXPECT_EQ(t.numFormats[t.CellIndex(2, 0)], (QoBbPair{2, 2}));

    ASSERT_TRUE(ApplySizeStep(doc, {0, 0, 1, 1}, 250, 90, true, true));
    // The rectangle covers rows 0 and 1, which is the whole height of the table.
    EXPECT_EQ(t.rowHeights, (QList<quint32>{90, 90}));
    EXPECT_TRUE(doc.UndoRedo(true).layoutChanged);
    EXPECT_EQ(t.rowHeights, (QList<quint32>{70, 70}));
    EXPECT_EQ(t.colWidths, (QList<quint32>{300, 300, 300}));

    // Row 2 equals the row count, so the new rows are appended: 3 + 1 columns and 2 + 3 rows.
    ASSERT_TRUE(InsertRowsAndColumnsStep(doc, 1, 2, 1, 3));
    EXPECT_EQ(t.nColNum, 4);
    EXPECT_EQ(t.nRowNum, 5);
    EXPECT_EQ(doc.structChanges, (QList<QoBbStructChange>{{1, 2, 1, 3}}));
    ASSERT_TRUE(DeleteRowsAndColumnsStep(doc, 0, 0, 2, 0));
    EXPECT_EQ(t.nColNum, 2);
    // A deletion is noted as a negative count, which lets insertions and deletions share one list.
    EXPECT_EQ(doc.structChanges.last(), (QoBbStructChange{0, 0, -2, 0}));
    EXPECT_FALSE(DeleteRowsAndColumnsStep(doc, 1, 0, 2, 0)) << "more columns than there are";
    // The table has 5 rows here, and 5 + 896 = 901.
    EXPECT_FALSE(InsertRowsAndColumnsStep(doc, 0, 0, 0, 896)) << "past 900 rows";
    EXPECT_EQ(doc.structChanges.size(), 2);
    // The deletion is undone first, then the insertion, and each undo also removes its entry from
    // structChanges.
    doc.UndoRedo(true);
    doc.UndoRedo(true);
    EXPECT_EQ(t.nColNum, 3);
    EXPECT_EQ(t.nRowNum, 2);
    EXPECT_TRUE(doc.structChanges.isEmpty());
}
