#include "CashierCoreFixture.h"

#include "cashier/BillBookSource.h"
#include "cashier/YsBank.h"

#include <gtest/gtest.h>

// The bill book as the voucher maker reads and links it, without the maker: a bill is named
// within exactly its unit, and the fund account's accounting account is the unit's own before a
// public one of the same code.
class BillBookSourceTest : public CashierCoreTest {
protected:
    void fundAccount(const QString& unit, const QString& code, const QString& ledger)
    {
        CYsBank a;
        a.SetUnit(unit);
        a.SetCode(code);
        a.SetName(QStringLiteral("账户") + code);
        a.SetInt(CYsBank::ColType, 2);
        a.GetStr(CYsBank::ColBank) = QStringLiteral("01");
        a.GetStr(CYsBank::ColOpened) = QStringLiteral("20230101");
        a.GetStr(CYsBank::ColLedgerAccount) = ledger;
        ASSERT_EQ(CQordsSql::Insert(a, &db, 0), 1) << error().toStdString();
    }
    // "found month voucher" of the bill in the unit.
    QString found(const QString& unit, const QoBillKey& bill)
    {
        QString month;
        QString voucher;
        const int r = source.FindBill(&db, unit, bill, month, voucher);
        return QStringLiteral("%1 %2 %3").arg(r).arg(month, voucher);
    }

    CQoBillBookSource source;
};

TEST_P(BillBookSourceTest, ABillIsReadAndLinkedWithinExactlyItsUnit)
{
    const QString month = QStringLiteral("202304");
    ASSERT_TRUE(saveBill({billRow(QStringLiteral("01"), 2, 0, QStringLiteral("00001"), month, 30),
                          billRow(QStringLiteral("01"), 2, 0, QStringLiteral("00001"), month, 20)}));
    ASSERT_TRUE(saveBill({billRow(QStringLiteral("0101"), 2, 0, QStringLiteral("00001"), month, 5)}));
    ASSERT_TRUE(saveBill({billRow(QString(), 2, 0, QStringLiteral("00001"), month, 7)}));
    const QoBillKey bill{2, 0, QStringLiteral("00001")};

    EXPECT_EQ(found(QStringLiteral("01"), bill), "1 202304 ");
    EXPECT_EQ(found(QStringLiteral("0"), bill), "0  ");
    EXPECT_EQ(found(QStringLiteral("01"), QoBillKey{2, 1, QStringLiteral("00001")}), "0  ");
    // A sub-kind of -1 takes any; a number is a value, not a condition.
    EXPECT_EQ(found(QStringLiteral("01"), QoBillKey{2, -1, QStringLiteral("00001")}), "1 202304 ");
    EXPECT_EQ(found(QStringLiteral("01"), QoBillKey{2, 0, QStringLiteral("00001' Or '1'='1")}), "0  ");

    QList<QoBillRow> rows;
    ASSERT_EQ(source.LoadBillRows(&db, QStringLiteral("01"), bill, rows), 2);
    EXPECT_DOUBLE_EQ(rows.at(0).amount, 30);
    EXPECT_DOUBLE_EQ(rows.at(1).amount, 20);
    // The data file's own bill: no unit, whether the caller names it empty or null.
    ASSERT_EQ(source.LoadBillRows(&db, QString(), bill, rows), 1);
    EXPECT_DOUBLE_EQ(rows.at(0).amount, 7);
    ASSERT_EQ(source.LoadBillRows(&db, QStringLiteral(""), bill, rows), 1);

    // The link writes the unit's rows once; the sub-unit's and the data file's bill stay open.
    EXPECT_EQ(source.LinkBillToVoucher(&db, QStringLiteral("01"), bill, month, QStringLiteral("J0001")), 2);
    EXPECT_EQ(source.LinkBillToVoucher(&db, QStringLiteral("01"), bill, month, QStringLiteral("J0002")), 0);
    EXPECT_EQ(found(QStringLiteral("01"), bill), "1 202304 J0001");
    EXPECT_EQ(GetBillVoucherKey(&db, QStringLiteral("01"), bill), "202304_J0001_01");
    for (const QString& unit : {QStringLiteral("0101"), QString()}) {
        SCOPED_TRACE(unit.toStdString());
        EXPECT_EQ(found(unit, bill), "1 202304 ");
        EXPECT_TRUE(GetBillVoucherKey(&db, unit, bill).isEmpty());
    }
}

