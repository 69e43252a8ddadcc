/*
 * Describes the operator grant table: its columns, order and caption, and the relation that ties
 * grants to a code table's records. Grants for different code tables share this table, so
 * GetGrantRelation narrows it with TabOprTableCondition.
 */
#include "codetables/CTabOpr.h"

#include "foundation/database/SqlConditions.h"

int CTabOprTable::GetColumns(CQoDbColArray& columns) const
{
    // The base columns must come first: the unit column holds position 0 and the Pos values
    // continue from 1.
    CQoList::GetColumns(columns);
    columns << Col::Text(QStringLiteral("TNA"), QStringLiteral("表名"), 20).Key().Pos(CTabOpr::ColTable)
            << Col::Text(QStringLiteral("KNO"), QStringLiteral("对象键值"), 30)
                   .Kind(QoKindCode)
                   .ListWidth(80)
                   .Pos(CTabOpr::ColCode)
            << Col::Text(QStringLiteral("OPR"), QStringLiteral("操作员"), 3)
                   .Key()
                   .ListWidth(60)
                   .Pos(CTabOpr::ColOperator);
    return int(columns.size());
}

QString CTabOprTable::GetCaption(int) const
{
    return QStringLiteral("操作员授权");
}

QString CTabOprTable::GetOrderBy(int) const
{
    return QStringLiteral(" Order By HDO,KNO,OPR");
}

CFieldRalate CTabOprTable::GetGrantRelation(const QString& codeTable) const
{
    return CFieldRalate(GetTableName(0), QStringLiteral("KNO"), TabOprTableCondition(codeTable), false,
                        QStringLiteral("HDO"));
}

CTabOpr::CTabOpr()
    : CQords(QoTableClassOf<CTabOprTable>())
{
    InitSchema();
}

QString TabOprTableCondition(const QString& tableName)
{
    // Both sides are in capitals, so "Dept" and "DEPT" name the same table.
    return QStringLiteral("\aUpper\b(TNA)=") + QuoteText(tableName.toUpper());
}
