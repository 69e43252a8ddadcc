#include "CashierFixture.h"
#include "RegisterDocFixture.h"

#include "cashier/BillBookSource.h"
#include "cashier/BillSave.h"
#include "cashier/XmZpDoc.h"
#include "cashier/YsBank.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoQuestion.h"
#include "ledger/LedgerQueries.h"
#include "ledger/PeriodChecks.h"
#include "ledger/ReconciliationSums.h"
#include "vouchers/YsBkCerDlg.h"

#include <gtest/gtest.h>

// The cashier's April: a deposit typed into the bank register and booked, a cash cheque, a
// transfer cheque to a supplier and a cash deposit slip, each made into its voucher; the bank's
// fee entered from the statement and the cheque not yet at the bank marked; then every place
// that shows a balance shows the same one, and the adjustment statement balances.
class CashierRoadTest : public CashierTest {
protected:
    void SetUp() override
    {
        CashierTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(CreateDefaultBanks(&db), 5) << error().toStdString();
        // The cashier chart, each account linked to the ledger account it mirrors.
        cashierAccount(QStringLiteral("1001"), QStringLiteral("1001"));
        cashierAccount(QStringLiteral("1002"), QStringLiteral("1002"));
        fund(QStringLiteral("0001"), 2, QStringLiteral("100201"), QStringLiteral("1002"));
        fund(QStringLiteral("0005"), 5, QStringLiteral("1001"), QStringLiteral("1001"));
        fund(QStringLiteral("0009"), 0, QStringLiteral("2001"), QString());
        SetBillMakerRunner([this](CYsBkCerDlg& dlg) {
            prepare(dlg, QStringLiteral("20230420"), QString::number(++vouchers));
            dlg.OnOK();
            return dlg.result();
        });
    }
    void TearDown() override
    {
        SetBillMakerRunner(nullptr);
        CashierTest::TearDown();
    }
    void cashierAccount(const QString& code, const QString& linked)
    {
        CQoPrj a(code, QString(), QStringLiteral("出纳") + code, 1, 0, QString(), QString());
        a.GetStr(CQoPrj::ColTel) = linked;
        ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountCashier), 1) << error().toStdString();
    }
    void fund(const QString& code, int type, const QString& ledger, const QString& cashier)
    {
        CYsBank a;
        a.SetCode(code);
        a.SetName(QStringLiteral("账户") + code);
        a.GetStr(CYsBank::ColBank) = QStringLiteral("01");
        a.GetStr(CYsBank::ColOpened) = QStringLiteral("20230101");
        a.SetInt(CYsBank::ColType, type);
        a.SetInt(CYsBank::ColMethod, 3);
        a.GetStr(CYsBank::ColLedgerAccount) = ledger;
        a.GetStr(CYsBank::ColCashierAccount) = cashier;
        ASSERT_EQ(CQordsSql::Insert(a, &db, 0), 1) << error().toStdString();
    }
    // A bill written as the bill form writes it, reviewed, then made into its voucher.
    void billAndVoucher(int kind, int subKind, const QString& number, double amount, const QString& own,
                        const QString& party, const QString& date)
    {
        CYsMoney bill = billRow(QString(), kind, subKind, number, QStringLiteral("202304"), amount);
        bill.GetStr(CYsMoney::ColDate) = date;
        bill.GetStr(CYsMoney::ColOwnAccount) = own;
        bill.GetStr(CYsMoney::ColPartyAccount) = party;
        bill.GetStr(CYsMoney::ColPartyName) = QStringLiteral("收款人");
        {
            CQoShowErrors quiet(&db, false);
            CQoTransaction trans(&db);
            QList<CQords> items;
            QoBillSaveResult result;
            ASSERT_TRUE(trans && SaveChequeOrSlip(&db, QString(), bill, nullptr, items, result) && trans.Commit())
                << error().toStdString();
        }
        // Reviewed and booked through the bill list's commands, as its menu and toolbar run them.
        QoBillListFilters filters;
        filters.kind = kind;
        filters.year = QStringLiteral("2023");
        CXmZpList list(&filters);
        list.SetDb(&db);
        const auto selectBill = [&] {
            list.FillItems();
            list.clearSelection();
            for (int i = 0; i < list.topLevelItemCount(); ++i) {
                // A cheque's row reads its sub-kind before the number ("现金00001").
                if (list.topLevelItem(i)->text(0).endsWith(number))
                    list.topLevelItem(i)->setSelected(true);
            }
            ASSERT_EQ(list.selectedItems().size(), 1) << number.toStdString();
        };
        selectBill();
        // The review asks first; the cashier answers yes.
        const QoQuestionHandler previous = SetQoQuestionHandler([](const QString&, int) { return int(QoAnswerYes); });
        const bool ran = list.RunCommand(CXmZpList::CmdReview);
        SetQoQuestionHandler(previous);
        ASSERT_TRUE(ran);
        ASSERT_FALSE(column(QStringLiteral("Select OPNO1 From YsMoney Where LB='%1' And DH='%2'").arg(kind).arg(number))
                         .value(0)
                         .trimmed()
                         .isEmpty())
            << told.join(u'|').toStdString();
        selectBill();
        ASSERT_TRUE(list.RunCommand(CXmZpList::CmdVoucher));
        const QoBillKey key{kind, subKind, number};
        ASSERT_FALSE(GetBillVoucherKey(&db, QString(), key).isEmpty()) << told.join(u'|').toStdString();
    }
    // Sum(F*MY) of the account to the end of April as a balance table reads it.
    double tableBalance(int book, const QString& account)
    {
        CQoSummaryFilter filter;
        filter.book = book;
        filter.patterns.include.GetStr(CCwBill::ColAccount) = account;
        QList<int> byAccount(17, 0);
        byAccount[15] = 1;
        CQoPeriodAmounts amounts;
        CCwBill().QueryPeriodAmounts(&db, 'A', {}, filter, QStringLiteral("202304"), QStringLiteral("202304"), 0, byAccount,
                                     amounts);
        double sum = 0;
        for (int i = 0; i < amounts.Count(); ++i)
            sum += amounts.numbers[0].at(i);
        return sum;
    }
    int vouchers = 0;
};

