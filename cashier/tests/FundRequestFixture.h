#pragma once

#include "cashier/tests/CashierCoreFixture.h"

#include "cashier/QBkBill.h"
#include "cashier/QBkBillSave.h"
#include "cashier/YsBank.h"

#include <gtest/gtest.h>

#include <functional>

// Fund request bills of unit 01 in April 2023: paying account 0001 (cashier account 100201),
// payee 0002 (mail remittance), payee 0003 (transfer, no cashier account of its own). On the
// cashier's data file of either kind: Base is CashierCoreTest or CashierTest.
template <class Base>
class FundRequestOf : public Base {
protected:
    using Base::billRows;
    using Base::column;
    using Base::db;
    using Base::error;
    using Base::parameter;
    using Base::rights;

    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure() || this->IsSkipped())
            return;
        ASSERT_EQ(CreateDefaultBanks(&db), 5) << error().toStdString();
        fund(QStringLiteral("0001"), 2, 0, QStringLiteral("100201"));
        fund(QStringLiteral("0002"), 0, 1, QString());
        fund(QStringLiteral("0003"), 0, 3, QString());
        fund(QStringLiteral("0004"), 3, 0, QString());
        parameter(QoParamRequestNumberLength, 1, 2);
        parameter(QoParamBillNumberLength, 1, 2);
        // No auxiliary group for project, fund type, document number and fund level unless a
        // case chooses one.
        for (int index = QoParamRequestItemGroup; index <= QoParamRequestFundLevelGroup; ++index)
            parameter(index, 0, 2);
        flow(7);
    }
    void TearDown() override
    {
        CQodbs::SetStatementFault(nullptr);
        Base::TearDown();
    }
    void fund(const QString& code, int type, int method, const QString& cashierAccount)
    {
        CYsBank a;
        a.SetCode(code);
        a.SetName(QStringLiteral("账户") + code);
        a.GetStr(CYsBank::ColBank) = QStringLiteral("01");
        a.GetStr(CYsBank::ColHolder) = QStringLiteral("户名") + code;
        a.GetStr(CYsBank::ColAccountNo) = QStringLiteral("6228") + code;
        a.GetStr(CYsBank::ColBranch) = QStringLiteral("城关支行");
        a.GetStr(CYsBank::ColOpened) = QStringLiteral("20230101");
        a.SetInt(CYsBank::ColType, type);
        a.SetInt(CYsBank::ColMethod, method);
        ASSERT_EQ(CQordsSql::Insert(a, &db, 0), 1) << error().toStdString();
        if (!cashierAccount.isEmpty()) {
            ASSERT_TRUE(db.Execute(QStringLiteral("Update YsBank Set KDO='%1' Where KNO='%2'").arg(cashierAccount, code)));
        }
    }
    void flow(int steps) { parameter(QoParamRequestApproval, steps, 2); }
    void as(const char* op) { rights->opr.SetCode(QString::fromLatin1(op)); }

    static CQBkBill request(const QString& number, double amount, const QString& unit = QStringLiteral("01"),
                            const QString& month = QStringLiteral("202304"))
    {
        CQBkBill b;
        b.SetUnit(unit);
        b.GetStr(CQBkBill::ColDate) = month + QStringLiteral("15");
        b.GetStr(CQBkBill::ColMonth) = month;
        b.GetStr(CQBkBill::ColNumber) = number;
        b.GetStr(CQBkBill::ColSummary) = QStringLiteral("办公楼维修");
        b.GetStr(CQBkBill::ColOwnAccount) = QStringLiteral("0001");
        b.GetStr(CQBkBill::ColPartyAccount) = QStringLiteral("0002");
        b.GetDouble(CQBkBill::ColRequested) = amount;
        b.GetStr(CQBkBill::ColMaker) = QStringLiteral("001");
        return b;
    }
    void store(CQBkBill b) { ASSERT_EQ(CQordsSql::Insert(b, &db, 0), 1) << error().toStdString(); }
    // Bills 0001 to 0005 of April, each one step further: 0001 unsigned, 0002 reviewed by 002, 0003
    // approved by 003 too, 0004 signed by 004 as well and 0005 allocated as bill 0001; their
    // applicants 0101, 0102, 0201, 0101 and 0101.
    void storeBillsOfEachStep()
    {
        const struct {
            const char* number;
            const char* applicant;
            const char* signers; // OPNO1 .. OPNO3 and BkDH, "-" for empty
        } bills[] = {
            {"0001", "0101", "- - - -"},
            {"0002", "0102", "002 - - -"},
            {"0003", "0201", "002 003 - -"},
            {"0004", "0101", "002 003 004 -"},
            {"0005", "0101", "002 003 004 0001"},
        };
        for (const auto& b : bills) {
            CQBkBill bill = request(QString::fromLatin1(b.number), 10);
            bill.GetStr(CQBkBill::ColAux0 + 2) = QString::fromLatin1(b.applicant);
            const QStringList signers = QString::fromLatin1(b.signers).split(u' ');
            const int columns[] = {CQBkBill::ColStep1, CQBkBill::ColStep1 + 1, CQBkBill::ColStep1 + 2,
                                   CQBkBill::ColAllocation};
            for (int i = 0; i < 4; ++i)
                bill.GetStr(columns[i]) = signers.at(i) == QLatin1String("-") ? QString() : signers.at(i);
            store(bill);
        }
    }
    // Runs the operation in a transaction of its own, kept only when it succeeds.
    bool inTransaction(const std::function<bool()>& operation, CQodbs* on = nullptr)
    {
        CQodbs* conn = on ? on : &db;
        CQoShowErrors quiet(conn, false);
        CQoTransaction trans(conn);
        return trans && operation() && trans.Commit();
    }
    // "OPNO1,OPNO2,OPNO3,BkDH,MY1" of the unit's bill.
    QString state(const QString& number)
    {
        QStringList cols[5];
        db.QueryColumns(QStringLiteral("Select OPNO1,OPNO2,OPNO3,BkDH,MY1 From QBkBill Where DH='%1'").arg(number), cols, 5);
        if (cols[0].isEmpty())
            return QStringLiteral("<gone>");
        QStringList out;
        for (int i = 0; i < 4; ++i)
            out << cols[i].first().trimmed();
        out << QString::number(cols[4].first().toDouble());
        return out.join(u',');
    }
    QStringList requestRows()
    {
        QStringList cols[4];
        db.QueryColumns(QStringLiteral("Select HDO,Left(TT,4),DH,MY0 From QBkBill Order By HDO,DH"), cols, 4);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1 %2 %3 %4").arg(cols[0].at(i).trimmed(), cols[1].at(i), cols[2].at(i).trimmed())
                       .arg(cols[3].at(i).toDouble());
        return out;
    }
    // The rows of the select, their columns trimmed and joined by "|".
    QStringList rows(const QString& sql, int n)
    {
        QStringList cols[8];
        db.QueryColumns(sql, cols, n);
        QStringList out;
        for (int r = 0; r < cols[0].size(); ++r) {
            QStringList values;
            for (int i = 0; i < n; ++i)
                values << cols[i].at(r).trimmed();
            out << values.join(u'|');
        }
        return out;
    }
    // Every row the services write.
    QStringList everything()
    {
        return rows(QStringLiteral("Select HDO,DH,BkDH,OPNO1,OPNO2,OPNO3,MY1,PR From QBkBill Order By HDO,DH"), 8)
            + billRows() + rows(QStringLiteral("Select DH,KNO,RN From CWBOOK2 Order By DH"), 3)
            + column(QStringLiteral("Select sNote From QoLog Order By sNote"));
    }
};

