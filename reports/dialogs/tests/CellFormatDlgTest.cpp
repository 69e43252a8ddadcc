/*
 * Checks the number-format, alignment and line dialogs on their own, with no document behind them.
 * Each dialog is built from the state of a selection, including whether its cells agree, then
 * changed through the methods its controls stand for, and accepted. The results are read after
 * CheckAndAccept, and flags beside the values tell the caller which of them to apply.
 */
#include "controls/app/CtrlIds.h"
#include "reports/dialogs/DanYunFat.h"
#include "reports/dialogs/LineColor.h"
#include "reports/dialogs/VHDuiQi.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

TEST(CellFormatDlgTest, NumberFormatStepsPreviewAndResult)
{
    CDanYunFat dlg(2, 2, true);
    EXPECT_FALSE(dlg.Spin(CDanYunFat::kMinSpin, true)) << "the minimum may not pass the maximum";
    EXPECT_FALSE(dlg.Spin(CDanYunFat::kMaxSpin, false)) << "nor the maximum go below it";
    // The last sample has one decimal more than the maximum, so the preview shows the extra digit
    // being lost: with a maximum of 2, 123.123 becomes 123.12.
    EXPECT_EQ(dlg.PreviewLines(),
              (QStringList{"123 --> 123.00", "123.12 --> 123.12", "123.123 --> 123.12"}));
    EXPECT_TRUE(dlg.Spin(CDanYunFat::kMaxSpin, true));
    EXPECT_TRUE(dlg.Spin(CDanYunFat::kMaxSpin, true));
    EXPECT_EQ(dlg.PreviewLines().size(), 5);
    // The two steps above took the maximum from 2 to 4; these two reach 6, and the next one is
    // refused.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(dlg.Spin(CDanYunFat::kMaxSpin, true));
    EXPECT_FALSE(dlg.Spin(CDanYunFat::kMaxSpin, true)) << "six decimals at most";
    dlg.CheckAndAccept();
    EXPECT_EQ(dlg.Minimum(), 2);
    EXPECT_EQ(dlg.Maximum(), 6);
    EXPECT_FALSE(dlg.Keep());

    CDanYunFat zero(0, 0, true);
    EXPECT_EQ(zero.PreviewLines(), (QStringList{"123 --> 123", "123.1 --> 123"}));
    EXPECT_FALSE(zero.Spin(CDanYunFat::kMinSpin, false));

    // Text cells show 0 and 0, step nothing and come back as (−1, 0).
    CDanYunFat text(-1, 0, true);
    EXPECT_EQ(text.PreviewLines().size(), 1);
    EXPECT_FALSE(text.Spin(CDanYunFat::kMaxSpin, true));
    text.CheckAndAccept();
    EXPECT_EQ(text.Minimum(), -1);
    EXPECT_EQ(text.Maximum(), 0);

    // Varying formats start kept; switching keep off enables the spins.
    CDanYunFat mixed(1, 3, false);
    EXPECT_FALSE(mixed.Spin(CDanYunFat::kMinSpin, true));
    mixed.CheckAndAccept();
    EXPECT_TRUE(mixed.Keep());
    mixed.SetKeep(false);
    EXPECT_TRUE(mixed.Spin(CDanYunFat::kMinSpin, true));
    // The minimum was just stepped from 1 to 2, but the text kind overrides the decimals, so
    // accepting gives −1.
    mixed.SetTextKind(true);
    mixed.CheckAndAccept();
    EXPECT_FALSE(mixed.Keep());
    EXPECT_EQ(mixed.Minimum(), -1);
}

