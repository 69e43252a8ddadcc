/*
 * Holds the one pointer through which formulas reach the ledger's queries. While none is
 * installed, the base class answers with -1 and empty lists, which the ledger functions report as
 * a calculation error instead of taking it for a sum of zero.
 */
#include "calculator/LedgerFunctionServices.h"

namespace {

CQoLedgerFunctionServices* g_installedLedgerServices = nullptr;

} // namespace

int CQoLedgerFunctionServices::SumAmounts(CQodbs*, const QoLedgerQuestion&, bool, QList<double>& sums)
{
    sums.clear();
    return -1;
}

int CQoLedgerFunctionServices::ListAmounts(CQodbs*, const QoLedgerQuestion&, QList<QoLedgerAmount>& rows)
{
    rows.clear();
    return -1;
}

int CQoLedgerFunctionServices::SumPairedEntries(CQodbs*, const QoLedgerQuestion&, int, const QoLedgerCodes&,
                                                const QoLedgerCodes&, double&)
{
    return -1;
}

CQoLedgerFunctionServices* GetLedgerFunctionServices()
{
    static CQoLedgerFunctionServices standIn;
    return g_installedLedgerServices ? g_installedLedgerServices : &standIn;
}

void InstallLedgerFunctionServices(CQoLedgerFunctionServices* services)
{
    g_installedLedgerServices = services;
}
