/*
 * Describes the columns of the exclusive operations table and ties the record class to that
 * description.
 */
#include "sysadmin/QoExcusive.h"

int CQoExcusiveTable::GetColumns(CQoDbColArray& columns) const
{
    // The base class's columns go in first, so the returned count is that of the whole list passed
    // in.
    CQoList::GetColumns(columns);
    columns << Col::Int(QStringLiteral("ThreadID"), QStringLiteral("线程号"))
            << Col::Text(QStringLiteral("CPT"), QStringLiteral("用户机器名"), 255)
            << Col::Text(QStringLiteral("NT"), QStringLiteral("操作说明"), 255)
            << Col::Text(QStringLiteral("TNA"), QStringLiteral("操作表"), 20)
            << Col::Text(QStringLiteral("OP"), QStringLiteral("操作状态"), 1);
    return int(columns.size());
}

QString CQoExcusiveTable::GetCaption(int) const
{
    return QStringLiteral("数据独占操作注册");
}

CQoExcusive::CQoExcusive() : CQords(QoTableClassOf<CQoExcusiveTable>()) { }
