#pragma once

#include "vouchers/tests/VoucherDocFixture.h"

#include "budget/BudgetInstall.h"
#include "budget/IndicatorCheck.h"
#include "ledger/CwEditorHooks.h"
#include "ledger/IndicatorControl.h"
#include "shell/ModuleDataTypes.h"

// A module of type number 5, as the indicator check waits for one: it declares the budget
// accounts and the indicator book and nothing else.
class CIndicatorTestModule : public CQoDataType {
public:
    void RegisterTemplates() override { SetIdentity(5, QStringLiteral("指标测试"), 309); }
    void GetTables(QList<CQoTable>& out) override
    {
        out << CQoTable{QoAccountBudget, CQoPrj()} << CQoTable{QoLedgerBook5, CCwBill()};
    }
};

// The voucher data file with the indicator subsystem installed and, unless a test says
// otherwise, the test module registered: expenses 5001 (500101, 500102) and income 4001 in the
// accounting book; budget accounts 9901 支出指标 controlling 5001 and 9902 收入指标 (credit)
// controlling 4001.
class IndicatorTest : public VoucherDocTest {
protected:
    virtual bool withModule() const { return true; }
    void SetUp() override
    {
        VoucherDocTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        previousHooks = CwEditorHooks();
        InstallBudget();
        if (withModule()) {
            SetDataTypeMaker(5, [] { return static_cast<CQoDataType*>(new CIndicatorTestModule); });
            MakeDataType(5)->Register();
            ASSERT_TRUE(app->CheckTables(&db)) << error().toStdString();
        }
        account(QStringLiteral("5001"), QString(), 1, 6);
        account(QStringLiteral("500101"), QStringLiteral("5001"), 1, 6);
        account(QStringLiteral("500102"), QStringLiteral("5001"), 1, 6);
        account(QStringLiteral("4001"), QString(), -1, 5);
        if (withModule()) {
            budgetAccount(QStringLiteral("9901"), QStringLiteral("支出指标"), 1, QStringLiteral("5001"));
            budgetAccount(QStringLiteral("9902"), QStringLiteral("收入指标"), -1, QStringLiteral("4001"));
        }
    }
    void TearDown() override
    {
        CQodbs::SetStatementFault(nullptr);
        SetIndicatorControl(nullptr);
        SetCwEditorHooks(previousHooks);
        SetDataTypeMaker(5, nullptr);
        VoucherDocTest::TearDown();
    }

    void budgetAccount(const QString& code, const QString& name, int f, const QString& tel,
                       const QString& groups = QString())
    {
        CQoPrj a(code, QString(), name, f, 0, groups, QString());
        a.GetStr(CQoPrj::ColTel) = tel;
        ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountBudget), 1) << error().toStdString();
    }
    // An indicator of the budget account in the indicator book.
    void indicator(const QString& code, double amount, const QString& unit = QString(), const QString& auxA = QString())
    {
        CCwBill row = line(unit, QStringLiteral("202301"), QStringLiteral("Z0001"), code, 1, amount);
        row.GetStr(CCwBill::ColAux0) = auxA;
        insert(row, QoLedgerBook5);
    }
    // A stored line of the accounting book (not carried forward unless said).
    void used(const QString& account, int f, double amount, const QString& number = QStringLiteral("J0100"),
              const QString& flag = QStringLiteral("0"))
    {
        CCwBill row = line(QString(), QStringLiteral("202303"), number, account, f, amount);
        row.GetStr(CCwBill::ColFlag) = flag;
        insert(row);
    }
    // The header of a voucher of 15 April 2023, given to its lines.
    CCwBill voucherHeader(QList<CQords>& lines, const QString& flag = QStringLiteral("0"))
    {
        CCwBill h = header(QStringLiteral("20230415"), QStringLiteral("J0009"));
        h.GetStr(CCwBill::ColFlag) = flag;
        h.ApplyHeaderToLines(&db, lines, {});
        return h;
    }
    // The check of that voucher with the lines, as the save asks it.
    int check(QList<CQords> lines, const QString& flag = QStringLiteral("0"), bool isNew = true,
              const QString& oldMonth = QString(), const QString& oldNumber = QString())
    {
        const CCwBill h = voucherHeader(lines, flag);
        return GetVoucherServices().CheckIndicatorControl(&db, h, lines, isNew, oldMonth, oldNumber);
    }
    // Counts the statements the work runs.
    int statementsOf(const std::function<void()>& work)
    {
        int n = 0;
        CQodbs::SetStatementFault([&](const QString&) {
            ++n;
            return false;
        });
        work();
        CQodbs::SetStatementFault(nullptr);
        return n;
    }

    QoCwEditorHooks previousHooks;
};
