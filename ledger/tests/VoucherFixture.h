#pragma once

#include "LedgerFixture.h"
#include "VoucherCoreFixture.h"

#include "shell/AppListServices.h"

// The voucher services' answers (VoucherCoreFixture.h) on the application's list services.
class CVoucherTestServices : public CVoucherServicesOf<CQoAppListServices> {
public:
    explicit CVoucherTestServices(CQoApp* app) : CVoucherServicesOf<CQoAppListServices>(app) {}
};

// The voucher data file of VoucherCoreTest made by the product, its list services the
// application's.
class VoucherTest : public QoltModulesOf<VoucherCoreTest> {
protected:
    void TearDown() override
    {
        QoltModulesOf<VoucherCoreTest>::TearDown();
        services.reset();
    }
    void installServices() override
    {
        services = std::make_unique<CVoucherTestServices>(app.get());
        services->opr.SetCode(QStringLiteral("001"));
        SetQoListServices(services.get());
        SetQosetServices(services.get());
    }

    std::unique_ptr<CVoucherTestServices> services;
};
