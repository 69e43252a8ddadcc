#pragma once

#include "foundation/database/CQoList.h"

#include <QList>
#include <QString>

#include <functional>

class CCwBill;
class CQodbs;

// The cashier's bill book (table "YsMoney"): every bill of every kind, one row per line. A
// bill is the rows that share unit, kind, sub-kind, number and date; RN orders its lines.
// The references a bill row makes: its accounting or cashier account, its auxiliary codes (group
// tables) and its two fund accounts; the bill book and the fund request bills share them.
void AppendBillAccountRelations(QList<CFieldRalate>& relations);

class CYsMoneyTable : public CQoList {
public:
    CYsMoneyTable()
        : CQoList(QStringLiteral("CYsMoney"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const override;
    QString GetCaption(int nTab) const override;
    bool HasUnitColumn() const override { return true; }
    QString GetOrderBy(int nTab) const override;
    int GetTypeNo(int nTab) const override { return 2; }
    // A sub-kind of -1 is stored as an empty Fs.
    int NegativeIsEmpty(int column) const override { return -1; }
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
};

// Which bills a query or a change concerns. Empty texts and negative kinds select any.
struct QoBillFilter {
    QString unit;
    int kind = -1;
    int subKind = -1;
    // "yyyymmdd" compares the date T; "yyyy" or "yyyymm" that many characters of TT.
    QString period;
    // Optional date range, each end like the period.
    QString from;
    QString to;
    QString number;
    QString ownAccount;   // MNO0
    QString partyAccount; // MNO1
    QString partyName;    // MNA1
    // Lists show a unit with the units below it; a change names one bill and so matches its
    // unit exactly (unit 01 never touches unit 0101's bill of the same number).
    bool exactUnit = false;
};

// The key that serialises the saves of one numbering series (kind and year) until they end.
QString BillNumberingLockKey(int kind, const QString& year);

// The where text of bill queries: a blank, then the conditions joined by " And " behind the
// lead (0 none, 1 "Where ", 2 " And ", 3 "Having "). Every value is escaped.
QString BuildBillFilter(const QoBillFilter& filter, int lead);
// A print of the bills the printer took: adds one to PR of their rows and, with a note, writes
// the log row of the task; all or nothing in a transaction of its own.
bool CountBillPrint(CQodbs* db, const QoBillFilter& bill, int logTask, const QString& note);

class CYsMoney : public CQords {
public:
    enum {
        ColUnit = 0,         // HDO
        ColKind = 1,         // LB
        ColSubKind = 2,      // Fs
        ColNumber = 3,       // DH
        ColDate = 4,         // T
        ColMonth = 5,        // TT
        ColLine = 6,         // RN
        ColSummary = 7,      // MRY
        ColPassword = 8,     // PSD; a transfer deposit slip's deposited-bill lines
        ColNote = 9,         // NT
        ColNotes = 10,       // DSH, the note breakdown of a cash deposit slip
        ColAccountBook = 11, // typ: 1 accounting book, 2 cashier book
        ColAccount = 12,     // KNO
        ColAux0 = 13,        // K0 .. K14 at 13 .. 27
        ColAmount = 28,      // MY
        ColOwnAccount = 29,  // MNO0
        ColPartyAccount = 30, // MNO1
        ColPartyName = 31,   // MNA1
        ColMaker = 32,       // OPNO0
        ColReviewer = 33,    // OPNO1
        ColVoucherMonth = 34, // KTT
        ColVoucher = 35,     // CER
        ColPrinted = 36,     // PR
    };

    CYsMoney();
    explicit CYsMoney(const CQords& record);
    // A template record: the kind, the sub-kind (-1 leaves Fs empty) and a text in DH.
    CYsMoney(int kind, int subKind, const QString& text);

    int Kind() const { return GetInt(ColKind); }
    int SubKind() const { return GetInt(ColSubKind); }
    // The filter naming this bill exactly: its unit, kind, sub-kind (none for allocation
    // vouchers, which share one series), the year of its month and its number.
    QoBillFilter BillIdentity() const;

    // +1 when the bill brings money in, else -1.
    int GetBillDirection() const;
    // The number as shown: with the sub-kind's short caption (two characters) for kinds 1 and 2.
    QString GetBillNumberText() const;
    // The inverse: sets kind and sub-kind 0 and answers the sub-kind the text's prefix names
    // (the text loses it); -1 with the text emptied when no prefix matches.
    int ParseBillNumberText(int kind, QString& text);
    // The payment password as it may be shown: in clear only in the bill's own form to an
    // operator who may operate bills of its kind; masked in lists, prints and exports. A
    // transfer deposit slip's PSD holds its deposited bill's lines and shows as it is.
    QString GetShownPassword(bool inBillForm) const;
    // KNO and K0..K14 from a tagged account text ("1001\B001").
    void SetBillCounterAccount(const QString& text);
    // A cashier-book row of the bill booked on the account; false (row untouched) without one.
    bool MakeCashierBookRow(const QString& unit, const QString& account, CCwBill& row) const;

    // ---- Loading ----
    // The next free number of the kind in the period's year, as wide as the kind's number
    // length; false when the data cannot be read.
    static bool NextBillNumber(QString& out, const QString& unit, int kind, int subKind, const QString& period,
                               CQodbs* db);
    // The rows of the bill (unit, kind, sub-kind, year of period, number) in RN order; this
    // record receives the first. The count, -1 on failure.
    int LoadBills(CQodbs* db, int kind, int subKind, const QString& unit, const QString& period,
                  const QString& number, QList<CQords>& rows);
    // LoadBills with the amounts of every row added into this record's MY.
    int LoadBillWithTotal(CQodbs* db, int kind, int subKind, const QString& unit, const QString& period,
                          const QString& number, QList<CQords>* rows = nullptr);
    // One row per bill: its number, the sum of MY and the maximum of every other column.
    int SumBillsByNumber(const QString& where, QList<CQords>& rows, CQodbs* db);
    // The bills of the filter (the whole period text); this record receives the first.
    int LoadBillTotals(const QoBillFilter& filter, CQodbs* db);

    // ---- Saving (inside the caller's transaction; false with the reason in the connection) ----
    // Inserts the rows with an amount, RN counting them from 0, after taking the numbering lock
    // of the bill's unit, kind and year; a number already taken is refused ("该单号已被使用！").
    bool InsertNewBillRows(CQodbs* db, QList<CQords>& rows);
    // Replaces the bill of the old key by the rows.
    bool ModifyBill(CQodbs* db, bool keepMaker, const QString& unit, const CYsMoney& oldKey, QList<CQords>& rows);
    // Deletes the bill when it exists, is neither vouchered nor reviewed, lies in an open
    // period and (unless keepMaker) was made by the current operator.
    bool DeleteBill(CQodbs* db, bool keepMaker, const QString& unit, int kind, int subKind, const QString& period,
                    const QString& number, bool clearRequestLinks);
    bool ReviewBill(const QoBillFilter& bill, CQodbs* db);
    bool CancelBillReview(const QoBillFilter& bill, CQodbs* db);
    // KTT and CER of the bill's rows; empty texts unlink. The rows changed, -1 on failure.
    static int LinkBillsToVoucher(const QoBillFilter& bill, const QString& voucherMonth, const QString& voucher,
                                  CQodbs* db);

    // On a transfer cheque: the record becomes the transfer deposit slip that goes with it
    // (kind 4, accounts swapped, the deposited bill's lines naming the cheque, the next slip
    // number of the unit); false when no number can be had.
    bool MakeDepositSlipFromCheque(CQodbs* db, const QString& unit);
    // On a transfer cheque: its deposit slip (same date, accounts swapped, made from this
    // cheque) into the record; 1 found, 0 none, -1 on failure.
    int FindDepositSlipOfCheque(CQodbs* db, const QString& unit);
    // On a deposit slip made from a transfer cheque: that cheque into the record; 1 found, 0
    // none (the slip was typed by hand or the cheque is gone), -1 on failure.
    int FindChequeOfDepositSlip(CQodbs* db, const QString& unit);

    // The numbers of the kind's bills, and of the cashier-book rows made from them, to the
    // length of the chosen index (3 + index digits). Inside the caller's transaction.
    static bool ResizeCashierBillNumbers(CQodbs* db, int kind, int choice);

private:
    // The first bill of the kind of the unit, dated as this one with its two accounts swapped,
    // that matches, into the record; 1 found, 0 none, -1 on failure.
    int findOtherHalf(CQodbs* db, const QString& unit, int kind, int subKind,
                      const std::function<bool(const CQords&)>& matches);
};

// The nine template records (kind, sub-kind, short caption in DH). The count.
int FillBillKindTemplates(QList<CQords>& records);
