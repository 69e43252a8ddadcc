/*
 * Checks the cashier's bills from their captions and numbering through saving, review, voucher
 * linking, modification and deletion to the cashier-book rows made from them. The database cases
 * save bills through the fixture's helpers, call CYsMoney or the cashier hooks, and compare
 * plain-text snapshots of the stored rows with those taken before. Refusals are recognised by
 * their exact message text, so rewording a message breaks these tests. A bill may have several
 * rows, which is why many cases save two and count rows rather than bills. The tests without a
 * fixture need no database.
 */
#include "CashierCoreFixture.h"

#include "accounts/AccountingParameters.h"
#include "cashier/BillKinds.h"
#include "cashier/YsBank.h"
#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

#include <barrier>
#include <thread>

// The vocabulary the cheque and deposit slip windows, the ledger and the parameters dialog show.
TEST(BillKindsTest, CaptionsAndListsReadAsTheCashierKnowsThem)
{
    // Expected texts and direction by kind and sub-kind, where 1 is money coming in and -1 money
    // going out. The odd rows pin the fallbacks: kind 2 with sub-kind -1 gives captions that cover
    // both sides, 3/5 has no caption but still reads as a receipt, and the unknown kind 9 reads as
    // a payment.
    struct Case {
        int kind;
        int subKind;
        const char* caption;
        const char* party;
        const char* account;
        int direction;
    } const cases[] = {
        {0, 2, "电汇凭证", "收款账户", "付款账户", -1}, {1, 0, "支票", "收款人", "付款账户", -1},
        {1, 1, "转账支票", "收款人", "付款账户", -1},   {2, 0, "收付款单据", "付款人", "收款账户", 1},
        {2, 1, "付款单据", "收款人", "付款账户", -1},   {2, -1, "收付款单据", "付收款人", "收付款账户", -1},
        {4, 0, "转账进账单", "付款账户", "收款账户", 1}, {6, 0, "缴款单", "缴款账户", "收款账户", 1},
        {3, 5, "", "进账人", "收款账户", 1},           {9, 0, "", "收款人", "付款账户", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << '/' << c.subKind);
        EXPECT_EQ(GetBillKindCaption(c.kind, c.subKind), QString::fromUtf8(c.caption));
        EXPECT_EQ(GetBillPartyCaption(c.kind, c.subKind), QString::fromUtf8(c.party));
        EXPECT_EQ(GetBillAccountCaption(c.kind, c.subKind), QString::fromUtf8(c.account));
        EXPECT_EQ(GetBillDirection(c.kind, c.subKind), c.direction);
    }
    EXPECT_EQ(GetBillKindUseText(), "0拨款凭证、1支票、2收付款单据、3现金进账单、4转账进账单、5汇款单、6缴款单");
    EXPECT_EQ(GetShortListUseText(-1), "5自用现金账户、2自用银行账户、3公用对方账户、1对方基本账户、0对方一般账户、4临时对方账户");
    EXPECT_EQ(GetShortListUseText(0), "0拨款、1信汇、2电汇、3转账");
    // The sub-kind's caption must match in full: "付款" finds code 1 of kind 2, while its first
    // character alone finds nothing and gives -1.
    EXPECT_EQ(FindShortListCode(2, QStringLiteral("付款")), 1);
    EXPECT_EQ(FindShortListCode(2, QStringLiteral("付")), -1);
    EXPECT_EQ(GetShortListCount(3), 0);

    // A cheque number shows its sub-kind and reads back; a cash deposit slip's shows bare.
    CYsMoney cheque(1, 1, QStringLiteral("00012"));
    EXPECT_EQ(cheque.GetBillNumberText(), "转账00012");
    // Parsing changes its argument: the sub-kind's caption is cut off the front and returned as a
    // code, so "现金00013" gives 0 and leaves "00013". The result does not depend on the record's
    // own sub-kind, which is 1 here.
    QString typed = QStringLiteral("现金00013");
    EXPECT_EQ(cheque.ParseBillNumberText(1, typed), 0);
    EXPECT_EQ(typed, "00013");
    // An unknown prefix returns -1 and also empties the text, so a caller that still needs what
    // was typed has to keep a copy.
    typed = QStringLiteral("汇票00013");
    EXPECT_EQ(cheque.ParseBillNumberText(1, typed), -1);
    EXPECT_TRUE(typed.isEmpty());
    EXPECT_EQ(CYsMoney(3, 0, QStringLiteral("007")).GetBillNumberText(), "007");

    // A template of a kind without sub-kinds keeps Fs empty.
    QList<CQords> templates;
    ASSERT_EQ(FillBillKindTemplates(templates), 9);
    EXPECT_TRUE(templates.first().GetStr(CYsMoney::ColSubKind).isEmpty());
    // In a template the number column carries the short caption instead of a number.
    EXPECT_EQ(templates.at(2).GetStr(CYsMoney::ColNumber), "转支");
}

