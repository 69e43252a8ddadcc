/*
 * Checks that report settings survive the trip from document fields to the condition list and
 * back, and that the row keys decide a form's columns. StoreConditions writes the fields into a
 * list of strings by position, and InitDefaults reads such a list into another document, dropping
 * what it can't use. DefineColumns is then run twice on one form, so the second run has columns to
 * adapt.
 */
#include "books/analysis/CkRptDoc.h"

#include <gtest/gtest.h>

TEST(CkRptDoc, ConditionsRoundTripAndInvalidKeysDrop)
{
    CCkRptDoc doc;
    doc.periodFrom = QStringLiteral("202301");
    doc.periodTo = QStringLiteral("202303");
    doc.rangeFlag = 1;
    doc.amountUnit = 3;
    doc.carryFlag = 1;
    doc.classLed = 1;
    doc.rowKeys = {};
    doc.rowKeys.fill(-1);
    doc.rowKeys[0] = kQoKeyUnit; // no units in this data file: dropped on restore
    doc.rowKeys[1] = kQoKeyAccount;
    doc.keyLevels.fill(-1);
    doc.keyLevels[1] = 2;
    // The quote, semicolon and percent sign must come back exactly as typed, with no escaping left
    // in the stored text.
    doc.filters[0].GetStr(CCwBill::ColAccount) = QStringLiteral("10'01;1%");
    doc.filters[1].GetStr(CCwBill::ColAccount) = QStringLiteral("1002");
    doc.StoreConditions();
    ASSERT_EQ(doc.Conditions().size(), CCkRptDoc::kConditionCount);
    // Positions are fixed: the allowed account is at 24 and the excluded one at 41.
    EXPECT_EQ(doc.Conditions().at(24), QStringLiteral("10'01;1%"));
    EXPECT_EQ(doc.Conditions().at(41), QStringLiteral("1002"));

    CCkRptDoc back;
    back.Conditions() = doc.Conditions();
    back.InitDefaults();
    EXPECT_EQ(back.periodFrom, QStringLiteral("202301"));
    EXPECT_EQ(back.amountUnit, 3);
    EXPECT_EQ(back.carryFlag, 1);
    // The account was stored as second key; with the unit dropped it closes up to place 0, leaving
    // no gap.
    EXPECT_EQ(back.rowKeys[0], kQoKeyAccount);
    EXPECT_EQ(back.rowKeys[1], -1);
    EXPECT_EQ(back.filters[0].GetStr(CCwBill::ColAccount), QStringLiteral("10'01;1%"));

    // An amount unit out of range and an empty list give the defaults.
    CCkRptDoc empty;
    // Only five entries, with the amount unit at index 4; InitDefaults has to extend the list to
    // its full length.
    empty.Conditions() = QStringList{QString(), QString(), QString(), QString(), QStringLiteral("9")};
    empty.InitDefaults();
    EXPECT_EQ(empty.amountUnit, 0);
    EXPECT_EQ(empty.carryFlag, -1);
    EXPECT_EQ(empty.rowKeys[0], kQoKeyAccount);
    EXPECT_EQ(empty.Conditions().size(), CCkRptDoc::kConditionCount);
}

TEST(CkRptDoc, KeyColumnsAndDefaultAmountColumns)
{
    CCkRptDoc doc;
    doc.SetModuleNumber(2);
    doc.rowKeys.fill(-1);
    doc.rowKeys[0] = kQoKeyAccount;
    doc.keyLevels.fill(-1);
    doc.keyLevels[0] = 2;
    doc.classLed = 1;
    CQoFormList form;
    doc.DefineColumns(form);
    QStringList specs;
    for (const CQoFormFormula& c : form.columns)
        specs << QStringLiteral("%1:%2").arg(c.Type()).arg(c.Spec());
    EXPECT_EQ(specs, (QStringList{"185:科目/STRING/LEFT", "86:科目1级/STRING/MID", "87:科目2级/STRING/MID",
                                  "101:名    称/STRING/LEFT", "100:期初余额/NUMBER/RIGHT/1/0/xmyc()",
                                  "100:本期借方发生额/NUMBER/RIGHT/1/0/xmf()",
                                  "100:本期贷方发生额/NUMBER/RIGHT/1/0/xmfd()",
                                  "100:期末余额/NUMBER/RIGHT/1/0/xmy()"}));
    // Another mode rebuilds the key columns and keeps the amount columns.
    doc.classLed = 0;
    doc.DefineColumns(form);
    // Eight columns lose the two level columns, so the first amount column moves from index 4 to
    // 2.
    EXPECT_EQ(form.columns.size(), 6);
    EXPECT_EQ(form.columns.at(1).Spec(), QStringLiteral("科目名称/STRING/LEFT"));
    EXPECT_EQ(form.columns.at(2).GetFormula(), QStringLiteral("xmyc()"));
}
