/*
 * Checks the columns, header blocks and totals of the balance tables from settings alone. The
 * settings yield columns with captions and formulas; the captions are laid out as one header block
 * per column, and the block builder then merges or splits these in place. One settings object is
 * changed step by step within a test, so a value stays in force until it is set again, and the
 * column list is cleared before each new set. Totals are tested apart, on plain text cells.
 */
#include "books/analysis/BalanceColumns.h"

#include <gtest/gtest.h>

namespace {

QStringList names(const QList<CQoFormFormula>& columns)
{
    QStringList out;
    for (const CQoFormFormula& c : columns)
        out << c.GetName();
    return out;
}

QStringList blockTexts(const QList<CQoFormTopWord>& blocks)
{
    QStringList out;
    // Reads as words@first column-last column:first row-last row. The words are filled in first,
    // so a caption must not itself contain a marker such as %2.
    for (const CQoFormTopWord& b : blocks)
        out << QStringLiteral("%1@%2-%3:%4-%5").arg(b.Words()).arg(b.Col1()).arg(b.Col2()).arg(b.Row1()).arg(b.Row2());
    return out;
}

// One block per column, as the table document lays them before the balance tables adjust them.
QList<CQoFormTopWord> perColumn(const QStringList& captions, int topRows)
{
    QList<CQoFormTopWord> out;
    for (int i = 0; i < captions.size(); ++i) {
        CQoFormTopWord b;
        // Columns count from 1, and each block spans all header rows, from 1 to topRows.
        b.Set(i + 1, 1, i + 1, topRows, captions.at(i));
        out << b;
    }
    return out;
}

} // namespace

TEST(BalanceColumns, BalanceTableSplitsBySideWithoutDirection)
{
    CCwBalSettings s;
    s.kind = 1;
    QList<CQoFormFormula> columns;
    AddBalanceTableColumns(s, columns);
    ASSERT_EQ(names(columns), (QStringList{QStringLiteral("借向余额"), QStringLiteral("贷向余额")}));
    // Gives the credit side as a positive figure: a balance of -30 yields (30 + 30) / 2 = 30, a
    // balance of 30 yields 0.
    EXPECT_EQ(columns.at(1).GetFormula(), QStringLiteral("(abs(y())-y())/2"));
    EXPECT_EQ(columns.at(0).GetFlag(2), 1);

    // With the direction: 余额方向 and 余额, under one header block.
    s.directionFlag = true;
    columns.clear();
    AddBalanceTableColumns(s, columns);
    ASSERT_EQ(names(columns), (QStringList{QStringLiteral("余额方向"), QStringLiteral("余额")}));
    // The sign is dropped here because the direction column beside it already tells the side.
    EXPECT_EQ(columns.at(1).GetFormula(), QStringLiteral("abs(y())"));
    QList<CQoFormTopWord> blocks = perColumn({QStringLiteral("科目"), QStringLiteral("余额方向"), QStringLiteral("余额")}, 2);
    BuildBalanceHeaderBlocks(s, 2, 1, blocks);
    EXPECT_EQ(blockTexts(blocks), (QStringList{QStringLiteral("科目@1-1:1-2"), QStringLiteral("余额@2-3:1-2")}));

    // The cashier books read their own ledger; the opening table reads the opening balance.
    s.directionFlag = false;
    s.kind = 0;
    s.prefix = QStringLiteral("xm");
    s.amountKind = 1;
    columns.clear();
    AddBalanceTableColumns(s, columns);
    // The prefix goes in front of the function name. The debit side adds where the credit side
    // subtracts, so a negative balance gives 0.
    EXPECT_EQ(columns.at(0).GetFormula(), QStringLiteral("(abs(xmslyc())+xmslyc())/2"));
    EXPECT_EQ(columns.at(0).Less(), 0);
    EXPECT_EQ(columns.at(0).More(), 6);
}

