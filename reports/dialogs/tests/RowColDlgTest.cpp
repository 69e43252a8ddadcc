/*
 * Checks the two report dialogs that insert or delete rows and columns and that set row heights
 * and column widths. The tests show no window: they put text into the edit boxes, call
 * CheckAndAccept or Spin, and compare the return value, the message and the accessors. A scoped
 * message handler collects the texts that the checks report. The dialogs take zero-based positions
 * and sizes in tenths of a millimetre, while their edit boxes hold one-based row numbers, column
 * letters and millimetres.
 */
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/util/MessageSink.h"
#include "reports/dialogs/CQobbAddRowCol.h"
#include "reports/dialogs/CQobbRowHtColWh.h"

#include <QCheckBox>

#include <gtest/gtest.h>

namespace {

// Records the messages shown while it lives.
struct RowColMessages {
    // The lambda captures this, so the object must stay where it was built until its destructor
    // puts the former handler back.
    RowColMessages()
    {
        old = SetQoMessageHandler([this](QoMsgKind, const QString& text) { texts << text; });
    }
    ~RowColMessages() { SetQoMessageHandler(old); }
    QStringList texts;
    QoMessageHandler old;
};

} // namespace

TEST(RowColDlgTest, InsertAndDeleteCountsStayWithinTheTable)
{
    struct Case {
        bool insert;
        int rows, cols;
        QString startRow, startCol, rowCount, colCount, message;
    };
    // The cases sit on either side of each limit: 899 rows plus 1 gives 900 and passes, plus 2
    // gives 901 and fails; 58 columns plus 3 gives 61, over 60. For inserting, row 11 and column K
    // of a 10 by 10 table mean appending after the end, and row 12 is too far. Deleting 2 rows
    // from row 9 takes rows 9 and 10; a third does not exist.
    const Case cases[] = {
        {true, 899, 10, "1", "A", "1", "0", ""},
        {true, 899, 10, "1", "A", "2", "0", QStringLiteral("企图增加的行数太多！")},
        {true, 10, 58, "1", "A", "0", "3", QStringLiteral("企图增加的栏数太多！")},
        {true, 10, 10, "11", "K", "1", "1", ""},
        {true, 10, 10, "12", "A", "1", "0", QStringLiteral("开始行不合理！")},
        {true, 10, 10, "0", "A", "1", "0", QStringLiteral("开始行不合理！")},
        {true, 10, 10, "1", "", "1", "0", QStringLiteral("开始栏不合理！")},
        {false, 10, 10, "9", "A", "2", "0", ""},
        {false, 10, 10, "9", "A", "3", "0", QStringLiteral("企图删除的行数太多！")},
        {false, 10, 10, "1", "H", "0", "4", QStringLiteral("企图删除的栏数太多！")},
    };
    for (const Case& k : cases) {
        RowColMessages messages;
        CQobbAddRowCol dlg(k.insert, k.rows, k.cols, 0, 0);
        dlg.Edit(CQobbAddRowCol::kStartRowId)->setText(k.startRow);
        dlg.Edit(CQobbAddRowCol::kStartColId)->setText(k.startCol);
        dlg.Edit(CQobbAddRowCol::kRowCountId)->setText(k.rowCount);
        dlg.Edit(CQobbAddRowCol::kColCountId)->setText(k.colCount);
        const std::string name = (k.startRow + "/" + k.startCol + "/" + k.rowCount + "/" + k.colCount).toStdString();
        EXPECT_EQ(dlg.CheckAndAccept(), k.message.isEmpty() ? 1 : 0) << name;
        // value(0) yields an empty string when nothing was recorded, so an accepted case also
        // proves that no message appeared.
        EXPECT_EQ(messages.texts.value(0), k.message) << name;
    }

    CQobbAddRowCol ok(true, 10, 10, 3, 2);
    EXPECT_EQ(ok.Edit(CQobbAddRowCol::kStartRowId)->text(), "4");
    EXPECT_EQ(ok.Edit(CQobbAddRowCol::kStartColId)->text(), "C");
    ok.Edit(CQobbAddRowCol::kRowCountId)->setText("5");
    ASSERT_EQ(ok.CheckAndAccept(), 1);
    EXPECT_EQ(ok.StartRow(), 3);
    EXPECT_EQ(ok.StartCol(), 2);
    EXPECT_EQ(ok.RowCount(), 5);
    EXPECT_EQ(ok.ColCount(), 0);
}

