#pragma once

#include "cashier/tests/CashierCoreFixture.h"

#include "cashier/BillSave.h"
#include "cashier/YsBank.h"
#include "foundation/util/QoQuestion.h"

#include <gtest/gtest.h>

// Unit 01's bills of 2023 on the own fund accounts 0001 and 0002, with the questions answered by
// `answer` and recorded in `asked`; on the cashier's data file of either kind (Base:
// CashierCoreTest or CashierTest).
template <class Base>
class ListedBillsOf : public Base {
protected:
    using Base::db;
    using Base::error;

    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure() || this->IsSkipped())
            return;
        previousQuestion = SetQoQuestionHandler([this](const QString& text, int) {
            asked << text;
            return answer;
        });
        ASSERT_EQ(CreateDefaultBanks(&db), 5) << error().toStdString();
        fund(QStringLiteral("0001"), 2);
        fund(QStringLiteral("0002"), 2);
    }
    void TearDown() override
    {
        SetQoQuestionHandler(previousQuestion);
        Base::TearDown();
    }
    void fund(const QString& code, int type)
    {
        CYsBank a;
        a.SetCode(code);
        a.SetName(QStringLiteral("账户") + code);
        a.GetStr(CYsBank::ColBank) = QStringLiteral("02");
        a.GetStr(CYsBank::ColOpened) = QStringLiteral("20230101");
        a.SetInt(CYsBank::ColType, type);
        a.SetInt(CYsBank::ColMethod, 3);
        ASSERT_EQ(CQordsSql::Insert(a, &db, 0), 1) << error().toStdString();
    }
    // A bill of 001 from account 0001 to the party account, written as the bill form writes it.
    void store(const QString& unit, int kind, int subKind, const QString& number, double amount,
               const QString& party = QStringLiteral("0002"))
    {
        CYsMoney bill = Base::billRow(unit, kind, subKind, number, QStringLiteral("202304"), amount);
        bill.GetStr(CYsMoney::ColOwnAccount) = QStringLiteral("0001");
        bill.GetStr(CYsMoney::ColPartyAccount) = party;
        bill.GetStr(CYsMoney::ColPassword) = QStringLiteral("123456");
        QList<CQords> items;
        QoBillSaveResult result;
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        ASSERT_TRUE(trans && SaveChequeOrSlip(&db, unit, bill, nullptr, items, result) && trans.Commit())
            << error().toStdString();
    }

    QoQuestionHandler previousQuestion;
    QStringList asked;
    int answer = QoAnswerYes;
};
