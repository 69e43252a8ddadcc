#pragma once

#include "cashier/YsMoney.h"

#include <QList>
#include <QString>

class CQodbs;

// The changes the bill list (cheques, deposit slips, receipts, payments; XmZpDoc) makes to the
// bills selected in it, apart from the window.

// A bill a list names: the key of exactly its own unit, its period, kind, sub-kind and number,
// and the text the list shows for it, which names it in a refusal. A key without a number names
// no bill.
struct QoListedBill {
    QoBillFilter key;
    QString text;
};

// The stored bill the list names (its first row); false when it names none or it cannot be read.
bool LoadListedBill(CQodbs* db, const QoListedBill& listed, CYsMoney& bill);

// Deletes the listed bills of the kind, each with the cashier-book rows made from it and, for a
// transfer cheque, the deposit slip made with it, each with its log line: all or none, in a
// transaction of its own (a level of the caller's). Every bill is checked before anything is
// deleted: one that is not there, a deposit slip made by a cheque, one reviewed, another
// operator's or one in a closed month refuses them all. Nothing is shown: false with the reason
// in the connection, after the text of the bill it stopped at.
bool DeleteListedBills(CQodbs* db, int kind, const QList<QoListedBill>& bills);

// Reviews the listed bills of the kind for the current operator, or with cancel takes his review
// back, each with its log line: all or none, in a transaction of its own (a level of the
// caller's). A bill that is not there, already reviewed (or, to cancel, not yet, or by another
// operator), or that has a voucher refuses them all. Nothing is shown: false with the reason in
// the connection, after the text of the bill it stopped at.
bool ReviewListedBills(CQodbs* db, int kind, bool cancel, const QList<QoListedBill>& bills);
