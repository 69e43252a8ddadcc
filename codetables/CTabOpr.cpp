#include "codetables/CTabOpr.h"

#include "foundation/database/SqlConditions.h"

QO_REGISTER_TABLE_CLASS(CTabOprTable)

int CTabOprTable::GetColumns(CQoDbColArray& columns) const
{
    CQoList::GetColumns(columns);
    columns << CQoDbCol(QStringLiteral("TNA"), QStringLiteral("表名"), QoTypeWChar, 20, 0, 0, CQov(QString()), true)
            << CQoDbCol(QStringLiteral("KNO"), QStringLiteral("对象键值"), QoTypeWChar, 30, 0, 0, CQov(QString()), true,
                        false, QoKindCode, 80)
            << CQoDbCol(QStringLiteral("OPR"), QStringLiteral("操作员"), QoTypeWChar, 3, 0, 0, CQov(QString()), true,
                        false, QoKindNormal, 60);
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

CTabOpr::CTabOpr()
    : CQords(QoTableClassOf<CTabOprTable>())
{
    InitSchema();
}

QString TabOprTableCondition(const QString& tableName)
{
    return QStringLiteral("\aUpper\b(TNA)=") + QuoteText(tableName.toUpper());
}
