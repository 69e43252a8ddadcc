#pragma once

#include "BudgetRows.h"
#include "ledger/tests/VoucherCoreFixture.h"

#include "budget/BudgetInstall.h"
#include "budget/CYsZb.h"
#include "budget/CYsZbText.h"
#include "budget/IndicatorCheck.h"
#include "budget/ZbDataFile.h"
#include "foundation/util/tests/MessageCapture.h"
#include "foundation/util/QoQuestion.h"
#include "ledger/IndicatorControl.h"
#include "shell/ModuleDataTypes.h"
#include "shell/Opr.h"

#include <functional>

// A budget module that keeps the budget items, the indicator book and the notice texts.
class CBudgetTestModule : public CQoDataType {
public:
    void RegisterTemplates() override { SetIdentity(QoModuleBudget, QStringLiteral("预算"), 309); }
    void GetTables(QList<CQoTable>& out) override { ZbTables(out); }
};

// The voucher services' answers with every right of the modules granted unless a case
// withholds them (granted 0).
class CBudgetCoreServices : public CVoucherCoreServices {
public:
    int CheckModuleRight(int, int, bool) override { return granted; }
    int granted = 1;
};

// The voucher data file of the ledger's core tests (VoucherCoreFixture.h) with the indicator
// book, the budget items and the notice texts, made by the core modules without the
// application object: operator 001 signed in with every right, operators 001 and 002 on
// file, months closed up to 2022. Questions are answered with `answer` and recorded in
// `asked`; messages go to `told`. BudgetRecordTest (BudgetRecordFixture.h) makes the same
// data file with the product, for the windows; BudgetTablesTest (BudgetTablesFixture.h) has the
// indicator tables alone, for the cases that need no voucher data file.
class BudgetCoreTest : public BudgetRows<VoucherCoreTest>, public MessageCapture {
protected:
    void SetUp() override
    {
        BudgetRows<VoucherCoreTest>::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        for (const char* code : {"001", "002"}) {
            COpr o;
            o.SetCode(QString::fromLatin1(code));
            o.SetName(QStringLiteral("操作员") + QString::fromLatin1(code));
            ASSERT_EQ(CQordsSql::Insert(o, &db, 0), 1) << db.GetLastError().toStdString();
        }
        captureMessages();
    }
    void TearDown() override
    {
        releaseMessages();
        CQodbs::SetStatementFault(nullptr);
        rights = nullptr;
        BudgetRows<VoucherCoreTest>::TearDown();
    }
    CQoSession* installModules() override
    {
        InstallBudgetServices();
        CQoSession* made = BudgetRows<VoucherCoreTest>::installModules();
        (new CBudgetTestModule)->Register();
        return made;
    }
    QString templateName() const override { return QStringLiteral("qolt_template_budget_core"); }
    void installServices() override
    {
        auto granting = std::make_unique<CBudgetCoreServices>();
        rights = granting.get();
        services = std::move(granting);
        services->opr.SetCode(QStringLiteral("001"));
        SetQoListServices(services.get());
        SetQosetServices(services.get());
    }

    void signInAs(const QString& operatorCode) { rights->opr.SetCode(operatorCode); }
    QStringList logNotes() { return column(QStringLiteral("Select sNote From QoLog Order By sNote")); }

    // The services installed, as `services` holds them.
    CBudgetCoreServices* rights = nullptr;
};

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

// A voucher data file of either kind (VoucherCoreTest, or the product's VoucherDocTest) with
// the indicator subsystem installed and, unless a test says otherwise, the test module
// registered: expenses 5001 (500101, 500102) and income 4001 in the accounting book; budget
// accounts 9901 支出指标 controlling 5001 and 9902 收入指标 (credit) controlling 4001.
template <class Base>
class IndicatorTestOf : public Base {
protected:
    virtual bool withModule() const { return true; }
    // The indicator subsystem's services, as the program installs them.
    virtual void installBudget() { InstallBudgetServices(); }
    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure() || this->IsSkipped())
            return;
        installBudget();
        if (withModule()) {
            SetDataTypeMaker(5, [] { return static_cast<CQoDataType*>(new CIndicatorTestModule); });
            MakeDataType(5)->Register();
            ASSERT_TRUE(this->session->CheckTables(&this->db)) << this->error().toStdString();
        }
        this->account(QStringLiteral("5001"), QString(), 1, 6);
        this->account(QStringLiteral("500101"), QStringLiteral("5001"), 1, 6);
        this->account(QStringLiteral("500102"), QStringLiteral("5001"), 1, 6);
        this->account(QStringLiteral("4001"), QString(), -1, 5);
        if (withModule()) {
            budgetAccount(QStringLiteral("9901"), QStringLiteral("支出指标"), 1, QStringLiteral("5001"));
            budgetAccount(QStringLiteral("9902"), QStringLiteral("收入指标"), -1, QStringLiteral("4001"));
        }
    }
    void TearDown() override
    {
        CQodbs::SetStatementFault(nullptr);
        SetIndicatorControl(nullptr);
        SetDataTypeMaker(5, nullptr);
        Base::TearDown();
    }

    void budgetAccount(const QString& code, const QString& name, int f, const QString& tel,
                       const QString& groups = QString())
    {
        CQoPrj a(code, QString(), name, f, 0, groups, QString());
        a.GetStr(CQoPrj::ColTel) = tel;
        ASSERT_EQ(CQordsSql::Insert(a, &this->db, QoAccountBudget), 1) << this->error().toStdString();
    }
    // An indicator of the budget account in the indicator book.
    void indicator(const QString& code, double amount, const QString& unit = QString(), const QString& auxA = QString())
    {
        CCwBill row = this->line(unit, QStringLiteral("202301"), QStringLiteral("Z0001"), code, 1, amount);
        row.GetStr(CCwBill::ColAux0) = auxA;
        this->insert(row, QoLedgerBook5);
    }
    // A stored line of the accounting book (not carried forward unless said).
    void used(const QString& account, int f, double amount, const QString& number = QStringLiteral("J0100"),
              const QString& flag = QStringLiteral("0"))
    {
        CCwBill row = this->line(QString(), QStringLiteral("202303"), number, account, f, amount);
        row.GetStr(CCwBill::ColFlag) = flag;
        this->insert(row);
    }
    // The header of a voucher of 15 April 2023, given to its lines.
    CCwBill voucherHeader(QList<CQords>& lines, const QString& flag = QStringLiteral("0"))
    {
        CCwBill h = this->header(QStringLiteral("20230415"), QStringLiteral("J0009"));
        h.GetStr(CCwBill::ColFlag) = flag;
        h.ApplyHeaderToLines(&this->db, lines, {});
        return h;
    }
    // The check of that voucher with the lines, as the save asks it.
    int check(QList<CQords> lines, const QString& flag = QStringLiteral("0"), bool isNew = true,
              const QString& oldMonth = QString(), const QString& oldNumber = QString())
    {
        const CCwBill h = voucherHeader(lines, flag);
        return GetVoucherServices().CheckIndicatorControl(&this->db, h, lines, isNew, oldMonth, oldNumber);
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
};

// The indicator subsystem on the core voucher data file.
using IndicatorCoreTest = IndicatorTestOf<VoucherCoreTest>;