TEST(BalanceColumns, FiguresByAmountKind)
{
    CCwBalSettings s;
    s.kind = 2;
    s.amountKind = 2;
    s.directionFlag = true;
    QList<CQoFormFormula> columns;
    AddBalanceTableColumns(s, columns);
    EXPECT_EQ(names(columns),
              (QStringList{"期初余额方向", "期初余额数量", "期初余额单价", "期初余额金额", "期末余额方向", "期末余额数量",
                           "期末余额单价", "期末余额金额"}));
    // The quantity is turned by the sign of the amount, not by its own: amount -500 with quantity
    // -10 shows 10, and an amount of zero shows 0.
    EXPECT_EQ(columns.at(1).GetFormula(), QStringLiteral("sign(yc())*slyc()"));
    EXPECT_EQ(columns.at(0).GetFormula(), QStringLiteral("iif(sign(yc())>0,借,iif(sign(yc())<0,贷,))"));
    QList<CQoFormTopWord> blocks = perColumn(QStringList{"科目"} + names(columns), 2);
    // Each group caption moves to row 1 across its four columns, and the columns below keep only
    // the rest of their captions in row 2. The group's block is listed after its members.
    BuildBalanceHeaderBlocks(s, 2, 1, blocks);
    EXPECT_EQ(blockTexts(blocks),
              (QStringList{"科目@1-1:1-2", "方向@2-2:2-2", "数量@3-3:2-2", "单价@4-4:2-2", "金额@5-5:2-2",
                           "期初余额@2-5:1-1", "方向@6-6:2-2", "数量@7-7:2-2", "单价@8-8:2-2", "金额@9-9:2-2",
                           "期末余额@6-9:1-1"}));

    // Quantity only: no suffix, up to six decimals; without a direction turned by kmfx().
    s.kind = 6;
    s.amountKind = 1;
    s.directionFlag = false;
    columns.clear();
    AddBalanceTableColumns(s, columns);
    EXPECT_EQ(names(columns), (QStringList{"期初余额", "借方发生额", "贷方发生额", "期末余额"}));
    EXPECT_EQ(columns.at(0).GetFormula(), QStringLiteral("kmfx()*slyc()"));
    // Only the balances are multiplied by kmfx(); the turnover is taken as it is.
    EXPECT_EQ(columns.at(1).GetFormula(), QStringLiteral("slf()"));
    EXPECT_EQ(columns.at(0).More(), 6);
    EXPECT_EQ(columns.at(0).GetFlag(2), 0);

    // Foreign currency with the direction: the foreign column keeps the caption alone.
    s.kind = 1;
    s.amountKind = 4;
    s.directionFlag = true;
    columns.clear();
    AddBalanceTableColumns(s, columns);
    EXPECT_EQ(names(columns), (QStringList{"余额方向", "余额", "余额汇率", "余额金额"}));
    // Without the account among the row keys nothing is turned by a direction.
    s.kind = 3;
    s.amountKind = 0;
    // directionFlag is still true from the case before, yet the formula is the bare n().
    s.accountIsRowKey = false;
    columns.clear();
    AddBalanceTableColumns(s, columns);
    EXPECT_EQ(columns.at(0).GetFormula(), QStringLiteral("n()"));
}

TEST(BalanceColumns, YearByYearAndMergedBlocksOfKindSix)
{
    CCwBalSettings s;
    s.kind = 11;
    s.reportYear = 2023;
    s.startYear = 2023;
    QList<CQoFormFormula> columns;
    AddBalanceTableColumns(s, columns);
    ASSERT_EQ(names(columns), (QStringList{"#Adynyear年"}));
    EXPECT_EQ(columns.at(0).GetFormula(), QStringLiteral("kmfx()*y(,A0)"));
    s.kind = 13;
    // Both end years count: 2021 to 2023 gives 2023 - 2021 + 1 = 3 columns, lettered A to C, while
    // equal years above give one.
    s.startYear = 2021;
    columns.clear();
    AddBalanceTableColumns(s, columns);
    EXPECT_EQ(names(columns), (QStringList{"#Adynyear年", "#Bdynyear年", "#Cdynyear年"}));
    EXPECT_EQ(columns.at(2).GetFormula(), QStringLiteral("kmfx()*n(,C1)"));

    s.kind = 6;
    s.directionFlag = true;
    columns.clear();
    AddBalanceTableColumns(s, columns);
    QList<CQoFormTopWord> blocks = perColumn(QStringList{"科目"} + names(columns), 2);
    // With no quantity or price columns there is nothing to put in a second row, so a direction
    // and its balance share one block over both header rows.
    BuildBalanceHeaderBlocks(s, 2, 1, blocks);
    EXPECT_EQ(blockTexts(blocks), (QStringList{"科目@1-1:1-2", "期初余额@2-3:1-2", "借方发生额@4-4:1-2",
                                               "贷方发生额@5-5:1-2", "期末余额@6-7:1-2"}));
}

TEST(BalanceColumns, DirectedTotals)
{
    const QStringList captions = {"科目", "余额方向", "余额", "借方发生额"};
    // The direction column is marked as summed too, since its total holds the sign of the balance
    // total.
    const QList<bool> summed = {false, true, true, true};
    struct Case {
        QStringList first, second;
        double direction, balance, turnover;
    };
    // Debit counts as plus and credit as minus: 30 - 100 = -70 becomes direction -1 and balance
    // 70. Turnover is added without a sign, 5 + 6 = 11. Equal sides give direction 0, and empty
    // cells count as zero.
    const Case cases[] = {
        {{"", "借", "100", "5"}, {"", "贷", "30", "6"}, 1, 70, 11},
        {{"", "借", "30", "5"}, {"", "贷", "100", "6"}, -1, 70, 11},
        {{"", "借", "30", ""}, {"", "贷", "30", ""}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        QList<double> totals(4, 0);
        AddDirectedRowToTotals(captions, summed, c.first, totals);
        // There is no closing step, so the balance total is already unsigned after this call; the
        // sign needed to add another row is in the direction total.
        AddDirectedRowToTotals(captions, summed, c.second, totals);
        EXPECT_EQ(totals.at(1), c.direction);
        EXPECT_DOUBLE_EQ(totals.at(2), c.balance);
        EXPECT_DOUBLE_EQ(totals.at(3), c.turnover);
    }
}
