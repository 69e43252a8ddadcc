/*
 * Checks the arithmetic and the row rules beneath the books on values in memory, without a
 * database. A page keeps its figures in numbered slots: 0 to 4 for the debit side, 5 to 9 for the
 * credit side and 10 to 14 for the balance, in the order quantity, price, foreign amount, rate,
 * amount. LoadFromRecord fills one side from a ledger row, Accumulate adds a page to a running
 * one, and GetDirection turns the signed balance into a word and rewrites the page. The remaining
 * tests cover the filtering, folding and pairing of voucher lines.
 */
#include "books/pages/BookPages.h"
#include "books/pages/CwPage.h"
#include "ledger/tests/LineHelpers.h"

#include <gtest/gtest.h>

namespace {

// Sets the signed balance slots only; the movement slots stay at 0, so a test result depends on
// the balance alone.
CCwPage balanceLine(double quantity, double foreign, double amount, int type = CwLineMovement)
{
    CCwPage p;
    p.Set(10, quantity);
    p.Set(12, foreign);
    p.Set(14, amount);
    p.nLineType = type;
    return p;
}

} // namespace

TEST(CwPageTest, DirectionByFormat)
{
    struct Case {
        int format;
        double quantity, foreign, amount;
        int type;
        QString direction;
        double amountAfter, quantityAfter;
    };
    // The format chooses the value whose sign decides: the amount for 0 and 4, the quantity for 1,
    // the foreign amount for 3. A credit result flips the sign of the balance values together
    // instead of making each one positive, so in format 3 a foreign balance of -7 turns an amount
    // of 30 into -30. In format 1 a positive quantity leaves the amount at -50.
    const Case cases[] = {
        {0, 0, 0, 120, CwLineMovement, QStringLiteral("借"), 120, 0},
        {0, 0, 0, -120, CwLineMovement, QStringLiteral("贷"), 120, 0},
        // Zero reads 平 and every balance value becomes 0.
        {0, 5, 0, 0, CwLineMovement, QStringLiteral("平"), 0, 0},
        {0, 0, 0, 0.00000005, CwLineMovement, QStringLiteral("平"), 0, 0},
        // Format 2 without an amount balance takes the direction from the quantity.
        {2, -3, 0, 0, CwLineMovement, QStringLiteral("贷"), 0, 3},
        {1, 4, 0, -50, CwLineMovement, QStringLiteral("借"), -50, 4},
        {3, 0, -7, 30, CwLineMovement, QStringLiteral("贷"), -30, 0},
        {4, 0, -7, 30, CwLineMovement, QStringLiteral("借"), 30, 0},
        // The carry-forward line shows no direction, its values still turn to magnitudes.
        {0, 0, 0, -80, CwLineCarryForward, QString(), 80, 0},
    };
    for (const Case& c : cases) {
        CCwPage p = balanceLine(c.quantity, c.foreign, c.amount, c.type);
        // GetDirection changes the page, so the slots are read after it and show the values as
        // they are printed.
        EXPECT_EQ(p.GetDirection(c.format), c.direction) << c.format << ' ' << c.amount;
        EXPECT_DOUBLE_EQ(p.At(14), c.amountAfter) << c.format << ' ' << c.amount;
        EXPECT_DOUBLE_EQ(p.At(10), c.quantityAfter) << c.format << ' ' << c.amount;
    }
    // For a page made with 3 and read in format 6, the balance is in slot 2 instead of slot 14.
    CCwPage multi(3);
    multi.Set(2, -40);
    EXPECT_EQ(multi.GetDirection(6), QStringLiteral("贷"));
    EXPECT_DOUBLE_EQ(multi.At(2), 40);
}

// 0.125 and 0.375 have exact binary forms, so they are true halves at two decimals. Rounding to
// even would give 0.12 for the first. The price is not cut to two decimals: 0.13 / 2 stays 0.065.
TEST(CwPageTest, AccumulateRoundsHalvesAwayFromZeroAndKeepsPricesFinite)
{
    CCwPage running;
    CCwPage debit;
    debit.Set(0, 2);
    debit.Set(4, 0.125);
    running.Accumulate(debit);
    EXPECT_DOUBLE_EQ(running.At(4), 0.13);
    EXPECT_DOUBLE_EQ(running.At(14), 0.13);
    EXPECT_DOUBLE_EQ(running.At(10), 2);
    EXPECT_DOUBLE_EQ(running.At(11), 0.065);

    // A credit is added to its own side and subtracted from the balance. The balance of -0.38
    // shows that a negative half also moves away from zero; rounding upwards would give -0.37.
    CCwPage credit;
    credit.Set(9, 0.375);
    CCwPage negative;
    negative.Accumulate(credit);
    EXPECT_DOUBLE_EQ(negative.At(9), 0.38);
    EXPECT_DOUBLE_EQ(negative.At(14), -0.38);
    // No quantity or foreign amount: price and rate 0, never infinite.
    EXPECT_DOUBLE_EQ(negative.At(6), 0);
    EXPECT_DOUBLE_EQ(negative.At(8), 0);
    EXPECT_DOUBLE_EQ(negative.At(11), 0);
    EXPECT_DOUBLE_EQ(negative.At(13), 0);
}

