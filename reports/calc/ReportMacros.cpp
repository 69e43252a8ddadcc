/*
 * Builds the report macros as a fixed table of names, formula texts, result types and notes, and
 * hands them row by row to a caller's variable list. No formula is evaluated here; each is passed
 * on as plain text.
 */
#include "reports/calc/ReportFunctions.h"

#include "calculator/Caculate.h"
#include "calculator/QoVar.h"

// Appends through CQoVar::AddVar and clears nothing in vars. Some formulas use other macros by
// name: #t reads the cell named by #u, and #k the one named by #v, so renaming #u or #v means
// changing those formulas too.
void AddReportMacros(QList<CQords>& vars)
{
    // The type goes with what the formula yields: #jc tests dir(2), dir(3) and dir(4) against zw()
    // in turn, so a first match at dir(3) gives the number 2, and no match gives 4. Formulas that
    // just get a cell carry QoFormulaEmpty.
    struct Macro {
        const char* name;
        const char* formula;
        int type;
        const char* note;
    };
    // The Chinese words inside some formulas are placeholders the operator replaces.
    static const Macro macros[] = {
        {"#d", "dir()", QoFormulaText, "当前报表名"},
        {"#d1", "prevzw()", QoFormulaText, "上年此表名"},
        {"#d11", "prevzw(,1,1)", QoFormulaText, "上年数据文件中此表名"},
        {"#d2", "left(dir(),len(dir())-len(dirt())+1)+formatcode(val(str(dirt(),1))-1,len(dirt())-1)", QoFormulaText,
         "上期（年、月、日等）表"},
        {"#c", "col()", QoFormulaNumber, "当前表栏"},
        {"#r", "row()", QoFormulaNumber, "当前表行"},
        {"#n", "fyear()", QoFormulaNumber, "账套年度"},
        {"#nn", "val(left(period(),4))", QoFormulaNumber, "报表年"},
        {"#y", "period()", QoFormulaText, "当前报表报告期"},
        {"#h", "dirn(1)", QoFormulaNumber, "当前表号(一级子表用)"},
        {"#m", "periodd2()", QoFormulaText, "当前报表报告期期末日"},
        {"#ymd", "changeday(periodd2())", QoFormulaText, "当前报表报告期期末日，常用于负债表"},
        {"#ym", "periodname()", QoFormulaText, "年、月，常用于月报表的报告期"},
        {"#y1", "periodlj()", QoFormulaText, "年初日至当前报告期期末日(取累计数时常用于作报告期)"},
        {"#y4", "period(prevzw())", QoFormulaText, "上年同期(相同报告期)"},
        {"#y5", "periodlj(prevzw())", QoFormulaText, "上年初日至上年同期期末日(取上年同期累计数时常用于作报告期)"},
        {"#ty", "iif(dirn()<10,num(dirn()),iif(dirn()=10,\"十\",\"十\"+right(num(dirn()),2)))", QoFormulaText,
         "月份转换变量"},
        {"#u", "char(col())+row()", QoFormulaText, "当前单元格坐标"},
        {"#t", "get(#u)", QoFormulaEmpty, "当前单元格内容"},
        {"#tc", "get(参照栏号+row())", QoFormulaEmpty, "取参照栏中对应单元格的内容"},
        {"#tr", "get(char(col())+参照行号)", QoFormulaEmpty, "取参照行中对应单元格的内容"},
        {"#sr", "sum(char(col())+起始行号+:+char(col())+终止行号)", QoFormulaNumber, "起止行固定纵向求和"},
        {"#sc", "sum(起始栏号+row()+:+终止栏号+row())", QoFormulaNumber, "起止栏固定横向求和"},
        {"#v", "char(horz())+vert()", QoFormulaText, "组函数当前单元格坐标"},
        {"#k", "len(trim(get(#v)))=0", QoFormulaNumber, "组函数当前单元格内容为空"},
        {"#jc", "iif(dir(2)=zw(),1,iif(dir(3)=zw(),2,iif(dir(4)=zw(),3,4)))", QoFormulaNumber, "子表级次(1、2、3、4)"},
    };
    // The loop does not look for duplicates itself, so keeping a name already in vars rests on
    // AddVar. The formulas as well as the notes contain Chinese, so both must be decoded as UTF-8.
    for (const Macro& m : macros)
        CQoVar::AddVar(vars, QString::fromUtf8(m.name), QString::fromUtf8(m.formula), m.type, QString::fromUtf8(m.note));
}
