#pragma once

#include "foundation/database/CQoList.h"

#include <QString>

class CQodbs;
class CYsBank;
class CYsMoney;

// The fund request bills (table "QBkBill"): one row a bill of one unit, numbered per unit and
// year. A bill is made, passes the approval steps the accounting parameter "请拨单审核审批流程"
// puts in use (bit 0 业务审核, bit 1 支付核准, bit 2 领导审批) and ends in the allocation bill
// generated from it, whose number it keeps in BkDH.
class CQBkBillTable : public CQoList {
public:
    CQBkBillTable()
        : CQoList(QStringLiteral("CQBkBill"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const override;
    QString GetCaption(int nTab) const override;
    bool HasUnitColumn() const override { return true; }
    QString GetOrderBy(int nTab) const override;
    int GetTypeNo(int nTab) const override { return 2; }
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
};

class CQBkBill : public CQords {
public:
    enum {
        ColUnit = 0,          // HDO
        ColDate = 1,          // T
        ColMonth = 2,         // TT; its first four characters are the bill's year
        ColNumber = 3,        // DH
        ColAllocation = 4,    // BkDH, the allocation bill made from the request
        ColSummary = 5,       // MRY
        ColAccountBook = 6,   // typ: 1 accounting book, 2 cashier book
        ColAccount = 7,       // KNO
        ColAux0 = 8,          // K0 .. K14 at 8 .. 22
        ColOwnAccount = 23,   // MNO0, the paying fund account
        ColPartyAccount = 24, // MNO1, the receiving fund account
        ColRequested = 25,    // MY0
        ColApproved = 26,     // MY1
        ColMaker = 27,        // OPNO0
        ColStep1 = 28,        // OPNO1 .. OPNO3: the operators who passed steps 1 .. 3
        ColPrinted = 31,      // PR, the overlay prints
    };

    CQBkBill();
    explicit CQBkBill(const CQords& record);

    // The steps the parameter puts in use, as bits 0 .. 2 for steps 1 .. 3.
    static int ApprovalFlow(CQodbs* db);
    // "Where " the bill of exactly the unit, in the year of the period, of the number.
    static QString GetBillWhere(const QString& unit, const QString& period, const QString& number);
    QString GetBillWhere() const;

    // "Where " the bills of exactly the unit a role works on (-1 查询, 0 开单, 1 .. 3 the approval
    // steps, 4 开拨款单): of the date (eight digits compare T, fewer the start of TT) and, when
    // given, of the applicants (group 2) beginning with the code; the step before the role
    // signed and the step after it (or the allocation bill) not yet.
    static QString BuildListFilter(int flow, int role, const QString& date, const QString& applicant,
                                   const QString& unit);

    // The next free number of the unit in the period's year, as wide as the parameter
    // "请拨单号长度" makes it; false with the reason in the connection.
    static bool NextBillNumber(QString& out, CQodbs* db, const QString& unit, const QString& period);
    // Loads the bill into this record; the rows found, -1 on failure.
    int SelectBill(CQodbs* db, const QString& unit, const QString& period, const QString& number);

    // Inserts the bill, or writes it over the old one (which moves it to a changed number or
    // date), in a transaction of its own. A number the unit already uses in the year is refused
    // ("单号重复！"), and so is a change of a bill signed or allocated since it was loaded;
    // nothing is written then.
    bool SaveBill(CQodbs* db, bool isNew, const CQBkBill* old);
    // Signs (approve) or clears step 1 .. 3 for the current operator, with the steps not in use
    // next to it. Only from the state the step expects: approval after the step below, a
    // cancellation by its own signer while the step above (or the allocation bill) is undone.
    // Inside the caller's transaction; false when no row changed.
    bool ApproveStep(CQodbs* db, int step, bool approve);
    // Writes the allocation bill of the approved request into the bill book (kind 0, the payee
    // account's allocation method as sub-kind), its cashier-book row and the log, and links the
    // request to it. Inside the caller's transaction; false leaves the caller to roll back.
    bool GenerateAllocationBill(CQodbs* db, CYsMoney& allocation);
    // Deletes the bill when the current operator made it and no step has signed it, with its
    // log line, in a transaction of its own (a level of the caller's). Nothing is shown.
    bool DeleteBill(CQodbs* db);
    // The approved amounts of the unit's earlier bills of the year whose project, fund type,
    // document number and fund level codes begin with this bill's.
    double SumApprovedBefore(CQodbs* db) const;
    // Counts a print of the bill that the printer accepted in PR and the log, all or none in a
    // transaction of its own (OverlayPrintFundRequest prints).
    static bool CountOverlayPrint(CQodbs* db, const QString& unit, const QString& period, const QString& number);
    // KNO with "\" + group letter + code for each auxiliary code: the inverse of SetAccountFromKey.
    QString AccountKey() const;
    // The allocation bill row the request becomes (kind 0, amount MY1).
    CYsMoney ToAllocationBill() const;
};

// The auxiliary group of parameter 13 .. 16 (project, fund type, document number, fund level);
// -1 when the parameter leaves it out.
int GetRequestAuxiliaryGroup(CQodbs* db, int index);
// The fund account of the unit and code into account (reset when there is none): 1 found, 0
// none, -1 when it could not be read.
int FindRequestFundAccount(CQodbs* db, const QString& unit, const QString& code, CYsBank& account);

// KNO and K0 .. K14 (columns 7 .. 22) of the record from a tagged account text ("1001\B001").
void SetAccountFromKey(const QString& key, CQords& record);

// The change of "请拨单号长度" to 3 + option digits in the caller's transaction: every stored
// number of every unit and year; false (nothing changed) with the reason in the connection.
bool ResizeBillNumbers(CQodbs* db, int option);
// The fund request bills of the data file; -1 on failure.
int CountFundRequestBills(CQodbs* db);
