/*
 * Keeps one process-wide pointer to the installed bill source, null until set, and adds two small
 * helpers for fund bills.
 */
#include "vouchers/BillSource.h"

#include <utility>

namespace {
CQoBillSource*& installedBillSource()
{
    static CQoBillSource* source = nullptr;
    return source;
}
} // namespace

CQoBillSource* GetBillSource()
{
    return installedBillSource();
}

CQoBillSource* SetBillSource(CQoBillSource* source)
{
    // The replaced source goes back to the caller, who can restore it later; nothing is deleted
    // here.
    return std::exchange(installedBillSource(), source);
}

int FundAccountSide(int kind, int subKind)
{
    switch (kind) {
    case 2: return subKind == 0 ? 1 : -1;
    case 3:
    case 4:
    case 6: return 1;
    default: return -1;
    }
}

QString BookedTwinMessage(const QString& billNumber, const QString& twin)
{
    return QStringLiteral("%1已生成记账凭证，单据“%2”与它是同一笔款项，不能再生成凭证！").arg(twin, billNumber);
}
