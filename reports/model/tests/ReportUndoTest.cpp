/*
 * Checks how a report document turns a change into text, undoes it and redoes it. The tests change
 * a table directly, let a Make… call compare it with the earlier values, and expect the old values
 * of the changed elements as the result. Applying such a difference puts those values back;
 * UndoRedo does this from the step lists and leaves the opposite step on the other list.
 * RecordUndoStep also moves the change counters, and steps of kind 10 need a table snapshot pushed
 * beforehand.
 */
#include "reports/model/CQobbDocState.h"

#include <gtest/gtest.h>

namespace {

// Marks a cell that is the same in both tables, so that applying the block leaves its text alone.
const QChar kUnchanged(0x0003);

// A state whose table has the given size, every cell "r,c", sizes 100, grid styles 1.
void makeUndoTable(CQobbDocState& s, int cols, int rows)
{
    CQobb& t = s.Table();
    t.nColNum = cols;
    t.nRowNum = rows;
    t.cellTexts.clear();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            t.cellTexts << QStringLiteral("%1,%2").arg(r).arg(c);
    t.colWidths = QList<quint32>(cols, 100);
    t.rowHeights = QList<quint32>(rows, 50);
    // Lines belong to grid points, one more than the cells in each direction: 4 rows by 5 columns
    // give 5 × 6 = 30 points but 20 cells.
    t.lineStyles = QList<QoBbPair>((rows + 1) * (cols + 1), QoBbPair{1, 1});
    t.lineColors = QList<QoBbColorPair>((rows + 1) * (cols + 1), QoBbColorPair{0xC0C0C0, 0xC0C0C0});
    t.bkColors = QList<quint32>(rows * cols, 0xFFFFFF);
    t.aligns = QList<QoBbPair>(rows * cols);
    t.blockStarts = QList<QoBbPair>(rows * cols);
    t.blockEnds = QList<QoBbPair>(rows * cols);
}

bool allZero(const std::array<int, 10>& counters)
{
    return std::all_of(counters.begin(), counters.end(), [](int c) { return c == 0; });
}

} // namespace

TEST(ReportUndoTest, CellDifferenceCoversTheChangedBlockAndItsApplicationReturnsTheRedo)
{
    CQobbDocState s;
    makeUndoTable(s, 5, 4);
    const CQobb before(s.Table());
    QoBbRect rect;
    EXPECT_EQ(s.Table().MakeTextBlockDiff(before, rect), QString()) << "equal tables give no difference";

    s.SetCellText(1, 1, QStringLiteral("新一"));
    s.SetCellText(3, 2, QStringLiteral("新二"));
    const QString diff = s.Table().MakeTextBlockDiff(before, rect);
    // Left, top, right, bottom: the smallest block around (1, 1) and (3, 2), addressed as column,
    // row. Its cells are parted by tabs and each row ends in a line feed; the four unchanged ones
    // carry the marker.
    EXPECT_EQ(rect, (QoBbRect{1, 1, 3, 2}));
    const QString u(kUnchanged);
    EXPECT_EQ(diff, "1,1\t" + u + "\t" + u + "\n" + u + "\t" + u + "\t2,3\n");

    // Applying hands back the texts it overwrote in the same layout, which makes the result the
    // redo for the same corner.
    const QString redo = s.Table().ApplyTextBlock(diff, 1, 1);
    EXPECT_EQ(s.Table().cellTexts, before.cellTexts);
    EXPECT_EQ(redo, QStringLiteral("新一\t") + u + "\t" + u + "\n" + u + "\t" + u + "\t新二\n");
    s.Table().ApplyTextBlock(redo, 1, 1);
    EXPECT_EQ(s.CellText(1, 1), QStringLiteral("新一"));
    EXPECT_EQ(s.CellText(3, 2), QStringLiteral("新二"));

    // A block reaching past the table is applied inside it only.
    const QString inverse = s.Table().ApplyTextBlock("x\ty\tz\nu\tv\tw\n", 3, 3);
    // The 3 × 2 block starts on the last row, one column before the right edge. So z and the
    // second row fall outside, and the inverse holds just the two cells written.
    EXPECT_EQ(s.CellText(3, 3), "x");
    EXPECT_EQ(s.CellText(4, 3), "y");
    EXPECT_EQ(inverse, "3,3\t3,4\n");
}

