#include "CashierFixture.h"

#include "cashier/BillBookSource.h"
#include "cashier/YsBank.h"
#include "vouchers/YsBkCerDlg.h"

#include <gtest/gtest.h>

// 43047 on a saved receipt: the voucher maker over the bill book, its voucher linked back to
// the bill, and the bill then opening that voucher.
class BillVoucherLinkTest : public CashierTest {
protected:
    void TearDown() override
    {
        SetBillMakerRunner(nullptr);
        CashierTest::TearDown();
    }
};

TEST_P(BillVoucherLinkTest, AReceiptBooksIntoAVoucherThatTheBillThenOpens)
{
    CYsBank cash;
    cash.SetCode(QStringLiteral("0001"));
    cash.SetName(QStringLiteral("现金"));
    cash.SetInt(CYsBank::ColType, 5);
    cash.GetStr(CYsBank::ColLedgerAccount) = QStringLiteral("1001");
    {
        CQoShowErrors quiet(&db, false);
        ASSERT_EQ(cash.InsertInTrans(&db, 0), 1) << error().toStdString();
    }
    const QString unit;
    CYsMoney receipt = billRow(unit, 2, 0, QStringLiteral("00001"), QStringLiteral("202304"), 500);
    receipt.SetInt(CYsMoney::ColAccountBook, 1);
    receipt.GetStr(CYsMoney::ColAccount) = QStringLiteral("2001");
    receipt.GetStr(CYsMoney::ColOwnAccount) = QStringLiteral("0001");
    ASSERT_TRUE(saveBill({receipt}));
    // Another receipt of the same number in a sub-unit stays unbooked.
    CYsMoney other = receipt;
    other.SetUnit(QStringLiteral("0101"));
    ASSERT_TRUE(saveBill({other}));

    const QoBillKey bill{2, 0, QStringLiteral("00001")};
    EXPECT_TRUE(GetBillVoucherKey(&db, unit, bill).isEmpty());
    bool okEnabled = false;
    SetBillMakerRunner([&](CYsBkCerDlg& dlg) {
        okEnabled = dlg.okEnabled;
        prepare(dlg, QStringLiteral("20230420"));
        dlg.OnOK();
        return dlg.result();
    });
    EXPECT_EQ(MakeVouchersFromBills(&db, nullptr, 2, {bill}), int(QDialog::Accepted)) << told.join(u'|').toStdString();
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(storedLines(), QStringList({"1001 1 500", "2001 -1 500"}));
    EXPECT_EQ(column("Select HDO" "\a+\b'/'\a+\b" "KTT" "\a+\b'/'\a+\b" "CER From YsMoney Order By HDO"),
              QStringList({"/202304/J0001", "0101//"}));
    EXPECT_EQ(GetBillVoucherKey(&db, unit, bill), "202304_J0001_");
}

QOLT_ENGINE_SUITE(BillVoucherLinkTest);