// Adds nothing to CashierCoreTest; it gives the parameterized cases below a suite name of their
// own, which the QOLT_ENGINE_SUITE line has to repeat.
class BillBookTest : public CashierCoreTest {};

// The payment password shows in clear only in the bill's form to an operator of its kind.
TEST_P(BillBookTest, ThePaymentPasswordShowsMaskedOutsideTheForm)
{
    CYsMoney cheque(1, 1, QStringLiteral("00012"));
    cheque.GetStr(CYsMoney::ColPassword) = QStringLiteral("1234567890123456");
    EXPECT_EQ(cheque.GetShownPassword(false), "****************");
    EXPECT_EQ(cheque.GetShownPassword(true), "1234567890123456");
    // Asking for the clear text is not enough: with this right denied, the same call that has just
    // shown the password gives asterisks, one for each of its 16 characters.
    rights->deniedModule = 2;
    rights->deniedRight = 52;
    EXPECT_EQ(cheque.GetShownPassword(true), "****************");
    CYsMoney slip(4, 0, QStringLiteral("00001"));
    // On a deposit slip this column holds a reference to the cheque, beginning with a line break,
    // and not a password. It comes back unmasked even though the form flag is false and the right
    // is still denied.
    slip.GetStr(CYsMoney::ColPassword) = QStringLiteral("\n转账支票\n1\n00012\n1");
    EXPECT_EQ(slip.GetShownPassword(false), slip.GetStr(CYsMoney::ColPassword));
}

TEST_P(BillBookTest, FirstNumberIsTheKindsWidthOfZerosSteppedByOne)
{
    // The parameter holds a choice and not a length: the width is the choice plus 3, so choice 2
    // gives five digits and the first number 00001. Kind 1's parameter sits at the base index plus
    // the kind.
    parameter(QoParamBillNumberLength + 1, 2, 2);
    QString number;
    ASSERT_TRUE(CYsMoney::NextBillNumber(number, QStringLiteral("01"), 1, 0, QStringLiteral("202304"), &db));
    EXPECT_EQ(number, "00001");
    ASSERT_TRUE(saveBill({billRow(QStringLiteral("01"), 1, 0, QStringLiteral("00009"), QStringLiteral("202304"), 5)}));
    // The month only selects the year: a bill saved in April as 00009 makes November's next number
    // 00010.
    ASSERT_TRUE(CYsMoney::NextBillNumber(number, QStringLiteral("01"), 1, 0, QStringLiteral("202311"), &db));
    EXPECT_EQ(number, "00010");
    // The sub-unit's numbers and the next year's are series of their own.
    ASSERT_TRUE(CYsMoney::NextBillNumber(number, QStringLiteral("0101"), 1, 0, QStringLiteral("202304"), &db));
    EXPECT_EQ(number, "00001");
    ASSERT_TRUE(CYsMoney::NextBillNumber(number, QStringLiteral("01"), 1, 0, QStringLiteral("202401"), &db));
    EXPECT_EQ(number, "00001");
}

