#pragma once

// The product as the ledger benchmarks run it: the management, ledger and accounting modules
// registered, operator 001 signed in, and the data file of one year.

#include "accounts/CwDataType.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoCurrentDb.h"
#include "ledger/CCwBill.h"
#include "shell/Qolt.h"
#include "shell/SysTab.h"
#include "sysadmin/GlDataType.h"

#include <memory>

class CBenchProduct {
public:
    explicit CBenchProduct(int year, const QString& operatorCode = QStringLiteral("001"))
    {
        InstallManagementModule();
        InstallLedger();
        InstallAccountingModules();
        m_app = std::make_unique<CQolt>();
        m_app->RegisterDataTypes();
        m_app->SysTab().Operator().SetCode(operatorCode);
        // After the application, which installs its own: the data file of the year.
        QoDataFileHooks hooks;
        hooks.startYear = [year] { return year; };
        hooks.currentYear = [year] { return year; };
        SetQoDataFileHooks(hooks);
    }
    ~CBenchProduct()
    {
        SetQoDb(nullptr);
        m_app.reset();
    }
    CBenchProduct(const CBenchProduct&) = delete;
    CBenchProduct& operator=(const CBenchProduct&) = delete;

    CQolt& App() { return *m_app; }

private:
    std::unique_ptr<CQolt> m_app;
};
