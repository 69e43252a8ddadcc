/*
 * Rebuilds the first book's voucher directory from its ledger rows, and offers ledger functions to
 * other modules through two service objects. Those objects hold no data of their own: calls arrive
 * with plain arguments, which are packed into a CCwBill row, a filter or a LedgerSelection and
 * passed on to the ledger functions or turned into SQL with BuildLedgerWhere.
 * InstallLedgerServices registers both objects and the finder of the last voucher month, so
 * callers reach the ledger through these hooks only after it has run.
 */
#include "ledger/CCwBill.h"
#include "ledger/PeriodChecks.h"
#include "ledger/CwPzFj.h"
#include "ledger/FormulaLedger.h"
#include "ledger/LedgerSelection.h"

#include "accounts/AccountingHooks.h"
#include "accounts/CQoPrj.h"
#include "calculator/AccountTables.h"
#include "controls/lists/DataFileHooks.h"
#include "controls/lists/DefaultPeriod.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/QoQuestion.h"

// Replaces the whole directory with one Insert from a Select, one row per voucher. A nonzero
// unitFlag keeps the units' vouchers apart; with 0, vouchers of different units that share month
// and number become one row with an empty HDO. The Delete has no condition, so directory rows of
// years before the start year are not written back. True comes only from a successful commit.
bool RebuildVoucherDirectory(CQodbs* db, int unitFlag)
{
    // An empty row that only supplies the column list, so a column added to CCwBill enters the
    // directory by itself, as a minimum unless it gets a branch below.
    const CCwBill shape;
    const CQoDbColArray columns = shape.GetColumns();
    QStringList inner;
    QStringList outer;
    QStringList names;
    // inner, outer and names grow in step: the same position in each is the same column. A branch
    // that added to one list alone would shift values into the wrong directory columns.
    for (const CQoDbCol& column : columns) {
        if (column.computed)
            continue;
        const QString f = column.field;
        const QString u = f.toUpper();
        QString in;
        QString out;
        if (u == QLatin1String("PN"))
            continue;
        // HDO, TT and CER exist in both A and B, so the outer Select must qualify them with A. The
        // other columns are found in A alone and can stand unqualified.
        if (u == QLatin1String("HDO")) {
            in = unitFlag ? f : QStringLiteral("''");
            out = unitFlag ? QStringLiteral("A.") + f : QStringLiteral("''");
        } else if (u == QLatin1String("TT") || u == QLatin1String("CER")) {
            in = f;
            out = QStringLiteral("A.") + f;
        } else if (u == QLatin1String("RN")) {
            in = out = QStringLiteral("0");
        } else if (u == QLatin1String("F")) {
            in = out = QStringLiteral("1");
        } else if (u == QLatin1String("MY") || u == QLatin1String("NU") || u == QLatin1String("WB")) {
            // The voucher's debit total; A's rows carry F as 1, so the outer sum of the same
            // term adds them as they are.
            LedgerSelection debits;
            debits.side = 1;
            in = out = BuildLedgerSum(debits, {f, {}}, QStringLiteral("0"), QStringLiteral("sum")).Inline();
        } else {
            in = out = QStringLiteral("min(%1)").arg(f);
        }
        // The alias gives a calculated inner column its field name back, because the outer
        // expressions refer to it by that name. For RN the inner list gets "0 As RN".
        inner << (in == f ? in : in + QStringLiteral(" As ") + f);
        outer << out;
        names << f;
    }
    const QString book = CCwBill::GetBookTableName(false, 1, 0);
    const QString directory = CCwBill::GetBookTableName(true, 1, 0);
    // The inner grouping must match the columns taken as they are above: HDO is selected bare only
    // with the unit flag, and only then is it grouped.
    const QString groups = unitFlag ? QStringLiteral("HDO,TT,CER") : QStringLiteral("TT,CER");
    // The movements from the start year on; year bounds are ranges on TT, so that the (TT, CER)
    // index serves them.
    LedgerSelection movements;
    movements.rows = LedgerSelection::Movements;
    movements.from = QString::number(GetStartYear());
    const QString a = QStringLiteral("(Select %1 From %2 Where %3 Group By %4) As A")
                          .arg(inner.join(u','), book, BuildLedgerWhere(movements).Inline(), groups);
    // The attachment count of a voucher's lines; without the unit flag the counts of the units
    // that share a month and number add up, so that every row of A meets one row of B.
    const QString perUnit = QStringLiteral("Select HDO,TT,CER,min(PN) As PN From %1 Group By HDO,TT,CER").arg(book);
    // The minimum per unit takes a voucher's count once, however many lines repeat it. Lines
    // carrying 2, 2 and 2 give 2; if another unit has 3 under the same month and number, the sum
    // without the unit flag is 5.
    const QString b = unitFlag ? u'(' + perUnit + QStringLiteral(") As B")
                               : QStringLiteral("(Select TT,CER,sum(PN) As PN From (%1) As B0 Group By TT,CER) As B")
                                     .arg(perUnit);
    // B's counts of A's voucher, a unit without a code on either side an empty one.
    LedgerSelection counts;
    counts.alias = QStringLiteral("B");
    counts.sameAs.month = QStringLiteral("A.TT");
    counts.sameAs.number = QStringLiteral("A.CER");
    // Without the unit flag B has no HDO column, so a condition on it would make the statement
    // fail.
    if (unitFlag)
        counts.sameAs.unit = QStringLiteral("A.HDO");
    // The sum of B.PN stands last because the Insert below appends PN after the joined names. PN
    // was left out of the loop for this reason.
    QString select = QStringLiteral("Select %1,sum(B.PN) From %2 Left Join %3 On (%4) Group By ")
                         .arg(outer.join(u','), a, b, BuildLedgerWhere(counts).Inline());
    if (unitFlag)
        select += QStringLiteral("A.HDO,");
    select += QStringLiteral("A.TT,A.CER");
    // Delete and Insert share one transaction, so a failed Insert returns before the emptied
    // directory is committed.
    CQoTransaction trans(db);
    if (!trans || !db->Execute(QStringLiteral("Delete From ") + directory)
        || !db->Execute(QStringLiteral("Insert Into %1(%2,PN) %3").arg(directory, names.join(u','), select)))
        return false;
    return trans.Commit();
}