// Direction -1 sends amount and quantity to the credit slots and leaves the debit amount at 0. The
// price is derived, 90 / 3 = 30. The account's part after the backslash arrives in sK[1] without
// its letter, and the flag text becomes a number.
TEST(CwPageTest, LoadFromRecordPutsAmountsOnTheRowsSide)
{
    CCwBill row = voucherLine(QStringLiteral("1001\\B001"), -1, 90, QStringLiteral("付款"));
    row.GetDouble(CCwBill::ColQuantity) = 3;
    row.GetStr(CCwBill::ColFlag) = QStringLiteral("2");
    CCwPage p;
    p.LoadFromRecord(row);
    EXPECT_DOUBLE_EQ(p.At(9), 90);
    EXPECT_DOUBLE_EQ(p.At(5), 3);
    EXPECT_DOUBLE_EQ(p.At(6), 30);
    EXPECT_DOUBLE_EQ(p.At(4), 0);
    EXPECT_EQ(p.sK[1], QStringLiteral("001"));
    EXPECT_EQ(p.nBz, 2);
    EXPECT_EQ(p.sMRY, QStringLiteral("付款"));
}

// With a quantity of 5 and no amount, the answer depends on whether the format counts quantities:
// 1 and 2 do, 0, 3 and 9 do not. Format -1 also looks at the movement slots, so a value in slot 7
// is enough although the balance slots are all 0.
TEST(CwPageTest, BalanceZeroCountsTheFormatsValues)
{
    CCwPage p = balanceLine(5, 0, 0);
    EXPECT_TRUE(p.IsBalanceZero(0));
    EXPECT_FALSE(p.IsBalanceZero(1));
    EXPECT_FALSE(p.IsBalanceZero(2));
    EXPECT_TRUE(p.IsBalanceZero(3));
    EXPECT_TRUE(p.IsBalanceZero(9));
    CCwPage moved;
    moved.Set(7, 1);
    EXPECT_FALSE(moved.IsBalanceZero(-1));
}

// The active book's bounds admit the bound itself (within 1e-7) and the text anywhere in the
// summary.
TEST(CwPageTest, ActiveFilterBoundsAndText)
{
    CwBookLayout r;
    r.nKind = 1;
    r.sAmountRange[0] = QStringLiteral("30");
    r.sAmountRange[1] = QStringLiteral("50");
    struct Case {
        double amount;
        bool passes;
    };
    // 29.99999995 lies 5e-8 below the bound and passes, while 29.9999 lies 1e-4 below it and
    // fails. The upper bound has the same tolerance on its other side.
    for (const Case& c : {Case{30, true}, Case{29.99999995, true}, Case{29.9999, false}, Case{50, true},
                          Case{50.00000005, true}, Case{50.001, false}, Case{40, true}}) {
        EXPECT_EQ(PassesActiveFilter(r, voucherLine(QStringLiteral("1001"), 1, c.amount, QStringLiteral("x"))),
                  c.passes)
            << c.amount;
    }
    // An empty bound sets no limit. Both must be cleared here, because the rows below have an
    // amount of 1 and would fail the range before their text could matter.
    r.sAmountRange[0].clear();
    r.sAmountRange[1].clear();
    r.sTextFilter = QStringLiteral("差旅");
    EXPECT_TRUE(PassesActiveFilter(r, voucherLine(QStringLiteral("1001"), 1, 1, QStringLiteral("报销差旅费"))));
    EXPECT_FALSE(PassesActiveFilter(r, voucherLine(QStringLiteral("1001"), 1, 1, QStringLiteral("报销"))));
    // The text filter is still set, but it applies to the active book only, so the row rejected
    // just above now passes.
    r.nKind = 0;
    EXPECT_TRUE(PassesActiveFilter(r, voucherLine(QStringLiteral("1001"), 1, 1, QStringLiteral("报销"))));
}

