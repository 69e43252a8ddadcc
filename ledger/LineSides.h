#pragma once

#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;

// Small operations on account codes, voucher lines and account lists that the accounting grids
// and the voucher list share. Accounts of class 0 to 6 make the financial side ("财务"),
// classes 7 to 9 the budget side ("预算"); a line's class sits in its LB.

// Whether the code starts with "6" or anything ordered after it (a budget account code).
bool IsBudgetAccountCode(const QString& code);
// "财务" for half 0, "预算" for half 1.
QString GetHalfCaption(int half);
// The lines of the side parameter 19 puts first (0 financial, 1 budget) moved in front, both
// groups keeping their order.
void OrderLinesBySide(QList<CQords>& lines, int firstSide);
void OrderLinesBySide(CQodbs* db, QList<CQords>& lines);
// The lines of the side (0 financial, 1 budget).
int CountLinesOfSide(int side, const QList<CQords>& lines);
// Every line whose amount is below -0.001 turns round: F negated, MY, NU and WB change sign.
void NormalizeNegativeLines(QList<CQords>& lines);
// Keeps the accounts of the class digit (classDigit >= 0) or else of the side (side >= 0);
// 1 when the array held a budget-class account before the filter.
int FilterAccountsByClass(QList<CQords>& accounts, int side, int classDigit);
