/*
 * Supplies the neutral answers used while no application has installed its own services, and holds
 * the pointer to the installed ones. Callers go through GetQosetServices on each use, so a later
 * installation takes effect at once. Output parameters are cleared even when the answer is
 * negative, so no old content is taken for a result.
 */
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

bool CQosetServices::LoadOperatorCodes(CQodbs*, QStringList& out)
{
    out.clear();
    return false;
}

int CQosetServices::HasMonthEndClosing()
{
    return 0;
}

QString CQosetServices::GetClosedPeriodText(bool)
{
    return QString();
}

QString CQosetServices::GetNextYearFileName()
{
    return QString();
}

bool CQosetServices::GetModuleTables(int, QList<CQoTable>&)
{
    return false;
}

int CQosetServices::GetPeriodName(int, QString* name)
{
    if (name)
        name->clear();
    return -1;
}

bool CQosetServices::IsUnitCacheStale(int)
{
    // Without an application nobody marks the caches stale: read them every time.
    return true;
}

void CQosetServices::SetUnitCacheLoaded(int) { }

void CQosetServices::MarkUnitCachesStale() { }

bool CQosetServices::AllowsUnitChoice()
{
    return false;
}

QString CQosetServices::GetUnitTerm()
{
    return QStringLiteral("内部核算单位");
}

QString CQosetServices::GetMasterDataFileName(CQodbs*)
{
    return QString();
}

int CQosetServices::OfferBackupBeforeChange(const QString&)
{
    return 1;
}

namespace {

// Returns a reference so that SetQosetServices can assign through it; the local static is ready at
// the first call, even during static initialisation.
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

// Null brings back the fallback. The object must stay alive while it is installed.
void SetQosetServices(CQosetServices* services)
{
    installed() = services;
}
