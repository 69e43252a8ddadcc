/*
 * Tests the functions that divide accounts and voucher lines into a financial and a budget side,
 * and the voucher list that counts lines by side. The first tests change lists in memory. The list
 * tests put vouchers of April 2023, the month april() selects, into the database and query them,
 * mostly through list(), which writes each voucher as its number and its financial and budget line
 * counts.
 */
#include "VoucherFixture.h"

#include "ledger/CwLookups.h"
#include "ledger/LedgerSelection.h"

#include <gtest/gtest.h>

namespace {

// The vouchers of April 2023.
LedgerSelection april()
{
    LedgerSelection s;
    s.month = QStringLiteral("202304");
    return s;
}

CQords lineOf(const QString& name, int cls, int f = 1, double my = 0)
{
    CCwBill l;
    l.GetStr(CCwBill::ColAccount) = name;
    l.GetLong(CCwBill::ColClass) = cls;
    l.GetLong(CCwBill::ColDirection) = f;
    l.GetDouble(CCwBill::ColAmount) = my;
    return l;
}

QStringList namesOf(const QList<CQords>& lines)
{
    QStringList out;
    for (const CQords& l : lines)
        out << l.GetStr(CCwBill::ColAccount);
    return out;
}

} // namespace

TEST(CwLookups, BudgetCodesStartAtSix)
{
    EXPECT_TRUE(IsBudgetAccountCode(QStringLiteral("6101")));
    EXPECT_TRUE(IsBudgetAccountCode(QStringLiteral("8001")));
    EXPECT_FALSE(IsBudgetAccountCode(QStringLiteral("5001")));
    // An empty code has no first digit and counts as not budget.
    EXPECT_FALSE(IsBudgetAccountCode(QString()));
    EXPECT_EQ(GetHalfCaption(0), QStringLiteral("财务"));
    EXPECT_EQ(GetHalfCaption(1), QStringLiteral("预算"));
}

TEST(CwLookups, BudgetFirstKeepsTheOrderWithinEachSide)
{
    // Classes 0 and 5 are financial, 8 and 7 are budget. B1 stays before B2 although its class is
    // higher, so the order is by side and not by class.
    QList<CQords> lines{lineOf("F1", 0), lineOf("B1", 8), lineOf("F2", 5), lineOf("B2", 7)};
    OrderLinesBySide(lines, 1);
    EXPECT_EQ(namesOf(lines), (QStringList{"B1", "B2", "F1", "F2"}));
    // Starts from the list the first call left, with the budget lines in front, so the lines
    // really have to move back.
    OrderLinesBySide(lines, 0);
    EXPECT_EQ(namesOf(lines), (QStringList{"F1", "F2", "B1", "B2"}));
    EXPECT_EQ(CountLinesOfSide(1, lines), 2);
}

TEST(CwLookups, OnlyAmountsBelowTheToleranceTurnRound)
{
    // -0.0005 is within the tolerance and stays as it is. The debit of -50 becomes a credit of 50,
    // and its quantity changes sign with it, from -2 to 2.
    QList<CQords> lines{lineOf("A", 0, 1, -0.0005), lineOf("B", 0, 1, -50)};
    lines[1].GetDouble(CCwBill::ColQuantity) = -2;
    NormalizeNegativeLines(lines);
    EXPECT_EQ(lines[0].GetLong(CCwBill::ColDirection), 1);
    EXPECT_DOUBLE_EQ(lines[0].GetDouble(CCwBill::ColAmount), -0.0005);
    EXPECT_EQ(lines[1].GetLong(CCwBill::ColDirection), -1);
    EXPECT_DOUBLE_EQ(lines[1].GetDouble(CCwBill::ColAmount), 50);
    EXPECT_DOUBLE_EQ(lines[1].GetDouble(CCwBill::ColQuantity), 2);
}

TEST(CwLookups, FilterByClassDigitTellsWhetherABudgetAccountWasThere)
{
    QList<CQords> accounts;
    // The second character is the class. Asked for 7, the filter keeps "07" alone: "08" is another
    // class and "0" has no second character.
    for (const char* lb : {"00", "07", "08", "0"}) {
        CQoPrj a;
        a.GetStr(CQoPrj::ColAttributes) = QString::fromLatin1(lb);
        accounts << a;
    }
    EXPECT_EQ(FilterAccountsByClass(accounts, -1, 7), 1);
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_EQ(accounts[0].GetStr(CQoPrj::ColAttributes), "07");
}

