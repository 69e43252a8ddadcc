#include "ListedBillsFixture.h"

#include "cashier/BillListChanges.h"

#include <gtest/gtest.h>

// The bill list's changes of listed bills, which need no list (BillListChanges.h); the cases of
// the list itself are in XmZpListTest.cpp.
class XmZpListTest : public ListedBillsOf<CashierCoreTest> {};

// Without the list: the review and the deletion of listed bills, each bill with its log line, all
// or none at any failing statement; a refusal names its bill and comes back; nothing is shown.
TEST_P(XmZpListTest, ListedBillsChangeWithoutTheListAllOrNone)
{
    store(QStringLiteral("01"), 1, 1, QStringLiteral("00023"), 300);
    store(QStringLiteral("01"), 5, 0, QStringLiteral("001"), 300);
    store(QStringLiteral("01"), 5, 0, QStringLiteral("002"), 200);
    const auto listed = [](int kind, int subKind, const QString& number, const QString& text) {
        QoListedBill bill;
        bill.key.unit = QStringLiteral("01");
        bill.key.period = QStringLiteral("2023");
        bill.key.exactUnit = true;
        bill.key.kind = kind;
        bill.key.subKind = subKind;
        bill.key.number = number;
        bill.text = text;
        return bill;
    };
    const auto notes = [this] { return column("Select sNote From QoLog Where sNote Not Like '新开%' Order By sNote"); };
    const auto state = [&] {
        return billRows() + column("Select rtrim(KNO)||'/'||rtrim(DH) From CWBOOK2 Order By 1") + notes();
    };
    const QoListedBill cheque = listed(1, 1, QStringLiteral("00023"), QStringLiteral("转账00023"));
    const QoListedBill first = listed(5, 0, QStringLiteral("001"), QStringLiteral("001"));
    const QoListedBill second = listed(5, 0, QStringLiteral("002"), QStringLiteral("002"));
    const QoListedBill missing = listed(5, 0, QStringLiteral("009"), QStringLiteral("009"));
    const QStringList before = state();

    EXPECT_FALSE(ReviewListedBills(&db, 5, false, {first, missing}));
    EXPECT_EQ(error(), QStringLiteral("009不存在！"));
    EXPECT_EQ(state(), before);
    failEachStatement([&] { return ReviewListedBills(&db, 5, false, {first, second}); }, state);
    ASSERT_TRUE(ReviewListedBills(&db, 5, false, {first, second})) << error().toStdString();
    EXPECT_EQ(notes(), (QStringList{"审核汇款单：001", "审核汇款单：002"}));
    EXPECT_EQ(billRows("Where OPNO1='001'").size(), 2);

    const QStringList reviewed = state();
    EXPECT_FALSE(DeleteListedBills(&db, 5, {first}));
    EXPECT_EQ(error(), QStringLiteral("001已审核！"));
    EXPECT_FALSE(DeleteListedBills(&db, 4, {listed(4, 0, QStringLiteral("00001"), QStringLiteral("00001"))}));
    EXPECT_EQ(error(), QStringLiteral("00001是由00023号支票生成的进账单，不能单独删除它！"));
    EXPECT_EQ(state(), reviewed);

    // The cheque goes with its deposit slip and the cashier-book rows of both.
    failEachStatement([&] { return DeleteListedBills(&db, 1, {cheque}); }, state);
    ASSERT_TRUE(DeleteListedBills(&db, 1, {cheque})) << error().toStdString();
    EXPECT_TRUE(billRows("Where LB In (1,4)").isEmpty()) << billRows().join(u',').toStdString();
    EXPECT_EQ(count("CWBOOK2", "Where DH In ('00023','00001')"), 0);
    EXPECT_EQ(notes(), (QStringList{"删除支票：转账00023", "审核汇款单：001", "审核汇款单：002"}));
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
}

QOLT_ENGINE_SUITE(XmZpListTest);
