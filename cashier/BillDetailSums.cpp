/*
 * Computes sums in the database for the bill detail table: an account's ledger amounts split at a
 * year and grouped by auxiliary codes, and the running total of bill amounts up to one number.
 * Both functions use a CCwBill row as the pattern from which the account's condition is built.
 */
#include "cashier/BillDetailSums.h"

#include "accounts/AccountLookup.h"
#include "accounts/CQoPrj.h"
#include "cashier/BillKinds.h"
#include "cashier/YsMoney.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"

namespace {

// "KNO" and the auxiliary codes of a bill as a ledger row, to build the account's where text.
CCwBill accountRowOf(const CQords& bill)
{
    CCwBill row;
    row.GetStr(CCwBill::ColAccount) = bill.GetStr(CYsMoney::ColAccount).trimmed();
    for (int g = 0; g < kQoAuxGroups; ++g)
        row.GetStr(CCwBill::ColAux0 + g) = bill.GetStr(CYsMoney::ColAux0 + g).trimmed();
    return row;
}

} // namespace

int SumLinkedAccountBalances(CQodbs* db, int book, const QString& unit, const QString& account, int direction,
                             const QString& year, const QString& endDate, QList<CQords>& out)
{
    const QString columns = ListAccountColumns(true, QStringLiteral("K"));
    CCwBill pattern;
    pattern.GetStr(CCwBill::ColAccount) = account;
    // The account's rows of the unit up to the end date; the year splits them into the
    // balance brought into the year (openings and earlier movements) and the year's turnover.
    LedgerSelection rows;
    rows.book = book;
    rows.IncludeAccountOf(pattern);
    rows.unit = unit;
    rows.rowsWithoutUnit = !pattern.IsUnitStrict(0);
    rows.to = endDate;
    // These two selections carry just the split at the year; book, account, unit and end date
    // stand once, in the Where built from rows.
    LedgerSelection brought;
    brought.from = year;
    brought.broughtForward = true;
    LedgerSelection turnover;
    turnover.from = year;
    turnover.rows = LedgerSelection::Movements;
    const auto condition = [](const LedgerSelection& s) {
        // The statement has a fixed Where, so an empty condition must become one that holds for
        // all rows.
        const QString text = BuildLedgerWhere(s).Inline();
        return text.isEmpty() ? QStringLiteral("1=1") : text;
    };
    // The amount of the rows of each part, the other rows' 0.
    const auto amountOf = [](const LedgerSelection& s) {
        return BuildLedgerCase(s, {QStringLiteral("MY"), {}}, QStringLiteral("0")).Inline();
    };
    // %3 is used for the columns, the grouping and the order, so the three cannot drift apart.
    // Each amount is multiplied by f before it is summed.
    const QString sql = QStringLiteral("Select sum(f*%1),sum(f*%2),%3 From %4 Where %5 Group By %3 Order By %3")
                            .arg(amountOf(brought), amountOf(turnover), columns,
                                 CCwBill::GetBookTableName(false, book, 0), condition(rows));
    // The two sums come first, so auxiliary group g is read from column 2 + g; the column list
    // must supply kQoAuxGroups columns.
    QStringList c[2 + kQoAuxGroups];
    const int n = db->QueryColumns(sql, c, 2 + kQoAuxGroups);
    if (n < 0)
        return -1;
    for (int i = 0; i < n; ++i) {
        CCwBill line;
        line.GetStr(CCwBill::ColAccount) = account;
        for (int g = 0; g < kQoAuxGroups; ++g)
            line.GetStr(CCwBill::ColAux0 + g) = c[2 + g].at(i).trimmed();
        // The quantity field carries the year's turnover, not a quantity. A direction of -1 turns
        // a sum of 500 into -500.
        line.GetDouble(CCwBill::ColAmount) = c[0].at(i).toDouble() * direction;
        line.GetDouble(CCwBill::ColQuantity) = c[1].at(i).toDouble() * direction;
        // Lines are appended: what out held before the call stays, while the result counts the new
        // lines.
        out << line;
    }
    return n;
}

double GetCumulativeBillAmount(CQodbs* db, const CQords& bill, bool* ok)
{
    QoBillFilter filter;
    filter.unit = bill.GetStr(CYsMoney::ColUnit).trimmed();
    filter.exactUnit = true;
    filter.kind = bill.GetInt(CYsMoney::ColKind);
    // The first four characters of the month are the year: "202403" gives "2024".
    filter.period = bill.GetStr(CYsMoney::ColMonth).trimmed().left(4);
    CCwBill account = accountRowOf(bill);
    const QString where = CombineConditions(0, BuildBillFilter(filter, 0).trimmed(),
                                            account.BuildAccountWhere(0, QString(), false, false), 2);
    double sum = 0;
    // DH is compared as text, which follows the numeric order as long as the numbers have one
    // width: "0009" sorts before "0010", but "9" after "10".
    const int n = db->QueryDouble(QStringLiteral("Select Count(*),sum(MY) From YsMoney Where ") + where
                                      + QStringLiteral(" And DH<=") + QuoteText(bill.GetStr(CYsMoney::ColNumber).trimmed()),
                                  sum);
    // Tells a sum that really is 0 from the 0 returned after a failed read.
    if (ok)
        *ok = n >= 0;
    return n >= 0 ? sum : 0;
}
