/*
 * Reads, stores and deletes the opening balances of a book's accounts, and sums the rows of one
 * account for a period. The queries describe the wanted rows in a LedgerSelection, have
 * BuildLedgerWhere turn it into a condition and let the database sum amount MY, quantity NU and
 * foreign amount WB times the direction F. Callers that pass an account list get those sums folded
 * in memory by code prefix. Saving checks the account, clears the old rows, inserts the new one
 * and logs it within one transaction; deleting counts, asks, backs up and then deletes.
 */
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"

#include "accounts/AccountingHooks.h"
#include "accounts/CQoPrj.h"
#include "codetables/CQodw.h"
#include "codetables/QosetServices.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/NumberText.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"

#include <cmath>

namespace {

// Sums of doubles seldom cancel to an exact 0, so anything within this distance of 0 counts as
// zero, both for the sign of a total and for deciding whether an opening balance is worth a row.
constexpr double kZero = 1e-7;

// The module that keeps the payable and receivable units answers their balances.
constexpr int kUnitsModule = 7;
// The modules' table step that stores an opening balance of a payable or receivable unit.
constexpr int kStoreUnitOpeningBalance = 18;

// The start year's opening balances of the book's own rows, of the accounts under the prefix,
// in the unit with its sub-units.
LedgerSelection startOpenings(const CCwBill& record, int book, const QString& unit, const QString& prefix)
{
    LedgerSelection s;
    s.book = book;
    s.from = QString::number(GetStartYear());
    s.broughtForward = true;
    s.reconcile = 0;
    s.include[LedgerSelection::KeyAccount] = prefix;
    // A table without a unit column gets no unit condition. Where the book is not strict about
    // units, rows that carry no unit are let in beside those of the unit.
    if (record.HasUnitColumn()) {
        s.unit = unit;
        s.rowsWithoutUnit = !record.IsUnitStrict(book);
    }
    return s;
}

// The opening rows of the row's account with exactly its auxiliary codes, in the unit with its
// sub-units, of the filter's related-unit part.
QString ownOpeningRows(const CCwBill& row, const QString& unit, const CQoBookFilter& filter)
{
    LedgerSelection s;
    s.IncludeAccountOf(row);
    // LoadOpeningRows reads and replaceOpeningRows deletes through this same condition, so a save
    // replaces the rows that a load takes in. Loosening the exact match would make a save delete
    // the balances of neighbouring accounts.
    s.accountExact = true;
    s.auxExact = true;
    if (row.HasUnitColumn()) {
        s.unit = unit;
        s.rowsWithoutUnit = !row.IsUnitStrict(0);
    }
    s.rows = LedgerSelection::Openings;
    s.related = filter;
    return BuildLedgerWhere(s).Inline();
}

double numberOf(const QString& text)
{
    QString t = text;
    t.remove(u',');
    return t.trimmed().toDouble();
}

int signOf(double v)
{
    return v > kZero ? 1 : v < -kZero ? -1 : 0;
}

} // namespace

