/*
 * Finds, reads and marks the YsMoney rows of a bill so that vouchers can be made from them.
 * Statements on a bill take their condition from billKeyWhere and their values from billKeyValues,
 * and runBound binds these by position, so both lists must keep one order. The columns KTT and CER
 * hold the voucher's month and number; LinkBillToVoucher writes them on rows that have no voucher
 * yet, and GetBillVoucherKey reads them back.
 */
#include "cashier/BillBookSource.h"

#include "cashier/BillKinds.h"
#include "cashier/YsBank.h"
#include "cashier/YsMoney.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "ledger/LedgerSelection.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// The rows of one bill of exactly the unit; a sub-kind of -1 takes any.
QString billKeyWhere(const QoBillKey& bill)
{
    // billKeyValues tests the same sign: a sub-kind of 0 or more adds the fourth marker here and
    // the fourth value there.
    return bill.subKind < 0 ? QStringLiteral("HDO=? And LB=? And DH=?") : QStringLiteral("HDO=? And LB=? And DH=? And Fs=?");
}

// Values in the order HDO, LB, DH, Fs, with the two kinds as text: kind 1, sub-kind 1, number
// "0012" of unit "01" gives "01", "1", "0012", "1".
QVariantList billKeyValues(const QString& unit, const QoBillKey& bill)
{
    // The table keeps '' where nothing was typed; a null text would bind as NULL.
    QVariantList values{unit.isNull() ? QStringLiteral("") : unit, QString::number(bill.kind), bill.number};
    if (bill.subKind >= 0)
        values << QString::number(bill.subKind);
    return values;
}

// The bill's rows not linked to a voucher yet (linked false) or linked to one: the voucher
// number they keep, as the ledger selects the rows that refer to a voucher.
LedgerWhere voucherLinkWhere(CQodbs* db, bool linked)
{
    LedgerSelection rows;
    if (linked)
        rows.numbered = true;
    else
        rows.number = QString();
    return BuildLedgerWhere(rows, db->GetDriver());
}

QVariantList withValues(QVariantList values, const QStringList& more)
{
    for (const QString& value : more)
        values << value;
    return values;
}

// Binds the values in list order to the question marks; true when both the prepare and the run
// succeed.
bool runBound(CQodbs* db, QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    if (!db->PrepareCommand(q, sql))
        return false;
    for (const QVariant& v : values)
        q.addBindValue(v);
    return db->RunCommand(q);
}

} // namespace

// The first row by RN speaks for the whole bill. Returns 1 when found, 0 for no such bill and -1
// on failure; month and voucher are set in the first case only.
int CQoBillBookSource::FindBill(CQodbs* db, const QString& unit, const QoBillKey& bill, QString& month, QString& voucher)
{
    QSqlQuery q;
    if (!runBound(db, q, QStringLiteral("Select TT,CER From YsMoney Where ") + billKeyWhere(bill) + QStringLiteral(" Order By RN"),
                  billKeyValues(unit, bill)))
        return -1;
    if (!q.next())
        return 0;
    month = q.value(0).toString().trimmed();
    voucher = q.value(1).toString().trimmed();
    return 1;
}

int CQoBillBookSource::LoadBillRows(CQodbs* db, const QString& unit, const QoBillKey& bill, QList<QoBillRow>& rows)
{
    QString aux;
    // K0 to K14 follow the eight fixed columns, so K0 is read as value 8 and K14 as value 22.
    for (int i = 0; i < 15; ++i)
        aux += QStringLiteral(",K%1").arg(i);
    QSqlQuery q;
    if (!runBound(db, q,
                  QStringLiteral("Select LB,Fs,MRY,typ,KNO,MY,MNO0,MNO1%1 From YsMoney Where ").arg(aux) + billKeyWhere(bill)
                      + QStringLiteral(" Order By RN"),
                  billKeyValues(unit, bill)))
        return -1;
    // Cleared after the query has run, so a failed read leaves the caller's list as it was.
    rows.clear();
    while (q.next()) {
        QoBillRow row;
        row.kind = q.value(0).toInt();
        row.subKind = q.value(1).toInt();
        row.summary = q.value(2).toString();
        row.accountBook = q.value(3).toInt();
        row.account = q.value(4).toString().trimmed();
        row.amount = q.value(5).toDouble();
        row.fundAccount = q.value(6).toString().trimmed();
        row.partyAccount = q.value(7).toString().trimmed();
        for (int i = 0; i < 15; ++i)
            row.aux << q.value(8 + i).toString().trimmed();
        rows << row;
    }
    return int(rows.size());
}