namespace {

// The adapter other modules use for ledger work. Its methods mostly convert arguments and results:
// an int result becomes a bool by comparison with 0, and reference outputs are passed on as
// pointers.
class CLedgerServices : public CQoLedgerServices {
public:
    // Appends to out without clearing it, so a caller can collect the tables of several modules in
    // one list. A module other than accounting or cashier adds nothing here.
    void GetLedgerTables(int moduleId, QList<CQoTable>& out) override
    {
        if (moduleId == QoModuleAccounting) {
            for (int kind : {QoLedgerBook1, QoLedgerDir1, QoLedgerCashFlow, QoLedgerDifference})
                out << CQoTable{kind, CCwBill()};
            // The indicator control book and its directory come with the accounting books until
            // the budget module keeps them itself; the indicator book (kind 4) is the budget
            // subsystem's, which adds it to the accounting books' tables.
            for (int kind : {QoLedgerBook5, QoLedgerDir5})
                out << CQoTable{kind, CCwBill()};
            out << CQoTable{0, CCwPzFj()};
        } else if (moduleId == QoModuleCashier) {
            out << CQoTable{QoLedgerBook2, CCwBill()};
        }
    }
    // The leading :: is essential: without it the name would resolve to this method, which would
    // call itself without end. The other forwarding methods with same-named functions need it too.
    bool RebuildVoucherDirectory(CQodbs* db, int unitFlag) override { return ::RebuildVoucherDirectory(db, unitFlag); }
    bool SaveOpeningBalance(CQodbs* db, int book, const QString& unit, const QString& account, int direction,
                            double amount, double quantity, double foreign) override
    {
        CCwBill row;
        row.GetStr(CCwBill::ColAccount) = account;
        row.GetLong(CCwBill::ColDirection) = direction;
        row.GetDouble(CCwBill::ColAmount) = amount;
        row.GetDouble(CCwBill::ColQuantity) = quantity;
        row.GetDouble(CCwBill::ColForeign) = foreign;
        return row.SaveOpeningBalances(db, book, unit, 1, CQoBookFilter()) != 0;
    }
    // The row goes in with just the account set and comes back holding the balance. The three
    // outputs are written only on success; on false the caller's values stay as they were.
    bool GetOpeningBalance(CQodbs* db, int book, const QString& unit, const QString& account, double& amount,
                           double& quantity, double& foreign) override
    {
        CCwBill row;
        row.GetStr(CCwBill::ColAccount) = account;
        if (!row.GetOpeningBalance(db, book, unit))
            return false;
        amount = row.GetDouble(CCwBill::ColAmount);
        quantity = row.GetDouble(CCwBill::ColQuantity);
        foreign = row.GetDouble(CCwBill::ColForeign);
        return true;
    }
    bool CheckOpeningBalanceAccounts(CQodbs* db, int book, const QString& unit, const QString& account) override
    {
        CCwBill row;
        row.GetStr(CCwBill::ColAccount) = account;
        return ::CheckOpeningBalanceAccounts(row, db, book, unit) != 0;
    }
    // Adds the start year to the caller's arguments, so the change is reported for that year.
    int NotifyOpeningBalanceChange(int type, int direction, const QString& unit, const QString& code,
                                   const QString& oldCode, double amount) override
    {
        return ::NotifyOpeningBalanceChange(type, direction, unit, code, oldCode, GetStartYear(), amount);
    }
    int QueryAccountBalances(CQodbs* db, int type, const QString& unit, const QString& prefix,
                             QList<CQords>& accounts) override
    {
        return CCwBill().QueryBalances(db, type, unit, prefix, accounts);
    }
    // The counterpart counts only when internal is nonzero; with 0 the filter gets an empty
    // related unit, whatever the caller passed.
    int DeleteOpeningBalances(CQodbs* db, int book, const QString& unit, const QString& account, int internal,
                              const QString& counterpart, CQoQuestion* question) override
    {
        CQoBookFilter filter;
        filter.dataType = 0;
        filter.relatedSelection = internal ? 1 : 0;
        filter.relatedUnit = internal ? counterpart : QString();
        return ::DeleteOpeningBalances(db, book, unit, account, &filter, question);
    }

