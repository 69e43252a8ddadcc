#pragma once

// The item editor, the cash flow statement and the two difference documents join the accounting module.
void InstallCashFlowDocuments();
// The tables, the documents, the voucher services, the account look-up's rules, the per-voucher
// editor and the item dialogs, at start-up.
void InstallCashFlow();
