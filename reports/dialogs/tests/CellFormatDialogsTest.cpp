/*
 * Runs the report's row, column, size, line and number-format commands without an operator. Each
 * command takes a runner that receives the dialog it built; acceptAfter makes one that changes the
 * dialog, accepts it and tells the command whether to go on. The tests then read the outcome from
 * the document's table and undo steps, or count runner calls to show that a command refused before
 * opening its dialog.
 */
#include "controls/dialogs/CQoEdit.h"
#include "reports/dialogs/CQobbAddRowCol.h"
#include "reports/dialogs/CQobbRowHtColWh.h"
#include "reports/dialogs/CellFormatDialogs.h"
#include "reports/dialogs/DanYunFat.h"
#include "reports/model/CQobbDocState.h"

#include <gtest/gtest.h>

namespace {

class RightsDoc : public CQobbDocState {
public:
    int CheckRight(int) const override { return 1; }
};

// Accepts a dialog as its OK does, after the test's own changes.
template <typename Dialog>
QoBbDialogRunner acceptAfter(std::function<void(Dialog&)> fill, int* shown = nullptr)
{
    return [fill, shown](QDialog& d) {
        if (shown)
            ++*shown;
        // The reference cast throws std::bad_cast when a command opens a different dialog, so fill
        // never works on the wrong type.
        auto& dialog = dynamic_cast<Dialog&>(d);
        fill(dialog);
        return dialog.CheckAndAccept() == 1;
    };
}

} // namespace

TEST(CellFormatDialogsTest, RowsIntoAnEmptyReportAndBackByUndo)
{
    RightsDoc doc;
    ASSERT_TRUE(InsertRowsAndColumnsDialog(doc, nullptr, acceptAfter<CQobbAddRowCol>([](CQobbAddRowCol&) {})));
    const CQobb& t = doc.Table();
    EXPECT_EQ(t.nRowNum, 30);
    EXPECT_EQ(t.nColNum, 8);
    EXPECT_EQ(t.rowHeights, QList<quint32>(30, 70));
    EXPECT_EQ(t.numFormats, QList<QoBbPair>(240, QoBbPair{2, 2}));
    EXPECT_TRUE(doc.HasChanges());
    doc.UndoRedo(true);
    EXPECT_EQ(t.nRowNum, 0);
    EXPECT_EQ(t.nColNum, 0);
    doc.UndoRedo(false);
    EXPECT_EQ(t.nRowNum, 30);

    // Deleting rows 2 … 3 through the dialog.
    doc.Table().rowHeights[1] = 100;
    doc.Table().rowHeights[2] = 120;
    ASSERT_TRUE(DeleteRowsAndColumnsDialog(doc, nullptr, acceptAfter<CQobbAddRowCol>([](CQobbAddRowCol& d) {
        d.Edit(CQobbAddRowCol::kStartRowId)->setText("2");
        d.Edit(CQobbAddRowCol::kRowCountId)->setText("2");
    })));
    // The removed rows had heights 100 and 120, so 70 and 70 at the front show that exactly these
    // two went: 30 − 2 = 28 remain.
    EXPECT_EQ(t.nRowNum, 28);
    EXPECT_EQ(t.rowHeights.mid(0, 2), (QList<quint32>{70, 70}));
}

TEST(CellFormatDialogsTest, DialogsNeedOneBlockAndTheFormatRight)
{
    RightsDoc doc;
    InsertRowsAndColumnsDialog(doc, nullptr, acceptAfter<CQobbAddRowCol>([](CQobbAddRowCol&) {}));
    QoBbEditState& e = doc.Table().edit;
    e.selMode = 2;
    e.cornerCol = e.cornerRow = 1;
    e.moreBlocks.append({4, 4, 5, 5});
    int shown = 0;
    const auto never = [&shown](QDialog&) {
        ++shown;
        return true;
    };
    EXPECT_FALSE(EditLinesDialog(doc, nullptr, never));
    EXPECT_EQ(shown, 0) << "two blocks open no line dialog";

    e.moreBlocks.clear();
    ASSERT_TRUE(EditSizesDialog(doc, nullptr, acceptAfter<CQobbRowHtColWh>([](CQobbRowHtColWh& d) {
        d.Edit(CQobbRowHtColWh::kHeightId)->setText("200.0");
    })));
    // A typed 200.0 is stored as 2000, ten times the number shown. The block covers row indexes 0
    // and 1, so index 2 keeps its 70.
    EXPECT_EQ(doc.Table().rowHeights.mid(0, 3), (QList<quint32>{2000, 2000, 70}));
    EXPECT_EQ(doc.undoSteps.last().kind, 3);

    ASSERT_TRUE(EditNumberFormatDialog(doc, nullptr, acceptAfter<CDanYunFat>([](CDanYunFat& d) {
        d.SetTextKind(true);
    })));
    EXPECT_EQ(doc.Table().numFormats.value(doc.Table().CellIndex(1, 1)), (QoBbPair{-1, 0}));

    // The right is still granted here, so the refusal comes from the read-only flag, and before
    // the runner is called.
    doc.readOnly = true;
    EXPECT_FALSE(EditSizesDialog(doc, nullptr, never));
    EXPECT_FALSE(InsertRowsAndColumnsDialog(doc, nullptr, never));
    EXPECT_EQ(shown, 0);
}