TEST_P(CashierRoadTest, EveryPlaceShowsTheSameBalances)
{
    // 1. A deposit typed into the bank register, and its voucher.
    {
        TestJzDoc bank(&db, "20230401", "20230430", QStringLiteral("1002"), false);
        ASSERT_TRUE(bank.open());
        bank.set(0, CCwJzDoc::KindDay, QStringLiteral("03"));
        bank.set(0, CCwDoc::KindSummary, QStringLiteral("收到拨款"));
        bank.set(0, CCwDoc::KindDebit, QStringLiteral("50000"));
        ASSERT_EQ(bank.SaveData(0), 1) << told.join(u'|').toStdString();
    }
    {
        CCwBill debit = line(QString(), QStringLiteral("202304"), QString(), QStringLiteral("100201"), 1, 50000);
        CCwBill credit = line(QString(), QStringLiteral("202304"), QString(), QStringLiteral("2001"), -1, 50000);
        ListMaker deposit(QoLedgerBook1, &db, {debit, credit});
        prepare(deposit, QStringLiteral("20230403"), QString::number(++vouchers));
        deposit.OnOK();
        ASSERT_EQ(deposit.SavedLineCount(), 2) << told.join(u'|').toStdString();
    }
    // 2. The cheques and the slip, each booked from the bill.
    billAndVoucher(1, 0, QStringLiteral("00001"), 3000, QStringLiteral("0001"), QStringLiteral("0005"), "20230410");
    billAndVoucher(1, 1, QStringLiteral("00002"), 10780.5, QStringLiteral("0001"), QStringLiteral("0009"), "20230412");
    billAndVoucher(3, 0, QStringLiteral("00003"), 650, QStringLiteral("0001"), QStringLiteral("0005"), "20230415");
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set OPR1='002'")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWDIR1 Set OPR1='002'")));

    // 3. Against the bank statement: the fee the bank took, and the transfer it has not paid yet.
    {
        TestJzDoc bank(&db, "20230401", "20230430", QStringLiteral("1002"), true);
        ASSERT_TRUE(bank.open());
        ASSERT_EQ(bank.RowCount(), 4);
        const int cheque = bank.rowOfSummary(QStringLiteral("用途00002"));
        ASSERT_GE(cheque, 0);
        bank.set(cheque, CCwJzDoc::KindMark, QStringLiteral("1"));
        const int r = bank.RowCount();
        bank.set(r, CCwJzDoc::KindDay, QStringLiteral("30"));
        bank.set(r, CCwDoc::KindSummary, QStringLiteral("银行扣收手续费"));
        bank.set(r, CCwDoc::KindCredit, QStringLiteral("15"));
        bank.set(r, CCwJzDoc::KindMark, QStringLiteral("2"));
        ASSERT_EQ(bank.SaveData(0), 1) << told.join(u'|').toStdString();
    }

    // 4. The balances, bank and cash, wherever they are shown.
    const struct {
        const char* cashier;
        const char* ledger;
        double balance;
    } accounts[] = {{"1002", "1002", 36869.5}, {"1001", "1001", 2350}};
    for (const auto& a : accounts) {
        SCOPED_TRACE(a.cashier);
        const QString cashier = QString::fromLatin1(a.cashier);
        const QString ledger = QString::fromLatin1(a.ledger);
        for (const bool external : {false, true}) {
            TestJzDoc shown(&db, "20230401", "20230430", cashier, external);
            ASSERT_TRUE(shown.open());
            EXPECT_DOUBLE_EQ(shown.ClosingAmount(), a.balance) << "register, external " << external;
            QStringList totals;
            shown.BuildTotalsRow(0, -1, totals);
            EXPECT_DOUBLE_EQ(shown.OpeningAmount() + StrToDouble(totals.value(shown.column(CCwDoc::KindDebit)))
                                 - StrToDouble(totals.value(shown.column(CCwDoc::KindCredit))),
                             a.balance)
                << "register totals, external " << external;
        }
        EXPECT_DOUBLE_EQ(tableBalance(2, cashier), a.balance) << "the cashier's balance table";
        EXPECT_DOUBLE_EQ(tableBalance(1, ledger), a.balance) << "the ledger's balance table";
        bool ok = false;
        EXPECT_DOUBLE_EQ(QueryAccountBalance(&db, 2, true, QStringLiteral("202304"), 1, QString(), ledger, &ok), a.balance)
            << "会计与出纳对账单, cashier side";
        EXPECT_DOUBLE_EQ(QueryAccountBalance(&db, 1, true, QStringLiteral("202304"), 1, QString(), ledger, &ok), a.balance)
            << "会计与出纳对账单, ledger side";
    }
    QString status;
    QString message;
    CompareLinkedBalances(&db, QString(), QStringLiteral("202304"), false, &status, &message);
    EXPECT_EQ(status, QStringLiteral("一致")) << message.toStdString();

    // 5. The adjustment statement: the bank shows the fee taken and the transfer not yet paid.
    QList<CCwTj> statement;
    const double bankBalance = 36869.5 + 10780.5 - 15;
    ASSERT_EQ(ComputeReconciliationSums(&db, 2, QStringLiteral("20230401"), QStringLiteral("20230430"), QString(),
                                        QStringLiteral("1002"), bankBalance, statement),
              1);
    ASSERT_GE(statement.size(), 2);
    EXPECT_DOUBLE_EQ(statement.first().dOwnAmount, 36869.5);
    EXPECT_DOUBLE_EQ(statement.last().dOwnAmount, 36854.5);
    EXPECT_DOUBLE_EQ(statement.last().dPeerAmount, 36854.5);
}

QOLT_ENGINE_SUITE(CashierRoadTest);
