#pragma once

#include "foundation/database/CQoList.h"
#include "ledger/CCwBill.h"

#include <QList>
#include <QString>

class CQodbs;

// Which budget account (with its auxiliary subjects) goes with which financial account (table
// "Zwpp", one table for every unit of the data file). A side is addressed by its first column:
// 0 the budget side (KNO, K0-K14), 16 the financial side (PNO, P0-P14).
class CZwppTable : public CQoList {
public:
    CZwppTable()
        : CQoList(QStringLiteral("CZwpp"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    // nTab 0: by the budget side, then the financial side; otherwise the financial side first.
    QString GetOrderBy(int nTab) const override;
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
    // 21 is the pairing views' own; every other operation goes with the chart of accounts.
    int GetRightNo(int nTab, int op) const override;
};

class CZwpp : public CQords {
public:
    enum { BudgetSide = 0, FinancialSide = 16 };

    CZwpp();
    explicit CZwpp(const CQords& record);
    // From the composite account texts of the two sides ("5001\A01").
    CZwpp(const QString& budget, const QString& financial);

    // The ledger record (KNO, K0-K14) of a side, and back.
    CCwBill GetSideBill(int firstColumn) const;
    CCwBill GetBudgetBill() const { return GetSideBill(BudgetSide); }
    CCwBill GetFinancialBill() const { return GetSideBill(FinancialSide); }
    void SetSide(const CQords& bill, int firstColumn);
    // The composite account text of a side.
    QString GetSideText(int firstColumn) const { return GetSideBill(firstColumn).AccountKey(); }
    // "Where KNO='…' And K0='…' …" (or PNO/P…) over all sixteen columns of the side, escaped.
    QString GetSideWhere(int firstColumn) const;
    // Both sides: the key of a pairing.
    QString GetKeyWhere() const;

    // Adds (isNew) or modifies the row of old: written, then both accounts checked (financial
    // first; the error field names the side, "P" or "K"), the row counted once and logged.
    // All of it is one transaction, nested in the caller's: a refusal leaves nothing written.
    // false with the reason in the connection.
    bool SaveAccountPairing(CQodbs* db, bool isNew, const CZwpp& old);
    // Deletes the pairing and logs it, all or nothing; false with the reason in the connection.
    bool DeleteAccountPairing(CQodbs* db);
    // Appends the pairings the vouchers of the accounting book suggest, with their variants
    // without auxiliaries; the number of records in out, 0 when the book has no voucher
    // ("当前会计账簿中没有记账凭证", shown when the connection shows errors), -1 on a database
    // failure (what was collected stays).
    static int CollectPairingsFromVouchers(CQodbs* db, QList<CQords>& out);
    // Every pairing ordered by the side (0 budget, 16 financial) into out; the select's result.
    static int SelectPairings(CQodbs* db, int firstColumn, QList<CQords>& out);
};

// A fresh ledger record whose KNO and K0-K14 are the pairing's side beginning at firstColumn.
CCwBill MakeBillFromPairing(const CQords& pairing, int firstColumn);

// Lines whose amount is below -0.001 have F, MY, NU and WB negated, so every amount is positive.
void NormalizeLineSigns(QList<CQords>& lines);
// The lines whose account class (LB) is 7 or above (budget) or below 7 (financial).
int CountLinesByKind(bool budget, const QList<CQords>& lines);

// The pairings one voucher's lines of one unit suggest (each line with its class in LB),
// appended to pairs: amounts are made positive, then the debit lines and then the credit lines
// are matched financial against budget. A side without lines ends the group. The number added.
int CollectGroupPairings(QList<CQords>& lines, QList<CQords>& pairs);
// Each financial line, then each budget line left, against the lines of the other kind whose
// amounts add up to its own; a match gives one pairing per chosen line. The number added.
int PairMatchingLines(QList<CQords>& financial, QList<CQords>& budget, QList<CQords>& pairs);
// The candidates (in order, none taken back) whose amounts sum to the target within 0.001;
// a candidate that would overshoot is skipped. true with their indexes in chosen.
bool SelectLinesForAmount(const QList<CQords>& candidates, double target, QList<int>& chosen);