    // The period-end checks and the carry forward that the accounting modules ask of their
    // books at month end, in the unit status overview and at the year carry forward.
    int CheckVoucherContinuity(CQodbs* db, int book, const QString& unit, const QString& period, QString& status,
                               QString& message) override
    {
        return ::CheckVoucherContinuity(db, book, unit, period, &status, &message);
    }
    int ReportUnauditedVouchers(CQodbs* db, int book, const QString& unit, const QString& lastPeriod,
                                const QString& label, QString& status, QString& message) override
    {
        return ::ReportUnauditedVouchers(db, book, unit, lastPeriod, label, &status, &message);
    }
    int CheckBookBalance(CQodbs* db, const QString& unit, const QString& period, const QString& label, bool opening,
                         QString& status, QString& message) override
    {
        return ::CheckBookBalance(db, unit, period, label, opening, &status, &message);
    }
    int CompareLinkedBalances(CQodbs* db, const QString& unit, const QString& period, bool periodStart,
                              QString& status, QString& message) override
    {
        return ::CompareLinkedBalances(db, unit, period, periodStart, &status, &message);
    }
    int CountAccountRows(CQodbs* db, int nTab, const QString& unit, const QString& code) override
    {
        // The unit exactly, with the rows without one where the account table's units are
        // not strict; the account as the table's codes nest.
        const CQoPrj account;
        LedgerSelection rows;
        rows.book = nTab;
        // An empty unit asks for the rows without a unit, not for the rows of every unit.
        if (unit.isEmpty()) {
            rows.keysEmpty << LedgerSelection::KeyUnit;
        } else {
            rows.unit = unit;
            rows.unitExact = true;
            rows.rowsWithoutUnit = !account.IsUnitStrict(nTab);
        }
        rows.include[LedgerSelection::KeyAccount] = code;
        rows.accountExact = !account.IsHierarchical();
        // The Where can be written unconditionally because one of the two branches above has set a
        // unit condition.
        return db->CountRecords(CCwBill::GetBookTableName(false, nTab, 0), QString(),
                                QStringLiteral("Where ") + BuildLedgerWhere(rows).Inline());
    }
    // Turns the ask into one Select. The columns, groupBy and tail texts enter the statement
    // unchanged, so they must be valid SQL for the chosen table. Directory kinds count up from
    // QoLedgerDir1: book 1 gives QoLedgerDir1 itself, book 2 the next kind.
    int QueryLedgerRows(CQodbs* db, const QoLedgerRowsAsk& ask, const QString& columns, const QString& tail,
                        QStringList* out, int count) override
    {
        LedgerSelection rows;
        rows.book = ask.book;
        rows.unit = ask.unit;
        rows.from = ask.from;
        rows.to = ask.to;
        rows.broughtForward = ask.broughtForward;
        if (ask.movementsOnly)
            rows.rows = LedgerSelection::Movements;
        // Tested second, so it wins when both movement flags are set.
        if (ask.enteredMovementsOnly)
            rows.rows = LedgerSelection::EnteredMovements;
        rows.voucherClass = ask.voucherClass;
        rows.otherFlag = ask.otherFlag;
        rows.flagInEveryBook = ask.flag;
        if (ask.notOtherSideOnly)
            rows.reconcile = LedgerSelection::NotOtherSideOnly;
        rows.unreviewedOnly = ask.unreviewedOnly;
        // The linked accounts' test names the row by the alias of its table.
        QString table = ask.directory ? CCwBill::GetBookTableName(false, QoLedgerDir1 - 1 + ask.book, 0)
                                      : CCwBill::GetBookTableName(false, ask.book, 0);
        // The alias in the selection and the one added to the table must stay the same word, or
        // the condition would name an unknown table.
        if (ask.linkedAccountsOnly) {
            rows.linkedAccounts = true;
            rows.alias = QStringLiteral("bk");
            table += QStringLiteral(" As bk");
        }
        const QString where = BuildLedgerWhere(rows).Inline();
        QString grouped;
        // The group conditions take effect only with a groupBy; without one, unbalancedGroupsOnly
        // and moreVouchersThan are ignored.
        if (!ask.groupBy.isEmpty()) {
            grouped = QStringLiteral(" Group By ") + ask.groupBy;
            LedgerGroupSelection groups;
            groups.unbalanced = ask.unbalancedGroupsOnly;
            groups.moreVouchersThan = ask.moreVouchersThan;
            const QString having = BuildLedgerHaving(groups).Inline();
            if (!having.isEmpty())
                grouped += QStringLiteral(" Having ") + having;
        }
        // One arg call with all five texts fills the places in a single pass. Chained calls could
        // take a "%1" inside a condition for a place to fill. Optional parts bring their own
        // leading space, so an absent one leaves nothing behind.
        return db->QueryColumns(QStringLiteral("Select %1 From %2%3%4%5")
                                    .arg(columns, table,
                                         where.isEmpty() ? QString() : QStringLiteral(" Where ") + where, grouped,
                                         tail.isEmpty() ? QString() : u' ' + tail),
                                out, count);
    }
    bool CheckUnusedModeAmounts(CQodbs* db, int book, CQoQuestion* question) override
    {
        return ::CheckUnusedModeAmounts(db, book, question) != 0;
    }
    bool CarryForwardToNewYear(CQodbs* source, CQodbs* target, int mode, int book, int newYear) override
    {
        // A second, different database means a carry forward into that file; a null target, or the
        // source again, means one within the source.
        if (target && target != source)
            return CCwBill().CarryForwardIntoNewFile(source, target, book, newYear);
        return CCwBill().CarryForwardToNewYear(source, book, newYear);
    }
};

// The chart's tables as formulas ask for them, and the ledger columns that hold their codes
// as the ledger rows declare them.
class CLedgerAccountTables : public CQoAccountTables {
public:
    QString GetChartTable(bool cashier) override
    {
        return CQoPrj().GetTableName(cashier ? QoAccountCashier : QoAccountLedger);
    }
    QString GetGroupTable() override { return CQoPrj().GetTableName(QoAccountGroups); }
    // Subject tables are numbered on from QoAccountSubjects, so group 0 is that kind itself.
    QString GetSubjectTable(int group) override { return CQoPrj().GetTableName(QoAccountSubjects + group); }
    // Finds the ledger column that refers to the given table. The books are searched in the listed
    // order and the first match wins; an empty string means no listed book has one.
    QString GetLedgerCodeColumn(const QString& table) override
    {
        const QStringList codeColumns = ListAccountColumns(false, QStringLiteral("K")).split(u',');
        const CCwBill row;
        // The books of accounts and the cash-flow records; the difference records' items
        // are no secondary host.
        for (const int kind : {QoLedgerBook1, QoLedgerBook2, QoLedgerBook4, QoLedgerBook5, QoLedgerCashFlow}) {
            // Declared inside the loop, so each book starts with an empty list and no relation of
            // an earlier book is examined again.
            QList<CFieldRalate> relations;
            row.GetFieldRelations(nullptr, kind, relations);
            for (const CFieldRalate& relation : std::as_const(relations)) {
                // The table alone is not enough: the field must also be one of the account
                // columns, so a relation through some other column is passed over.
                if (relation.table.compare(table, Qt::CaseInsensitive) == 0
                    && codeColumns.contains(relation.field, Qt::CaseInsensitive))
                    return relation.field;
            }
        }
        return QString();
    }
};

} // namespace

