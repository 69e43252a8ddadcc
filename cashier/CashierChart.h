#pragma once

#include <QString>

class CQoQuestion;
class CQodbs;

// A data file made from the sample carries the ledger's chart but an empty cashier chart.
// Copies the ledger's cash and bank accounts (1001 库存现金 and 1002 银行存款 with their
// sub-accounts) into the cashier chart, each linked to the account it was copied from, in one
// transaction. The number of accounts copied; -1 with the reason in the connection.
int CopyCashAndBankAccounts(CQodbs* db);

// Before the cashier's first book: with an empty cashier chart the operator is asked whether
// the ledger's cash and bank accounts are to be taken over, and is told what to set up when
// they are not (or when the ledger has none). The question is left in question: the first run
// raises it and returns 0, a run after the answer copies (Yes) or goes on without (any other).
// Nothing is shown: 1 lets the book open, with report what the operator is to be told as
// information (empty when nothing); 0 while the question waits (report empty) or when the copy
// failed, with the reason in report, to be shown as an error.
int OfferCashierChart(CQodbs* db, CQoQuestion& question, QString* report);
