#include "CashierFixture.h"

#include "cashier/BillBookSource.h"
#include "cashier/BillVoucherMaker.h"
#include "cashier/XmZpDoc.h"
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
    void fundAccount(const QString& code, int type, const QString& ledger)
    {
        CYsBank account;
        account.SetCode(code);
        account.SetName(QStringLiteral("账户") + code);
        account.SetInt(CYsBank::ColType, type);
        account.GetStr(CYsBank::ColBank) = QStringLiteral("01");
        account.GetStr(CYsBank::ColOpened) = QStringLiteral("20230101");
        account.GetStr(CYsBank::ColLedgerAccount) = ledger;
        CQoShowErrors quiet(&db, false);
        ASSERT_EQ(account.InsertInTrans(&db, 0), 1) << error().toStdString();
    }
    // Runs the voucher maker over the bill as the operator confirms it on the 20th of April.
    int makeVoucher(const QoBillKey& bill)
    {
        SetBillMakerRunner([&](CYsBkCerDlg& dlg) {
            prepare(dlg, QStringLiteral("20230420"));
            dlg.OnOK();
            return dlg.result();
        });
        return MakeVouchersFromBills(&db, nullptr, bill.kind, {bill});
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

// A cheque names no counter account of its own: the other side of its voucher is the party's
// fund account, as a cash cheque from the bank to the cash account or a transfer to another
// account of the unit.
TEST_P(BillVoucherLinkTest, AChequeBetweenFundAccountsBooksBothSides)
{
    ASSERT_EQ(CreateDefaultBanks(&db), 5) << error().toStdString();
    fundAccount(QStringLiteral("0001"), 5, QStringLiteral("1001"));
    fundAccount(QStringLiteral("0002"), 2, QStringLiteral("100201"));
    CYsMoney cheque = billRow(QString(), 1, 0, QStringLiteral("00001"), QStringLiteral("202304"), 300);
    cheque.GetStr(CYsMoney::ColOwnAccount) = QStringLiteral("0002");
    cheque.GetStr(CYsMoney::ColPartyAccount) = QStringLiteral("0001");
    ASSERT_TRUE(saveBill({cheque}));

    const QoBillKey bill{1, 0, QStringLiteral("00001")};
    EXPECT_EQ(makeVoucher(bill), int(QDialog::Accepted)) << told.join(u'|').toStdString();
    EXPECT_EQ(storedLines(), QStringList({"1001 1 300", "100201 -1 300"}));
    EXPECT_EQ(GetBillVoucherKey(&db, QString(), bill), "202304_J0001_");
}

// A payee whose fund account has no accounting account leaves the voucher one-sided: the
// operator is told which bill lacks what, nothing is saved and the bill stays unbooked.
TEST_P(BillVoucherLinkTest, AChequeWithoutACounterAccountSaysWhatIsMissing)
{
    ASSERT_EQ(CreateDefaultBanks(&db), 5) << error().toStdString();
    fundAccount(QStringLiteral("0002"), 2, QStringLiteral("100201"));
    fundAccount(QStringLiteral("0009"), 0, QString());
    CYsMoney cheque = billRow(QString(), 1, 1, QStringLiteral("00007"), QStringLiteral("202304"), 80);
    cheque.GetStr(CYsMoney::ColOwnAccount) = QStringLiteral("0002");
    cheque.GetStr(CYsMoney::ColPartyAccount) = QStringLiteral("0009");
    ASSERT_TRUE(saveBill({cheque}));

    const QoBillKey bill{1, 1, QStringLiteral("00007")};
    EXPECT_NE(makeVoucher(bill), int(QDialog::Accepted));
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().contains(QStringLiteral("单据“00007”没有对方科目"))) << told.last().toStdString();
    // Only the unit's own fund accounts can carry an accounting account: the advice says so.
    EXPECT_TRUE(told.last().contains(QStringLiteral("收款账户若是本单位自用的资金账户"))) << told.last().toStdString();
    EXPECT_TRUE(storedLines().isEmpty());
    EXPECT_TRUE(GetBillVoucherKey(&db, QString(), bill).isEmpty());
}

