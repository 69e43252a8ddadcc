/*
 * Builds, loads and saves the list of formula variables of a module or report. The defaults are
 * the system variables followed by the module's own; loading lays the stored rows over them by
 * name, and saving rebuilds the same defaults to decide which rows need storing. Both directions
 * therefore depend on BuildVars giving the same list, and a changed default shows up for users who
 * have no stored row of that name.
 */
#include "calculator/QoVar.h"

#include "calculator/Caculate.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "shell/AppAccessors.h"
#include "shell/ModuleDataTypes.h"
#include "shell/AppSession.h"
#include "shell/QoDataType.h"

namespace {

// Only numbers and texts are types of their own; anything else stored reads as "either".
int normalType(int type)
{
    // An unknown stored type is mapped rather than refused, so the variable still loads.
    return type == QoFormulaNumber || type == QoFormulaText ? type : QoFormulaEmpty;
}

} // namespace

int CQoVarTable::GetColumns(CQoDbColArray& columns) const
{
    CQoTableClass::GetColumns(columns);
    // The key columns are module and table without the name: one key value covers a whole set of
    // variables, which is read and deleted together. Pos ties each column to the enum position the
    // accessors use.
    columns << Col::Int(QStringLiteral("nSoft"), QStringLiteral("模块")).Key().Pos(CQoVar::ColModule)
            << Col::Int(QStringLiteral("nNo"), QStringLiteral("表号")).Key().Pos(CQoVar::ColTable)
            << Col::Text(QStringLiteral("SVAR"), QStringLiteral("变量名"), 10).ListWidth(65).Pos(CQoVar::ColName)
            << Col::Text(QStringLiteral("SEXP"), QStringLiteral("公式"), 200).ListWidth(400).Pos(CQoVar::ColFormula)
            << Col::Int(QStringLiteral("NTYPE"), QStringLiteral("值别"))
                   .Default(QoFormulaEmpty)
                   .ListWidth(50)
                   .Pos(CQoVar::ColType)
            << Col::Text(QStringLiteral("SNOTE"), QStringLiteral("说明"), 60).ListWidth(160).Pos(CQoVar::ColNote);
    return int(columns.size());
}

QString CQoVarTable::GetCaption(int) const
{
    return QStringLiteral("变量");
}

QString CQoVarTable::GetOrderBy(int) const
{
    return QStringLiteral(" Order By nSoft,nNo,SVAR");
}

CQoVar::CQoVar() : CQords(QoTableClassOf<CQoVarTable>()) { }

bool CQoVar::SameVariable(const CQords& a, const CQords& b)
{
    for (int column : {ColName, ColFormula, ColType, ColNote})
        if (!a.IsValueEqual(b, column))
            return false;
    return true;
}

void CQoVar::SetFields(const QString& name, const QString& formula, int type, const QString& note)
{
    // Module and table are left alone; SaveVars fills them when it writes the row.
    GetStr(ColName) = name;
    GetStr(ColFormula) = formula;
    GetLong(ColType) = type;
    GetStr(ColNote) = note;
}

bool CQoVar::FindVar(const QString& name, const QList<CQords>& vars, int* index)
{
    for (qsizetype i = 0; i < vars.size(); ++i) {
        if (NameOf(vars[i]) == name) {
            // Copied only on a match, so after a miss this record still holds its earlier values.
            Copy(vars[i]);
            if (index)
                *index = int(i);
            return true;
        }
    }
    if (index)
        *index = -1;
    return false;
}

void CQoVar::AddOrReplace(QList<CQords>& vars) const
{
    for (CQords& var : vars) {
        if (NameOf(var) == NameOf(*this)) {
            // Replacing in place keeps the variable's position, so an overridden default stays
            // where the defaults put it.
            var = *this;
            return;
        }
    }
    vars << *this;
}

void CQoVar::AddVar(QList<CQords>& vars, const QString& name, const QString& formula, int type, const QString& note)
{
    CQoVar var;
    var.SetFields(name, formula, type, note);
    var.AddOrReplace(vars);
}