// Gives the latest TT in the first book's directory between January of the year and upTo: "2024"
// and "202405" search from 202401 to 202405. A closed database, a year not of 4 characters, an
// upTo not of 6 or a failed query all give an empty string.
QString LastVoucherMonth(CQodbs* db, const QString& year, const QString& upTo)
{
    if (!db || !db->IsOpen() || year.size() != 4 || upTo.size() != 6)
        return QString();
    QString latest;
    LedgerSelection vouchers;
    vouchers.from = year + QStringLiteral("01");
    vouchers.to = upTo;
    const QString sql = QStringLiteral("Max(TT) From %1 Where %2")
                            .arg(CCwBill::GetBookTableName(true, QoLedgerBook1, 0), BuildLedgerWhere(vouchers).Inline());
    // Must be a named object: an unnamed temporary would be destroyed before the query runs, and
    // the setting should cover it.
    CQoShowErrors quiet(db, false);
    if (db->QueryText(sql, latest) < 0)
        return QString();
    return latest.trimmed();
}

void InstallLedgerServices()
{
    // Condition dialogs open on the last month with vouchers.
    SetLastVoucherMonthFinder([](const QString& year, const QString& upTo) {
        // The current database is looked up at each call, not at installation, so the finder
        // follows a later change of database.
        return LastVoucherMonth(GetQoDb(), year, upTo);
    });
    // The hooks receive a bare pointer, so the object has to outlive this function. Being static,
    // it is created once, and a repeated call registers the same object again.
    static CLedgerServices services;
    SetLedgerServices(&services);
    static CLedgerAccountTables accountTables;
    InstallAccountTables(&accountTables);
    InstallFormulaLedger();
}