bool CQoBillBookSource::FundAccountOf(CQodbs* db, const QString& unit, const QString& fundAccount, QString& account)
{
    account.clear();
    // No fund account is no error: the result is true with an empty account, as for a code that
    // YsBank does not hold. False means the query failed.
    if (fundAccount.isEmpty())
        return true;
    // An account of the unit comes before a public one (no unit) of the same code. A public
    // unit kept as NULL sorts as blank: PostgreSQL would put it first in a descending order.
    QSqlQuery q;
    if (!runBound(db, q,
                  QStringLiteral("Select KKO From YsBank Where KNO=? And (HDO=? Or HDO='' Or HDO Is NULL) "
                                 "Order By Coalesce(HDO,'') Desc"),
                  {fundAccount, unit.isNull() ? QStringLiteral("") : unit}))
        return false;
    if (q.next())
        account = q.value(0).toString().trimmed();
    return true;
}

int CQoBillBookSource::LinkBillToVoucher(CQodbs* db, const QString& unit, const QoBillKey& bill, const QString& month,
                                         const QString& voucher)
{
    const LedgerWhere open = voucherLinkWhere(db, false);
    // The markers stand in the order Set, open condition, bill key, and the values are joined in
    // that same order.
    QVariantList values = withValues({month, voucher}, open.values);
    values += billKeyValues(unit, bill);
    QSqlQuery q;
    if (!runBound(db, q,
                  QStringLiteral("Update YsMoney Set KTT=?,CER=? Where ") + open.sql + QStringLiteral(" And ")
                      + billKeyWhere(bill),
                  values))
        return -1;
    // Rows that already have a voucher do not match the open condition, so a bill linked before
    // gives 0 here instead of being moved to another voucher.
    return db->GetRowsAffected();
}

bool CQoBillBookSource::FindBookedTwin(CQodbs* db, const QString& unit, const QoBillKey& bill, QString& twin)
{
    twin.clear();
    // A pair exists just for a cheque of sub-kind 1 and a slip of kind 4; other bills succeed with
    // an empty twin.
    const bool cheque = bill.kind == 1 && bill.subKind == 1;
    if (!cheque && bill.kind != 4)
        return true;
    QoBillFilter f;
    f.unit = unit;
    f.exactUnit = true;
    f.kind = bill.kind;
    f.subKind = bill.subKind;
    f.number = bill.number;
    QList<CQords> rows;
    CYsMoney other;
    if (CQordsSql::Select(other, db, 0, BuildBillFilter(f, 1) + QStringLiteral(" Order By RN"), &rows) < 0)
        return false;
    if (rows.isEmpty())
        return true;
    // Starts as the bill itself; once a search below finds something, other is read as the twin.
    other = CYsMoney(rows.first());
    int found = 0;
    // A cheque without a party account is not searched for and counts as having no twin.
    if (cheque)
        found = other.GetStr(CYsMoney::ColPartyAccount).trimmed().isEmpty() ? 0 : other.FindDepositSlipOfCheque(db, unit);
    else
        found = other.FindChequeOfDepositSlip(db, unit);
    // 0 means no twin, which is a success; a negative result is a failed search.
    if (found <= 0)
        return found == 0;
    const QString otherNumber = other.GetStr(CYsMoney::ColNumber).trimmed();
    QString voucher = other.GetStr(CYsMoney::ColVoucher).trimmed();
    if (db->IsInTransaction()) {
        // Two cashiers booking the cheque and its slip at once: the second waits for the first
        // to end and then sees its voucher.
        const QString chequeNumber = cheque ? bill.number : otherNumber;
        // Both sides must ask for the same lock name, so it is built from the cheque's number:
        // booking cheque 0012 uses its own number, booking its slip uses the number of the twin
        // found.
        if (!db->LockForTransaction(QStringLiteral("YsMoney pair %1/%2").arg(unit, chequeNumber)))
            return false;
        // Read again behind the lock, since the voucher taken from other may date from before the
        // first booking ended.
        const QString booked = GetBillVoucherKey(db, unit, QoBillKey{other.Kind(), other.SubKind(), otherNumber});
        if (!booked.isEmpty())
            voucher = booked;
    }
    // A twin without a voucher is not reported: the caller learns just of one that is already
    // booked.
    if (!voucher.isEmpty())
        twin = GetBillKindCaption(other.Kind(), other.SubKind()) + QStringLiteral("№") + otherNumber;
    return true;
}

QString GetBillVoucherKey(CQodbs* db, const QString& unit, const QoBillKey& bill)
{
    QSqlQuery q;
    const LedgerWhere linked = voucherLinkWhere(db, true);
    if (!runBound(db, q,
                  QStringLiteral("Select KTT,CER From YsMoney Where ") + linked.sql + QStringLiteral(" And ")
                      + billKeyWhere(bill),
                  withValues({}, linked.values) + billKeyValues(unit, bill))
        || !q.next())
        return QString();
    // All three values go into one arg call, which does not look for place markers inside inserted
    // text. Month 202403, voucher 0007 and unit 01 give "202403_0007_01".
    return QStringLiteral("%1_%2_%3").arg(q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), unit);
}