void CQoVar::AddSystemVars(QList<CQords>& vars)
{
    AddVar(vars, QStringLiteral("#z"), QStringLiteral("zw()"), QoFormulaText, QStringLiteral("当前账套数据文件名"));
    AddVar(vars, QStringLiteral("#q"), QStringLiteral("hdw()"), QoFormulaText, QStringLiteral("当前账套内部核算单位"));
    // The previous-year and other-set file names are offered only when data files are kept per
    // year.
    if (AreDataFilesYearly()) {
        AddVar(vars, QStringLiteral("#z1"), QStringLiteral("prevzw(zw(),1)"), QoFormulaText,
               QStringLiteral("上年年度文件名"));
        CQoSession* app = GetQoSession();
        // Without a session the local file form is used.
        const bool localFile = !app || app->GetDbKind() == 0;
        // The second form swaps the four characters before the last four for a placeholder text:
        // of a 12-character name, the first 4 and last 4 remain.
        AddVar(vars, QStringLiteral("#z2"),
               localFile ? QStringLiteral("\"账套路径\\\"+dirt(zw())")
                         : QStringLiteral("left(zw(),len(zw())-8)+\"账套号\"+right(zw(),4)"),
               QoFormulaText, QStringLiteral("某一账套的当前年度文件名"));
    }
    // These variables are added when either the accounting or the cashier module is present,
    // whichever module the list is for.
    if (FindDataType(QoModuleAccounting) || FindDataType(QoModuleCashier)) {
        AddVar(vars, QStringLiteral("#fw"), QStringLiteral("0"), QoFormulaEmpty,
               QStringLiteral("数据范围(0 本账、1 外账报入)"));
        AddVar(vars, QStringLiteral("#bz"), QStringLiteral("\"\""), QoFormulaEmpty,
               QStringLiteral("结转标志(0～9,一般0为普通凭证和年初余额，1为转账凭证)"));
        AddVar(vars, QStringLiteral("#bz1"), QStringLiteral("iif(left(dirt(),1)=\"N\",\"0\",\"\")"), QoFormulaEmpty,
               QStringLiteral("结转标志(年表为结转前,月表为结转后)"));
    }
    AddVar(vars, QStringLiteral("#q2"), QStringLiteral("dep()"), QoFormulaText, QStringLiteral("当前报表次宿主代码"));
}

void CQoVar::BuildVars(int module, QList<CQords>& vars)
{
    vars.clear();
    AddSystemVars(vars);
    // The management module has the system variables alone. For the others, the module's own come
    // after them so that they can replace one of the same name.
    if (module == QoModuleManagement)
        return;
    if (CQoDataType* type = FindDataType(module))
        type->AddFormulaVariables(vars);
}

QString CQoVar::GetKeyWhere(int module, int table)
{
    // Outside the report module the table number becomes 0, so table 7 there reads and deletes the
    // same rows as table 0.
    return QStringLiteral("Where nSoft=%1 And nNo=%2").arg(module).arg(module == QoModuleReports ? table : 0);
}

int CQoVar::LoadVars(CQodbs* db, int module, int table, QList<CQords>& vars)
{
    BuildVars(module, vars);
    CQoVar prototype;
    QList<CQords> rows;
    if (CQordsSql::Select(prototype, db, 0, GetKeyWhere(module, table), &rows) < 0)
        return -1;
    for (const CQords& row : std::as_const(rows)) {
        CQoVar var;
        var.Copy(row);
        // Normalised before merging, so that SaveVars later compares types in the same form as the
        // defaults.
        var.GetLong(ColType) = normalType(var.GetLong(ColType));
        // Should two stored rows share a name, the later one read wins.
        var.AddOrReplace(vars);
    }
    return int(vars.size());
}

bool CQoVar::SaveVars(CQodbs* db, int module, int table, const QList<CQords>& vars)
{
    QList<CQords> defaults;
    BuildVars(module, defaults);
    // Rows are stored under the key they are read by, so that outside the report module a table
    // number cannot leave rows that no load finds and no save deletes.
    const int storedTable = module == QoModuleReports ? table : 0;

    // The old rows go only together with the new ones: a failed insert must not leave the
    // module without the variables it had.
    CQoTransaction trans(db);
    // Nothing is deleted unless the transaction has started.
    if (!trans)
        return false;
    CQoVar prototype;
    // Only a negative result is a failure; deleting no rows is normal on a first save.
    if (CQordsSql::Delete(prototype, db, 0, GetKeyWhere(module, table)) < 0)
        return false;
    for (const CQords& var : vars) {
        CQoVar found;
        // A variable equal to its default gets no row. A default missing from the list leaves no
        // row either, so the next load brings it back.
        if (found.FindVar(NameOf(var), defaults) && SameVariable(found, var))
            continue;
        CQoVar row;
        // The key is set on a copy: the caller's list stays unchanged, and whatever module or
        // table its records carry is overwritten.
        row.Copy(var);
        row.GetLong(ColModule) = module;
        row.GetLong(ColTable) = storedTable;
        if (CQordsSql::Insert(row, db, 0) != 1)
            return false;
    }
    return trans.Commit();
}
