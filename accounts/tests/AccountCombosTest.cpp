/*
 * Checks that filling these combo boxes overwrites the start values 5 and 7 with the defaults -1
 * and 0.
 */
#include "accounts/AccountCombos.h"

#include <gtest/gtest.h>

#include <QComboBox>

TEST(CarryForwardLists, ReconcileStatesAndKinds)
{
    QComboBox combo;
    int kind = 5;
    EXPECT_EQ(FillIndicatorAdjustKindCombo(&combo, &kind), 3);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(combo.currentIndex(), 0);
    int state = 7;
    FillReconcileCombo(&combo, &state);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(combo.currentText(), QStringLiteral("本账"));
}
