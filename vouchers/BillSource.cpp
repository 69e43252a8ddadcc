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