// A transfer cheque to another bank account of the unit and the deposit slip made with it book
// one movement: whichever is booked first carries the voucher, and the other is refused by the
// voucher maker and left out by the bill list, each naming the bill that carries it.
TEST_P(BillVoucherLinkTest, ATransferChequeAndItsDepositSlipBookOnce)
{
    ASSERT_EQ(CreateDefaultBanks(&db), 5) << error().toStdString();
    account(QStringLiteral("100202"), QStringLiteral("1002"), 1, 0);
    fundAccount(QStringLiteral("0002"), 2, QStringLiteral("100201"));
    fundAccount(QStringLiteral("0003"), 2, QStringLiteral("100202"));
    const struct {
        const char* cheque;
        bool chequeFirst;
    } orders[] = {{"00001", true}, {"00002", false}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order.cheque);
        const QString number = QString::fromLatin1(order.cheque);
        CYsMoney cheque = billRow(QString(), 1, 1, number, QStringLiteral("202304"), 300);
        cheque.GetStr(CYsMoney::ColOwnAccount) = QStringLiteral("0002");
        cheque.GetStr(CYsMoney::ColPartyAccount) = QStringLiteral("0003");
        QoBillSaveResult result;
        ASSERT_TRUE(saveChequeOrSlip(cheque, &result)) << error().toStdString();
        ASSERT_TRUE(result.depositSlip);
        // The slip made with this cheque took the next slip number.
        const QStringList slips = column(QStringLiteral("Select DH From YsMoney Where LB='4' Order By DH"));
        ASSERT_EQ(slips.size(), order.chequeFirst ? 1 : 2);
        const QString slipNumber = slips.last().trimmed();
        ASSERT_TRUE(db.Execute(QStringLiteral("Update YsMoney Set OPNO1='001'")));
        const QoBillKey chequeKey{1, 1, number};
        const QoBillKey slipKey{4, 0, slipNumber};
        const QoBillKey first = order.chequeFirst ? chequeKey : slipKey;
        const QoBillKey second = order.chequeFirst ? slipKey : chequeKey;
        const QString firstCaption =
            (order.chequeFirst ? QStringLiteral("转账支票№") : QStringLiteral("转账进账单№")) + first.number;
        const QString secondText = order.chequeFirst ? slipNumber : QStringLiteral("转账") + number;

        const QStringList before = storedLines();
        ASSERT_EQ(makeVoucher(first), int(QDialog::Accepted)) << told.join(u'|').toStdString();
        const QStringList booked = storedLines();
        ASSERT_EQ(booked.size(), before.size() + 2);
        ASSERT_FALSE(GetBillVoucherKey(&db, QString(), first).isEmpty());

        // The maker refuses the other bill, saving nothing.
        told.clear();
        EXPECT_NE(makeVoucher(second), int(QDialog::Accepted));
        EXPECT_EQ(told.value(told.size() - 1),
                  firstCaption + QStringLiteral("已生成记账凭证，单据“") + second.number
                      + QStringLiteral("”与它是同一笔款项，不能再生成凭证！"));
        EXPECT_EQ(storedLines(), booked);
        EXPECT_TRUE(GetBillVoucherKey(&db, QString(), second).isEmpty());

        // The list's command leaves it out and says why; no maker is opened for it.
        QoBillListFilters filters;
        filters.kind = second.kind;
        filters.year = QStringLiteral("2023");
        CXmZpList list(&filters);
        list.SetDb(&db);
        list.FillItems();
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            list.topLevelItem(i)->setSelected(list.topLevelItem(i)->text(0) == secondText);
        ASSERT_EQ(list.selectedItems().size(), 1);
        told.clear();
        bool makerRan = false;
        SetBillMakerRunner([&](CYsBkCerDlg&) {
            makerRan = true;
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(list.RunCommand(CXmZpList::CmdVoucher));
        EXPECT_FALSE(makerRan);
        EXPECT_EQ(told, QStringList{firstCaption + QStringLiteral("已生成记账凭证，单据“") + secondText
                                    + QStringLiteral("”与它是同一笔款项，不能再生成凭证！")});
        EXPECT_EQ(storedLines(), booked);
    }
}

QOLT_ENGINE_SUITE(BillVoucherLinkTest);
