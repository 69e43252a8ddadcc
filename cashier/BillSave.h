#pragma once

#include "cashier/YsMoney.h"

#include <QList>
#include <QString>

class CQodbs;

// What a save did besides the bill, and where the form puts the focus after a refusal.
struct QoBillSaveResult {
    bool depositSlip = false;      // a transfer cheque's deposit slip was made
    bool internalTransfer = false; // between two own bank accounts
    int focus = 0;                 // the control a refusal names (0 none)
};

// Writes one checked cheque, receipt or payment document or deposit slip (kinds 1 to 6) of the
// unit with the rows it adds to the cashier book, a transfer cheque with its transfer deposit
// slip, and the operation log, in a transaction of its own (a level of the caller's): false
// (the reason in the connection) changes nothing. stored is the bill as the form opened it, null
// for a new one; items the payment items of a payment-in slip (full bill rows), else empty.
// The bill receives what was written: for a transfer cheque with a party account, its slip.
// Nothing is printed here: a print belongs after the commit, so that no cheque leaves the
// printer for a save that did not last.
bool SaveChequeOrSlip(CQodbs* db, const QString& unit, CYsMoney& bill, const CYsMoney* stored, QList<CQords>& items,
                      QoBillSaveResult& result);
