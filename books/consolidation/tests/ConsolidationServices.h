#pragma once

#include "ledger/tests/VoucherFixture.h"

// The module rights as the test grants or refuses them; a refusal shown names the right.
class ConsolidationServices : public CVoucherTestServices {
public:
    using CVoucherTestServices::CVoucherTestServices;
    int CheckModuleRight(int, int right, bool show) override
    {
        if (refused.contains(right)) {
            if (show)
                QoShowMessage(QStringLiteral("您没有“会计账务”模块的权限%1！").arg(right), QoMsgKind::Error);
            return 0;
        }
        return 1;
    }
    QList<int> refused;
};

// Puts such services in place of the fixture's; the fixture keeps owning them.
inline ConsolidationServices* InstallConsolidationServices(std::unique_ptr<CVoucherTestServices>& services, CQoApp* app)
{
    auto granted = std::make_unique<ConsolidationServices>(app);
    granted->opr.SetCode(QStringLiteral("001"));
    ConsolidationServices* rights = granted.get();
    services = std::move(granted);
    SetQoListServices(services.get());
    SetQosetServices(services.get());
    return rights;
}
