#include "CashierCoreFixture.h"

#include "cashier/BillSave.h"
#include "cashier/YsBank.h"

#include <gtest/gtest.h>

// Cheques and deposit slips saved as the bill form saves them: in one transaction with their
// cashier-book rows, a transfer cheque's deposit slip and the log.
class BillSaveTest : public CashierCoreTest {
protected:
    void SetUp() override
    {
        CashierCoreTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(CreateDefaultBanks(&db), 5) << error().toStdString();
        account(QStringLiteral("2002"), QString(), -1, 1);
        // Own bank accounts 0001 and 0002, own cash 0005 (cashier accounts 1002, 2002, 1001), a
        // counterpart 0009 without a cashier account.
        fund(QStringLiteral("0001"), 2, QStringLiteral("100201"));
        fund(QStringLiteral("0002"), 2, QStringLiteral("2002"));
        fund(QStringLiteral("0005"), 5, QStringLiteral("1001"));
        fund(QStringLiteral("0009"), 0, QString());
    }
    void fund(const QString& code, int type, const QString& cashierAccount)
    {
        CYsBank a;
        a.SetCode(code);
        a.SetName(QStringLiteral("账户") + code);
        a.GetStr(CYsBank::ColBank) = QStringLiteral("01");
        a.GetStr(CYsBank::ColOpened) = QStringLiteral("20230101");
        a.SetInt(CYsBank::ColType, type);
        a.SetInt(CYsBank::ColMethod, 3);
        ASSERT_EQ(CQordsSql::Insert(a, &db, 0), 1) << error().toStdString();
        if (!cashierAccount.isEmpty()) {
            ASSERT_TRUE(db.Execute(QStringLiteral("Update YsBank Set KDO='%1' Where KNO='%2'").arg(cashierAccount, code)));
        }
    }
    static CYsMoney cheque(int kind, int subKind, const QString& number, const QString& own, const QString& party)
    {
        CYsMoney bill = billRow(QStringLiteral("01"), kind, subKind, number, QStringLiteral("202304"), 300);
        bill.GetStr(CYsMoney::ColOwnAccount) = own;
        bill.GetStr(CYsMoney::ColPartyAccount) = party;
        return bill;
    }
    // Saves as the form does, without a transaction of the caller's: the save keeps all or
    // nothing by itself.
    bool save(CYsMoney& bill, const CYsMoney* stored, QoBillSaveResult& result)
    {
        CQoShowErrors quiet(&db, false);
        QList<CQords> items;
        const bool saved = SaveChequeOrSlip(&db, QStringLiteral("01"), bill, stored, items, result);
        EXPECT_FALSE(db.IsInTransaction());
        return saved;
    }
    QStringList cashierRows()
    {
        QStringList cols[4];
        db.QueryColumns(QStringLiteral("Select KNO,F,RN,DH From CWBOOK2 Order By RN"), cols, 4);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1 %2 %3 %4").arg(cols[0].at(i).trimmed(), cols[1].at(i), cols[2].at(i), cols[3].at(i).trimmed());
        return out;
    }
    // Every row of the tables a save writes.
    QStringList everything()
    {
        return billRows() + cashierRows() + column("Select sNote From QoLog Order By sNote");
    }
};

TEST_P(BillSaveTest, AccountsThatDoNotFitTheKindAreRefused)
{
    const struct {
        int kind;
        int subKind;
        const char* own;
        const char* party;
        const char* message;
        int focus;
    } cases[] = {
        {1, 1, "0005", "0009", "付款账户不是自用账户！", 1003},
        {2, 0, "0001", "", "收款账户不是现金账户！", 1003},
        {4, 0, "0005", "0009", "收款账户不能是现金账户！", 1003},
        {1, 0, "0001", "0002", "收款人不是现金账户！", 1015},
        {1, 1, "0001", "0005", "收款人不能是现金账户！", 1015},
        {1, 1, "0404", "0009", "付款账户不存在！", 1003},
        {5, 0, "0001", "0404", "收款账户不存在！", 1015},
    };
    const QStringList before = everything();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        CYsMoney bill = cheque(c.kind, c.subKind, QStringLiteral("00023"), QString::fromLatin1(c.own), QString::fromLatin1(c.party));
        QoBillSaveResult result;
        EXPECT_FALSE(save(bill, nullptr, result));
        EXPECT_EQ(error(), QString::fromUtf8(c.message));
        EXPECT_EQ(result.focus, c.focus);
        EXPECT_EQ(everything(), before);
    }
}

