/*
 * Checks the rules of the flag record itself, calling CCwBz directly on the database with no
 * dialog between. A refused change returns false and leaves its reason in GetLastError. A small
 * test of the reconcile mark text, which needs no database, sits beside them.
 */
#include "AccountsFixture.h"

#include <gtest/gtest.h>

class CarryForwardFlagsTest : public AccountsTest { };

TEST_P(CarryForwardFlagsTest, NewFileHoldsTheTwoStandardFlags)
{
    CCwBz flags;
    ASSERT_TRUE(flags.InsertDefaultFlags(&db)) << db.GetLastError().toStdString();
    QStringList cols[3];
    ASSERT_EQ(db.QueryColumns(QStringLiteral("Select RN,NA,NT From CwBz Order By RN"), cols, 3), 2);
    EXPECT_EQ(cols[0], (QStringList{"0", "1"}));
    EXPECT_EQ(cols[1], (QStringList{"普通", "收支结转"}));
    EXPECT_EQ(cols[2], (QStringList{"一般记账凭证用", "损益转利润、或收支转结余"}));
}

// Flag "0" marks the ordinary vouchers: it may be renamed, never recoded or deleted.
TEST_P(CarryForwardFlagsTest, FlagZeroIsKept)
{
    CCwBz flags;
    ASSERT_TRUE(flags.InsertDefaultFlags(&db));

    CCwBz zero;
    zero.SetCode(QStringLiteral("0"));
    EXPECT_FALSE(zero.DeleteInTrans(&db, 0, QString(), QStringLiteral("0"), false));
    EXPECT_EQ(db.GetLastError(), QStringLiteral("不能删除此标志"));

    CCwBz old;
    ASSERT_EQ(old.FindByTypeCode(&db, 0, QStringLiteral("0"), 0), 1);
    // Both changes start from a copy of the stored row, and ModifyInTrans gets the old row too:
    // code "0" to "5" is refused, while a new name under the same code passes.
    CCwBz recoded(old);
    recoded.SetCode(QStringLiteral("5"));
    EXPECT_FALSE(recoded.ModifyInTrans(&db, 0, old));
    EXPECT_EQ(db.GetLastError(), QStringLiteral("不能修改此标志的标志数"));

    CCwBz renamed(old);
    renamed.SetName(QStringLiteral("一般"));
    EXPECT_TRUE(renamed.ModifyInTrans(&db, 0, old)) << db.GetLastError().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("Select NA From CwBz Where RN='0'")), QStringLiteral("一般"));

    CCwBz one;
    one.SetCode(QStringLiteral("1"));
    EXPECT_TRUE(one.DeleteInTrans(&db, 0, QString(), QStringLiteral("1"), false)) << db.GetLastError().toStdString();
    // Of the two default flags only "1" went, so one row remains.
    EXPECT_EQ(count(QStringLiteral("CwBz")), 1);
}

TEST(CarryForwardLists, ReconcileMarks)
{
    EXPECT_EQ(FormatReconcileMark(0), QString());
    EXPECT_EQ(FormatReconcileMark(4), QString());
    EXPECT_EQ(FormatReconcileMark(3), QStringLiteral("√√"));
}

// Applies to the TEST_P cases; the plain TEST above runs once.
QOLT_ENGINE_SUITE(CarryForwardFlagsTest);