// The action button of the form in each role: the checks first (nothing written on a refusal),
// then the role's work in one transaction. Base is a FundRequestOf.
template <class Base>
class FundRequestFormOf : public Base {
protected:
    using Base::db;

    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure() || this->IsSkipped())
            return;
        this->unit(QStringLiteral("01"), QStringLiteral("城关镇"));
        // A counter account kept by payable unit (group C), and the applicant 0101 of that group.
        this->account(QStringLiteral("2202"), QString(), -1, 0, QStringLiteral("C"));
        this->subject(2, QStringLiteral("0101"));
    }
    static void applicant(CQBkBill& b, const QString& code)
    {
        b.GetStr(CQBkBill::ColAccount) = QStringLiteral("2202");
        b.GetStr(CQBkBill::ColAux0 + 2) = code;
    }
    // A new bill as the form holds it before saving: typed number and amount, no month yet.
    static CQBkBill typed(const QString& number, double amount)
    {
        CQBkBill b = Base::request(number, amount);
        b.GetStr(CQBkBill::ColMonth).clear();
        return b;
    }
    bool press(int role, CQBkBill& bill, const CQBkBill& loaded, bool isNew = false)
    {
        CQoShowErrors quiet(&db, false);
        CYsMoney allocation;
        focus = -1;
        return SaveRequestInRole(&db, role, QStringLiteral("01"), isNew, bill, loaded, allocation, focus);
    }
    int focus = -1;
};
