/*
 * Drives the page setup and print start page dialogs without showing them: the tests set the
 * widgets, call OnOK, and look at the result, the recorded messages and the stored values. The
 * page setup dialog works on the CQoPageSet handed to it, which keeps lengths in tenths of a
 * millimetre while the edits show millimetres. A refused OnOK must leave those settings, or the
 * start page, as they were.
 */
#include "views/tests/PrintTestSupport.h"

#include "foundation/util/tests/PrintQString.h"
#include "tests/support/MessageRecorder.h"
#include "views/PageSetupDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// Gives each test its own application, printer driver, message recorder and page settings. The
// dialogs are locals of the test bodies, so they are gone before these members are destroyed; page
// in particular has to outlive a dialog that stores into it.
class PageSetupDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A4 laid landscape, as a new document's settings are.
        page.SetValue(CQoPageSet::ColPageWidth, 2970);
        page.SetValue(CQoPageSet::ColPageLength, 2100);
        // Whatever its name suggests, this value goes with the orientation in these tests: it
        // stays 0 for landscape and becomes 1 once portrait is stored.
        page.SetValue(CQoPageSet::ColPageCopies, 0);
    }
    CRightsApp app;
    CFakePrinterDriver printer;
    MessageRecorder recorder;
    CQoPageSet page;
};

// The paper list names the sheet upright, 210 x 297, although width 2970 and length 2100 are
// stored; OnOK has to swap the sides back for landscape.
TEST_F(PageSetupDlgTest, ALandscapePageShowsUprightAndStoresBackUnchanged)
{
    CPageSetupDlg dialog(nullptr, page);
    EXPECT_TRUE(dialog.LandscapeButton()->isChecked());
    EXPECT_FALSE(dialog.PortraitButton()->isChecked());
    EXPECT_EQ(dialog.PaperCombo()->currentText(), QStringLiteral("210 x 297 A4"));
    // SetUp leaves the margins and row spacings alone, so 20 and 2.5 come from the defaults of
    // CQoPageSet.
    EXPECT_EQ(dialog.NumberEdit(0)->text(), QStringLiteral("20"));
    EXPECT_EQ(dialog.NumberEdit(4)->text(), QStringLiteral("2.5"));
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(page.Value(CQoPageSet::ColPageWidth), 2970);
    EXPECT_EQ(page.Value(CQoPageSet::ColPageLength), 2100);
    EXPECT_EQ(page.Value(CQoPageSet::ColPageCopies), 0);

    // Turned upright the paper is stored as shown.
    CPageSetupDlg again(nullptr, page);
    again.PortraitButton()->setChecked(true);
    again.OnOK();
    EXPECT_EQ(page.Value(CQoPageSet::ColPageWidth), 2100);
    EXPECT_EQ(page.Value(CQoPageSet::ColPageLength), 2970);
    EXPECT_EQ(page.Value(CQoPageSet::ColPageCopies), 1);
}

TEST_F(PageSetupDlgTest, MillimetresAreStoredInRoundedTenths)
{
    CPageSetupDlg dialog(nullptr, page);
    // In edit order: left, top, right and bottom margin, then the two row spacings. 15.56 gives
    // 155.6 tenths and is stored as 156, 10.04 gives 100.4 and becomes 100, and the half in 4.05
    // goes up to 41. Cutting off the fraction would store 155 and 40 instead. A margin of 0 is
    // accepted.
    const char* typed[6] = {"15.5", "15.56", "0", "10.04", "3", "4.05"};
    for (int i = 0; i < 6; ++i)
        dialog.NumberEdit(i)->setText(QString::fromUtf8(typed[i]));
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(page.Value(CQoPageSet::ColPageLeft), 155);
    EXPECT_EQ(page.Value(CQoPageSet::ColPageTop), 156);
    EXPECT_EQ(page.Value(CQoPageSet::ColPageRight), 0);
    EXPECT_EQ(page.Value(CQoPageSet::ColPageBottom), 100);
    EXPECT_EQ(page.Value(CQoPageSet::ColPageRow), 30);
    EXPECT_EQ(page.Value(CQoPageSet::ColPrtPageRow), 41);
}