// Works in place on the caller's account rows and returns their number, the added total row
// included, or -1. Three text columns of each row are borrowed for the results: ColAddress for the
// quantity, ColReportCode for the foreign amount and ColNote for the amount. They are cleared,
// then gather signed sums, and are turned into display text at the end, so nothing the caller kept
// in them survives.
int CCwBill::QueryBalances(CQodbs* db, int type, const QString& unit, const QString& prefix, QList<CQords>& accounts)
{
    if (type != QoAccountLedger && type != QoAccountCashier) {
        QList<CQoTable> tables;
        // Nobody answers for the units of payables and receivables until their module exists.
        if ((type != 1002 && type != 1003) || !GetQosetServices().GetModuleTables(kUnitsModule, tables))
            return -1;
        return -1;
    }
    if (accounts.size() >= 2) {
        CQoPrj total;
        // The total row carries the prefix as its code for the time of the summing, so that the
        // prefix test below matches it like any other account; the code is blanked before
        // returning.
        total.SetCode(prefix);
        total.SetName(QStringLiteral("合计"));
        total.GetLong(CQoPrj::ColDirection) = 1;
        accounts << total;
    }
    // A total row was added exactly when at least two accounts came in, so three rows or more
    // prove that it is there. Two accounts make three rows and index 2; a single account stays
    // alone and gives -1.
    const int totalIndex = accounts.size() >= 3 ? int(accounts.size()) - 1 : -1;
    for (CQords& row : accounts) {
        for (int c : {CQoPrj::ColAddress, CQoPrj::ColReportCode, CQoPrj::ColNote})
            row.GetStr(c).clear();
    }
    LedgerSelection opening = startOpenings(*this, type, unit, prefix);
    opening.voucherClass = 0;
    QString sql = QStringLiteral("Select Sum(F*NU),Sum(F*WB),Sum(F*MY),rtrim(KNO) From %1 Where %2")
                      .arg(GetBookTableName(false, type, 0), BuildLedgerWhere(opening).Inline());
    // Grouped by the code as stored, which the code's index delivers in order; each group is
    // added into its accounts below, so codes that differ only in trailing blanks still meet.
    sql += QStringLiteral(" Group By KNO");
    QStringList cols[4];
    if (db->QueryColumns(sql, cols, 4) < 0)
        return -1;
    double totals[3] = {0, 0, 0};
    for (int r = 0; r < cols[0].size(); ++r) {
        const double quantity = cols[0].at(r).toDouble();
        const double foreign = cols[1].at(r).toDouble();
        const double amount = cols[2].at(r).toDouble();
        const QString& code = cols[3].at(r);
        // A group counts in each listed account whose code begins its own: 100201 is added to
        // 1002, to 100201 and to the total row if these are listed. Parents therefore need no rows
        // of their own in the book.
        for (int i = 0; i < accounts.size(); ++i) {
            CQoPrj acc(accounts.at(i));
            if (!code.startsWith(acc.GetCode()))
                continue;
            if (i == totalIndex) {
                totals[0] += quantity;
                totals[1] += foreign;
                totals[2] += amount;
            }
            CQords& row = accounts[i];
            // Quantity and foreign amount are gathered just for accounts that have the attribute
            // set and a quantity unit or currency named. For the others the text stays empty, and
            // the formatting below leaves empty text alone instead of showing a 0.
            if (acc.GetAttribute(6) != 0 && !acc.GetStr(CQoPrj::ColQuantityUnit).isEmpty())
                row.GetStr(CQoPrj::ColAddress) = QString::asprintf("%lf", numberOf(row.GetStr(CQoPrj::ColAddress)) + quantity);
            if (acc.GetAttribute(7) != 0 && !acc.GetStr(CQoPrj::ColCurrency).isEmpty())
                row.GetStr(CQoPrj::ColReportCode) = QString::asprintf("%lf", numberOf(row.GetStr(CQoPrj::ColReportCode)) + foreign);
            // Rounded to cents at each step, because the running sum lives in the text: 0.1 plus
            // 0.2 is stored as 0.30 and no binary remainder travels into the next addition.
            row.GetStr(CQoPrj::ColNote) =
                QString::asprintf("%.2lf", std::round((numberOf(row.GetStr(CQoPrj::ColNote)) + amount) * 100) / 100);
        }
    }
    // The total row has no direction of its own, so it takes the sign of the first sum that is not
    // zero: quantity, then foreign amount, then amount. With sums 0, 0 and -500 the direction
    // becomes -1 and the amount is shown as 500; with all three zero it is 0.
    if (totalIndex >= 0) {
        int f = signOf(totals[0]);
        if (f == 0)
            f = signOf(totals[1]);
        if (f == 0)
            f = signOf(totals[2]);
        accounts[totalIndex].GetLong(CQoPrj::ColDirection) = f;
    }
    // This pass has to follow the whole summing and run once: it multiplies by the direction and
    // replaces the plain numbers with display text, so a sum of -500 on an account of direction -1
    // becomes 500.
    for (CQords& row : accounts) {
        const int f = row.GetLong(CQoPrj::ColDirection);
        // A credit account shows its credit balance as a positive number.
        for (int c : {CQoPrj::ColAddress, CQoPrj::ColReportCode}) {
            if (!row.GetStr(c).isEmpty())
                row.GetStr(c) = FormatNumberPrefixed(0, 0, 6, false, QString(), f * numberOf(row.GetStr(c)));
        }
        if (!row.GetStr(CQoPrj::ColNote).isEmpty())
            row.GetStr(CQoPrj::ColNote) = FormatNumberPrefixed(0, 2, 2, false, QString(), f * numberOf(row.GetStr(CQoPrj::ColNote)));
    }
    if (totalIndex >= 0)
        accounts[totalIndex].SetCode(QString());
    return int(accounts.size());
}

