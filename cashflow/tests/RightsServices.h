#pragma once

#include "ledger/tests/VoucherFixture.h"

#include <QSet>

// The voucher tests' services with the rights and the next year's data file as a test sets
// them: every right but the denied ones.
class RightsServices : public CVoucherTestServices {
public:
    using CVoucherTestServices::CVoucherTestServices;
    int CheckModuleRight(int, int right, bool) override { return denied.contains(right) ? 0 : 1; }
    QString GetNextYearFileName() override { return nextYearFile; }
    QSet<int> denied;
    QString nextYearFile;
};
