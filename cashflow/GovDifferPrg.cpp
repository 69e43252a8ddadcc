/*
 * Describes the table of entry accounts to the record layer, and reads, builds and stores its
 * rows. BuildDifferenceEntryRows turns an account text into rows, SaveDifferenceEntryRows puts
 * such rows in place of the stored ones, and SaveCashFlowItem runs that replacement within the
 * item's own save, so that item and accounts are stored together or not at all. Reading and
 * replacing both select by a like condition on the item code, which takes in the sub-items.
 */
#include "cashflow/GovDifferPrg.h"

#include "accounts/CQoPrj.h"
#include "cashflow/CashFlowItems.h"
#include "codetables/CQoset.h"
#include "codetables/CodeItemSave.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/TextPieces.h"

int CGovDifferPrgTable::GetColumns(CQoDbColArray& columns) const
{
    CQoList::GetColumns(columns);
    columns << Col::Text(QStringLiteral("KNO"), QStringLiteral("差异项目序号"), 20)
                   .Key()
                   .Kind(QoKindCode)
                   .NotEmpty()
                   .Pos(CGovDifferPrg::ColItem)
            << Col::Text(QStringLiteral("PNO"), QStringLiteral("差异分录借方科目"), 30).Pos(CGovDifferPrg::ColDebit)
            << Col::Text(QStringLiteral("QNO"), QStringLiteral("差异分录贷方科目"), 30).Pos(CGovDifferPrg::ColCredit);
    return int(columns.size());
}

QString CGovDifferPrgTable::GetCaption(int) const
{
    return QStringLiteral("预算结余到当期盈余差异项目分录科目");
}

QString CGovDifferPrgTable::GetOrderBy(int) const
{
    return QStringLiteral(" Order By KNO,PNO,QNO");
}

int CGovDifferPrgTable::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    const QString accounts = CQoPrj().GetTableName(QoAccountLedger);
    // The entry accounts go with their item.
    relations << CFieldRalate(CCashFlow::GetTableName(QoDifferenceItems), QStringLiteral("KNO"), QString(), true)
              << CFieldRalate(accounts, QStringLiteral("PNO"), QString(), false, QStringLiteral("HDO"), 1)
              << CFieldRalate(accounts, QStringLiteral("QNO"), QString(), false, QStringLiteral("HDO"), 1);
    return CQoList::GetFieldRelations(db, nTab, relations);
}

CGovDifferPrg::CGovDifferPrg()
    : CQords(QoTableClassOf<CGovDifferPrgTable>())
{
    InitSchema();
}

CGovDifferPrg::CGovDifferPrg(const CQords& record)
    : CGovDifferPrg()
{
    Copy(record);
}

int CGovDifferPrg::SelectByItem(CQodbs* db, const QString& itemCode, QList<CQords>& out)
{
    // An empty condition drops the Where as well, and the select then returns every row.
    const QString condition = MakeLikeCondition(QStringLiteral("KNO"), itemCode);
    return CQordsSql::Select(*this, db, 0, condition.isEmpty() ? QString() : QStringLiteral("Where ") + condition, &out);
}

int CGovDifferPrg::SelectAll(CQodbs* db, QList<CQords>& out)
{
    return CQordsSql::Select(*this, db, 0, QString(), &out);
}

int BuildDifferenceEntryRows(const QString& itemCode, const QString& accounts, QList<CQords>& out)
{
    out.clear();
    // Without this return an empty text would yield one row with both accounts empty, which stands
    // for any account on either side.
    if (accounts.isEmpty())
        return 0;
    // The first dash divides the sides: "1001;1002-4001" gives the pairs 1001/4001 and 1002/4001.
    // Without a dash the whole text is debit accounts and the credit side is empty.
    const int dash = accounts.indexOf(u'-');
    const QString sides[2] = {dash < 0 ? accounts : accounts.left(dash), dash < 0 ? QString() : accounts.mid(dash + 1)};
    QStringList codes[2];
    for (int side = 0; side < 2; ++side) {
        SplitString(sides[side], u';', codes[side], true, true, true);
        // One empty code keeps the pairing loops running; an empty list here would lose the other
        // side's accounts too.
        if (codes[side].isEmpty())
            codes[side] << QString();
    }
    for (const QString& debit : std::as_const(codes[0])) {
        for (const QString& credit : std::as_const(codes[1])) {
            CGovDifferPrg row;
            row.GetStr(CGovDifferPrg::ColItem) = itemCode;
            row.GetStr(CGovDifferPrg::ColDebit) = debit;
            row.GetStr(CGovDifferPrg::ColCredit) = credit;
            out << row;
        }
    }
    return int(out.size());
}

bool SaveDifferenceEntryRows(CQodbs* db, const QString& itemCode, QList<CQords> rows)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    for (CQords& row : rows)
        row.GetStr(CGovDifferPrg::ColItem) = itemCode;
    // Deletion must come before insertion, as the condition also matches the new rows. Deleting
    // nothing is no failure. Rows of sub-items are removed too, and only the given rows come back,
    // all under itemCode.
    const CGovDifferPrg table;
    const QString condition = CombineConditions(1, QString(), MakeLikeCondition(QStringLiteral("KNO"), itemCode), 0);
    return CQordsSql::Delete(table, db, 0, condition) >= 0 && CQordsSql::InsertRecords(table, db, 0, rows) == 1
           && trans.Commit();
}

int SaveCashFlowItem(CQodbs* db, int tab, CQoset& item, const CQoset* unchanged, const QList<CQords>* entryRows,
                     CQoQuestion& question)
{
    return SaveCodeItemWith(db, tab, item, unchanged, question, [&] {
        // A null entryRows counts as success and leaves the stored accounts alone. The code is
        // read from item when the callback runs, not beforehand.
        return !entryRows || SaveDifferenceEntryRows(db, item.GetCode(), *entryRows);
    });
}
