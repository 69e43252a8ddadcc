/*
 * Keeps the rows that switch single menu items off for single operators: a row that exists
 * disables its item, and enabling an item means deleting its row. Reading and deleting share one
 * filter built by NoMenuWhere, while writing deletes first and inserts only when disabling.
 */
#include "shell/NoMenu.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"

int CNoMenuTable::GetColumns(CQoDbColArray& columns) const
{
    CQoTableClass::GetColumns(columns);
    columns << Col::Text(QStringLiteral("OPNO"), QStringLiteral("操作员"), 3)
                   .Key()
                   .Kind(QoKindOperator)
                   .ListWidth(60)
                   .Pos(CNoMenu::ColOperator)
            << Col::Int(QStringLiteral("nTyp"), QStringLiteral("模块")).Pos(CNoMenu::ColModule)
            << Col::Int(QStringLiteral("nFlag"), QStringLiteral("菜单标识值")).Pos(CNoMenu::ColFlag)
            << Col::Int(QStringLiteral("nForm"), QStringLiteral("菜单次标识值")).Pos(CNoMenu::ColForm);
    return int(columns.size());
}

QString CNoMenuTable::GetCaption(int) const
{
    return QStringLiteral("禁用菜单");
}

QString CNoMenuTable::GetOrderBy(int) const
{
    return QStringLiteral(" Order By Opno,nTyp,nFlag,nForm");
}

CNoMenu::CNoMenu() : CQords(QoTableClassOf<CNoMenuTable>()) { }

CNoMenu::CNoMenu(const QString& oprCode, int moduleNo, int flag, int form) : CNoMenu()
{
    GetStr(ColOperator) = oprCode;
    GetValue(ColModule).SetFromText(QString::number(moduleNo));
    GetValue(ColFlag).SetFromText(QString::number(flag));
    GetValue(ColForm).SetFromText(QString::number(form));
}

// Leaves module, flag and form free with -1, so the operator code is the sole condition.
int CNoMenu::LoadRows(CQodbs* db, const QString& oprCode, QList<CQords>& out)
{
    return CQordsSql::Select(*this, db, 0, NoMenuWhere(-1, oprCode, -1, -1), &out);
}

// COpr::IsMenuAllowed builds its search text from the same pattern, so the two must change
// together. Module 3, flag 12, form 0 gives "3/12/0".
QString CNoMenu::EntryText() const
{
    return QStringLiteral("%1/%2/%3").arg(GetInt(ColModule)).arg(GetInt(ColFlag)).arg(GetInt(ColForm));
}

// Zero is a real value and makes a condition; only negative numbers are free. ("102", module 3,
// flag 0, form -1) filters on opno, nTyp and nFlag.
QString NoMenuWhere(int moduleNo, const QString& oprCode, int flag, int form)
{
    QString where;
    const auto add = [&where](const QString& c) { where = CombineConditions(1, where, c, 2); };
    if (!oprCode.isEmpty())
        add(QStringLiteral("opno=") + QuoteText(oprCode));
    if (moduleNo >= 0)
        add(QStringLiteral("nTyp=%1").arg(moduleNo));
    if (flag >= 0)
        add(QStringLiteral("nFlag=%1").arg(flag));
    if (form >= 0)
        add(QStringLiteral("nForm=%1").arg(form));
    return where;
}

int DeleteNoMenuRows(CQodbs* db, int moduleNo, const QString& oprCode, int flag, int form)
{
    CNoMenu record;
    return CQordsSql::Delete(record, db, 0, NoMenuWhere(moduleNo, oprCode, flag, form));
}

int WriteNoMenuRow(CQodbs* db, bool enable, const QString& oprCode, int moduleNo, int flag, int form)
{
    // The row is addressed by all four values, so none of them may be left free.
    if (oprCode.isEmpty() || moduleNo < 0 || flag < 0 || form < 0)
        return 0;
    // Deleting first keeps a second disabling from adding a duplicate row. Only a negative result
    // is a failure, since there may be no row to delete.
    if (DeleteNoMenuRows(db, moduleNo, oprCode, flag, form) < 0)
        return 0;
    if (enable)
        return 1;
    CNoMenu row(oprCode, moduleNo, flag, form);
    return CQordsSql::Insert(row, db, 0);
}

int SetOperatorMenuEnabled(CQodbs* db, bool enable, const QString& oprCode, int moduleNo, int flag, int form)
{
    // The delete and the insert belong together: a failure in either returns before Commit.
    CQoTransaction trans(db);
    if (!trans || !WriteNoMenuRow(db, enable, oprCode, moduleNo, flag, form))
        return 0;
    return trans.Commit() ? 1 : 0;
}
