#pragma once

#include <functional>

// The opening-balances window lives with the ledger, above the accounting set-up; the ledger
// installs its opener at start-up. flag: 100 the accounting books, 120 the cashier's, 115 the
// internal-transaction part. Until it is installed the items open nothing.
using QoOpeningBalancesOpener = std::function<bool(int flag)>;
void SetOpeningBalancesOpener(QoOpeningBalancesOpener opener);
// Opens the window for the flag; false when it did not open or nothing is installed.
bool OpenOpeningBalancesWindow(int flag);
