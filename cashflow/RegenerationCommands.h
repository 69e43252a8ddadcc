#pragma once

class CQodbs;
struct CQoVoucherRange;

// The regenerations of the cash-flow and difference records as the operator runs them from the
// statements: the operator's access to the units is checked (and a refusal shown) first, the
// cash-flow links are checked before the question of the regeneration, the operation's own
// question is asked, and what the operation reports is shown, an error when it did not succeed.
// The operations themselves (CashFlowGeneration.h, DifferenceRegeneration.h) show nothing.

// 1 when every voucher of the range got its cash-flow records.
int RunCashFlowRegeneration(CQodbs* db, const CQoVoucherRange& range);
// Nonzero when the difference records of the range were replaced.
int RunDifferenceRegeneration(CQodbs* db, const CQoVoucherRange& range);
// Nonzero when every difference record was deleted.
int RunDifferenceDeletion(CQodbs* db);
