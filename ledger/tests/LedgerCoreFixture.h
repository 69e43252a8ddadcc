#pragma once

#include "accounts/AccountingHooks.h"
#include "accounts/AccountingTables.h"
#include "accounts/CGzImage.h"
#include "accounts/CQoPrj.h"
#include "accounts/CWbt.h"
#include "accounts/ManagementTables.h"
#include "calculator/QoVar.h"
#include "codetables/CQodw.h"
#include "codetables/CTabOpr.h"
#include "codetables/CVrlMonth.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "documents/FormList.h"
#include "documents/FormTopWord.h"
#include "documents/PageSet.h"
#include "foundation/database/SysPrtCs.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "ledger/CCwBill.h"
#include "shell/ModuleDataTypes.h"
#include "shell/SessionListServices.h"
#include "shell/tests/CoreSession.h"
#include "shell/tests/ShellTestSupport.h"

#include <memory>
#include <utility>

// An accounting module as its data file knows it, without its windows: the tables of the
// accounting (1) or the cashier (2) books, the first rows a new data file gets and the unit
// data import.
class CLedgerCoreModule : public CQoDataType {
public:
    CLedgerCoreModule(int moduleId, QString caption) : m_id(moduleId), m_name(std::move(caption)) {}
    void RegisterTemplates() override { SetIdentity(m_id, m_name, 0); }
    void GetTables(QList<CQoTable>& out) override { GetAccountingModuleTables(m_id, out); }
    int InitNewDataFile(CQodbs* db, int mode) override
    {
        return CQoDataType::InitNewDataFile(db, mode) ? InitAccountingModuleDataFile(m_id, db) : 0;
    }
    int ChangeUnitCode(const QString& targetUnit, CQodbs* target, const QString& sourceUnit, CQodbs* source) override
    {
        return CarryAccountingUnitCode(m_id, targetUnit, target, sourceUnit, source);
    }

private:
    int m_id;
    QString m_name;
};

// The management module as the accounting books lean on it, without its windows: the tables it
// keeps for every module (accounts/ManagementTables.h). Its own tables of the system
// administration (exclusive use, exchange rates, income tax) and its first rows are not here: a
// case that needs them runs with the application.
class CLedgerSharedTables : public CQoSysDataType {
public:
    void GetTables(QList<CQoTable>& out) override { GetManagementTables(out); }
};

// A fresh data file of either engine with the management module's tables above and every table
// of the accounting and cashier modules, made by the modules' core code on a session of their own. A fixture
// that needs the product's application object registers its modules instead (LedgerFixture.h).
class LedgerCoreTest : public EngineTest {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        session = installModules();
        EngineTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(session->CheckTables(&db)) << db.GetLastError().toStdString();
        SetQoDb(&db);
    }
    // On the server the tables come with a copy of a template that has them, made once per run.
    QString serverDatabase() override { return ServerDatabaseWithTables(*session, templateName()); }
    void TearDown() override
    {
        SetQoDb(nullptr);
        removeModules();
        session = nullptr;
        SetLedgerServices(nullptr);
        EngineTest::TearDown();
    }

    // Installs the ledger's services and registers the modules of the data file; the session
    // they are registered with.
    virtual CQoSession* installModules()
    {
        InstallLedgerServices();
        core = std::make_unique<CTestSession>();
        (new CLedgerSharedTables)->Register();
        (new CLedgerCoreModule(QoModuleAccounting, QStringLiteral("会计账务")))->Register();
        (new CLedgerCoreModule(QoModuleCashier, QStringLiteral("出纳账务")))->Register();
        // The list records reach the program through the session, as the application's own
        // services reach it.
        SetQoListServices(&listServices);
        SetQosetServices(&listServices);
        return core.get();
    }
    virtual void removeModules()
    {
        SetQosetServices(nullptr);
        SetQoListServices(nullptr);
        core.reset();
    }
    // The server template of the modules' tables.
    virtual QString templateName() const { return QStringLiteral("qolt_template_ledger_core"); }

    // A voucher line of the accounting book.
    CCwBill line(const QString& unit, const QString& month, const QString& number, const QString& account, int f,
                 double amount, int pn = 0, const QString& ye = QStringLiteral("1"))
    {
        CCwBill row;
        row.SetUnit(unit);
        row.GetStr(CCwBill::ColDate) = month + QStringLiteral("15");
        row.GetStr(CCwBill::ColMonth) = month;
        row.GetStr(CCwBill::ColNumber) = number;
        row.GetStr(CCwBill::ColAccount) = account;
        row.GetStr(CCwBill::ColSummary) = QStringLiteral("摘要") + number;
        row.GetLong(CCwBill::ColDirection) = f;
        row.GetDouble(CCwBill::ColAmount) = amount;
        row.GetLong(CCwBill::ColAttachments) = pn;
        row.GetStr(CCwBill::ColBalance) = ye;
        return row;
    }
    void insert(CCwBill row, int kind = QoLedgerBook1)
    {
        ASSERT_EQ(CQordsSql::Insert(row, &db, kind), 1) << db.GetLastError().toStdString();
    }
    QStringList column(const QString& sql)
    {
        QStringList out;
        db.QueryColumns(sql, &out, 1);
        return out;
    }

    // The session the modules are registered with: the fixture's own, or the application's.
    CQoSession* session = nullptr;
    std::unique_ptr<CTestSession> core;
    CQoSessionListServices listServices;
};