TEST(CellFormatDlgTest, AlignmentChoicesFollowUniformityAndSpanning)
{
    struct Case {
        int h, v;
        bool hUniform, vUniform, noSpanning;
        int choose;
        int resultH, resultV;
        bool applyH, applyV;
    };
    // Counting from 0, case 1 leaves a varying horizontal alignment alone because nothing was
    // chosen, while case 2 applies it because 1047 was chosen. In cases 3 and 4 spanning is not
    // allowed, so choosing 1047 or 1052 changes nothing; in cases 2 and 5 the same choices give 6
    // and 4.
    const Case cases[] = {
        {2, 1, true, true, false, 0, 2, 1, true, true},
        {2, 1, false, true, false, 0, 0, 1, false, true},
        {2, 1, false, false, false, 1047, 6, 0, true, false},
        {2, 1, false, false, true, 1047, 0, 0, false, false},
        {0, 0, true, true, true, 1052, 0, 0, true, true},
        {0, 0, true, true, false, 1052, 0, 4, true, true},
    };
    for (const Case& k : cases) {
        CQobbVHDuiQi dlg(k.h, k.v, k.hUniform, k.vUniform, k.noSpanning);
        const auto* spanning = qobject_cast<QAbstractButton*>(FindCtrl(&dlg, 1048));
        EXPECT_EQ(spanning->isEnabled(), !k.noSpanning);
        if (k.choose)
            dlg.Choose(k.choose);
        dlg.CheckAndAccept();
        // k refers to the array element itself, so the pointer difference is the index of the case
        // that failed.
        const std::string name = std::to_string(&k - cases);
        EXPECT_EQ(dlg.ApplyHorizontal(), k.applyH) << name;
        EXPECT_EQ(dlg.ApplyVertical(), k.applyV) << name;
        // A value is compared only where its direction is to be applied; for the other direction
        // just the flag counts.
        if (k.applyH) {
            EXPECT_EQ(dlg.Horizontal(), k.resultH) << name;
        }
        if (k.applyV) {
            EXPECT_EQ(dlg.Vertical(), k.resultV) << name;
        }
    }
}

TEST(CellFormatDlgTest, LineDialogReturnsOnlyWhatWasSet)
{
    QoBbLineState initial;
    initial.styles = {1, 1, 2, 1, 1};
    initial.stylesSet = {true, false, true, true, true};
    initial.colours.fill(0xC0C0C0);
    initial.coloursSet = {true, true, true, true, false};
    initial.background = 0xFFFFFF;
    initial.backgroundSet = true;
    CLineColor dlg(initial);
    EXPECT_EQ(dlg.Shown().styles[1], -1) << "a varying edge starts kept";
    // Thick frame except the top edge, which stays; a red inner colour; no background.
    dlg.ChooseKind(1021);
    dlg.ChooseStyle(CLineColor::kKeepStyleId);
    // Index 0 of the arrays belongs to kind 1021, indexes 1 to 3 to these kinds and index 4 to the
    // inner lines. Style 1004 comes back as 2.
    for (const int kind : {1022, 1023, 1024}) {
        dlg.ChooseKind(kind);
        dlg.ChooseStyle(1004);
    }
    dlg.ChooseKind(CLineColor::kInnerKindId);
    dlg.PickColour(0x0000FF);
    dlg.CheckAndAccept();
    const QoBbLineState& r = dlg.Result();
    EXPECT_EQ(r.stylesSet, (std::array<bool, 5>{false, true, true, true, true}));
    EXPECT_EQ(r.styles[1], 2);
    EXPECT_EQ(r.styles[4], 1) << "the inner style as it was, applied unchanged";
    // Colours follow a stricter rule than styles: the four edge colours came in as set but were
    // not picked, so they are not returned as set. Only the picked inner colour is.
    EXPECT_EQ(r.coloursSet, (std::array<bool, 5>{false, false, false, false, true}));
    EXPECT_EQ(r.colours[4], 0x0000FFu);
    EXPECT_FALSE(r.backgroundSet);

    // The inner kind is still selected, so −1 withdraws the red picked before. Accepting a second
    // time builds the result anew from what the dialog now holds.
    dlg.PickColour(-1);
    dlg.PickBackground(0x00FFFF);
    dlg.CheckAndAccept();
    EXPECT_FALSE(dlg.Result().coloursSet[4]);
    EXPECT_TRUE(dlg.Result().backgroundSet);
    EXPECT_EQ(dlg.Result().background, 0x00FFFFu);
}