TEST_P(BillSaveTest, ATransferChequeBetweenOwnAccountsWritesItsSlipAndBothBookRows)
{
    CYsMoney bill = cheque(1, 1, QStringLiteral("00023"), QStringLiteral("0001"), QStringLiteral("0002"));
    QoBillSaveResult result;
    ASSERT_TRUE(save(bill, nullptr, result)) << error().toStdString();
    EXPECT_TRUE(result.depositSlip);
    EXPECT_TRUE(result.internalTransfer);
    EXPECT_EQ(bill.Kind(), 4);
    EXPECT_EQ(bill.GetStr(CYsMoney::ColPassword), "\n转账支票\n1\n00023\n1");
    EXPECT_EQ(billRows(), QStringList({"01 1 1 00023 300", "01 4 0 00001 300"}));
    EXPECT_EQ(column("Select MNO0" "\a+\b'>'\a+\b" "MNO1 From YsMoney Order By LB"), QStringList({"0001>0002", "0002>0001"}));
    // The rows follow the book's rows in the order entered, the receipt of the two first.
    EXPECT_EQ(cashierRows(), QStringList({"2002 1 1 4000001", "100201 -1 2 1100023"}));
    EXPECT_EQ(column("Select sNote From QoLog Order By sNote"),
              QStringList({"新开转账支票№00023", "新开转账进账单№00001"}));

    // Changing the cheque replaces its slip by a new one.
    CYsMoney stored = cheque(1, 1, QStringLiteral("00023"), QStringLiteral("0001"), QStringLiteral("0002"));
    CYsMoney changed = cheque(1, 1, QStringLiteral("00024"), QStringLiteral("0001"), QStringLiteral("0002"));
    ASSERT_TRUE(save(changed, &stored, result)) << error().toStdString();
    EXPECT_EQ(billRows(), QStringList({"01 1 1 00024 300", "01 4 0 00001 300"}));
    EXPECT_EQ(column("Select PSD From YsMoney Where LB='4'"), QStringList({"\n转账支票\n1\n00024\n1"}));
    EXPECT_EQ(cashierRows(), QStringList({"2002 1 1 4000001", "100201 -1 2 1100024"}));
}

TEST_P(BillSaveTest, ChequesToOthersAndCashChequesWriteTheirOwnRows)
{
    // To another party's account: the cheque, its slip, and only the cheque's book row.
    CYsMoney transfer = cheque(1, 1, QStringLiteral("00023"), QStringLiteral("0001"), QStringLiteral("0009"));
    QoBillSaveResult result;
    ASSERT_TRUE(save(transfer, nullptr, result)) << error().toStdString();
    EXPECT_TRUE(result.depositSlip);
    EXPECT_FALSE(result.internalTransfer);
    EXPECT_EQ(count("YsMoney"), 2);
    EXPECT_EQ(cashierRows(), QStringList({"100201 -1 2 1100023"}));
    EXPECT_EQ(column("Select sNote From QoLog"), QStringList({"新开转账支票№00023"}));

    // A cash cheque to the cash account: its own row and the party's, turned round.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWBOOK2")));
    CYsMoney cash = cheque(1, 0, QStringLiteral("00023"), QStringLiteral("0001"), QStringLiteral("0005"));
    ASSERT_TRUE(save(cash, nullptr, result)) << error().toStdString();
    EXPECT_FALSE(result.depositSlip);
    EXPECT_EQ(cashierRows(), QStringList({"1001 1 1 1000023", "100201 -1 2 1000023"}));

    // The same number again, from another unit's form too, is refused.
    CYsMoney again = cheque(1, 0, QStringLiteral("00023"), QStringLiteral("0001"), QStringLiteral("0005"));
    const QStringList before = everything();
    EXPECT_FALSE(save(again, nullptr, result));
    EXPECT_EQ(error(), "此单据号码已经被使用！");
    EXPECT_EQ(everything(), before);
}

// A change is refused when the stored bill is somebody else's or reviewed meanwhile.
TEST_P(BillSaveTest, AChangeFindsTheStoredBillAsItWasOpened)
{
    CYsMoney bill = cheque(5, 0, QStringLiteral("012"), QStringLiteral("0001"), QStringLiteral("0009"));
    QoBillSaveResult result;
    ASSERT_TRUE(save(bill, nullptr, result)) << error().toStdString();
    const CYsMoney stored = cheque(5, 0, QStringLiteral("012"), QStringLiteral("0001"), QStringLiteral("0009"));
    const struct {
        const char* update;
        const char* message;
    } cases[] = {
        {"Update YsMoney Set OPNO0='002'", "原单据不是你开出的！"},
        {"Update YsMoney Set OPNO0='001',OPNO1='002'", "原单据已经审核！"},
        {"Delete From YsMoney", "原单据已不存在！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ASSERT_TRUE(db.Execute(QString::fromLatin1(c.update)));
        const QStringList before = everything();
        CYsMoney changed = stored;
        EXPECT_FALSE(save(changed, &stored, result));
        EXPECT_EQ(error(), QString::fromUtf8(c.message));
        EXPECT_EQ(result.focus, 1313);
        EXPECT_EQ(everything(), before);
    }
}

// A statement that fails anywhere in the save leaves every table as it was.
TEST_P(BillSaveTest, AFailureAtAnyStatementLeavesNothing)
{
    const QStringList before = everything();
    int failAt = 0;
    for (bool saved = false; !saved && failAt < 40; ++failAt) {
        int seen = 0;
        CQodbs::SetStatementFault([&seen, failAt](const QString&) { return seen++ == failAt; });
        CYsMoney bill = cheque(1, 1, QStringLiteral("00023"), QStringLiteral("0001"), QStringLiteral("0002"));
        QoBillSaveResult result;
        saved = save(bill, nullptr, result);
        CQodbs::SetStatementFault(nullptr);
        if (!saved) {
            EXPECT_EQ(everything(), before) << "statement " << failAt;
        }
    }
    // The save ran through once no statement failed, having failed at each of its statements.
    EXPECT_GT(failAt, 5);
    EXPECT_EQ(count("YsMoney"), 2);
    EXPECT_EQ(count("CWBOOK2"), 2);
}

QOLT_ENGINE_SUITE(BillSaveTest);