// Does more than check: it deletes the opening rows it finds on sub-accounts or parents and leaves
// a message listing them. It returns 1 when there was nothing to delete or the deletion worked,
// and 0 when a query failed. It opens no transaction itself; SaveOpeningBalances holds one around
// it, so a later failure there keeps the deletion from being committed.
int CheckOpeningBalanceAccounts(const CCwBill& row, CQodbs* db, int book, const QString& unit)
{
    // The unit's opening rows.
    LedgerSelection openings;
    openings.book = book;
    openings.rows = LedgerSelection::Openings;
    openings.voucherClass = 0;
    if (row.HasUnitColumn()) {
        openings.unit = unit;
        openings.rowsWithoutUnit = !row.IsUnitStrict(book);
    }
    // A sub-account or a parent of the account and of each of its auxiliary codes: either is no
    // place for an opening balance.
    openings.relatives = true;
    openings.include[LedgerSelection::KeyAccount] = row.GetStr(CCwBill::ColAccount);
    for (int i = 0; i < kQoAuxGroups; ++i)
        openings.include[i] = row.GetStr(CCwBill::ColAux0 + i);
    // One condition serves both the listing and the deletion, so the message names the rows that
    // are removed. Change the selection above, not one of the two statements.
    const QString where = QStringLiteral("Where ") + BuildLedgerWhere(openings).Inline();
    QList<CQords> rows;
    CCwBill reader;
    if (reader.SelectBookRecords(db, book, 0, where, QString(), rows) < 0)
        return 0;
    if (rows.isEmpty())
        return 1;
    QString text = QStringLiteral("只有末级科目才有年初余额，下列年初余额记录的科目不正常：\n");
    for (const CQords& r : std::as_const(rows))
        text += QStringLiteral("%1\t\t%2\n").arg(CCwBill(r).AccountKey(), QString::asprintf("%.2lf", r.GetDouble(CCwBill::ColAmount)));
    text += QStringLiteral("系统将强制删除他们，请记住上述科目，并视需要调整年初余额！");
    if (!db->Execute(QStringLiteral("Delete From %1 %2").arg(CCwBill::GetBookTableName(false, book, 0), where)))
        return 0;
    // The operator reads which rows went once the deletion is kept.
    db->AppendMessage(text);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Opening balances

QString CQoBookFilter::Sql(int prefixMode) const
{
    LedgerSelection s;
    s.related = *this;
    return CombineConditions(prefixMode, BuildLedgerWhere(s).Inline(), QString(), 2);
}

QString BuildOpeningFilterSql(const CQoBookFilter& filter, CQodbs*)
{
    return filter.Sql(0);
}

namespace {

// The rows of the record's account in the unit with its sub-units: with the opening the balance
// brought forward to the period, else everything up to it.
LedgerSelection periodRows(const CCwBill& record, const QString& period, bool withOpening, const CQoBookFilter& filter,
                           const QString& unit)
{
    LedgerSelection s;
    s.IncludeAccountOf(record);
    s.codeRanges = true;
    if (record.HasUnitColumn()) {
        s.unit = unit;
        s.rowsWithoutUnit = !record.IsUnitStrict(0);
    }
    // Without a period the time limit falls away: withOpening then picks the opening rows alone,
    // and without it rows of any time are taken. A period is year and month, such as 202401.
    if (!period.isEmpty() && withOpening) {
        s.from = period;
        s.broughtForward = true;
    } else if (!period.isEmpty()) {
        s.to = period;
    } else if (withOpening) {
        s.rows = LedgerSelection::Openings;
    }
    s.related = filter;
    return s;
}

} // namespace

QString CCwBill::BuildPeriodWhere(const QString& period, bool withOpening, const CQoBookFilter& filter,
                                  const QString& unit)
{
    return BuildLedgerWhere(periodRows(*this, period, withOpening, filter, unit)).Inline();
}

// Overwrites the record's amount, quantity and foreign amount with sums that already contain the
// direction: a row with F = -1 and MY = 200 adds -200. ColDirection is not touched, so the caller
// must set it to fit. A failed query returns -1 and leaves the fields as they were; empty sums
// become 0.
int CCwBill::QueryPeriodSums(CQodbs* db, int book, const QString& unit, const QString& period, bool withOpening,
                             const CQoBookFilter& filter)
{
    // The book's own rows (the cashier book's, not the bank's lines beside them).
    LedgerSelection rows = periodRows(*this, period, withOpening, filter, unit);
    // periodRows sets no book, so the book and the limit to its own rows come as a second
    // selection that has to hold together with the first.
    LedgerSelection own;
    own.book = book;
    own.reconcile = LedgerSelection::OwnRows;
    rows.allOf.push_back(own);
    const QString where = BuildLedgerWhere(rows).Inline();
    QStringList cols[3];
    // The sign as a choice rather than a product: the server multiplies numeric amounts slowly.
    const int n = db->QueryColumns(QStringLiteral("Select Sum(Case F When 1 Then MY When -1 Then -MY Else F*MY End),"
                                                  "Sum(Case F When 1 Then NU When -1 Then -NU Else F*NU End),"
                                                  "Sum(Case F When 1 Then WB When -1 Then -WB Else F*WB End) From %1%2")
                                       .arg(GetBookTableName(false, book, 0),
                                            where.isEmpty() ? QString() : QStringLiteral(" Where ") + where),
                                   cols, 3);
    if (n < 0)
        return -1;
    GetDouble(ColAmount) = cols[0].value(0).toDouble();
    GetDouble(ColQuantity) = cols[1].value(0).toDouble();
    GetDouble(ColForeign) = cols[2].value(0).toDouble();
    return n > 0 ? 1 : 0;
}

// Returns 0 for a failed query and also for types 1002 and 1003, whose record stays unchanged. An
// account without any rows is a success with sums of 0.
int CCwBill::GetOpeningBalance(CQodbs* db, int type, const QString& unit, const CQoBookFilter& filter)
{
    // The balances of payable and receivable units belong to the module that keeps them.
    if (type == 1002 || type == 1003)
        return 0;
    // The sums carry their own sign, so the direction has to be 1: a credit balance of 300 comes
    // out as amount -300, and direction times amount is still -300.
    GetLong(ColDirection) = 1;
    return QueryPeriodSums(db, type, unit, QString::number(GetStartYear()) + QStringLiteral("01"), true, filter) < 0 ? 0
                                                                                                                  : 1;
}

// Adds the rows found to the amounts the record already holds, so start from a record whose
// amounts are cleared. Returns the number of rows, or -1 with out left untouched; out may be null
// when just the sums are wanted.
int CCwBill::LoadOpeningRows(CQodbs* db, int book, const QString& unit, const CQoBookFilter& filter,
                             QList<CQords>* out)
{
    const QString where = QStringLiteral("Where ") + ownOpeningRows(*this, unit, filter);
    QList<CQords> rows;
    CCwBill reader;
    if (reader.SelectBookRecords(db, book, 0, where, QStringLiteral("Order By T DESC"), rows) < 0)
        return -1;
    for (const CQords& row : std::as_const(rows))
        AccumulateAmounts(row);
    if (out)
        *out = rows;
    return int(rows.size());
}

int CCwBill::SaveOpeningBalances(CQodbs* db, int book, const QString& unit, int directionFactor,
                                 const CQoBookFilter& filter)
{
    // Key and signed amount are taken before the rows are replaced, because replaceOpeningRows
    // multiplies the record's direction by directionFactor, and the log is to show the values as
    // they were passed in.
    const QString key = AccountKey();
    const double signedAmount = double(GetLong(ColDirection)) * GetDouble(ColAmount);
    CQoTransaction trans(db);
    if (!trans || !replaceOpeningRows(db, book, unit, directionFactor, filter))
        return 0;
    // A row passed through is logged too: the log shows what the operator saved.
    const QString text = QStringLiteral("保存年初余额，科目：%1 -- %2")
                             .arg(key, FormatNumberPrefixed(0, 2, 2, true, QString(), signedAmount));
    if (!QoListClassOf(CQoPrj()).WriteLog(db, book, u'Y', text))
        return 0;
    return trans.Commit() ? 1 : 0;
}

// Returns 1 both when the row was stored and when it was passed over or cleared, and 0 when a
// database step failed. It changes the record itself: direction, summary, month, date, unit and
// the empty user fields. A second call on the same record would apply directionFactor again, and a
// factor of -1 would turn the sign back.
int CCwBill::replaceOpeningRows(CQodbs* db, int book, const QString& unit, int directionFactor,
                                const CQoBookFilter& filter)
{
    // Parent accounts of the document's layout pass through: only a valid leaf is stored.
    CQoPrj check;
    // The checks get copies of the account and auxiliary codes, so the record keeps its own text
    // whatever CheckAccount writes to them. One filled auxiliary code that fails is enough to pass
    // the row over, before anything has been deleted.
    QString code = GetStr(ColAccount);
    if (check.CheckAccount(db, book, &code, &unit) != 1)
        return 1;
    for (int i = 0; i < kQoAuxGroups; ++i) {
        QString aux = GetStr(ColAux0 + i);
        CQoPrj subject;
        if (!aux.isEmpty() && subject.CheckAccount(db, QoAccountSubjects + i, &aux, &unit) != 1)
            return 1;
    }
    if (!CheckOpeningBalanceAccounts(*this, db, book, unit))
        return 0;
    GetLong(ColDirection) *= directionFactor;
    CCwBill accountRow(*this);
    const QString accountWhere = accountRow.BuildAccountWhere(0, unit, false, false);
    const QString table = GetBookTableName(false, book, 0);
    GetStr(ColSummary) = QStringLiteral("    年初余额");
    QString first;
    if (db->QueryText(QStringLiteral("Select Count(*),Min(TT) From %1 Where %2").arg(table, accountWhere), first) < 0)
        return 0;
    // A blank answer falls back to the first month of the start year. With start year 2024 the
    // month becomes 202401 and an empty date 20240101; a date that is already set stays.
    GetStr(ColMonth) = first.trimmed().isEmpty() ? QString::number(GetStartYear()) + QStringLiteral("01") : first.trimmed();
    if (GetStr(ColDate).isEmpty())
        GetStr(ColDate) = GetStr(ColMonth) + QStringLiteral("01");
    if (!db->Execute(QStringLiteral("Delete From %1 Where %2").arg(table, ownOpeningRows(*this, unit, filter))))
        return 0;
    // Tested after the deletion on purpose: a balance of zeros is stored as no row at all, so
    // saving zeros clears the account's opening balance. Each value is tested by itself, so an
    // amount of 5 and a quantity of -5 do not cancel out.
    if (std::fabs(GetDouble(ColAmount)) < kZero && std::fabs(GetDouble(ColQuantity)) < kZero
        && std::fabs(GetDouble(ColForeign)) < kZero)
        return 1;
    SetUnit(unit);
    // The internal-transaction part keeps its balances against the counterpart unit; the
    // plain opening balances carry none.
    if (filter.relatedSelection == 0)
        GetStr(ColRelatedUnit).clear();
    // The books and balance tables read reviewed rows only: an opening row counts as reviewed,
    // as the rows carried forward from the year before do.
    for (int c : {ColMaker, ColReviewer, ColCashier}) {
        if (GetStr(c).trimmed().isEmpty())
            GetStr(c) = QStringLiteral("101");
    }
    return InsertRecord(db, book, 0, 0, 0, 0) == 1 ? 1 : 0;
}

// Runs one grouped query for all accounts under the prefix and shares the groups out in memory. On
// success out has one balance per entry of accounts, in the same order, with no groups added for
// an account that has no rows. The factor is applied only when scale is set; -1 means the query
// failed and out is empty.
int CCwBill::QueryAccountOpeningBalances(CQodbs* db, int book, const QString& unit, const QString& prefix,
                                         const CQoBookFilter& filter, const QList<CQords>& accounts,
                                         QList<CQords>& out, bool scale, double factor)
{
    out.clear();
    LedgerSelection opening = startOpenings(*this, book, unit, prefix);
    opening.related = filter;
    QString sql = QStringLiteral("Select sum(F*MY),sum(F*NU),sum(F*WB),rtrim(KNO) From %1 Where %2")
                      .arg(GetBookTableName(false, book, 0), BuildLedgerWhere(opening).Inline());
    sql += QStringLiteral(" Group By rtrim(KNO) Order By rtrim(KNO)");
    QStringList cols[4];
    if (db->QueryColumns(sql, cols, 4) < 0)
        return -1;
    QList<CCwBill> sums;
    for (int r = 0; r < cols[0].size(); ++r) {
        CCwBill s;
        s.GetStr(ColAccount) = cols[3].at(r);
        s.GetDouble(ColAmount) = cols[0].at(r).toDouble() * (scale ? factor : 1);
        s.GetDouble(ColQuantity) = cols[1].at(r).toDouble() * (scale ? factor : 1);
        s.GetDouble(ColForeign) = cols[2].at(r).toDouble() * (scale ? factor : 1);
        // F is already multiplied into the sums, so the direction is 1; taking the account's
        // direction here would count the sign twice.
        s.GetLong(ColDirection) = 1;
        sums << s;
    }
    for (const CQords& account : accounts) {
        CCwBill balance;
        balance.GetStr(ColAccount) = account.GetCode();
        balance.GetLong(ColDirection) = account.GetLong(CQoPrj::ColDirection);
        for (const CCwBill& s : std::as_const(sums)) {
            // An account gathers its own group and those of its sub-accounts: 1002 takes 1002,
            // 100201 and 100202. The groups come from book rows, not from other balances, so
            // listing a parent beside its children counts nothing twice within one balance.
            if (s.GetStr(ColAccount).startsWith(account.GetCode()))
                balance.AccumulateAmounts(s);
        }
        out << balance;
    }
    return int(out.size());
}

// Runs the same query once per unit. The two result lists must be different objects, since each
// run clears its own. If the second run fails the result is -1, although out already holds the
// first unit's balances.
int CCwBill::QueryOpeningBalancesOfUnits(CQodbs* db, int book, const QString& unit, const QString& prefix,
                                         const CQoBookFilter& filter, const QList<CQords>& accounts,
                                         QList<CQords>& out, const QString& secondUnit, QList<CQords>* secondOut)
{
    const int n = QueryAccountOpeningBalances(db, book, unit, prefix, filter, accounts, out);
    if (n < 0 || !secondOut)
        return n;
    return QueryAccountOpeningBalances(db, book, secondUnit, prefix, filter, accounts, *secondOut);
}

// Runs the query as well as building it, and returns the number of groups, one for each
// combination of account and auxiliary codes. With secondOut both lists get a row for each group,
// so equal positions belong together and a unit without rows there shows zeros.
int CCwBill::BuildBalanceQuery(CQodbs* db, int book, int direction, const QString& unit, const QString& prefix,
                               const CQoBookFilter& filter, QList<CQords>& out, int signFactor,
                               const QString& secondUnit, QList<CQords>* secondOut)
{
    out.clear();
    if (secondOut)
        secondOut->clear();
    QStringList units{unit};
    if (secondOut)
        units << secondUnit;
    // Either unit's rows; a unit without a code stands for all of them.
    LedgerSelection openings = startOpenings(*this, book, QString(), prefix);
    openings.related = filter;
    std::vector<LedgerSelection> ofUnits;
    for (const QString& u : std::as_const(units)) {
        LedgerSelection ofUnit;
        if (HasUnitColumn()) {
            ofUnit.unit = u;
            ofUnit.rowsWithoutUnit = !IsUnitStrict(book);
        }
        ofUnits.push_back(ofUnit);
    }
    // Both units are read in one pass. Each has its own factor in the sums, so a row that lies in
    // both, as when one unit is a sub-unit of the other, counts in full for each.
    openings.anyOf = ofUnits;
    const QString where = BuildLedgerWhere(openings).Inline();
    QStringList sums;
    for (const LedgerSelection& ofUnit : ofUnits) {
        // Each unit's rows count 1 in its own sums, the other unit's 0.
        const QString factor = !secondOut || BuildLedgerWhere(ofUnit).IsEmpty()
            ? QString()
            : u'*' + BuildLedgerCase(ofUnit, {QStringLiteral("1"), {}}, QStringLiteral("0")).Inline();
        // The order amount, quantity, foreign amount fixes the offsets used when the result is
        // read; change both together.
        for (const char* column : {"MY", "NU", "WB"})
            sums << QStringLiteral("sum(F*%1%2)").arg(QLatin1String(column), factor);
    }
    const QString accountColumns = BuildAccountColumnList(false, QStringLiteral("K"), true);
    // All parts go in through a single arg call, so a percent sign inside the condition is not
    // taken for a placeholder.
    const QString sql = QStringLiteral("Select %1,%2 From %3 Where %4 Group By %1 Order By %1")
                            .arg(accountColumns, sums.join(u','), GetBookTableName(false, book, 0), where);
    // Must equal the number of columns BuildAccountColumnList yields, since the sums are found
    // behind them: the first unit's at 16 to 18, the second's at 19 to 21. The 6 extra lists are
    // room for two units with three sums each.
    constexpr int kAccountColumns = 16;
    QStringList cols[kAccountColumns + 6];
    const int columnCount = kAccountColumns + int(sums.size());
    const int n = db->QueryColumns(sql, cols, columnCount);
    if (n < 0)
        return -1;
    // The sums are signed, so multiplying by the direction shows a balance on the account's usual
    // side as positive: a sum of -300 with direction -1 and signFactor 1 becomes 300. A signFactor
    // of -1 reverses that.
    const int factor = direction * signFactor;
    for (int r = 0; r < n; ++r) {
        for (int u = 0; u < units.size(); ++u) {
            CCwBill row;
            row.SetUnit(units.at(u));
            for (int c = 0; c < kAccountColumns; ++c)
                row.GetStr(ColAccount + c) = cols[c].at(r);
            row.GetDouble(ColAmount) = cols[kAccountColumns + 3 * u].at(r).toDouble() * factor;
            row.GetDouble(ColQuantity) = cols[kAccountColumns + 3 * u + 1].at(r).toDouble() * factor;
            row.GetDouble(ColForeign) = cols[kAccountColumns + 3 * u + 2].at(r).toDouble() * factor;
            row.GetLong(ColDirection) = direction;
            (u == 0 ? out : *secondOut) << row;
        }
    }
    return n;
}

// Passes the change on to the modules as one text with a line each for type, direction, unit,
// account, auxiliary code, year and the amount with two decimals. The order is the format, so an
// empty code still takes up its line. Without a session there is nobody to tell, which counts as
// success.
int NotifyOpeningBalanceChange(int type, int direction, const QString& unit, const QString& account,
                               const QString& auxCode, int year, double amount)
{
    CQoSession* session = GetQoSession();
    if (!session)
        return 1;
    QString answer;
    return session->CallModulesTableStep(
        kStoreUnitOpeningBalance,
        QString::asprintf("%d\n%d\n", type, direction) + unit + u'\n' + account + u'\n' + auxCode
            + QString::asprintf("\n%d\n%.2lf", year, amount),
        QVariant(), QString(), answer, QString());
}

// Meant to be called twice: the first call counts the rows, raises the question and returns 0;
// once consent is granted, the same call counts again and deletes. So 0 can mean a failure,
// nothing to delete or an answer still awaited. Without a question object nothing is deleted.
int DeleteOpeningBalances(CQodbs* db, int book, const QString& unit, const QString& accounts,
                          const CQoBookFilter* filter, CQoQuestion* question)
{
    const CQoBookFilter used = filter ? *filter : CQoBookFilter();
    QStringList entries = accounts.split(u';');
    CCwBill shape;
    QStringList conditions;
    int total = 0;
    for (const QString& entry : std::as_const(entries)) {
        // The start year's opening balances (or earlier years' rows) of the entry's accounts in
        // the unit with its sub-units, whatever their reconciliation state.
        LedgerSelection rows;
        rows.book = book;
        rows.from = QString::number(GetStartYear());
        rows.broughtForward = true;
        rows.include[LedgerSelection::KeyAccount] = entry;
        rows.related = used;
        rows.unit = unit;
        rows.rowsWithoutUnit = !shape.IsUnitStrict(book);
        const QString where = QStringLiteral("Where ") + BuildLedgerWhere(rows).Inline();
        const int n = db->CountRecords(CCwBill::GetBookTableName(false, book, 0), QString(), where);
        if (n < 0)
            return 0;
        total += n;
        // The conditions are kept so that the deletion below uses the very ones that were counted.
        conditions << where;
    }
    if (total == 0) {
        db->SetErrorText(QStringLiteral("没有年初余额可删除！"));
        return 0;
    }
    // The same number raises the question and looks up the answer; if the two differed, a granted
    // consent would not be recognised.
    const int consent = 1;
    if (!question || !question->IsGranted(consent)) {
        QString text;
        if (!unit.isEmpty()) {
            CQodw dw;
            dw.FindByCode(db, unit, 0);
            text = QStringLiteral("(%1)%2的").arg(unit, dw.GetName());
        } else {
            text = QStringLiteral("所有单位的");
        }
        const QStringList named = accounts.split(u';', Qt::SkipEmptyParts);
        if (named.size() == 1) {
            CQoPrj acc;
            // Looked up for the account's name in the question. When no account is found, the code
            // as entered stands in, so the operator still sees what is meant.
            acc.FindByUnitCode(db, book, unit, named.first(), 0);
            if (acc.GetCode().isEmpty())
                acc.SetCode(named.first());
            text += QStringLiteral("科目“%1”").arg(acc.ExpandKeyTemplate(QStringLiteral("KNO(NA)")));
        } else if (named.size() > 1) {
            text += QStringLiteral("这%1个科目").arg(named.size());
        } else {
            text += QStringLiteral("所有科目");
        }
        text += QStringLiteral("的年初余额(或往年账簿记录)共有%1条记录。").arg(total) + QStringLiteral("真的要删除吗？");
        if (question)
            question->Raise(text, consent);
        return 0;
    }
    // The backup comes after the consent and before the transaction; if it fails, no row is
    // touched.
    if (!RunChangeBackup(db, QStringLiteral("删除年初余额")))
        return 0;
    // All the entries go, or none.
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    for (const QString& where : std::as_const(conditions)) {
        if (CQordsSql::Delete(shape, db, book, where) < 0)
            return 0;
    }
    return trans.Commit() ? 1 : 0;
}
