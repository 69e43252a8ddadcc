#include "reports/dialogs/CellFormatDialogs.h"
#include "reports/document/CQobbView.h"
#include "reports/model/CellFormatCommands.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

class FormattingState : public CQobbDocState {
public:
    int CheckRight(int) const override { return 1; }
};

void selectForPicture(CQobbDocState& s, int left, int top, int right, int bottom)
{
    QoBbEditState& e = s.Table().edit;
    e.moreBlocks.clear();
    e.curCol = e.anchorCol = left;
    e.curRow = e.anchorRow = top;
    e.cornerCol = right;
    e.cornerRow = bottom;
    e.selMode = 2;
}

} // namespace

// A report formatted through the format commands, drawn by the view and kept as
// report_formatted.png beside the test program for a person to look at.
TEST(FormattedReportPictureTest, AFormattedReportAsTheViewDrawsIt)
{
    FormattingState state;
    ASSERT_TRUE(InsertRowsAndColumnsStep(state, 0, 0, 4, 6));
    const QStringList texts = {"收支情况表", "", "", "", "项目", "上年", "本年", "增减", "收入", "1234.5", "1300",
                               "65.5", "支出", "1000", "1100.25", "100.25", "结余", "234.5", "199.75", "-34.75"};
    for (int i = 0; i < texts.size(); ++i)
        state.SetCellText(i % 4, i / 4, texts.at(i));
    // Title: centred across the four columns, bold, 16 points, a taller row.
    selectForPicture(state, 0, 0, 3, 0);
    ASSERT_TRUE(ApplyAlignmentStep(state, 6, 0, true, true));
    ASSERT_TRUE(ToggleFontAttribute(state, QoBbFontToggle::Bold));
    ASSERT_TRUE(SetSelectionSize(state, 16));
    ASSERT_TRUE(ApplySizeStep(state, {0, 0, 3, 0}, 0, 120, false, true));
    // The table: thick frame, thin grid, a shaded and centred head row, one or two decimals.
    selectForPicture(state, 0, 1, 3, 4);
    ASSERT_TRUE(ApplyLinePreset(state, 0));
    selectForPicture(state, 0, 1, 3, 1);
    QoBbLineState shade;
    shade.background = 0xE0E0E0;
    shade.backgroundSet = true;
    ASSERT_TRUE(ApplyLineStep(state, shade));
    ASSERT_TRUE(SetAlignmentButton(state, 2));
    selectForPicture(state, 1, 2, 3, 4);
    ASSERT_TRUE(ApplyNumberFormatStep(state, 1, 2));
    ASSERT_TRUE(SetAlignmentButton(state, 1));
    CQobb& t = state.Table();
    // The title row without grid lines above the frame.
    selectForPicture(state, 0, 0, 3, 0);
    ASSERT_TRUE(ApplyLinePreset(state, 8));
    // The cursor out of the way, on the last row.
    t.edit.selMode = 0;
    t.edit.curCol = t.edit.anchorCol = t.edit.cornerCol = 3;
    t.edit.curRow = t.edit.anchorRow = t.edit.cornerRow = 5;

    CQobbView view(&state);
    view.resize(560, 300);
    view.RedrawAll(true);
    view.show();
    const QImage picture = view.viewport()->grab().toImage();
    ASSERT_TRUE(picture.save(QCoreApplication::applicationDirPath() + QStringLiteral("/report_formatted.png")));

    // The shaded head row is drawn grey, the cells below it white.
    const QRect head = view.CellRect(0, 1).adjusted(2, 2, -2, -2);
    EXPECT_EQ(picture.pixelColor(head.topLeft()), QColor(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(picture.pixelColor(view.CellRect(0, 2).adjusted(2, 2, -2, -2).topLeft()), QColor(Qt::white));
    // The title's ink lies across the middle of the spanned row, not in its first cell alone.
    const QRect title = view.CellRect(0, 0).united(view.CellRect(3, 0));
    int inkLeft = 0, inkMiddle = 0;
    for (int y = title.top(); y <= title.bottom(); ++y) {
        for (int x = title.left(); x <= title.right(); ++x) {
            if (qGray(picture.pixel(x, y)) >= 128)
                continue;
            (x < title.left() + title.width() / 4 ? inkLeft : inkMiddle) += 1;
        }
    }
    EXPECT_GT(inkMiddle, 50);
    EXPECT_EQ(inkLeft, 0);
}
