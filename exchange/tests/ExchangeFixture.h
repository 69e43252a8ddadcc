#pragma once

#include "ledger/tests/VoucherFixture.h"

#include "accounts/ModuleStepHooks.h"
#include "cashflow/CashFlowServices.h"
#include "cashier/CashierModule.h"
#include "exchange/InterfaceDlgs.h"
#include "exchange/InterfaceImport.h"
#include "foundation/util/tests/PrintQString.h"
#include "sysadmin/GlDataType.h"

#include <gtest/gtest.h>

// The rows of a select on the connection, each as its trimmed columns joined with "|"; amounts
// read alike from either engine.
inline QStringList ExchangeRows(CQodbs& on, const QString& sql, int columns)
{
    QStringList cols[10];
    EXPECT_GE(on.QueryColumns(sql, cols, columns), 0) << on.GetLastError().toStdString();
    QStringList out;
    for (int r = 0; r < cols[0].size(); ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c) {
            bool number = false;
            const double v = cols[c].at(r).toDouble(&number);
            row << (number && cols[c].at(r).contains(u'.') ? QString::number(v, 'g', 15) : cols[c].at(r).trimmed());
        }
        out << row.join(u'|');
    }
    return out;
}

// The voucher fixture with operator 101 signed in and the data exchange installed.
class ExchangeTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SignInToApplication();
        previousHandler = SetDataExchangeStepHandler(nullptr);
        InstallDataExchange();
    }
    void TearDown() override
    {
        SetDataExchangeStepHandler(previousHandler);
        SetManagementDialog(20, {});
        SetManagementDialog(21, {});
        VoucherTest::TearDown();
    }

    QoModuleStepHandler previousHandler;
};

// The same with the cashier's fund accounts and the cash-flow items and records, which the XML
// interfaces write too.
class XmlExchangeTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        InstallCashFlowTables();
        InstallCashier();
        ExchangeTest::SetUp();
    }
    void TearDown() override
    {
        ExchangeTest::TearDown();
        UninstallCashier();
    }
    QString serverDatabase() override
    {
        return ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_exchange_xml"));
    }
};