TEST_F(PageSetupDlgTest, ARefusedPaperOrAMissingRightStoresNothing)
{
    // A copy to compare with, since the dialogs work on page itself.
    CQoPageSet before;
    before.CopyPageSet(page);
    {
        CPageSetupDlg dialog(nullptr, page);
        dialog.PaperCombo()->setEditText(QStringLiteral("49.9 x 297"));
        // This margin is valid by itself; it shows that a refused paper width of 49.9 mm holds
        // back the other fields as well.
        dialog.NumberEdit(0)->setText(QStringLiteral("30"));
        dialog.OnOK();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("纸张太小！")});
    }
    EXPECT_TRUE(page.SamePageSet(before));

    recorder.messages.clear();
    // With right 16 denied, OnOK must not accept, even though the margin typed is one that could
    // be stored.
    app.denied << 16;
    CPageSetupDlg dialog(nullptr, page);
    dialog.NumberEdit(0)->setText(QStringLiteral("30"));
    dialog.OnOK();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(app.asked.contains(16));
    EXPECT_TRUE(page.SamePageSet(before));
}

TEST_F(PageSetupDlgTest, TheAreaListNamesFontsStylesAndColours)
{
    struct Colour {
        int r, g, b;
        const char* name;
    } const colours[] = {{255, 0, 0, "红色"}, {18, 52, 86, "自定义色"}, {0, 0, 0, "黑色"}, {192, 192, 192, "银色"},
                         {0, 0, 128, "藏青色"}};
    // Red sits in the lowest byte, so 18, 52, 86 makes 18 + 13312 + 5636096 = 5649426. That
    // matches no named colour and gets the name for custom ones.
    for (const Colour& c : colours)
        EXPECT_EQ(PageColourName(c.r + 256 * c.g + 65536 * c.b), QString::fromUtf8(c.name)) << c.name;

    page.fonts[CQoPageSet::FontHead].faceName = QStringLiteral("楷体");
    page.fonts[CQoPageSet::FontHead].height = -16;
    page.fonts[CQoPageSet::FontHead].weight = 700;
    page.fonts[CQoPageSet::FontHead].italic = 1;
    page.fonts[CQoPageSet::FontHead].underline = 1;
    page.SetValue(CQoPageSet::ColHeadColor, 255);
    CPageSetupDlg dialog(nullptr, page);
    QTreeWidget* list = dialog.AreaList();
    ASSERT_EQ(list->topLevelItemCount(), 4);
    // Item 1 is the header area. Its height of -16 is listed as 16, weight 700 with italic gives
    // the combined style 粗斜, and the √ stands for the underline set above.
    QStringList row;
    for (int c = 0; c < 7; ++c)
        row << list->topLevelItem(1)->text(c);
    EXPECT_EQ(row, (QStringList{QStringLiteral("页头"), QStringLiteral("楷体"), QStringLiteral("粗斜"), QStringLiteral("16"),
                                QStringLiteral("×"), QStringLiteral("√"), QStringLiteral("红色")}));
    QoLogFont plain;
    plain.weight = 400;
    EXPECT_EQ(FontStyleName(plain), QStringLiteral("常规"));
    plain.italic = 1;
    EXPECT_EQ(FontStyleName(plain), QStringLiteral("斜体"));
    plain.italic = 0;
    plain.weight = 700;
    EXPECT_EQ(FontStyleName(plain), QStringLiteral("粗体"));
}

// OnOK judges the number and not the text: "00" and an empty edit are refused just like "0", and
// Page() then still returns the 5 the dialog was opened with.
TEST(PrintStartPageDlg, TheStartPageMustBeAbove0)
{
    MessageRecorder recorder;
    const char* refused[] = {"0", "", "00"};
    for (const char* text : refused) {
        // The recorder is shared by the passes, so messages of an earlier one would otherwise be
        // counted again.
        recorder.messages.clear();
        CPrintStartPageDlg dialog(5);
        EXPECT_EQ(dialog.Edit()->text(), QStringLiteral("5"));
        dialog.Edit()->setText(QString::fromUtf8(text));
        dialog.OnOK();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << text;
        EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("打印起始页码应大于0！")}) << text;
        EXPECT_EQ(dialog.Page(), 5);
    }
    for (const char* text : {"1", "9999"}) {
        CPrintStartPageDlg dialog(5);
        dialog.Edit()->setText(QString::fromUtf8(text));
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << text;
        EXPECT_EQ(dialog.Page(), QString::fromUtf8(text).toInt());
    }
    // Four digits at most, and only digits.
    CPrintStartPageDlg dialog(1);
    EXPECT_EQ(dialog.Edit()->maxLength(), 4);
    // validate takes both arguments by non-const reference, so they must be variables. Invalid,
    // unlike Intermediate, means that a line edit won't let the minus be typed at all.
    int pos = 0;
    QString minus = QStringLiteral("-1");
    EXPECT_EQ(dialog.Edit()->validator()->validate(minus, pos), QValidator::Invalid);
}

} // namespace