TEST(RowColDlgTest, SpinsStepWithinTheirLimitsAndAnEmptyTableStartsFilled)
{
    // With 899 rows and 59 columns there is room for one more of each, so the first step up
    // succeeds and the second is refused. Start column 58 is the 59th, BG; one step down gives BF,
    // 2 * 26 + 6 = 58.
    CQobbAddRowCol dlg(true, 899, 59, 898, 58);
    EXPECT_TRUE(dlg.Spin(CQobbAddRowCol::kRowCountSpin, true));
    EXPECT_FALSE(dlg.Spin(CQobbAddRowCol::kRowCountSpin, true)) << "900 rows at most";
    EXPECT_EQ(dlg.Edit(CQobbAddRowCol::kRowCountId)->text(), "1");
    EXPECT_TRUE(dlg.Spin(CQobbAddRowCol::kColCountSpin, true));
    EXPECT_FALSE(dlg.Spin(CQobbAddRowCol::kColCountSpin, true)) << "60 columns at most";
    EXPECT_FALSE(dlg.Spin(CQobbAddRowCol::kStartRowSpin, true));
    EXPECT_TRUE(dlg.Spin(CQobbAddRowCol::kStartRowSpin, false));
    EXPECT_EQ(dlg.Edit(CQobbAddRowCol::kStartRowId)->text(), "898");
    EXPECT_FALSE(dlg.Spin(CQobbAddRowCol::kStartColSpin, true));
    EXPECT_TRUE(dlg.Spin(CQobbAddRowCol::kStartColSpin, false));
    EXPECT_EQ(dlg.Edit(CQobbAddRowCol::kStartColId)->text(), "BF");

    CQobbAddRowCol empty(true, 0, 0, 0, 0);
    EXPECT_EQ(empty.Edit(CQobbAddRowCol::kRowCountId)->text(), "30");
    EXPECT_EQ(empty.Edit(CQobbAddRowCol::kColCountId)->text(), "8");
    EXPECT_FALSE(empty.Edit(CQobbAddRowCol::kStartRowId)->isEnabled());
    EXPECT_FALSE(empty.Edit(CQobbAddRowCol::kStartColId)->isEnabled());
    ASSERT_EQ(empty.CheckAndAccept(), 1);
    EXPECT_EQ(empty.StartRow(), 0);
    EXPECT_EQ(empty.RowCount(), 30);
    EXPECT_EQ(empty.ColCount(), 8);

    // Deleting from an empty table proposes 0 rows, not the 30 that inserting proposes.
    CQobbAddRowCol deleting(false, 0, 0, 0, 0);
    EXPECT_EQ(deleting.Edit(CQobbAddRowCol::kRowCountId)->text(), "0");
}

TEST(RowColDlgTest, SizesAreCheckedInTenthsOfAMillimetre)
{
    struct Case {
        QString height;
        int stored;
        QString message;
    };
    const Case cases[] = {
        {"200.0", 2000, ""},
        {"200.1", 2001, QStringLiteral("行高不合理！")},
        {"7.3", 73, ""},
        {"0", 0, ""},
    };
    const QList<quint32> heights{70, 70, 70, 70};
    const QList<quint32> widths{300, 250, 300};
    for (const Case& k : cases) {
        RowColMessages messages;
        // Heights uniform, widths not: only heights apply.
        CQobbRowHtColWh dlg({0, 1, 1, 2}, 300, 70, false, true, heights, widths, 4, 3);
        EXPECT_TRUE(dlg.KeepBox(CQobbRowHtColWh::kKeepWidthsId)->isChecked());
        EXPECT_FALSE(dlg.Edit(CQobbRowHtColWh::kStartColId)->isEnabled());
        EXPECT_EQ(dlg.Edit(CQobbRowHtColWh::kStartColId)->text(), QString());
        EXPECT_EQ(dlg.Edit(CQobbRowHtColWh::kWidthId)->text(), "20.0");
        EXPECT_EQ(dlg.Edit(CQobbRowHtColWh::kHeightId)->text(), "7.0");
        EXPECT_EQ(SizeFromMillimetres(k.height), k.stored) << k.height.toStdString();
        dlg.Edit(CQobbRowHtColWh::kHeightId)->setText(k.height);
        EXPECT_EQ(dlg.CheckAndAccept(), k.message.isEmpty() ? 1 : 0) << k.height.toStdString();
        EXPECT_EQ(messages.texts.value(0), k.message) << k.height.toStdString();
        if (k.message.isEmpty()) {
            EXPECT_TRUE(dlg.ApplyHeights());
            EXPECT_FALSE(dlg.ApplyWidths());
            EXPECT_EQ(dlg.Height(), k.stored);
            EXPECT_EQ(dlg.Block(), (QoBbRect{0, 1, 1, 2}));
        }
    }

    RowColMessages messages;
    CQobbRowHtColWh dlg({0, 1, 1, 2}, 300, 70, false, false, heights, widths, 4, 3);
    // Four rows of 70 tenths are 280 tenths, 28 mm or 2.8 cm.
    EXPECT_EQ(FindCtrl(&dlg, CQobbRowHtColWh::kRowSumId)->property("text").toString(), QStringLiteral("2.8厘米"));
    EXPECT_EQ(dlg.CheckAndAccept(), 1) << "nothing applies, nothing is checked";
    // Clearing the keep box brings in the block's columns 0 and 1 as A and B, and the width of 300
    // tenths as 30.0.
    dlg.ToggleKeep(CQobbRowHtColWh::kKeepWidthsId);
    EXPECT_EQ(dlg.Edit(CQobbRowHtColWh::kStartColId)->text(), "A");
    EXPECT_EQ(dlg.Edit(CQobbRowHtColWh::kEndColId)->text(), "B");
    EXPECT_EQ(dlg.Edit(CQobbRowHtColWh::kWidthId)->text(), "30.0");
    // The table has three columns, so D lies outside and the check refuses the range.
    dlg.Edit(CQobbRowHtColWh::kEndColId)->setText("D");
    EXPECT_EQ(dlg.CheckAndAccept(), 0);
    EXPECT_EQ(messages.texts.value(0), QStringLiteral("开始栏或终止栏不合理！"));
    dlg.Edit(CQobbRowHtColWh::kEndColId)->setText("C");
    dlg.Edit(CQobbRowHtColWh::kWidthId)->setText("199.9");
    EXPECT_TRUE(dlg.Spin(CQobbRowHtColWh::kWidthSpin, true));
    EXPECT_EQ(dlg.Edit(CQobbRowHtColWh::kWidthId)->text(), "200.0");
    EXPECT_FALSE(dlg.Spin(CQobbRowHtColWh::kWidthSpin, true));
    EXPECT_EQ(dlg.CheckAndAccept(), 1);
    EXPECT_EQ(dlg.Block(), (QoBbRect{0, 1, 2, 2}));
    EXPECT_EQ(dlg.Width(), 2000);
}