// A number belongs to one bill of a unit, kind, sub-kind (any sub-kind for allocation
// vouchers) and year; every case starts from the same saved bills.
TEST_P(BillBookTest, ATakenNumberIsRefusedAndNothingOfTheBillStays)
{
    const QString month = QStringLiteral("202304");
    ASSERT_TRUE(saveBill({billRow(QStringLiteral("01"), 1, 0, QStringLiteral("00012"), month, 100)}));
    ASSERT_TRUE(saveBill({billRow(QStringLiteral("01"), 0, 1, QStringLiteral("00001"), month, 200)}));
    // The snapshot each case must come back to, whether its save was refused or its rows were
    // accepted and then removed.
    const QStringList before = billRows();
    struct Case {
        const char* what;
        const char* unit;
        int kind;
        int subKind;
        const char* number;
        const char* month;
        // Whether the save should pass. The months differ on purpose: 202309 still collides with
        // the cheque of 202304 because the year is the same, while 202401 does not.
        bool accepted;
    } const cases[] = {
        {"same cheque number", "01", 1, 0, "00012", "202309", false},
        {"another allocation sub-kind", "01", 0, 2, "00001", "202305", false},
        {"transfer cheque", "01", 1, 1, "00012", "202304", true},
        {"next year", "01", 1, 0, "00012", "202401", true},
        {"sub-unit", "0101", 1, 0, "00012", "202304", true},
        {"another kind", "01", 5, 0, "00012", "202304", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CYsMoney row = billRow(QString::fromLatin1(c.unit), c.kind, c.subKind, QString::fromLatin1(c.number),
                                     QString::fromLatin1(c.month), 50);
        // A second row under the same number shows that rows of one bill do not collide with each
        // other, and that a refusal keeps back both of them.
        CYsMoney second = row;
        second.GetDouble(CYsMoney::ColAmount) = 7;
        const bool saved = saveBill({row, second});
        EXPECT_EQ(saved, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(billRows().size(), before.size() + 2);
            // Removes just the rows this case added, picked by amount: 50 and 7 lie between 6 and
            // 60, while the starting bills' 100 and 200 do not.
            EXPECT_EQ(db.Execute(QStringLiteral("Delete From YsMoney Where MY<60 And MY>6")), true);
        } else {
            EXPECT_EQ(error(), "该单号已被使用！");
        }
        EXPECT_EQ(billRows(), before);
    }
}

TEST_P(BillBookTest, RowsWithoutAmountAreNotSavedAndLinesCountFromZero)
{
    const QString month = QStringLiteral("202304");
    const QString unit = QStringLiteral("01");
    // An amount as small as 0.00001 counts as none. The save still reports success, so true does
    // not prove that something was stored.
    ASSERT_TRUE(saveBill({billRow(unit, 2, 1, QStringLiteral("01"), month, 0.00001)}));
    EXPECT_EQ(count("YsMoney"), 0);
    ASSERT_TRUE(saveBill({billRow(unit, 2, 1, QStringLiteral("02"), month, 0), billRow(unit, 2, 1, QStringLiteral("02"), month, 30),
                          billRow(unit, 2, 1, QStringLiteral("02"), month, -4)}));
    // The zero row is dropped before the lines are numbered, so the rows of 30 and -4 get 0 and 1
    // with no gap. A negative amount is kept.
    EXPECT_EQ(column("Select RN From YsMoney Order By RN"), QStringList({"0", "1"}));
    EXPECT_EQ(column("Select OPNO1 From YsMoney Where OPNO1<>''"), QStringList());

    // The bill with its total, and one row per bill in a list of the unit and those below it.
    CYsMoney bill;
    // The return value is the number of rows, 2, while the amount in the record is their sum, 30 -
    // 4 = 26.
    ASSERT_EQ(bill.LoadBillWithTotal(&db, 2, 1, unit, month, QStringLiteral("02")), 2);
    EXPECT_DOUBLE_EQ(bill.GetDouble(CYsMoney::ColAmount), 26);
    ASSERT_TRUE(saveBill({billRow(QStringLiteral("0101"), 2, 1, QStringLiteral("02"), month, 5)}));
    QoBillFilter list;
    list.unit = unit;
    list.kind = 2;
    list.period = QStringLiteral("2023");
    QList<CQords> rows;
    // Bill 02 of unit 01 (26) and bill 02 of unit 0101 (5) stay separate rows that add up to 31;
    // summing by number alone would merge them into one.
    ASSERT_EQ(bill.SumBillsByNumber(BuildBillFilter(list, 1), rows, &db), 2);
    EXPECT_DOUBLE_EQ(rows.at(0).GetDouble(CYsMoney::ColAmount) + rows.at(1).GetDouble(CYsMoney::ColAmount), 31);
    EXPECT_NE(rows.at(0).GetUnit(), rows.at(1).GetUnit());
}

// A bill of unit 01 and one of unit 0101 share a number: whatever is done to the first leaves
// the second as it was.
TEST_P(BillBookTest, ChangesToABillLeaveTheSubUnitsBillOfTheSameNumber)
{
    const QString month = QStringLiteral("202304");
    for (const char* unit : {"01", "0101"})
        ASSERT_TRUE(saveBill({billRow(QString::fromLatin1(unit), 1, 1, QStringLiteral("00012"), month, 100)}));
    // Reads the reviewer and voucher columns of the sub-unit's bill, the two that review and
    // linking write. Coalesce makes null and empty text look the same, so only a real change shows
    // up.
    const auto sub = [this] {
        return column("Select Coalesce(OPNO1,'')" "\a+\b'|'\a+\b" "Coalesce(CER,'') From YsMoney Where HDO='0101'");
    };
    const QStringList untouched = sub();
    // Names one bill completely: unit, kind, sub-kind, year and number. The period is a year here
    // and matches the bill of month 202304.
    QoBillFilter bill;
    bill.unit = QStringLiteral("01");
    bill.kind = 1;
    bill.subKind = 1;
    bill.period = QStringLiteral("2023");
    bill.number = QStringLiteral("00012");
    CQoShowErrors quiet(&db, false);
    CYsMoney record;
    ASSERT_TRUE(record.ReviewBill(bill, &db)) << error().toStdString();
    EXPECT_EQ(sub(), untouched);
    // A second review finds the bill signed.
    EXPECT_FALSE(record.ReviewBill(bill, &db));
    EXPECT_EQ(error(), "单据(00012)已经审核！");
    EXPECT_EQ(CYsMoney::LinkBillsToVoucher(bill, month, QStringLiteral("J0001"), &db), 1);
    EXPECT_EQ(sub(), untouched);
    // An empty month and voucher undo the link. This has to come before the deletion, as does
    // cancelling the review, because DeleteBill refuses a bill that is booked or reviewed.
    EXPECT_EQ(CYsMoney::LinkBillsToVoucher(bill, QString(), QString(), &db), 1);
    ASSERT_TRUE(record.CancelBillReview(bill, &db)) << error().toStdString();
    ASSERT_TRUE(record.DeleteBill(&db, false, QStringLiteral("01"), 1, 1, QStringLiteral("2023"), QStringLiteral("00012"), false))
        << error().toStdString();
    EXPECT_EQ(billRows(), QStringList({"0101 1 1 00012 100"}));
}

TEST_P(BillBookTest, DeleteRefusesWhatIsBookedReviewedOrSomebodyElses)
{
    const QString month = QStringLiteral("202304");
    const QString unit = QStringLiteral("01");
    struct Case {
        const char* column;
        const char* value;
        bool keepMaker;
        // The expected refusal, or null where the deletion should go through. The two OPNO0 rows
        // differ only in keepMaker: when true, it lets a bill made by another operator be deleted.
        const char* message;
    } const cases[] = {
        {"CER", "J0001", false, "单据(00012)已生成记账凭证！"},
        {"OPNO1", "002", false, "单据(00012)已经审核！"},
        {"OPNO0", "002", false, "单据(00012)制作员不是当前操作员！"},
        {"OPNO0", "002", true, nullptr},
        {"MRY", "x", false, nullptr},
    };
    CQoShowErrors quiet(&db, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        ASSERT_TRUE(saveBill({billRow(unit, 1, 0, QStringLiteral("00012"), month, 100),
                              billRow(unit, 1, 0, QStringLiteral("00012"), month, 20)}));
        // Writes the state straight into the rows, so that the refusal is tested without going
        // through review or linking. It has no condition because the table holds only this case's
        // bill.
        ASSERT_TRUE(db.Execute(QStringLiteral("Update YsMoney Set %1='%2'").arg(QLatin1String(c.column), QLatin1String(c.value))));
        CYsMoney record;
        const bool deleted = record.DeleteBill(&db, c.keepMaker, unit, 1, 0, QStringLiteral("2023"), QStringLiteral("00012"), true);
        EXPECT_EQ(deleted, c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(error(), QString::fromUtf8(c.message));
            EXPECT_EQ(count("YsMoney"), 2);
            // A refused bill is still there and would make the next case's save fail on a taken
            // number.
            ASSERT_TRUE(db.Execute(QStringLiteral("Delete From YsMoney")));
        } else {
            EXPECT_EQ(count("YsMoney"), 0);
        }
    }
    CYsMoney record;
    // Deleting a bill that does not exist is a failure with its own message, not a silent success.
    EXPECT_FALSE(record.DeleteBill(&db, false, unit, 1, 0, QStringLiteral("2023"), QStringLiteral("00077"), false));
    EXPECT_EQ(error(), "单据(00077)已不存在！");
}

TEST_P(BillBookTest, ModifyingIntoATakenNumberIsRefusedBeforeTheOldBillGoes)
{
    const QString month = QStringLiteral("202304");
    const QString unit = QStringLiteral("01");
    ASSERT_TRUE(saveBill({billRow(unit, 1, 0, QStringLiteral("00012"), month, 100)}));
    ASSERT_TRUE(saveBill({billRow(unit, 1, 0, QStringLiteral("00013"), month, 200)}));
    const QStringList before = billRows();
    CQoShowErrors quiet(&db, false);
    {
        CQoTransaction trans(&db);
        CYsMoney record;
        QList<CQords> rows{billRow(unit, 1, 0, QStringLiteral("00013"), month, 150)};
        // The single row names the old bill, which is why its amount can be 0; the new content
        // comes from the list. Here 00012 would become 00013, which the other bill already holds.
        EXPECT_FALSE(record.ModifyBill(&db, false, unit, billRow(unit, 1, 0, QStringLiteral("00012"), month, 0), rows));
        EXPECT_EQ(error(), "该单号已被使用！");
    }
    EXPECT_EQ(billRows(), before);
    {
        CQoTransaction trans(&db);
        CYsMoney record;
        QList<CQords> rows{billRow(unit, 1, 0, QStringLiteral("00014"), month, 150)};
        ASSERT_TRUE(record.ModifyBill(&db, false, unit, billRow(unit, 1, 0, QStringLiteral("00012"), month, 0), rows))
            << error().toStdString();
        ASSERT_TRUE(trans.Commit());
    }
    // 00012 is gone, replaced by 00014 with the new amount, and 00013 is unchanged.
    EXPECT_EQ(billRows(), QStringList({"01 1 0 00013 200", "01 1 0 00014 150"}));
}

// The number length of a kind changes the stored numbers of its bills and of the cashier-book
// rows made from them, and never below the longest number in use.
TEST_P(BillBookTest, NumberLengthChangeRewritesBillsAndCashierRows)
{
    parameter(QoParamBillNumberLength + 1, 2, 2);
    const QString month = QStringLiteral("202304");
    ASSERT_TRUE(saveBill({billRow(QStringLiteral("01"), 1, 1, QStringLiteral("00012"), month, 100)}));
    // A kind 5 bill with the same number serves as the control: only kind 1 is resized, so this
    // one stays 00012 throughout.
    ASSERT_TRUE(saveBill({billRow(QStringLiteral("01"), 5, 0, QStringLiteral("00012"), month, 100)}));
    CCwBill cashierRow;
    ASSERT_TRUE(CYsMoney(billRow(QStringLiteral("01"), 1, 1, QStringLiteral("00012"), month, 100))
                    .MakeCashierBookRow(QStringLiteral("01"), QStringLiteral("1002"), cashierRow));
    // The cashier book puts kind and sub-kind before the number: 1, 1 and 00012. Resizing must
    // therefore pad or cut after the first two digits, turning this into 110012 for four digits
    // and 110000012 for seven.
    EXPECT_EQ(cashierRow.GetStr(CCwBill::ColDocument), "1100012");
    EXPECT_EQ(cashierRow.GetLong(CCwBill::ColDirection), -1);
    insert(cashierRow, QoLedgerBook2);

    CQoShowErrors quiet(&db, false);
    // Commits only if the resize succeeded; a refused one leaves the block without a commit.
    const auto resize = [this](int choice) {
        CQoTransaction trans(&db);
        const bool ok = GetCashierHooks().ResizeCashierBillNumbers(&db, 1, choice) && trans.Commit();
        return ok;
    };
    const auto numbers = [this] {
        return column("Select DH From YsMoney Order By LB") + column("Select DH From CWBOOK2");
    };
    ASSERT_TRUE(resize(1));
    EXPECT_EQ(numbers(), QStringList({"0012", "00012", "110012"}));
    // The test stores the new choice itself, so that the next resize starts from the length the
    // numbers now have.
    parameter(QoParamBillNumberLength + 1, 1, 2);
    ASSERT_TRUE(resize(4));
    EXPECT_EQ(numbers(), QStringList({"0000012", "00012", "110000012"}));
    parameter(QoParamBillNumberLength + 1, 4, 2);
    ASSERT_TRUE(saveBill({billRow(QStringLiteral("01"), 1, 1, QStringLiteral("1234567"), month, 100)}));
    // Choice 3 means six digits, too short for the seven of 1234567. Choice 18 below means 21,
    // beyond the limit of 20. Neither may alter a stored number.
    EXPECT_FALSE(resize(3));
    EXPECT_EQ(error(), "根据目前已有的支票票据号长度，长度至少也要设置成7位！");
    EXPECT_FALSE(resize(18));
    EXPECT_EQ(error(), "支票票据号长度长度应设置在3～20位之间！");
    EXPECT_EQ(numbers(), QStringList({"0000012", "1234567", "00012", "110000012"}));
}

// Two operators save a bill of the same number at the same moment, each on a connection of his
// own: one bill is kept, the other save is refused and leaves nothing.
TEST_P(BillBookTest, SavesOfOneNumberAtOnceKeepOneBill)
{
    // One round may happen to run the two saves one after the other; repeating it with a fresh
    // number gives them more chances to overlap.
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        const QString number = QStringLiteral("%1").arg(round + 1, 5, 10, QLatin1Char('0'));
        std::barrier start(2);
        bool saved[2] = {false, false};
        QString failure[2];
        std::vector<std::thread> savers;
        for (int s = 0; s < 2; ++s) {
            savers.emplace_back([&, s] {
                CQodbs conn;
                if (!openOther(conn)) {
                    // A thread that could not connect must still arrive at the barrier, or the
                    // other would wait there for ever.
                    start.arrive_and_wait();
                    failure[s] = conn.GetLastError();
                    return;
                }
                start.arrive_and_wait();
                // The thread works on its own connection and writes only to its own slot of saved
                // and failure, so these need no lock and are read after the join.
                saved[s] = saveBill({billRow(QStringLiteral("01"), 1, 0, number, QStringLiteral("202304"), 10 + s),
                                     billRow(QStringLiteral("01"), 1, 0, number, QStringLiteral("202304"), 1)},
                                    &conn);
                failure[s] = conn.GetLastError();
            });
        }
        for (std::thread& t : savers)
            t.join();
        // Exactly one save may succeed; two successes and two failures are both wrong.
        EXPECT_NE(saved[0], saved[1]) << "round " << round << ": " << failure[0].toStdString() << " / "
                                      << failure[1].toStdString();
        EXPECT_EQ(failure[saved[0] ? 1 : 0], "该单号已被使用！");
        // Two rows are one whole bill. Four would mean both were kept, and any other count that
        // part of a bill was left behind.
        EXPECT_EQ(count("YsMoney", QStringLiteral("Where DH='%1'").arg(number)), 2);
    }
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'\n').toStdString();
}

