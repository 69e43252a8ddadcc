#pragma once

#include "cashflow/tests/CashFlowCoreFixture.h"
#include "ledger/tests/VoucherFixture.h"

// Every stored column of a record as text, joined by "|".
inline QString StoredColumnsText(const CQords& record)
{
    QStringList values;
    const CQoDbColArray columns = record.GetColumns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).IsStored())
            values << columns.at(i).field + u'=' + record.GetValue(i).ToText();
    }
    return values.join(u'|');
}

// The cash-flow data file of CashFlowCoreTest made by the product, its list services the
// application's as VoucherTest's are.
class CashFlowTest : public QoltModulesOf<CashFlowCoreTest> {
protected:
    void TearDown() override
    {
        QoltModulesOf<CashFlowCoreTest>::TearDown();
        services.reset();
    }
    void installServices() override
    {
        services = std::make_unique<CVoucherTestServices>(app.get());
        services->opr.SetCode(QStringLiteral("001"));
        SetQoListServices(services.get());
        SetQosetServices(services.get());
    }
    QString templateName() const override { return QStringLiteral("qolt_template_cashflow"); }

    std::unique_ptr<CVoucherTestServices> services;
};
