/*
 * Runs saves, reviews, cancellations and deletions of bills made by formBill and compares the bill
 * rows, cashier-book rows, request links and log lines they leave. A refused or failed change is
 * proved by a snapshot from everything() taken before it and compared after it. The fault test
 * repeats each kind of change while failing one statement at a time. The reviewer check for
 * printing is a plain function and is tested without the data file.
 */
#include "AllocationCoreFixture.h"

#include "cashier/BkBill.h"
#include "cashier/YsBank.h"

#include <gtest/gtest.h>

#include <functional>

// Allocation bills as the bill form saves them and the list reviews and deletes them: each
// change with its cashier-book row and its log line, all or nothing. Their print is in
// AllocationBillPrintTest.cpp.
using AllocationBillTest = AllocationOf<CashierCoreTest>;

// Starts each case from a form bill that would be accepted, spoils one value and expects the
// control to return to in result.focus. An empty message stands for a case whose wording is not
// fixed: some error text must be there, whatever it says.
TEST_P(AllocationBillTest, ARefusedBillWritesNothingAndNamesItsControl)
{
    struct Case {
        const char* message;
        std::function<void(CYsMoney&)> change;
        int focus;
    };
    // The cases lean on the fixture's accounts. The payee of formBill is 0009 of unit D1, so unit
    // D2 does not fit it; 0005 is own cash and cannot pay; 0002 is an own bank account and cannot
    // receive. "000" is not an empty number but counts as zero, and 0.0009 is above zero yet is
    // refused like a missing amount.
    const Case cases[] = {
        {"未录单号！", [](CYsMoney& b) { b.GetStr(CYsMoney::ColNumber).clear(); }, QoBkNumber},
        {"单号应大于0！", [](CYsMoney& b) { b.GetStr(CYsMoney::ColNumber) = QStringLiteral("000"); }, QoBkNumber},
        {"未录入有效的金额！", [](CYsMoney& b) { b.GetDouble(CYsMoney::ColAmount) = 0.0009; }, QoBkAmount},
        {"未指明款项用途！", [](CYsMoney& b) { b.GetStr(CYsMoney::ColSummary).clear(); }, QoBkPurpose},
        {"未选择有效的付款账户！", [](CYsMoney& b) { b.GetStr(CYsMoney::ColOwnAccount).clear(); }, QoBkPayer},
        {"付款账户不存在！", [](CYsMoney& b) { b.GetStr(CYsMoney::ColOwnAccount) = QStringLiteral("0404"); }, QoBkPayer},
        {"未选择有效的收款账户！", [](CYsMoney& b) { b.GetStr(CYsMoney::ColPartyAccount).clear(); }, QoBkPayee},
        {"收款账户不存在！", [](CYsMoney& b) { b.GetStr(CYsMoney::ColPartyAccount) = QStringLiteral("0404"); }, QoBkPayee},
        {"付款账户不是拨款账户！", [](CYsMoney& b) { b.GetStr(CYsMoney::ColOwnAccount) = QStringLiteral("0005"); }, QoBkPayer},
        {"收款账户是拨款账户！", [](CYsMoney& b) { b.GetStr(CYsMoney::ColPartyAccount) = QStringLiteral("0002"); }, QoBkPayee},
        {"不是指定单位的收款账户！", [](CYsMoney& b) { b.GetStr(CYsMoney::ColAux0 + 2) = QStringLiteral("D2"); }, QoBkPayee},
        {"", [](CYsMoney& b) { b.GetStr(CYsMoney::ColDate) = QStringLiteral("20221215"); }, QoBkYear},
        {"", [](CYsMoney& b) { b.GetStr(CYsMoney::ColAccount) = QStringLiteral("9999"); }, QoBkCounterAccount},
    };
    // One snapshot serves the whole table, since no case may write; a case that did write would
    // also show in the cases after it.
    const QStringList before = everything();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        SCOPED_TRACE(c.message);
        CYsMoney bill = formBill();
        c.change(bill);
        QoBkSaveResult result;
        // The save's result is taken through the pointer because the control to focus is reported
        // there, also when the save is refused.
        EXPECT_FALSE(save(bill, nullptr, false, &result));
        if (*c.message)
            EXPECT_EQ(error(), QString::fromUtf8(c.message));
        else
            EXPECT_FALSE(error().isEmpty());
        EXPECT_EQ(result.focus, c.focus);
        EXPECT_EQ(everything(), before);
    }
}

