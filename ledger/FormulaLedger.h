#pragma once

// Installs the ledger's answers to the formulas' ledger functions (LedgerFunctionServices.h):
// each question read as a ledger selection.
void InstallFormulaLedger();
