/*
 * Lays the ground for allocation bill tests over either data file and wraps the calls they share.
 * SetUp creates the unit, the default banks, the number length and six fund accounts. A test then
 * takes a bill from formBill, changes what it is about, passes it to save and reads the outcome
 * through cashierRows, requestLinks or everything. Fund requests are not part of SetUp: a test
 * that needs links calls requestTable itself.
 */
#pragma once

#include "cashier/tests/CashierCoreFixture.h"

#include "cashier/BkBill.h"
#include "cashier/QBkBill.h"
#include "cashier/YsBank.h"

#include <gtest/gtest.h>

// The cashier of unit 01 with own and counterpart fund accounts for allocation bills of 2023, on
// the cashier's data file of either kind: Base is CashierCoreTest or CashierTest.
template <class Base>
class AllocationOf : public Base {
protected:
    using Base::billRows;
    using Base::column;
    using Base::db;
    using Base::error;
    using Base::rights;

    // A fatal failure or a skip in the base ends just the base's SetUp, so it is asked for here
    // before anything is written to the data file.
    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure() || this->IsSkipped())
            return;
        this->SignInToApplication();
        this->unit(QStringLiteral("01"), QStringLiteral("一局"));
        ASSERT_EQ(CreateDefaultBanks(&db), 5) << error().toStdString();
        // Numbers of four digits.
        this->parameter(QoParamBillNumberLength, 1, QoModuleCashier);
        // Own bank accounts 0001 (cashier account 100201) and 0002 (none), own cash 0005; the
        // counterparts 0009 (general, of unit D1, 拨款), 0011 (basic, of D2, 信汇) and 0012
        // (public, 转账).
        fund(QStringLiteral("0001"), 2, 0, QString(), QStringLiteral("100201"));
        fund(QStringLiteral("0002"), 2, 0, QString(), QString());
        fund(QStringLiteral("0005"), 5, 0, QString(), QStringLiteral("1001"));
        fund(QStringLiteral("0009"), 0, 0, QStringLiteral("D1"), QString());
        fund(QStringLiteral("0011"), 1, 1, QStringLiteral("D2"), QString());
        fund(QStringLiteral("0012"), 3, 3, QString(), QString());
    }
    // Name, holder and account number are derived from the code, so a test can tell accounts apart
    // in printed text: 0011 gives 户名0011 and 62280011. A failed insert is recorded as fatal but
    // leaves this function alone; SetUp goes on with the next account.
    void fund(const QString& code, int type, int method, const QString& owner, const QString& cashierAccount)
    {
        CYsBank a;
        a.SetUnit(QStringLiteral("01"));
        a.SetCode(code);
        a.SetName(QStringLiteral("账户") + code);
        a.GetStr(CYsBank::ColBank) = QStringLiteral("01");
        a.GetStr(CYsBank::ColHolder) = QStringLiteral("户名") + code;
        a.GetStr(CYsBank::ColAccountNo) = QStringLiteral("6228") + code;
        a.GetStr(CYsBank::ColBranch) = QStringLiteral("城关支行");
        a.GetStr(CYsBank::ColOpened) = QStringLiteral("20230101");
        a.SetInt(CYsBank::ColType, type);
        a.SetInt(CYsBank::ColMethod, method);
        a.GetStr(CYsBank::ColOwner) = owner;
        a.GetStr(CYsBank::ColCashierAccount) = cashierAccount;
        ASSERT_EQ(CQordsSql::Insert(a, &db, 0), 1) << error().toStdString();
    }
    // A bill as the form hands it over: dated 2023-04-15, number typed as "7".
    static CYsMoney formBill(const QString& payee = QStringLiteral("0009"), const QString& number = QStringLiteral("7"))
    {
        // Month, maker and sub-kind are left out because the save fills them. Payer 0001 has a
        // cashier account, so this bill also makes a cashier-book row unless a test chooses
        // another payer.
        CYsMoney bill;
        bill.GetStr(CYsMoney::ColDate) = QStringLiteral("20230415");
        bill.GetStr(CYsMoney::ColNumber) = number;
        bill.GetDouble(CYsMoney::ColAmount) = 1234.5;
        bill.GetStr(CYsMoney::ColSummary) = QStringLiteral("办公经费");
        bill.GetStr(CYsMoney::ColOwnAccount) = QStringLiteral("0001");
        bill.GetStr(CYsMoney::ColPartyAccount) = payee;
        bill.SetInt(CYsMoney::ColAccountBook, 1);
        return bill;
    }
    // Without loaded the bill is saved as a new one; with it, the bill takes the place of that
    // stored copy. The bill is changed by the save, so its number is the padded one afterwards.
    // out is filled after a refusal too.
    bool save(CYsMoney& bill, const CYsMoney* loaded = nullptr, bool review = false, QoBkSaveResult* out = nullptr)
    {
        // Messages are held back for this call alone; the tests read the text through error()
        // afterwards.
        CQoShowErrors quiet(&db, false);
        QoBkSaveResult result;
        const bool saved = SaveAllocationBill(&db, QStringLiteral("01"), bill, loaded, review, result);
        if (out)
            *out = result;
        return saved;
    }
    QStringList cashierRows()
    {
        // The five columns are read side by side, so entry i of each list belongs to the same row.
        // Account and number are trimmed, so that padded text columns do not spoil the comparison;
        // a row reads like "100201 -1 1 000007 1".
        QStringList cols[5];
        db.QueryColumns(QStringLiteral("Select KNO,F,RN,DH,LY From CWBOOK2 Order By RN"), cols, 5);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(cols[0].at(i).trimmed(), cols[1].at(i), cols[2].at(i), cols[3].at(i).trimmed(), cols[4].at(i));
        return out;
    }
    QStringList requestLinks() { return column("Select DH" "\a+\b'>'\a+\b" "BkDH From QBkBill Order By DH"); }
    // Every row of the tables the changes write.
    QStringList everything()
    {
        // The queries written out here sort their rows, so the order in which rows are stored
        // makes no difference. A table that a new kind of change writes has to be added here, or
        // the all-or-nothing tests would not notice it.
        return billRows() + column("Select OPNO0" "\a+\b'/'\a+\b" "OPNO1" "\a+\b'/'\a+\b" "TT From YsMoney Order By DH")
            + cashierRows() + column("Select sNote From QoLog Order By sNote") + requestLinks();
    }
    // Two fund requests of unit 01 that made the allocation bills 0007 and 0008.
    void requestTable()
    {
        // Each text is "request>bill", the same form requestLinks() returns, so expected links can
        // be compared without conversion.
        for (const char* link : {"0001>0007", "0002>0008"}) {
            const QStringList pair = QString::fromLatin1(link).split(u'>');
            CQBkBill request;
            request.SetUnit(QStringLiteral("01"));
            request.GetStr(CQBkBill::ColDate) = QStringLiteral("20230410");
            request.GetStr(CQBkBill::ColMonth) = QStringLiteral("202304");
            request.GetStr(CQBkBill::ColNumber) = pair.at(0);
            request.GetStr(CQBkBill::ColAllocation) = pair.at(1);
            request.GetStr(CQBkBill::ColMaker) = QStringLiteral("001");
            ASSERT_EQ(CQordsSql::Insert(request, &db, 0), 1) << error().toStdString();
        }
    }
    // Changes the operator's code and nothing else; the rights stay as they are. Later saves,
    // reviews and deletions act for this operator until the code is set again.
    void asOperator(const QString& code) { rights->opr.SetCode(code); }
};