// The texts contain characters the block format uses itself: tab, line feed and the unchanged
// marker. Undo must bring them back as text and not take them for cell borders, row ends or a cell
// to skip.
TEST(ReportUndoTest, TextsWithTabsAndLineEndsSurviveUndoAndRedo)
{
    CQobbDocState s;
    makeUndoTable(s, 3, 3);
    const QStringList awkward = {QStringLiteral("a\tb"), QStringLiteral("c\nd"), QStringLiteral("e\r\nf"),
                                 QString(kUnchanged), QString(QChar(0x0010)) + "t"};
    for (int i = 0; i < awkward.size(); ++i)
        s.SetCellText(i % 3, i / 3, awkward.at(i));
    const CQobb old(s.Table());
    s.Table().edit.selMode = 2;
    s.Table().edit.cornerCol = 2;
    s.Table().edit.cornerRow = 2;
    s.DeleteSelection();
    for (int i = 0; i < awkward.size(); ++i)
        EXPECT_EQ(s.CellText(i % 3, i / 3), QString());

    ASSERT_TRUE(s.UndoRedo(true).applied);
    EXPECT_EQ(s.Table().cellTexts, old.cellTexts);
    ASSERT_TRUE(s.UndoRedo(false).applied);
    EXPECT_EQ(s.CellText(0, 0), QString());
    ASSERT_TRUE(s.UndoRedo(true).applied);
    EXPECT_EQ(s.Table().cellTexts, old.cellTexts);
}

TEST(ReportUndoTest, NumberDifferencesHoldOneLinePerChangedElement)
{
    CQobbDocState s;
    makeUndoTable(s, 4, 3);
    const QList<quint32> widths = s.Table().colWidths, heights = s.Table().rowHeights;
    s.Table().colWidths[2] = 250;
    QOBBUNDOBUFER step;
    ASSERT_TRUE(s.MakeSizeDiff(widths, heights, step));
    // List, index, old value: list 0 is the widths and list 1 the heights.
    EXPECT_EQ(step.text, "0 2 100\n");
    EXPECT_EQ(step.kind, 3);
    s.ApplySizeDiff(step);
    EXPECT_EQ(s.Table().colWidths, widths);
    EXPECT_FALSE(s.MakeSizeDiff(widths, heights, step)) << "no difference, no step";

    // Lines reach the bottom and right edge points; backgrounds only cells.
    const QList<QoBbPair> styles = s.Table().lineStyles;
    const QList<QoBbColorPair> colours = s.Table().lineColors;
    const QList<quint32> backs = s.Table().bkColors;
    // Point row 3, column 4 with 5 points to a row is 19, the last point; the last cell is 11.
    const int corner = 3 * 5 + 4;
    s.Table().lineStyles[corner] = {2, 2};
    s.Table().lineColors[corner] = {0xFF, 0};
    s.Table().bkColors[11] = 0x00FF00;
    ASSERT_TRUE(s.MakeLineDiff(styles, colours, backs, step));
    // List 2 is the backgrounds, 0 the line styles, 1 the line colours. A background has one
    // value, 0xFFFFFF = 16777215, so 0 fills the second place.
    EXPECT_EQ(step.text, "2 11 16777215 0\n0 19 1 1\n1 19 12632256 12632256\n");
    s.ApplyLineDiff(step);
    EXPECT_EQ(s.Table().lineStyles, styles);
    EXPECT_EQ(s.Table().lineColors, colours);
    EXPECT_EQ(s.Table().bkColors, backs);

    const QList<QoBbPair> aligns = s.Table().aligns, starts = s.Table().blockStarts, ends = s.Table().blockEnds;
    s.Table().aligns[5] = {2, 0};
    s.Table().blockEnds[5] = {3, 1};
    ASSERT_TRUE(s.MakeAlignDiff(aligns, starts, ends, step));
    EXPECT_EQ(step.text, "0 5 0 0\n2 5 0 0\n");
    // A line that cannot be read ends the reading; earlier lines stay applied.
    step.text += "\n0 6 9 9\n";
    s.ApplyAlignDiff(step);
    // Had the reading gone on past the empty line, cell 6 would now hold {9, 9}.
    EXPECT_EQ(s.Table().aligns, aligns);
    EXPECT_EQ(s.Table().blockEnds, ends);
}

TEST(ReportUndoTest, SizeUndoRecordsTheRedoAndCountsBack)
{
    CQobbDocState s;
    makeUndoTable(s, 4, 3);
    const QList<quint32> widths = s.Table().colWidths, heights = s.Table().rowHeights;
    s.Table().rowHeights[1] = 0;
    QOBBUNDOBUFER step;
    ASSERT_TRUE(s.MakeSizeDiff(widths, heights, step));
    // The step carries the old height, "1 1 50". The pair true, true files a new step for undo;
    // false, false, used further down, files one for redo and counts back.
    s.RecordUndoStep(true, true, true, 0, 0, 0, step.kind, step.text);
    EXPECT_TRUE(s.HasChanges());
    const QoBbUndoOutcome undone = s.UndoRedo(true);
    EXPECT_TRUE(undone.layoutChanged);
    EXPECT_EQ(s.Table().rowHeights, heights);
    EXPECT_TRUE(allZero(s.counters));
    ASSERT_EQ(s.redoSteps.size(), 1);
    EXPECT_EQ(s.redoSteps.first().text, "1 1 0\n");
    s.UndoRedo(false);
    EXPECT_EQ(s.Table().rowHeights.at(1), 0u);
}

