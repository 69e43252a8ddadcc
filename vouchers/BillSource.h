#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;

// One bill of the cashier's bill book, as the bill lists hand it over: its kind (LB), its
// sub-kind (Fs, -1 for any) and its number (DH), within the chosen unit.
struct QoBillKey {
    int kind = 0;
    int subKind = -1;
    QString number;
};

// One row of a bill: what a voucher line is made of.
struct QoBillRow {
    int kind = 0;       // LB
    int subKind = 0;    // Fs
    QString summary;    // MRY
    int accountBook = 0; // typ: 1 when the counter account is one of the accounting books
    QString account;    // KNO, the counter account
    QStringList aux;    // K0..K14, its auxiliary codes
    double amount = 0;  // MY
    QString fundAccount; // MNO0, the unit's own fund account
    QString partyAccount; // MNO1, the other party's fund account, when the bill names one
};

// The bill book as the voucher maker reads and links it. The cashier's books install it; until
// then no bill can be booked. Every bill is named by bound values, never by a filter text.
class CQoBillSource {
public:
    virtual ~CQoBillSource() = default;
    // The bill's cashier month (TT) and the voucher it went into (CER, empty while none):
    // 1 found, 0 no such bill, -1 when it cannot be read (the reason in the connection).
    virtual int FindBill(CQodbs* db, const QString& unit, const QoBillKey& bill, QString& month, QString& voucher) = 0;
    // The bill's rows in RN order; their number, -1 on failure.
    virtual int LoadBillRows(CQodbs* db, const QString& unit, const QoBillKey& bill, QList<QoBillRow>& rows) = 0;
    // The accounting account (KKO) of the unit's fund account, empty when it has none; false
    // when it cannot be read.
    virtual bool FundAccountOf(CQodbs* db, const QString& unit, const QString& fundAccount, QString& account) = 0;
    // Writes the voucher's month (KTT) and number (CER) into the bill's rows whose CER is still
    // empty; the number of rows written, -1 on failure.
    virtual int LinkBillToVoucher(CQodbs* db, const QString& unit, const QoBillKey& bill, const QString& month,
                                  const QString& voucher) = 0;
    // Two bills may book one movement (a transfer cheque and the deposit slip made with it):
    // when the other bill of such a pair already went into a voucher, its caption for the
    // operator ("转账进账单№00004") in `twin`, else empty. False when it cannot be read.
    virtual bool FindBookedTwin(CQodbs* /*db*/, const QString& /*unit*/, const QoBillKey& /*bill*/, QString& twin)
    {
        twin.clear();
        return true;
    }
};

// The installed bill book, or null; installing returns the one it replaces.
CQoBillSource* GetBillSource();
CQoBillSource* SetBillSource(CQoBillSource* source);

// Why the bill is not booked: the other bill of its pair (its caption) already carries the
// voucher of the same movement.
QString BookedTwinMessage(const QString& billNumber, const QString& twin);

// The side of the unit's fund account in a bill of the kind and sub-kind: 1 debit (receipts,
// deposit and pay-in forms), -1 credit (allocations, cheques, payments, remittances).
int FundAccountSide(int kind, int subKind);