class CwVoucherListTest : public VoucherTest {
protected:
    // Inserts the two lines directly instead of saving a voucher, so a test can use accounts the
    // chart does not hold, such as 9999.
    void voucher(const QString& number, const QString& debit, const QString& credit)
    {
        insert(line(QString(), "202304", number, debit, 1, 100));
        CCwBill c = line(QString(), "202304", number, credit, -1, 100);
        c.GetLong(CCwBill::ColLine) = 1;
        insert(c);
    }
    QStringList list(bool perLine, int side)
    {
        QList<QoVoucherListRow> rows;
        const int n = QueryVoucherList(&db, perLine, side, april(), rows);
        // An ASSERT cannot be used in a function that returns a value, so a failed query is
        // reported here and the list is still returned.
        EXPECT_EQ(n, rows.size()) << db.GetLastError().toStdString();
        QStringList out;
        for (const QoVoucherListRow& r : rows)
            out << QStringLiteral("%1 %2/%3").arg(r.number).arg(r.financialLines).arg(r.budgetLines);
        return out;
    }
};

// The side of each line comes from its account, matched within the account's unit and its
// sub-units; the match joins no texts, so it works on both engines.
TEST_P(CwVoucherListTest, LinesCountBySideAndTheSideFilterSelects)
{
    voucher("J0001", "1001", "2001");
    voucher("J0002", "8001", "8101");
    voucher("J0003", "1001", "8101");
    // Filter 0 takes every voucher, 1 those with financial lines only, 2 those with budget lines
    // only and 3 those with both.
    EXPECT_EQ(list(true, 0), (QStringList{"J0001 2/0", "J0002 0/2", "J0003 1/1"}));
    EXPECT_EQ(list(true, 1), (QStringList{"J0001 2/0"}));
    EXPECT_EQ(list(true, 2), (QStringList{"J0002 0/2"}));
    EXPECT_EQ(list(true, 3), (QStringList{"J0003 1/1"}));
}

// A line whose unit is stored as NULL finds its account as a line without a unit does.
TEST_P(CwVoucherListTest, ALineWithoutAUnitFindsItsAccount)
{
    voucher("J0001", "1001", "2001");
    voucher("J0002", "8001", "8101");
    // In SQL a comparison with NULL is never true, so a plain match on the unit would find no
    // account. The lines of J0001 would then count as budget, 0/2 instead of 2/0.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set HDO=NULL"))) << error().toStdString();
    EXPECT_EQ(list(true, 0), (QStringList{"J0001 2/0", "J0002 0/2"}));
}

// A line whose account the chart does not hold stands in the budget half, as the list has
// always counted it.
TEST_P(CwVoucherListTest, ALineOfAnAccountNotInTheChartCountsAsBudget)
{
    voucher("J0001", "1001", "9999");
    voucher("J0002", "9998", "9999");
    EXPECT_EQ(list(true, 0), (QStringList{"J0001 1/1", "J0002 0/2"}));
    EXPECT_EQ(list(true, 1), QStringList());
    EXPECT_EQ(list(true, 2), (QStringList{"J0002 0/2"}));
    EXPECT_EQ(list(true, 3), (QStringList{"J0001 1/1"}));
}

// A voucher listed by its lines shows its first line's summary, whichever line sorts first.
TEST_P(CwVoucherListTest, AListedVouchersFirstSummaryIsItsFirstLines)
{
    voucher("J0001", "1001", "2001");
    // "a second" sorts before "b first", so taking the smallest text would show the wrong line's
    // summary.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set MRY=Case When RN=0 Then 'b first' Else 'a second' End")))
        << error().toStdString();
    QList<QoVoucherListRow> rows;
    ASSERT_EQ(QueryVoucherList(&db, true, 0, april(), rows), 1) << error().toStdString();
    EXPECT_EQ(rows[0].firstSummary, QStringLiteral("b first"));
}

TEST_P(CwVoucherListTest, TheDirectoryListIgnoresTheSideFilter)
{
    ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2) << error().toStdString();
    QList<QoVoucherListRow> rows;
    // The first argument after the database, false, asks for the directory list. Side 2 would
    // leave this voucher out of the list by lines, because its debit account 1001 is financial.
    ASSERT_EQ(QueryVoucherList(&db, false, 2, april(), rows), 1);
    EXPECT_EQ(rows[0].number, "J0001");
    EXPECT_EQ(rows[0].financialLines, 1);
    EXPECT_EQ(rows[0].maker, "001");
}

QOLT_ENGINE_SUITE(CwVoucherListTest);
