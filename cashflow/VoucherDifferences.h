#pragma once

#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;

// The budget-surplus difference records of one voucher. The voucher is split into its
// financial half (account classes 0-6) and its budget half (7-9); each half's debit and credit
// lines are paired into entries; the entries that can move a surplus are kept, financial
// income or expense against cash cancels the budget entries against cash that mirror it, and
// what remains becomes adjustment rows (ledger rows of kind 201), each under the difference
// item whose entry accounts match the pair, else under the other-differences item. Nothing is
// written here: the caller stores the rows.

// One debit line paired with one credit line: their composite account texts and account
// classes, the summary and the amount of the smaller part.
struct CCwFl {
    QString debitAccount;
    QString creditAccount;
    int debitClass = 0;
    int creditClass = 0;
    QString summary;
    double amount = 0;
};

// The pairs of the lines of one half appended to pairs: 1 when the half balances, 0 when not.
int PairEntries(const QList<CQords>& lines, QList<CCwFl>& pairs);
// Whether the pair can move a surplus: budget or financial income and expense against cash,
// or a balance account other than cash against income, expense or cash.
bool IsDifferencePair(const CCwFl& pair, const QString& cashList);
// +1 when the pair adds to the surplus as the budget surplus turns into the current surplus
// (调增), -1 when it takes away (调减).
int GetPairOrientation(const CCwFl& pair, const QString& cashList);
// Lets a financial pair of income or expense against cash cancel the budget pair: -1 when a
// is not such a pair (nothing changes); else both amounts are reduced, the difference between
// them kept, and the answer says which is used up: 2 both, 0 the financial pair, 1 the
// budget pair.
int OffsetPairs(CCwFl& a, CCwFl& b, const QString& cashList);

// The records of one group of lines (a voucher, or one internal unit of it) into out: their
// number, 0 for a carry-forward voucher, -1 with err set ("财务分录借贷不平", "预算分录借贷不平").
// entries are the difference items' entry accounts (CGovDifferPrg rows) in their order.
int BuildGroupDifferences(const QList<CQords>& lines, const QList<CQords>& entries, const QString& cashList,
                          const QString& otherItem, QList<CQords>& out, QString& err);
// The records of the voucher: over all its lines when each voucher keeps one internal unit,
// else unit by unit, a unit's failure led by "内部单位（%s）：\n".
int BuildDifferencesByUnit(const QList<CQords>& lines, const QList<CQords>& entries, const QString& cashList,
                           const QString& otherItem, bool oneUnitPerVoucher, QList<CQords>& out, QString& err);

// The setup of the generation: the cash and cash-equivalent accounts (the class-0 links, each
// account with its tagged auxiliary codes, joined by ";"), the other-differences item (the
// smallest leaf item without entry accounts) and every entry-account row. The answer has bit 1
// when a cash account is a financial asset (class 0) and bit 2 when one is a budget
// 资金结存 (class 9); -1 when a table cannot be read. What is missing is named in the
// connection's last error.
int LoadDifferenceSetup(CQodbs* db, QString& cashList, QString& otherItem, QList<CQords>& entries);
// The setup is complete: both kinds of cash account, an other-differences item and entries.
bool IsDifferenceSetupComplete(int flags, const QString& otherItem, const QList<CQords>& entries);
// The records of the voucher's lines (each with its account class in LB) into out: their
// number; -1 when the setup cannot be read, a half does not balance, or (unless quiet) the
// setup is incomplete; quiet with an incomplete setup gives 0. The reason stays in the
// connection.
int BuildVoucherDifferences(CQodbs* db, bool quiet, const QList<CQords>& lines, QList<CQords>& out);
// The stored voucher's records (into out) against a new build of them: 1 equal (also for a
// voucher without lines), 2 different, -1 when they cannot be read or built.
int CheckVoucherDifferences(CQodbs* db, bool quiet, const QString& unit, const QString& month, const QString& number,
                            QList<CQords>& out);
