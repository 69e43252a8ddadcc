#pragma once

#include "cashier/YsMoney.h"

#include <QString>
#include <QStringList>

class CQodbs;

// Allocation bills (拨款单, kind 0 of the bill book) without a window: the save of the bill
// form, and the list's review, overlay print and deletion. Each change runs in a transaction
// of its own with its cashier-book row and its log line, and answers false with the reason in
// the connection, having written nothing.

// The controls of the bill form that a refusal names.
enum QoBkControl {
    QoBkYear = 1006,
    QoBkNumber = 1012,
    QoBkPayer = 1013,
    QoBkPurpose = 1018,
    QoBkPayee = 1040,
    QoBkAmount = 1041,
    QoBkCounterAccount = 1045,
};

struct QoBkSaveResult {
    int focus = 0;            // the control a refusal names (0 none)
    bool cashierRow = false;  // a cashier-book row was written
};

// The composite counter account of the bill: KNO, then "\" letter and code of each of K0..K14.
QString AllocationCounterKey(const CYsMoney& bill);

// The numbered bill of exactly the unit in the period's year into bill, MY the total of its
// rows; the count of rows, -1 on failure.
int LoadAllocationBill(CQodbs* db, const QString& unit, const QString& period, const QString& number, CYsMoney& bill);

// Checks the bill of the form and saves it in the unit: a new one when loaded is null, else in
// place of the loaded copy. The date gives the cashier month TT, the number is padded to the
// kind's number length, the sub-kind becomes the payee account's allocation method, the maker
// the current operator (unless a review keeps it) and with review the reviewer too. The bill
// receives what was written.
bool SaveAllocationBill(CQodbs* db, const QString& unit, CYsMoney& bill, const CYsMoney* loaded, bool review,
                        QoBkSaveResult& result);

// Signs (or, with cancel, clears) the reviewer of the numbered bills of the unit in the
// period's year: all or none.
bool ReviewAllocationBills(CQodbs* db, const QString& unit, const QString& period, const QStringList& numbers,
                           bool cancel);

// The refusal of an overlay print over the selection's common reviewer: "" when the rows share
// one, else why nothing may be printed.
QString CheckAllocationPrintReviewers(int common, const QString& reviewer);

// The log line "套打第%s号单据" of an allocation bill the printer took (PrintAllocationBills).
bool LogAllocationBillPrint(CQodbs* db, const QString& number);

// Deletes the bill made by the current operator, unreviewed and without voucher, with the
// cashier-book rows made from it and its log line, and unlinks the fund request that made it.
bool DeleteAllocationBill(CQodbs* db, const QString& unit, const QString& period, const QString& number);

// The where text of the allocation list: the unit exactly, kind 0, the period (a year or month
// on TT, a day on T), with notPrinted only PR 0, a sub-kind ("" any) and a payee unit (K2, ""
// any). Every value is escaped.
QString BuildAllocationListFilter(const QString& unit, const QString& period, const QString& subKind, bool notPrinted,
                                  const QString& payeeUnit);
