#pragma once

#include "BudgetCoreFixture.h"
#include "vouchers/tests/VoucherDocFixture.h"

#include "budget/BudgetInstall.h"
#include "controls/app/CtrlIds.h"
#include "shell/ModuleDataTypes.h"
#include "views/ViewDialogs.h"

#include <QCoreApplication>

#include <functional>
#include <memory>

// The voucher data file of 2023 (operator 001, months closed up to 2022) with the indicator
// book, the budget items and the notice texts.
class BudgetRecordTest : public BudgetRows<VoucherDocTest> {
protected:
    void SetUp() override
    {
        InstallBudget();
        SetDataTypeMaker(QoModuleBudget, [] { return static_cast<CQoDataType*>(new CBudgetTestModule); });
        VoucherDocTest::SetUp();
    }
    void TearDown() override
    {
        CQodbs::SetStatementFault(nullptr);
        VoucherDocTest::TearDown();
        SetDataTypeMaker(QoModuleBudget, nullptr);
    }

    void signInAs(const QString& operatorCode) { rights->opr.SetCode(operatorCode); }

    // Reads the ledger document's conditions, loads its rows of unit 01 and sets its variables,
    // as its window does on opening.
    template <typename Doc>
    void openOnUnit01(Doc& doc)
    {
        doc.SetDb(&db);
        doc.SetUnit(QStringLiteral("01"));
        doc.InitDefaults();
        EXPECT_TRUE(doc.LoadData());
        doc.FillBody(1);
        doc.DefineVariables();
    }
};

// A condition dialog of a ledger on unit 01, errors shown: a dialog the code under test runs
// is shown and, once prepared, given the test's answer; it returns as the answer leaves it.
template <typename Dlg>
class LedgerDlgTest : public BudgetRecordTest {
protected:
    void answerDialogs()
    {
        db.SetShowErrors(true);
        previousRunner = SetQoDialogRunner([this](QDialog* d) {
            d->show();
            QCoreApplication::processEvents();
            if (auto* dlg = dynamic_cast<Dlg*>(d); dlg && dlg->IsPrepared() && answer)
                answer(*dlg);
            QCoreApplication::processEvents();
            return d->result();
        });
    }
    void TearDown() override
    {
        SetQoDialogRunner(previousRunner);
        BudgetRecordTest::TearDown();
    }
    template <typename W>
    static W* ctrl(QWidget* dlg, int id)
    {
        return qobject_cast<W*>(FindCtrl(dlg, id));
    }

    QString unit = QStringLiteral("01");
    QoDialogRunner previousRunner;
    std::function<void(Dlg&)> answer;
};