// The cases share one data file and their bills stay in it, so each case has a number of its own.
// The save writes the padded number, the month and the maker back into the caller's bill, which is
// where the expected row is read from.
TEST_P(AllocationBillTest, ASavedBillTakesItsNumberMonthMethodAndCashierRow)
{
    struct Case {
        const char* what;
        QString payee, payeeUnit, number, payer;
        double amount;
        QString row; // number, sub-kind, month, maker / the cashier-book row ("" none)
        QString book;
    };
    // Padding goes up to the four digits of the fixture's parameter: "7" becomes 0007, while
    // "00014" is longer and stays. The cashier row has the number with 00 in front, 000007 and
    // 0000014. The sub-kind is the payee account's method: 0 for 0009, 1 for 0011 and 3 for 0012.
    // Payer 0002 has no cashier account, so its bill gets no cashier row.
    const Case cases[] = {
        {"a typed number is padded", "0009", "", "7", "0001", 1234.5, "0007 0 202304 001", "100201 -1 1 000007 1"},
        {"a payee of its unit", "0009", "D1", "12", "0001", 10, "0012 0 202304 001", "100201 -1 1 000012 1"},
        {"a public account whatever the unit", "0012", "D2", "13", "0001", 10, "0013 3 202304 001", "100201 -1 1 000013 1"},
        {"a remittance, a negative amount", "0011", "", "00014", "0001", -5, "00014 1 202304 001", "100201 -1 1 0000014 1"},
        {"a payer without cashier account", "0011", "D2", "15", "0002", 10, "0015 1 202304 001", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cashier book is emptied before each case, so cashierRows() shows just the row of
        // this bill and its row number starts at 1 again.
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWBOOK2")));
        CYsMoney bill = formBill(c.payee, c.number);
        bill.GetStr(CYsMoney::ColOwnAccount) = c.payer;
        bill.GetStr(CYsMoney::ColAux0 + 2) = c.payeeUnit;
        bill.GetDouble(CYsMoney::ColAmount) = c.amount;
        QoBkSaveResult result;
        ASSERT_TRUE(save(bill, nullptr, false, &result)) << error().toStdString();
        EXPECT_EQ(QStringLiteral("%1 %2 %3 %4").arg(bill.GetStr(CYsMoney::ColNumber)).arg(bill.SubKind()).arg(
                      bill.GetStr(CYsMoney::ColMonth), bill.GetStr(CYsMoney::ColMaker)),
                  c.row);
        // Looks for the number as the save left it in the bill, not as it was typed: "7" would not
        // be found.
        EXPECT_EQ(count("YsMoney", "Where DH='" + bill.GetStr(CYsMoney::ColNumber) + "' And HDO='01' And LB='0'"), 1);
        EXPECT_EQ(cashierRows(), c.book.isEmpty() ? QStringList() : QStringList{c.book});
        EXPECT_EQ(result.cashierRow, !c.book.isEmpty());
    }
    // The log lines are sorted as text, which puts 00014 before 0007: the two differ first in the
    // fourth character, 1 against 7.
    EXPECT_EQ(column("Select sNote From QoLog Order By sNote"),
              QStringList({"新增：№202304-00014", "新增：№202304-0007", "新增：№202304-0012", "新增：№202304-0013",
                           "新增：№202304-0015"}));
}

// The payees 0009, 0011 and 0012 have the methods 0, 1 and 3, so the second bill would get another
// sub-kind in two of the three rounds. The number is refused all the same, because it is unique
// over the sub-kinds.
TEST_P(AllocationBillTest, ANumberInUseIsRefusedForEveryMethod)
{
    CYsMoney first = formBill(QStringLiteral("0009"));
    ASSERT_TRUE(save(first)) << error().toStdString();
    const QStringList before = everything();
    for (const char* payee : {"0009", "0011", "0012"}) {
        SCOPED_TRACE(payee);
        CYsMoney again = formBill(QString::fromLatin1(payee), QStringLiteral("0007"));
        EXPECT_FALSE(save(again));
        EXPECT_EQ(error(), "该单号已被使用！");
        EXPECT_EQ(everything(), before);
    }
}

TEST_P(AllocationBillTest, AReviewerWhoSavesSignsAndKeepsTheMaker)
{
    CYsMoney bill = formBill();
    ASSERT_TRUE(save(bill)) << error().toStdString();
    // Copied after the save, which completed the bill, so it matches what is stored. Passing this
    // copy is what makes the next save a change of that bill and not a new one.
    const CYsMoney loaded = bill;
    asOperator(QStringLiteral("002"));
    bill.GetStr(CYsMoney::ColSummary) = QStringLiteral("会议经费");
    ASSERT_TRUE(save(bill, &loaded, true)) << error().toStdString();
    // The maker stays 001 although 002 saved the change; 002 is entered as the reviewer by the
    // third argument of save(). The cashier row below keeps its row number, so the change did not
    // add a second one.
    EXPECT_EQ(column("Select OPNO0" "\a+\b'/'\a+\b" "OPNO1" "\a+\b'/'\a+\b" "MRY From YsMoney"),
              QStringList{"001/002/会议经费"});
    EXPECT_EQ(cashierRows(), QStringList{"100201 -1 1 000007 1"});
    EXPECT_EQ(column("Select sNote From QoLog Order By sNote"),
              QStringList({"修改：№202304-0007～№202304-0007", "新增：№202304-0007"}));

    // A reviewed bill cannot be saved again in place of its loaded copy.
    const CYsMoney reviewed = bill;
    const QStringList before = everything();
    EXPECT_FALSE(save(bill, &reviewed));
    EXPECT_EQ(everything(), before);
}

// Changes number and month together: 0007 of April becomes 0009 of May. The cashier row keeps row
// number 1 and takes the number 000009, and request 0001 follows its bill. Request 0002 points to
// bill 0008 and must stay as it is, which shows that the link is moved by number and not for the
// whole unit.
TEST_P(AllocationBillTest, AChangedNumberMovesTheCashierRowAndTheRequestLink)
{
    requestTable();
    CYsMoney bill = formBill();
    ASSERT_TRUE(save(bill)) << error().toStdString();
    const CYsMoney loaded = bill;
    bill.GetStr(CYsMoney::ColNumber) = QStringLiteral("9");
    bill.GetStr(CYsMoney::ColDate) = QStringLiteral("20230502");
    ASSERT_TRUE(save(bill, &loaded)) << error().toStdString();
    EXPECT_EQ(billRows(), QStringList{"01 0 0 0009 1234.5"});
    EXPECT_EQ(cashierRows(), QStringList{"100201 -1 1 000009 1"});
    EXPECT_EQ(requestLinks(), QStringList({"0001>0009", "0002>0008"}));
    EXPECT_TRUE(column("Select sNote From QoLog").contains("修改：№202304-0007～№202305-0009"));
}

TEST_P(AllocationBillTest, ReviewAndItsCancellationAreAllOrNothing)
{
    for (const char* number : {"7", "8"}) {
        CYsMoney bill = formBill(QStringLiteral("0009"), QString::fromLatin1(number));
        ASSERT_TRUE(save(bill)) << error().toStdString();
    }
    // Stays in force to the end of the test, since the review calls below go to the cashier
    // functions directly and not through save(), which has a guard of its own.
    CQoShowErrors quiet(&db, false);
    // 0008 reviewed already stops the run, and 0007's review goes back with it.
    ASSERT_TRUE(ReviewAllocationBills(&db, QStringLiteral("01"), QStringLiteral("2023"), {QStringLiteral("0008")}, false));
    const QStringList before = everything();
    EXPECT_FALSE(ReviewAllocationBills(&db, QStringLiteral("01"), QStringLiteral("2023"),
                                       {QStringLiteral("0007"), QStringLiteral("0008")}, false));
    EXPECT_EQ(everything(), before);
    // Another operator's review is not his to cancel.
    asOperator(QStringLiteral("002"));
    // The period may be a year, as in the calls above, or a month, as here; both find the April
    // bill.
    EXPECT_FALSE(ReviewAllocationBills(&db, QStringLiteral("01"), QStringLiteral("202304"), {QStringLiteral("0008")}, true));
    EXPECT_EQ(everything(), before);
    asOperator(QStringLiteral("001"));
    EXPECT_TRUE(ReviewAllocationBills(&db, QStringLiteral("01"), QStringLiteral("202304"), {QStringLiteral("0008")}, true));
    // A bill counts as unreviewed with an empty reviewer as well as with NULL, so the check does
    // not depend on which of the two a cancelled review leaves behind.
    EXPECT_EQ(column("Select DH From YsMoney Where OPNO1='' Or OPNO1 Is NULL Order By DH"),
              QStringList({"0007", "0008"}));
}

// Checks the refusal first, as operator 002, and then the deletion by the maker. Bill, cashier row
// and link go together, but the request itself stays: 0001 is left with an empty bill number,
// while 0002 keeps its link to 0008.
TEST_P(AllocationBillTest, DeletingABillTakesItsRowsAndUnlinksItsRequest)
{
    requestTable();
    CYsMoney bill = formBill();
    ASSERT_TRUE(save(bill)) << error().toStdString();
    CQoShowErrors quiet(&db, false);
    // Only the maker deletes.
    asOperator(QStringLiteral("002"));
    QStringList before = everything();
    EXPECT_FALSE(DeleteAllocationBill(&db, QStringLiteral("01"), QStringLiteral("202304"), QStringLiteral("0007")));
    EXPECT_EQ(everything(), before);
    asOperator(QStringLiteral("001"));
    ASSERT_TRUE(DeleteAllocationBill(&db, QStringLiteral("01"), QStringLiteral("202304"), QStringLiteral("0007")))
        << error().toStdString();
    EXPECT_EQ(count("YsMoney"), 0);
    EXPECT_EQ(cashierRows(), QStringList());
    EXPECT_EQ(requestLinks(), QStringList({"0001>", "0002>0008"}));
    EXPECT_TRUE(column("Select sNote From QoLog").contains("删除第0007号单据"));
}

// A statement that fails anywhere in a save, a change, a review or a deletion leaves every
// table as it was; each runs through once no statement fails.
TEST_P(AllocationBillTest, AFailureAtAnyStatementLeavesEveryTableAsItWas)
{
    // The requests give the changes one more table to write, so a fault can also fall on the
    // statement that moves or clears a link.
    requestTable();
    CYsMoney stored = formBill();
    ASSERT_TRUE(save(stored)) << error().toStdString();
    struct Step {
        const char* what;
        std::function<bool()> run;
    };
    // The steps build on each other and must keep their order: "new" makes bill 0008, "change"
    // turns 0007 into 0009, "review" signs that 0009 and "delete" removes the 0008 of the first
    // step.
    const Step steps[] = {
        {"new", [this] {
             CYsMoney bill = formBill(QStringLiteral("0009"), QStringLiteral("8"));
             return save(bill);
         }},
        {"change", [this, stored] {
             // Each attempt works on a new copy, so whatever a failed save wrote into the bill
             // cannot reach the next attempt.
             CYsMoney bill = stored;
             bill.GetStr(CYsMoney::ColNumber) = QStringLiteral("9");
             return save(bill, &stored);
         }},
        {"review", [this] {
             CQoShowErrors quiet(&db, false);
             return ReviewAllocationBills(&db, QStringLiteral("01"), QStringLiteral("2023"), {QStringLiteral("0009")}, false);
         }},
        {"delete", [this] {
             CQoShowErrors quiet(&db, false);
             return DeleteAllocationBill(&db, QStringLiteral("01"), QStringLiteral("2023"), QStringLiteral("0008"));
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const QStringList before = everything();
        int failAt = 0;
        // Attempt n lets n counted statements pass and fails the next one, until an attempt ends
        // before its turn comes and so succeeds. A step of three counted statements fails at 0, 1
        // and 2, succeeds at 3 and leaves failAt at 4. The limit of 60 ends the loop for a step
        // that does not succeed; the comparison after the loop then fails, as nothing was changed.
        for (bool done = false; !done && failAt < 60; ++failAt) {
            int seen = 0;
            // The parameter reads fall back on their defaults by design; the writes and the
            // reads the change depends on fail.
            CQodbs::SetStatementFault([&seen, failAt](const QString& sql) {
                // The order of the two conditions matters: a statement on SysCsTab ends the
                // expression early and is not counted, so the index runs over the remaining
                // statements without gaps.
                return !sql.contains(QLatin1String("SysCsTab"), Qt::CaseInsensitive) && seen++ == failAt;
            });
            done = step.run();
            // Taken away before the tables are read, as the queries of everything() would
            // otherwise be counted and could fail too. The function also refers to seen, which
            // ends with this round.
            CQodbs::SetStatementFault(nullptr);
            if (!done) {
                ASSERT_EQ(everything(), before) << "statement " << failAt;
            }
        }
        // A step that ran through at once would leave failAt at 1, so more than 1 means at least
        // one fault really stopped it. The line below makes sure the successful attempt changed
        // something.
        EXPECT_GT(failAt, 1);
        EXPECT_NE(everything(), before);
    }
}

// An empty text permits the print. With 1 as first argument the reviewer decides, and an empty one
// gives the message for bills not reviewed; 0 gives the message for a selection not completely
// reviewed.
TEST(AllocationPrintReviewers, ASelectionPrintsOnlyWhenAllAreReviewed)
{
    EXPECT_EQ(CheckAllocationPrintReviewers(1, QStringLiteral("001")), QString());
    EXPECT_EQ(CheckAllocationPrintReviewers(1, QString()), QStringLiteral("所选择的拨款单还没有审核"));
    EXPECT_EQ(CheckAllocationPrintReviewers(0, QString()), QStringLiteral("所选择的拨款单还没有审核完"));
}

QOLT_ENGINE_SUITE(AllocationBillTest);