QOLT_ENGINE_SUITE(BillBookTest);

// Code reads every column of the cashier's tables at the place its declaration puts it.
TEST(CashierTablesTest, EveryNamedColumnSitsAtItsPosition)
{
    for (const CQords& record : {CQords(CYsMoney()), CQords(CYsBank()), CQords(CXmBank())}) {
        const CQoDbColArray columns = record.GetColumns();
        for (int i = 0; i < columns.size(); ++i) {
            // A negative position marks a column without a declared place, which is skipped.
            if (columns.at(i).namedPos >= 0) {
                EXPECT_EQ(columns.at(i).namedPos, i) << record.GetTableName().toStdString() << '.'
                                                     << columns.at(i).field.toStdString();
            }
        }
    }
    // ColPrinted and ColNote must remain the last columns. A column added after them without
    // moving these on fails here, even if it has no declared position and the loop above passes
    // over it.
    EXPECT_EQ(CYsMoney().GetColumns().size(), CYsMoney::ColPrinted + 1);
    EXPECT_EQ(CYsBank().GetColumns().size(), CYsBank::ColNote + 1);
}

// The cashier book shows a row made from a bill with the bill's short caption and reads it back.
TEST(CashierHooksTest, CashierRowsShowTheBillTheyCameFrom)
{
    // The hooks get the bill kinds from this call, so it has to come before the row's texts are
    // formed or parsed.
    InstallCashierServices();
    CCwBill row;
    row.GetStr(CCwBill::ColSource) = QStringLiteral("1");
    row.GetStr(CCwBill::ColDocument) = QStringLiteral("1100012");
    EXPECT_EQ(row.GetDocumentNumberText(), "转支00012");
    row.GetStr(CCwBill::ColDocument) = QStringLiteral("现进0007");
    // Reading back turns the short caption into its digits: "现进" becomes kind 3 and sub-kind 0,
    // and 0007 follows unchanged, giving 300007.
    EXPECT_EQ(row.ParseDocumentNumberText(), "300007");
    EXPECT_EQ(GetCashierHooks().GetBillKindCaption(5), "汇款单");
    // The hooks are shared by the whole process, so they are taken out again; an empty list of
    // kinds shows that they are gone.
    UninstallCashierServices();
    EXPECT_TRUE(GetCashierHooks().GetBillKinds().isEmpty());
}
