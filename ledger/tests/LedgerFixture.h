#pragma once

#include "accounts/AccountingHooks.h"
#include "accounts/CwDataType.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "ledger/CCwBill.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellDbFixture.h"
#include "shell/tests/ShellTestSupport.h"
#include "sysadmin/GlDataType.h"

#include <memory>

// The product on a fresh data file of either engine: the management, accounting and cashier
// modules registered and every table of theirs created.
class LedgerTest : public EngineTest {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        InstallManagementModule();
        InstallLedger();
        InstallAccountingModules();
        app = std::make_unique<CQolt>();
        app->RegisterDataTypes();
        EngineTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(app->CheckTables(&db)) << db.GetLastError().toStdString();
        SetQoDb(&db);
    }
    // On the server the tables come with a copy of a template that has them, made once per run.
    QString serverDatabase() override { return ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_ledger")); }
    void TearDown() override
    {
        SetQoDb(nullptr);
        app.reset();
        SetLedgerServices(nullptr);
        EngineTest::TearDown();
    }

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

    std::unique_ptr<CQolt> app;
};
