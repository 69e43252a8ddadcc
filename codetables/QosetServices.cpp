#include "codetables/QosetServices.h"

int CQosetServices::CheckAllModules(CQodbs*, int, int, const CQords&, const CQords*)
{
    return 1;
}

const CQosetClass* CQosetServices::GetUnitTableClass()
{
    return nullptr;
}

int CQosetServices::CheckUnitGrant(CQodbs*, const QString&, const QString&)
{
    return 0;
}

namespace {

CQosetServices*& installed()
{
    static CQosetServices* services = nullptr;
    return services;
}

} // namespace

CQosetServices& GetQosetServices()
{
    static CQosetServices fallback;
    return installed() ? *installed() : fallback;
}

void SetQosetServices(CQosetServices* services)
{
    installed() = services;
}
