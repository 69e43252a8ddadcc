#pragma once

#include "BudgetRows.h"

#include "accounts/CQoPrj.h"
#include "budget/BudgetInstall.h"
#include "budget/CYsZb.h"
#include "budget/CYsZbText.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "ledger/CCwBill.h"

// The program's side as the indicator rules see it: every right granted and every log line
// taken (the saves refuse when their line cannot be written).
class CBudgetTablesServices : public CQoListServices {
public:
    int CheckModuleRight(int, int, bool) override { return 1; }
    bool WriteQoLog(CQodbs*, int, int, const QString&) override { return true; }
};

// A fresh data file of either engine with the indicator book, the budget items, the auxiliary
// groups with their subjects, the notice texts and the system parameters: the indicator rules
// without the program, its modules or a window.
class BudgetTablesBase : public EngineTest {
protected:
    void SetUp() override
    {
        InstallBudgetServices();
        EngineTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        QList<CQoTable> tables{{QoLedgerBook4, CYsZb()}, {QoAccountProject, CQoPrj()}, {QoAccountGroups, CQoPrj()},
                               {0, CYsZbText()}, {0, CSysCsTab()}};
        for (int g = 0; g < kQoAuxGroups; ++g)
            tables << CQoTable{QoAccountSubjects + g, CQoPrj()};
        for (const CQoTable& t : std::as_const(tables)) {
            QoRegisterTableClass(&t.record.TableClass());
            ASSERT_TRUE(db.CreateTable(t.record.BuildTableDef(t.nTab))) << error().toStdString();
        }
        SetQoDb(&db);
        SetQoListServices(&services);
    }
    void TearDown() override
    {
        CQodbs::SetStatementFault(nullptr);
        SetQoListServices(nullptr);
        SetQoDb(nullptr);
        EngineTest::TearDown();
    }
    QString error() const { return db.GetLastError(); }

    CBudgetTablesServices services;
};

using BudgetTablesTest = BudgetRows<BudgetTablesBase>;