// The books fold a voucher line's attached rows of one subject; rows of two subjects (two
// departments of one voucher) stay apart, each with its own code and amount.
TEST(CwPageTest, CollapseAuxiliaryLinesInBothModes)
{
    // A lambda builds the rows afresh because folding changes the list in place. Only b and c
    // agree in voucher, subject and direction. The others each differ from them in one respect at
    // least: a in subject, credit in direction, zero in subject, other in subject and voucher.
    auto rows = [] {
        QList<CQords> r;
        CCwBill a = voucherLine(QStringLiteral("5001\\A001"), 1, 1200, QStringLiteral("会议"));
        CCwBill b = voucherLine(QStringLiteral("5001\\A002"), 1, 800, QStringLiteral("差旅"));
        CCwBill c = voucherLine(QStringLiteral("5001\\A002"), 1, 300, QStringLiteral("培训"));
        c.GetStr(CCwBill::ColMainSummary) = QStringLiteral("业务费");
        CCwBill credit = voucherLine(QStringLiteral("5001\\A002"), -1, 5, QStringLiteral("冲回"));
        CCwBill zero = voucherLine(QStringLiteral("5001\\A004"), 1, 0, QStringLiteral("空"));
        CCwBill other = voucherLine(QStringLiteral("5001\\A001"), 1, 7, QStringLiteral("另一张"));
        other.GetStr(CCwBill::ColNumber) = QStringLiteral("J0002");
        for (CCwBill* x : {&a, &b, &c, &credit, &zero, &other}) {
            x->GetStr(CCwBill::ColMonth) = QStringLiteral("202303");
            // Fills in J0003 only where no number is set, so that the row given J0002 above keeps
            // its own voucher.
            if (x->GetStr(CCwBill::ColNumber).isEmpty())
                x->GetStr(CCwBill::ColNumber) = QStringLiteral("J0003");
            r << *x;
        }
        return r;
    };
    QList<CQords> folded = rows();
    // Rows b and c become one of 800 + 300 = 1100, which carries the main summary found on c. The
    // zero row is kept in this mode.
    EXPECT_EQ(CollapseAuxiliaryLines(false, folded), 5);
    EXPECT_EQ(describeLines(folded),
              (QStringList{QStringLiteral(":5001\\A001 1 1200 会议|"), QStringLiteral(":5001\\A002 1 1100 业务费|业务费"),
                           QStringLiteral(":5001\\A002 -1 5 冲回|"), QStringLiteral(":5001\\A004 1 0 空|"),
                           QStringLiteral(":5001\\A001 1 7 另一张|")}));
    QList<CQords> kept = rows();
    // The count is 5 again, but for another reason: b and c stay separate and the zero row is
    // dropped. The count alone cannot tell the modes apart, hence the check for A004.
    EXPECT_EQ(CollapseAuxiliaryLines(true, kept), 5);
    EXPECT_FALSE(describeLines(kept).join(u',').contains(QStringLiteral("A004")));
}

// The counter-account rows of cash vouchers, cash matched by the pattern.
TEST(CwPageTest, CounterAccountRows)
{
    struct Case {
        const char* name;
        QString patterns;
        QList<CQords> lines;
        QStringList expected;
    };
    // A result row names the partner's account and summary but keeps the direction of the cash
    // line. Several partners split it by their own amounts, 300 into 100 and 200; a single partner
    // within 0.001 leaves the cash amount as it is, 100.001. If both lines are cash, each yields a
    // row naming the other. Without a partner on the opposite side the cash line stands for
    // itself.
    const Case cases[] = {
        {"one income", QStringLiteral("1001"),
         {voucherLine(QStringLiteral("1001"), 1, 100, QStringLiteral("收")),
          voucherLine(QStringLiteral("4001"), -1, 100, QStringLiteral("入"))},
         {QStringLiteral(":4001 1 100 入|")}},
        {"split cash line", QStringLiteral("1001"),
         {voucherLine(QStringLiteral("1001"), 1, 300, QStringLiteral("收")),
          voucherLine(QStringLiteral("4001"), -1, 100, QStringLiteral("A")),
          voucherLine(QStringLiteral("4002"), -1, 200, QStringLiteral("B"))},
         {QStringLiteral(":4001 1 100 A|"), QStringLiteral(":4002 1 200 B|")}},
        {"cash to cash", QStringLiteral("1001;1002"),
         {voucherLine(QStringLiteral("1001"), 1, 50, QStringLiteral("存")),
          voucherLine(QStringLiteral("1002"), -1, 50, QStringLiteral("取"))},
         {QStringLiteral(":1002 1 50 取|"), QStringLiteral(":1001 -1 50 存|")}},
        {"no partner", QStringLiteral("1001"),
         {voucherLine(QStringLiteral("1001"), 1, 60, QStringLiteral("单")),
          voucherLine(QStringLiteral("1002"), 1, 60, QStringLiteral("同向"))},
         {QStringLiteral(":1001 1 60 单|")}},
        {"within 0.001 not split", QStringLiteral("1001"),
         {voucherLine(QStringLiteral("1001"), 1, 100.001, QStringLiteral("收")),
          voucherLine(QStringLiteral("4001"), -1, 100, QStringLiteral("入"))},
         {QStringLiteral(":4001 1 100.001 入|")}},
    };
    for (const Case& c : cases) {
        QList<CQords> out;
        PairCounterAccountLines(c.patterns, c.lines, out);
        EXPECT_EQ(describeLines(out), c.expected) << c.name;
    }
}