TEST(ReportUndoTest, TheUndoListKeepsTwentyStepsAndTheirSnapshots)
{
    CQobbDocState s;
    makeUndoTable(s, 2, 2);
    for (int i = 0; i < 25; ++i) {
        const bool snapshot = i < 3;
        if (snapshot)
            s.PushUndoSnapshot();
        s.RecordUndoStep(false, true, true, 0, 0, 0, snapshot ? 10 : 0, QString::number(i));
    }
    // Of 25 steps the oldest five, 0 … 4, are dropped, among them the three with snapshots.
    // Snapshots have a list of their own, which must shrink with the steps to stay matched to
    // them.
    ASSERT_EQ(s.undoSteps.size(), 20);
    EXPECT_EQ(s.undoSteps.first().text, "5");
    EXPECT_TRUE(s.undoSnapshots.empty()) << "the snapshots of dropped steps go with them";

    s.RecordUndoStep(false, false, false, 0, 0, 0, 0, "r");
    s.RecordUndoStep(false, true, true, 0, 0, 0, 0, "n");
    EXPECT_TRUE(s.redoSteps.isEmpty()) << "a new step clears the redo list";
    QOBBUNDOBUFER out;
    CQobbDocState empty;
    EXPECT_FALSE(empty.PopUndoStep(out, true));
}

TEST(ReportUndoTest, CountersFollowTheStepKindsAndAllUndoneIsUnchanged)
{
    // One step can raise several counters, chosen by edit mode, kind and sub-table. Kind 102
    // raises counter 1 in both cases, together with counter 3 when there is a sub-table and
    // counter 0 when there is none.
    const struct {
        int mode;
        int kind;
        bool subTable;
        std::array<int, 10> expected;
    } cases[] = {
        {0, 0, false, {1, 1, 0, 1, 0, 0, 0, 0, 0, 0}},
        {3, 1, true, {0, 0, 1, 1, 0, 0, 0, 0, 0, 0}},
        {0, 102, true, {0, 1, 0, 1, 0, 0, 0, 0, 0, 0}},
        {0, 102, false, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0, 103, false, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {0, 7, false, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        CQobbDocState s;
        s.editMode = c.mode;
        s.hasSubTable = c.subTable;
        s.RecordUndoStep(false, true, true, 0, 0, 0, c.kind, "x");
        EXPECT_EQ(s.counters, c.expected) << "mode " << c.mode << " kind " << c.kind;
        s.RecordUndoStep(false, false, false, 0, 0, 0, c.kind, "x");
        EXPECT_TRUE(allZero(s.counters));
        EXPECT_FALSE(s.HasChanges());
    }
    CQobbDocState locked;
    locked.readOnly = true;
    locked.RecordUndoStep(false, true, true, 0, 0, 0, 0, "x");
    EXPECT_TRUE(allZero(locked.counters)) << "a read-only report never counts as changed";
}

TEST(ReportUndoTest, UndoingARowInsertionAfterASaveAppendsTheOppositeChange)
{
    CQobbDocState s;
    makeUndoTable(s, 2, 2);
    // An insertion of one row at row 1, as the row commands record it.
    s.PushUndoSnapshot();
    // The snapshot has to be taken before the table changes, as it is the state the undo returns
    // to.
    CQobb& t = s.Table();
    t.cellTexts.insert(2, 2, QString());
    t.nRowNum = 3;
    s.structChanges.append({0, 1, 0, 1});
    // The text repeats the structure change: row 1 in the second place, one row added in the
    // fourth.
    s.RecordUndoStep(true, true, true, 0, 0, 0, 10, QStringLiteral("0 1 0 1 "));
    // The save carried it into the sub-tables.
    s.structChanges.clear();
    s.ResetChangeCounters();

    ASSERT_TRUE(s.UndoRedo(true).applied);
    EXPECT_EQ(s.Table().nRowNum, 2);
    // The save emptied the list, so there is no entry to take back. The undo appends its own with
    // the count negated, and the redo adds a +1 after it.
    EXPECT_EQ(s.structChanges, QList<QoBbStructChange>({{0, 1, 0, -1}}));
    ASSERT_EQ(s.redoSnapshots.size(), 1u);
    ASSERT_TRUE(s.UndoRedo(false).applied);
    EXPECT_EQ(s.Table().nRowNum, 3);
    EXPECT_EQ(s.structChanges, QList<QoBbStructChange>({{0, 1, 0, -1}, {0, 1, 0, 1}}));
    EXPECT_EQ(s.undoSnapshots.size(), 1u);
    EXPECT_FALSE(s.UndoRedo(false).applied) << "an empty redo list does nothing";
}
