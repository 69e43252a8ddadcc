#pragma once

class CQodbs;

// A data file made from the sample carries the ledger's chart but an empty cashier chart.
// Copies the ledger's cash and bank accounts (1001 库存现金 and 1002 银行存款 with their
// sub-accounts) into the cashier chart, each linked to the account it was copied from, in one
// transaction. The number of accounts copied; -1 with the reason in the connection.
int CopyCashAndBankAccounts(CQodbs* db);

// Before the cashier's first book: with an empty cashier chart the operator is asked whether
// the ledger's cash and bank accounts are to be taken over, and is told what to set up when
// they are not (or when the ledger has none). Returns false only when the copy failed (shown).
bool OfferCashierChart(CQodbs* db);