// The unit's own fund account gives its accounting account before a public account of the same
// code, however the public one keeps its empty unit (blank or null).
TEST_P(BillBookSourceTest, TheUnitsOwnFundAccountComesBeforeAPublicOne)
{
    fundAccount(QStringLiteral("01"), QStringLiteral("0001"), QStringLiteral("100201"));
    fundAccount(QString(), QStringLiteral("0001"), QStringLiteral("1002"));
    fundAccount(QString(), QStringLiteral("0002"), QStringLiteral("1001"));
    const struct {
        const char* publicUnit; // how the public accounts keep their empty unit
    } stores[] = {{"''"}, {"NULL"}};
    for (const auto& s : stores) {
        SCOPED_TRACE(s.publicUnit);
        ASSERT_TRUE(db.Execute(QStringLiteral("Update YsBank Set HDO=%1 Where HDO='' Or HDO Is NULL")
                                   .arg(QString::fromLatin1(s.publicUnit))))
            << error().toStdString();
        const struct {
            const char* unit;
            const char* fund;
            const char* account;
        } cases[] = {
            {"01", "0001", "100201"}, {"0101", "0001", "1002"}, {"", "0001", "1002"},
            {"01", "0002", "1001"},   {"01", "0404", ""},       {"01", "", ""},
        };
        for (const auto& c : cases) {
            QString account = QStringLiteral("stale");
            EXPECT_TRUE(source.FundAccountOf(&db, QString::fromLatin1(c.unit), QString::fromLatin1(c.fund), account))
                << error().toStdString();
            EXPECT_EQ(account, QString::fromLatin1(c.account)) << c.unit << '/' << c.fund;
        }
    }
}

// A transfer cheque between two of the unit's accounts and the deposit slip made with it book one
// movement: once either carries a voucher, the other names it as its twin.
TEST_P(BillBookSourceTest, TheBookedBillOfAChequeAndItsSlipIsTheOthersTwin)
{
    ASSERT_EQ(CreateDefaultBanks(&db), 5) << error().toStdString();
    fundAccount(QStringLiteral("01"), QStringLiteral("0002"), QStringLiteral("100201"));
    fundAccount(QStringLiteral("01"), QStringLiteral("0003"), QStringLiteral("1002"));
    CYsMoney cheque = billRow(QStringLiteral("01"), 1, 1, QStringLiteral("00023"), QStringLiteral("202304"), 300);
    cheque.GetStr(CYsMoney::ColOwnAccount) = QStringLiteral("0002");
    cheque.GetStr(CYsMoney::ColPartyAccount) = QStringLiteral("0003");
    QoBillSaveResult saved;
    ASSERT_TRUE(saveChequeOrSlip(cheque, &saved)) << error().toStdString();
    ASSERT_TRUE(saved.depositSlip);
    const QStringList slips = column(QStringLiteral("Select DH From YsMoney Where LB='4'"));
    ASSERT_EQ(slips.size(), 1);
    const QoBillKey chequeKey{1, 1, QStringLiteral("00023")};
    const QoBillKey slipKey{4, 0, slips.first().trimmed()};
    const auto twin = [this](const QString& unit, const QoBillKey& bill) {
        QString text = QStringLiteral("stale");
        EXPECT_TRUE(source.FindBookedTwin(&db, unit, bill, text)) << error().toStdString();
        return text;
    };
    EXPECT_EQ(twin(QStringLiteral("01"), chequeKey), QString());
    EXPECT_EQ(twin(QStringLiteral("01"), slipKey), QString());

    ASSERT_EQ(source.LinkBillToVoucher(&db, QStringLiteral("01"), chequeKey, QStringLiteral("202304"),
                                       QStringLiteral("J0001")),
              1);
    EXPECT_EQ(twin(QStringLiteral("01"), slipKey), QStringLiteral("转账支票№00023"));
    EXPECT_EQ(twin(QStringLiteral("01"), chequeKey), QString());
    // Another unit's bills of the same numbers are no pair of these.
    EXPECT_EQ(twin(QStringLiteral("0101"), slipKey), QString());
    // Bills of other kinds have no twin.
    EXPECT_EQ(twin(QStringLiteral("01"), QoBillKey{1, 0, QStringLiteral("00023")}), QString());
}

QOLT_ENGINE_SUITE(BillBookSourceTest);
