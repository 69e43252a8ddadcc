/*
 * Builds the tree of functions a formula may use in one mode, with a description of their
 * arguments. Build fills the parameter list, then lets one method per subject add its headings and
 * functions. Functions refer to parameters by position, and tree nodes refer to functions and to
 * each other by index, so the three lists only make sense together. The mode decides which
 * subjects appear and how some help texts read; mathematical and basic functions are added in
 * every mode. The lookups read the finished lists, so Build has to run first.
 */
#include "calculator/FunctionCatalogue.h"

#include "foundation/util/NumberText.h"
#include "shell/QoDataType.h"

#include <QStringList>

#include <utility>

namespace {

// Each piece is decoded from UTF-8 on its own, so a piece must not end in the middle of a
// character.
QString joined(std::initializer_list<const char*> pieces)
{
    QString text;
    for (const char* piece : pieces)
        text += QString::fromUtf8(piece);
    return text;
}

// The places that read summary periods and take no data file, unit or secondary host.
bool periodCodeMode(int mode)
{
    return mode == 2 || mode == 3 || mode == 4;
}

} // namespace

bool CQoFunctionCatalogue::modeIn(std::initializer_list<int> modes) const
{
    for (int m : modes) {
        if (m == m_mode)
            return true;
    }
    return false;
}

void CQoFunctionCatalogue::Build(int mode)
{
    // Set before anything else, because the help texts and the choice of functions below read it.
    m_mode = mode;
    // The lists refer to each other by index, so leftovers from an earlier call would shift the
    // numbers; emptying them lets Build run again for another mode.
    m_params.clear();
    m_functions.clear();
    m_nodes.clear();
    buildParams();
    // From here on the order of the calls is the order of the roots, because Roots returns them as
    // they were created.
    addLedgerFamilies();
    addVoucherFunctions();
    addReportFunctions();
    addAssetFunctions();
    addWageFunctions();
    addInventoryFunctions();
    addAccountNameFunctions();
    addDataFileFunctions();
    addMathFunctions();
    addBasicFunctions();
}

// Nodes stay in one flat list, so the roots are picked out by their negative parent and come back
// in creation order.
QList<int> CQoFunctionCatalogue::Roots() const
{
    QList<int> roots;
    for (int i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes[i].parent < 0)
            roots << i;
    }
    return roots;
}

// Compares without regard to case and returns the first match in the order of adding, or -1. The
// result indexes m_functions and holds until the next Build.
int CQoFunctionCatalogue::FindFunction(const QString& name) const
{
    for (int i = 0; i < m_functions.size(); ++i) {
        if (m_functions[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Turns an argument row into its description: for get, row 0 holds 14 and yields the cell
// parameter. A row outside the function's arguments, or a number beyond the list, gives null. The
// pointer leads into m_params, so it must not be kept across another Build.
const QOFUNCS* CQoFunctionCatalogue::ParamOf(const QOFUN& function, int row) const
{
    if (row < 0 || row >= function.ParamCount())
        return nullptr;
    const int index = function.params[size_t(row)];
    return index < m_params.size() ? &m_params[index] : nullptr;
}

// The number of a parameter is simply its position in m_params, so the order of the calls is part
// of the data: inserting one in the middle would renumber those after it and redirect the function
// tables. New ones belong at the end, after 76. An empty help text falls back to the caption.
void CQoFunctionCatalogue::addParam(const QString& caption, const QString& help, int pickerType, int pickerKind)
{
    QOFUNCS param;
    param.caption = caption;
    param.help = help.isEmpty() ? caption : help;
    param.pickerType = pickerType;
    param.pickerKind = pickerKind;
    m_params << param;
}

// Links both ways: the child stores its parent and the parent lists the child, so siblings keep
// their creation order. The parent must already exist; a negative one makes a root. The result is
// an index, which stays valid while m_nodes grows, as a pointer or reference might not.
int CQoFunctionCatalogue::addNode(int parent, const QString& text)
{
    Node node;
    node.text = text;
    node.parent = parent;
    m_nodes << node;
    const int index = int(m_nodes.size()) - 1;
    if (parent >= 0)
        m_nodes[parent].children << index;
    return index;
}

// Stores the function and hangs a leaf for it under parent, labelled with name and description.
// The parameter text is a list of parameter numbers: 14;13;54;76 fills slots 0 to 3.
void CQoFunctionCatalogue::addFunction(int parent, const QString& description, const QString& name,
                                       const QString& params, int required)
{
    QOFUN function;
    function.name = name;
    function.required = required;
    const QStringList parts = params.split(u';', Qt::SkipEmptyParts);
    // At most seven numbers are taken. The longest lists, such as 2;3;7;8;52;76;10, have exactly
    // seven; an eighth would be dropped without notice.
    for (int i = 0; i < parts.size() && i < 7; ++i)
        function.params[size_t(i)] = StrToInt(parts[i].trimmed());
    m_functions << function;
    const int node = addNode(parent, name + u' ' + description);
    // The function was just appended, so its index is the last one; addNode leaves this link for
    // the caller to set.
    m_nodes[node].function = int(m_functions.size()) - 1;
}

// The array length is deduced, so a table can grow without a separate count. Names and parameter
// lists are read as Latin-1, descriptions as UTF-8.
template <std::size_t N>
void CQoFunctionCatalogue::addFunctions(int parent, const CQoFunctionEntry (&entries)[N])
{
    for (const CQoFunctionEntry& e : entries)
        addFunction(parent, QString::fromUtf8(e.description), QString::fromLatin1(e.name), QString::fromLatin1(e.params),
                    e.required);
}

// Adds parameters 0 to 76 in the fixed order the function tables count on. The mode never changes
// how many there are or where they stand, only the help of 7, 8, 10, 52 and 76, so a number means
// the same parameter in every mode.
void CQoFunctionCatalogue::buildParams()
{
    const bool periodCode = periodCodeMode(m_mode);
    const QString account = joined({"以科目代码表示，可以是一个表达式。\r\n",
                                    "科目带辅助核算项时，科目与辅助科目间用“\\”分隔，也可以不用。",
                                    "辅助科目应带组标枳码。如：\r\n", "504\\E201\\F301\\A01\r\n",
                                    "科目表达式中可以使用通配符。如：\r\n", "504??01\\E201\\F301\\A01\r\n",
                                    "同类科目中若有多个，可以用“;”分隔枚举。如：\r\n", "504;501\\E201;205;210\\F301\\A01"});
    // Shared by 2 to 6, each of which puts its own first sentence in front.
    const QString sideAccount = QStringLiteral("写法同“会计科目”：以科目代码表示，可带辅助科目、使用通配符，"
                                               "多个科目用“;”分隔枚举。");
    // 0 to 6: accounts.
    addParam(QStringLiteral("会计科目"), account, 1, 0);
    addParam(QStringLiteral("单式账科目"),
             QStringLiteral("以单式账科目代码表示，可以是一个表达式。科目表达式中可以使用通配符，"
                            "同类科目中若有多个，可以用“;”分隔枚举。如：\r\n1001;1002"),
             2, 0);
    addParam(QStringLiteral("借方科目"), QStringLiteral("分录借方的科目。") + sideAccount, 1, 0);
    addParam(QStringLiteral("贷方科目"), QStringLiteral("分录贷方的科目。") + sideAccount, 1, 0);
    addParam(QStringLiteral("利润科目"), QStringLiteral("结转利润的对方科目。") + sideAccount, 1, 0);
    addParam(QStringLiteral("收入科目"), QStringLiteral("结转利润的收入科目。") + sideAccount, 1, 0);
    addParam(QStringLiteral("费用科目"), QStringLiteral("结转利润的费用科目。") + sideAccount, 1, 0);
    // 7 to 20.
    addParam(QStringLiteral("时间"),
             periodCode ? joined({"值为两位：\r\n", "第一位为字母：A、B、C、...。A表示本年度、B表上年度、",
                                  "C表示前年度、余此类推。缺省值为：A\r\n",
                                  "第二位为数字：0、1、2。0表示本期、1表示本年初至本期末、2整个本年度。",
                                  "缺省值为：0\r\n", "如：\r\n", "A0：本期\r\n", "A1：本年初至本期末(本年累计)\r\n",
                                  "A2：整个本年度\r\n", "B0：上年同期\r\n", "B1：上年初至上年同期末\r\n",
                                  "B2：整个上年度\r\n", "... ... ..."})
                        : joined({"默认为变量#y，#y为当前月、#y1为当前年度1～当前月、此参数可缺省。时间",
                                  "用六位数字表示，前四位是年，后两位是月，如200801。也可以将端点月用",
                                  "“:”隔开后表示两月之间，如：200904:200806。另外时间也可以用月份数来",
                                  "表达，1～12表示账套年度1～12月，13～99也表示12月，101～112表示账套",
                                  "年度的下年度1～12月，余此类推。"}));
    addParam(QStringLiteral("数据文件"),
             periodCode ? joined({"此参数被忽略，可缺省、可为任意值。如果当前数据文件有报告期指定年度的数据，",
                                  "则优先在当前数据文件中提取，否则到指定年度数据文件中去提取。"})
                        : joined({"默认为变量#z，#z为当前数据文件，#z1为上年度数据文件。请参考变量表。",
                                  "此参数可缺省。"}));
    addParam(QStringLiteral("取数范围"),
             QStringLiteral("默认为变量#fw：0表示本账数据，1表示外账报入的数据。此参数可缺省。"));
    // Only the first sentence, the default, depends on the mode; the permitted digits are
    // described the same way in both cases.
    addParam(QStringLiteral("结转标志"),
             (periodCode ? QStringLiteral("默认值为空。") : QStringLiteral("默认为变量#bz，请参考变量表。"))
                 + joined({"此参数可缺省。本参数只能是：0、1、...、9或空，", "含多个标志数时可把标志数连写在一起。"}));
    addParam(QStringLiteral("分录行科目"),
             QStringLiteral("取当前凭证分录行科目代码的前若干位，以位数表示，可缺省，缺省时取整个科目代码。"));
    addParam(QStringLiteral("凭证时间"),
             QStringLiteral("凭证制作时间的格式：0为年月日，1为年月，可缺省，缺省值为0。"));
    addParam(QStringLiteral("报表名"),
             QStringLiteral("报表名，可以是一个字符表达式，可缺省，缺省时为当前报表或变量#d指定的默认报表。"));
    addParam(QStringLiteral("单元格"),
             QStringLiteral("单元格坐标，字母表示栏、数字表示行，如：C12。也可以写成行、栏序数。"));
    addParam(QStringLiteral("报表区域"),
             QStringLiteral("单元格区域，以左上角和右下角单元格坐标表示，中间用“:”隔开，如：C5:F20。"));
    addParam(QStringLiteral("报表求和条件"),
             QStringLiteral("逻辑表达式，只有满足条件的单元格才参加求和或计数，可缺省，缺省时全部参加。"));
    addParam(QStringLiteral("栏坐标序数"), QStringLiteral("栏的序数，1为A栏、2为B栏，余此类推。"));
    addParam(QStringLiteral("表号倒级次"),
             QStringLiteral("报表全路径名的级次，由右至左从0开始计数，可缺省，缺省值为0。"));
    // Parameter 19 counts levels from the left, starting at the top report, while 18 counts from
    // the right. bbpath and bbxh use this one; dir, dirn and dirt use 18.
    addParam(QStringLiteral("表号级次"),
             QStringLiteral("报表全路径名的级次，由母表开始从左至右从0开始计数，可缺省，缺省值为0。"));
    addParam(QStringLiteral("报表名"), QStringLiteral("报表名，可缺省，缺省时为当前报表。"));
    // 21, 22: wage objects.
    addParam(QStringLiteral("对象"), QStringLiteral("工资对象（人员）代码，可以使用通配符或用“;”分隔枚举。"), 6, 0);
    addParam(QStringLiteral("栏码"), QStringLiteral("工资项目（栏目）代码。"), 6, 1);
    // 23 to 49.
    addParam(QStringLiteral("数据标识"),
             QStringLiteral("数据文件信息的标识：单位名称、单位代码、年度、负责人等，可缺省，缺省时为单位名称。"));
    addParam(QStringLiteral("数值表达式"), QStringLiteral("可以是一个数，或数值型表达式。"));
    addParam(QStringLiteral("逻辑表达式"), QStringLiteral("条件，逻辑表达式，其值非零时为真。"));
    addParam(QStringLiteral("表达式"), QStringLiteral("条件为真（或为假）时函数取得的值，可以是数值或字符表达式。"));
    // 27 and 28 work as a pair: the first explains the whole argument list of caseif, the second
    // stands for each further bound or rate. 29 and 30 do the same for caseone.
    addParam(QStringLiteral("数值"),
             joined({"可以是一个数，或数值型表达式。函数的参数格式为：",
                     "caseif(数值表达式,数值1,数值2,…,数值n,系数1,系数2,…,系数n)。",
                     "返回数值表达式的值在区间(数值1,数值2]，(数值2,数值3]，……，",
                     "(数值n-1,数值n]，(数值n,+∞)的部份与对应系数乘积之和。",
                     "参数说明：“数值”与“系数”必须成对。该函数主要应用于计算个人",
                     "工资所得税额，在计算过程中，数值表达式的值为应税工资额，系数为相应的税率。"}));
    addParam(QStringLiteral("数值"), QStringLiteral("区间端值、或系数。若此处参数位置不够，请返回原地编辑。"));
    // The example in the help has the bounds 0, 500, 2000 and 5000, followed by the values 50,
    // 100, 150 and 200. 1500 lies in the second interval, above 500 and up to 2000, so the second
    // value, 100, is the result.
    addParam(QStringLiteral("数值"),
             joined({"可以是一个数，或数值型表达式。函数的参数格式为：",
                     "caseone(数值表达式,数值1,数值2,…,数值n,值1,值2,…,值n)。",
                     "判断数值表达式的值落在哪个区间：(数值1,数值2]，(数值2,数值3]，……，",
                     "(数值n-1,数值n]，(数值n,+∞)，然后返回这个区间对应的后面一组参数值。",
                     "caseone(1500,0,500,2000,5000,50,100,150,200) = 100"}));
    addParam(QStringLiteral("数值"), QStringLiteral("区间端值、或数值。若此处参数位置不够，请返回原地编辑。"));
    // The same text goes to 31, 32 and 33, so whichever argument is being filled in shows the full
    // example.
    const QString strrepl = QStringLiteral("字符表达式，将母串中“子串”用“目标串”替换，如：strrepl(\"汉献帝曹孟德孔明\",\"曹孟德\",\"刘备\") = \"汉献帝刘备孔明\"");
    addParam(QStringLiteral("母串"), strrepl);
    addParam(QStringLiteral("源子串"), strrepl);
    addParam(QStringLiteral("目标子串"), strrepl);
    const QString formatcode = QStringLiteral("在母串即“参数1”的左边用“参数3”填充，直至其长度为“参数2”，如：formatcode(\"2\",5,\"0\") = \"00002\"");
    addParam(QStringLiteral("母串"), formatcode);
    addParam(QStringLiteral("长度"), formatcode);
    addParam(QStringLiteral("字符"), formatcode);
    addParam(QStringLiteral("数值表达式"), QStringLiteral("需要四舍五入的数，或数值型表达式。"));
    addParam(QStringLiteral("小数位数"), QStringLiteral("保留的小数位数，可缺省，缺省值为0。"));
    addParam(QStringLiteral("字符表达式"), QStringLiteral("字符串，或字符型表达式。"));
    // str is documented in two halves: 40 shows both, 41 and 42 only the substring one. In that
    // example the first 3 characters of 123456789 are dropped and the next 2 taken, which gives
    // 45.
    const QString str1 = QStringLiteral("该函数有两个功能，一是值类型转换：数值转字符，因此“表达式”可以是数值型的，如：str(1234) = \"1234\"");
    const QString str2 = QStringLiteral("二是取子串：取“表达式”左边除去“参数2”个字符后，往后取“参数3”个字符，如：str(\"123456789\",3,2) = \"45\"");
    addParam(QStringLiteral("表达式"), str1 + QStringLiteral("\r\n") + str2);
    addParam(QStringLiteral("左边去除字符数"), str2);
    addParam(QStringLiteral("取字符数"), str2);
    addParam(QStringLiteral("表达式"), QStringLiteral("取“表达式”左边“参数2”个字符，如：left(\"123456789\",3) = \"123\""));
    addParam(QStringLiteral("表达式"), QStringLiteral("取“表达式”右边“参数2”个字符，如：right(\"123456789\",3) = \"789\""));
    addParam(QStringLiteral("取字符数"), QStringLiteral("取出的字符个数。"));
    addParam(QStringLiteral("时间标志数"),
             QStringLiteral("日期的格式：0为年月日（八位数字），1为年月，2为年，可缺省，缺省值为0。"));
    addParam(QStringLiteral("年"), QStringLiteral("年份，四位数字。"));
    addParam(QStringLiteral("月"), QStringLiteral("月份，1～12。"));
    addParam(QStringLiteral("数值"), QStringLiteral("需要转换的数，或数值型表达式。"));
    // 50 to 54.
    addParam(QStringLiteral("存货科目"), QStringLiteral("存货科目代码，可以使用通配符或用“;”分隔枚举。"), 7, 0);
    addParam(QStringLiteral("数据类别"), QStringLiteral("数据的类别。"));
    addParam(QStringLiteral("单位"),
             periodCode ? QStringLiteral("此参数在此处只能为空，表示当前子核算单位，可缺省。")
                        : joined({"同一数据文件，如果设置了多个独立核算子单位，此参数可指定一个或多个独立核算子单位。",
                                  "独立核算子单位以其代码表示，指定多个独立核算子单位时，单位代码间以西文分号“;”分隔，",
                                  "如：01;02;03等。此参数可依次从后缺省，缺省值为“#q”。#q的默认值为：hdw()，即当前独立核算子单位。",
                                  "此参数中的独立核算子单位代码可以是一个组码，即支持“Like”查询，当单位代码为空时表示所有单位。"}));
    addParam(QStringLiteral("单位"),
             QStringLiteral("报表所属的单位代码，多个单位代码间以西文分号“;”分隔，可缺省，缺省值为“#q”。"));
    // Parameter 54 documents the current accounting unit as its default, where 53 documents the
    // variable #q. get, co and the account name functions refer to it.
    addParam(QStringLiteral("单位"), QStringLiteral("单位代码，可缺省，缺省时为当前独立核算子单位。"));
    // 55 to 69.
    addParam(QStringLiteral("项目"), QStringLiteral("现金流量项目代码，可以使用通配符或用“;”分隔枚举。"), 1, 1);
    addParam(QStringLiteral("科目"), QStringLiteral("复式账会计科目代码。"), 1, 0);
    addParam(QStringLiteral("科目"), QStringLiteral("辅助科目代码，应带组标识码，如：\\A01。"), 1, 2);
    addParam(QStringLiteral("科目"), QStringLiteral("单式账会计科目代码。"), 2, 0);
    addParam(QStringLiteral("科目"), QStringLiteral("单式账会计科目代码。"), 2, 0);
    addParam(QStringLiteral("科目"), QStringLiteral("存货科目代码。"), 7, 0);
    // 61 and 63 document a missing number as 1, the year before, and serve prevzw; 68 has the same
    // caption but documents 0 and serves the reporting-period functions.
    addParam(QStringLiteral("前几年"), QStringLiteral("向前的年数，0为本年，1为上年，余此类推，可缺省，缺省值为1。"));
    addParam(QStringLiteral("年数"), QStringLiteral("需要转换的日期，八位数字表示年月日。"), 7, 0);
    addParam(QStringLiteral("前几年"), QStringLiteral("向前的年数，0为本年，1为上年，余此类推，可缺省，缺省值为1。"));
    addParam(QStringLiteral("对象(单)"), QStringLiteral("一个资产对象的代码。"), 21, 0);
    addParam(QStringLiteral("对象(多)"),
             QStringLiteral("资产对象代码，可以使用通配符或用“;”分隔枚举多个对象。"), 21, 0);
    addParam(QStringLiteral("对象(单)"), QStringLiteral("一个存货对象的代码。"), 7, 0);
    addParam(QStringLiteral("对象(多)"),
             QStringLiteral("存货对象代码，可以使用通配符或用“;”分隔枚举多个对象。"), 7, 0);
    addParam(QStringLiteral("前几年"), QStringLiteral("向前的年数，0为本年，1为上年，余此类推，可缺省，缺省值为0。"));
    // Both indicator families start with this parameter, so one picker type has to do for the two:
    // 4 when that data type is found, otherwise 5. The help text is the one written for parameter
    // 0.
    addParam(QStringLiteral("指标项目"), account, FindDataType(4) ? 4 : 5, 0);
    // 70 to 76.
    addParam(QStringLiteral("业务类型"), QStringLiteral("指标的业务类型代码，可缺省，缺省时为全部类型。"));
    addParam(QStringLiteral("至少小数位数"), QStringLiteral("至少显示的小数位数，可缺省，缺省值为2。"));
    addParam(QStringLiteral("至多小数位数"), QStringLiteral("至多显示的小数位数，可缺省，缺省值为2。"));
    addParam(QStringLiteral("零是否显示"), QStringLiteral("零是否显示，0不显示，1显示，可缺省，缺省值为0。"));
    addParam(QStringLiteral("是否加分节号"), QStringLiteral("是否加分节号，0不加，1加，可缺省，缺省值为1。"));
    addParam(QStringLiteral("差异项目"), QStringLiteral("预算结余与财务盈余的差异项目代码。"), 1, 3);
    addParam(QStringLiteral("次宿主"),
             periodCode ? QStringLiteral("此参数在此处只能为空，不用，可缺省。")
                        : joined({"当前打开报表若没有指定次宿主，此参数无效；否则为次宿主对象代码。",
                                  "指定多个次宿主对象时，代码间以西文分号“;”分隔，",
                                  "如：01;02;03等。此参数可依次从后缺省，缺省值为“#q2”。",
                                  "#q2的默认值为：dep()，即当前次宿主对象。"}));
}

// Generates the ledger functions by combining codes. A name is the family prefix, the measure, the
// quantity, then d for the second side and c for the opening balance: xm, sl, y, d and c make
// xmslydc, the opening credit balance in quantities of the single-entry books. A family whose data
// type is not found is left out whole, before its root is made.
void CQoFunctionCatalogue::addLedgerFamilies()
{
    if (m_mode == QoWizardColumnValue)
        return;
    // One family of books. The number steers the special cases below, module is the data type that
    // has to be found, and first and trailing are the parameter numbers placed around the common
    // 7;8;52.
    struct Family {
        int number;
        const char* root;
        const char* prefix;
        int module;
        const char* first;
        // Starts with a semicolon unless empty, because it is appended directly behind 52.
        const char* trailing;
    };
    static const Family kFamilies[] = {
        {1, "会计复式账簿取数函数", "", 1, "0", ";76;10"},
        {2, "会计单式账簿取数函数", "xm", 2, "1", ";76"},
        {3, "现金流量账取数函数", "xj", 1, "55", ""},
        {4, "预算指标取数函数", "zb", 4, "69", ";76;70"},
        {5, "预算指标取数函数", "yz", 5, "69", ";76"},
    };
    // A label for the tree and the piece it contributes to the function name; the empty code marks
    // amounts, which add nothing to the name.
    struct Code {
        const char* label;
        const char* code;
    };
    static const Code kMeasures[] = {{"金额", ""}, {"数量", "sl"}, {"外币", "wb"}};
    static const Code kQuantities[] = {{"余额", "y"},       {"同向余额", "t"},     {"发生额", "f"},
                                       {"发生净额", "n"},   {"积数", "z"},         {"账龄(天)", "q"},
                                       {"分录发生额", "tl"}, {"分录发生净额", "tll"}, {"利润", "k"}};
    const bool fewQuantitiesMode = periodCodeMode(m_mode);
    for (const Family& family : kFamilies) {
        if (!FindDataType(family.module))
            continue;
        // The indicator books keep amounts only, and their functions read balances,
        // turnovers and net turnovers: nothing else decodes as an indicator ledger name.
        const bool amountsOnly = family.number >= 3;
        // Summary-period modes cut the quantities to y, f and n but keep the sl and wb measures of
        // families 1 and 2; only amountsOnly removes those.
        const bool fewQuantities = fewQuantitiesMode || family.number >= 3;
        const bool flows = family.number == 3;
        const QString prefix = QString::fromLatin1(family.prefix);
        // Family 1 gets 0;7;8;52;76;10 and family 3 gets 55;7;8;52.
        const QString params = QString::fromLatin1(family.first) + QStringLiteral(";7;8;52")
            + QString::fromLatin1(family.trailing);
        const int root = addNode(-1, QString::fromUtf8(family.root));
        for (const Code& measure : kMeasures) {
            if (amountsOnly && measure.code[0])
                continue;
            const int measureNode = addNode(root, QString::fromUtf8(measure.label));
            const QString stem = prefix + QString::fromLatin1(measure.code);
            for (const Code& quantity : kQuantities) {
                const QString q = QString::fromLatin1(quantity.code);
                if (fewQuantities && q != u"y" && q != u"f" && q != u"n")
                    continue;
                // In effect this concerns family 2, since families 3 to 5 have already lost these
                // codes to the test above. tl, tll and k take a pair of accounts and are offered
                // for the double-entry books only.
                if ((q == u"tl" || q == u"tll" || q == u"k") && family.number != 1)
                    continue;
                // Made after the skips, so that no heading is left without functions beneath it.
                const int quantityNode = addNode(measureNode, QString::fromUtf8(quantity.label));
                // The cash flow books speak of inflow and outflow, but the names keep the common
                // scheme, so xjfd is the outflow.
                const QString side1 = flows ? QStringLiteral("流入") : QStringLiteral("借方");
                const QString side2 = flows ? QStringLiteral("流出") : QStringLiteral("贷方");
                if (q == u"y" || q == u"t") {
                    const QString dir1 = flows ? QStringLiteral("流入") : QStringLiteral("借向");
                    const QString dir2 = flows ? QStringLiteral("流出") : QStringLiteral("贷向");
                    // Gives four functions per balance: in the double-entry amounts these are yc,
                    // y, ydc and yd for the quantity y. The c always follows the d.
                    for (const auto& [dirLabel, dirCode] : {std::pair{dir1, QString()}, std::pair{dir2, QStringLiteral("d")}}) {
                        const int dirNode = addNode(quantityNode, dirLabel);
                        addFunction(dirNode, QStringLiteral("期初"), stem + q + dirCode + u'c', params, 1);
                        addFunction(dirNode, QStringLiteral("期末"), stem + q + dirCode, params, 1);
                    }
                } else if (q == u"tl" || q == u"tll") {
                    // Both sides take the same two accounts, debit first and credit second, and
                    // differ only by the d in the name.
                    addFunction(quantityNode, side1, stem + q, QStringLiteral("2;3;7;8;52;76;10"), 2);
                    addFunction(quantityNode, side2, stem + q + u'd', QStringLiteral("2;3;7;8;52;76;10"), 2);
                } else if (q == u"k") {
                    // The debit account comes first here too: closing expenses debits profit (4)
                    // and credits expense (6), closing income debits income (5) and credits profit
                    // (4). That is why the next call lists its accounts in another order.
                    addFunction(quantityNode, QStringLiteral("费用"), stem + q, QStringLiteral("4;6;7;8;52;76;10"), 2);
                    addFunction(quantityNode, QStringLiteral("收入"), stem + q + u'd', QStringLiteral("5;4;7;8;52;76;10"), 2);
                } else {
                    addFunction(quantityNode, side1, stem + q, params, 1);
                    addFunction(quantityNode, side2, stem + q + u'd', params, 1);
                }
            }
        }
        // Sits directly under the double-entry root, so it appears only when that family does, and
        // only in the modes that also get the report functions.
        if (family.number == 1 && modeIn({0, 1, 6}))
            addFunction(root, QStringLiteral("预算结余到财务盈余差异调整数"), QStringLiteral("govc"),
                        QStringLiteral("75;7;8;52;76;10"), 1);
    }
}

// Offered in mode 1 only. p and pd take no arguments; pk takes a number of leading code digits and
// pzt a date format, and both may be left out, as the 0 in their rows says.
void CQoFunctionCatalogue::addVoucherFunctions()
{
    if (!modeIn({1}))
        return;
    static const CQoFunctionEntry kEntries[] = {
        {"p", "凭证借方发生额", "", 0},
        {"pd", "凭证贷方发生额", "", 0},
        {"pk", "分录行科目", "11", 0},
        {"pzt", "凭证制作时间", "12", 0},
    };
    addFunctions(addNode(-1, QStringLiteral("会计凭证取数函数")), kEntries);
}

void CQoFunctionCatalogue::addReportFunctions()
{
    if (!modeIn({0, 1, 6}))
        return;
    const int root = addNode(-1, QStringLiteral("报表取数函数"));
    // A row gives the name, the description, the parameter numbers and how many arguments are
    // required. sum has 15;13;53;16;76, which stands for area, report, unit, condition and
    // secondary host, and requires only the area.
    static const CQoFunctionEntry kEntries[] = {
        {"get", "单元格文本", "14;13;54;76", 1},
        {"sum", "单元格块求和", "15;13;53;16;76", 1},
        {"count", "单元格计数", "15;13;53;16;76", 1},
        {"row", "当前单元格行坐标", "", 0},
        {"col", "当前单元格栏坐标", "", 0},
        {"vert", "求和函数求和时当前单元格行坐标", "", 0},
        {"horz", "求和函数求和时当前单元格栏坐标", "", 0},
        {"char", "将数字坐标转换成字母坐标", "17", 1},
        {"dep", "当前 报表次宿主代码", "", 0},
        {"bbpath", "当前报表全路径名、文件名分级（级次由母表开始从左至右从0开始）", "19;13", 0},
        {"dir", "当前报表全路径名、文件名分级（级次由右至左从0开始）", "18;13", 0},
        {"dirn", "分级文件名（数值、级次由右至左从0开始）", "18;13", 0},
        {"dirt", "分级文件名（字符、级次由右至左从0开始）", "18;13", 0},
        {"bbna", "报表名", "20", 0},
        {"period", "取报表的报告期", "13;68", 0},
        {"periodylj", "取报表的本月累计报告期(仅对月、日、旬、半月报有效)", "13;68", 0},
        {"periodlj", "取报表的本年累计报告期", "13;68", 0},
        {"periodd2", "取报表的报告期期末日", "13;68", 0},
        {"periodname", "取报表的报告期名", "13;68", 0},
        {"tday", "取报告期天数", "7", 0},
        {"tmonth", "取报告期月数", "7", 0},
        {"bbxh", "报表分级序号（级次由左至右从0开始）", "19", 0},
        {"vrl", "取报表母表名", "13", 0},
        {"bsj", "取报表子表名", "13", 0},
        {"vrln", "取报表母表序号", "13", 0},
        {"bsjn", "取报表子表号", "13", 0},
        {"bb", "取默认报表名", "13", 0},
        {"rownum", "报表总行数", "13", 0},
        {"colnum", "报表总栏数", "13", 0},
        {"page", "当前打印页码", "", 0},
        {"totalpage", "打印总页数", "", 0},
    };
    addFunctions(root, kEntries);
}

void CQoFunctionCatalogue::addAssetFunctions()
{
    // Mode 4 gets this group although the report, wage and inventory groups leave it out. As it is
    // a summary-period mode, 7, 8 and 52 appear there with their other help texts.
    if (!modeIn({0, 1, 4, 6}))
        return;
    const int root = addNode(-1, QStringLiteral("资产取数函数"));
    static const char* const kMeasures[][2] = {{"原值", ""}, {"折旧或摊销", "zj"}, {"减值准备", "jzzb"}, {"数量", "sl"}};
    const QString params = QStringLiteral("65;7;8;52");
    // Makes three functions per measure: for zj they are gdzjyc, gdzjy and gdzjf. Turnover is a
    // single function without a d variant.
    for (const auto& measure : kMeasures) {
        const QString stem = QStringLiteral("gd") + QString::fromLatin1(measure[1]);
        const int measureNode = addNode(root, QString::fromUtf8(measure[0]));
        const int balance = addNode(measureNode, QStringLiteral("余额"));
        addFunction(balance, QStringLiteral("期初"), stem + QStringLiteral("yc"), params, 1);
        addFunction(balance, QStringLiteral("期末"), stem + QStringLiteral("y"), params, 1);
        addFunction(measureNode, QStringLiteral("发生额"), stem + QStringLiteral("f"), params, 1);
    }
    // Takes 64, a single object, where the figures above take 65, which allows wildcards and
    // lists.
    addFunction(root, QStringLiteral("对象名"), QStringLiteral("gda"), QStringLiteral("64;8;52"), 1);
}

void CQoFunctionCatalogue::addWageFunctions()
{
    if (!modeIn({0, 1, 6}))
        return;
    const int root = addNode(-1, QStringLiteral("工资取数函数"));
    // Both the object (21) and the wage item (22) are required; period, data file and unit may be
    // left out.
    addFunction(root, QStringLiteral("取工工资数"), QStringLiteral("gz"), QStringLiteral("21;22;7;8;52"), 2);
}

void CQoFunctionCatalogue::addInventoryFunctions()
{
    if (!modeIn({0, 1, 6}))
        return;
    const int root = addNode(-1, QStringLiteral("存货取数函数"));
    static const char* const kMeasures[][2] = {{"含税成本", ""},  {"不含税成本", "nb"},  {"进项税", "jx"},
                                               {"含税销售额", "xe"}, {"不含税销售额", "nx"}, {"销项税", "xx"},
                                               {"应付账款", "yf"},  {"应收账款", "ys"},    {"数量", "sl"}};
    const QString params = QStringLiteral("67;7;8;52");
    for (const auto& measure : kMeasures) {
        const QString code = QString::fromLatin1(measure[1]);
        const QString label = QString::fromUtf8(measure[0]);
        const QString stem = QStringLiteral("ch") + code;
        // The three sales measures get no balance here: each becomes one turnover function
        // directly under the root, such as chxef, and the rest of the loop is skipped.
        if (code == u"xe" || code == u"nx" || code == u"xx") {
            addFunction(root, label, stem + u'f', params, 1);
            continue;
        }
        const int measureNode = addNode(root, label);
        const int balance = addNode(measureNode, QStringLiteral("余额"));
        addFunction(balance, QStringLiteral("期初"), stem + QStringLiteral("yc"), params, 1);
        addFunction(balance, QStringLiteral("期末"), stem + QStringLiteral("y"), params, 1);
        const int turnover = addNode(measureNode, QStringLiteral("发生额"));
        // Only the wording depends on the measure: payables and receivables show due against
        // settled, the others stock in against stock out. The names keep f and fd, as in chyff and
        // chyffd.
        const QString in = code == u"yf" ? QStringLiteral("应付") : code == u"ys" ? QStringLiteral("应收") : QStringLiteral("入库");
        const QString out = code == u"yf" ? QStringLiteral("已付") : code == u"ys" ? QStringLiteral("已收") : QStringLiteral("出库");
        addFunction(turnover, in, stem + u'f', params, 1);
        addFunction(turnover, out, stem + QStringLiteral("fd"), params, 1);
        // z and q are the same codes the ledger names use for these quantities.
        addFunction(measureNode, QStringLiteral("积数"), stem + u'z', params, 1);
        addFunction(measureNode, QStringLiteral("账龄(天)"), stem + u'q', params, 1);
    }
    addFunction(root, QStringLiteral("对象名"), QStringLiteral("cha"), QStringLiteral("66;8;52"), 1);
}

void CQoFunctionCatalogue::addAccountNameFunctions()
{
    if (!modeIn({0, 1, 6}))
        return;
    // The first number also settles the picker: 56 and 57 carry picker type 1 with kinds 0 and 2,
    // while 58 carries type 2.
    static const CQoFunctionEntry kEntries[] = {
        {"km", "复式账会计科目名称", "56;54", 1},
        {"xmkm", "单式账会计科目名称", "58;54", 1},
        {"fzkm", "辅助科目名称", "57;54", 1},
    };
    addFunctions(addNode(-1, QStringLiteral("取科目名称函数")), kEntries);
}

void CQoFunctionCatalogue::addDataFileFunctions()
{
    if (!modeIn({0, 1, 6}))
        return;
    // No row requires an argument. zw, prevzw and fyear take a report name (13), while co takes a
    // data file (8) as its second argument, after the item wanted.
    static const CQoFunctionEntry kEntries[] = {
        {"zw", "取当前数据文件名(或表名中的数据文件名)", "13", 0},
        {"prevzw", "取上年数据文件名(或上年此表名)", "13;61;63", 0},
        {"hdw", "当前独立核算子单位", "", 0},
        {"co", "当前数据文件信息", "23;8;54;76", 0},
        {"fyear", "取数据文件年度", "13", 0},
    };
    addFunctions(addNode(-1, QStringLiteral("数据文件信息函数")), kEntries);
}

void CQoFunctionCatalogue::addMathFunctions()
{
    const int root = addNode(-1, QStringLiteral("数学函数"));
    static const char* const kEntries[][2] = {
        {"abs", "取绝对值"},   {"absz", "取正函数"},   {"absf", "取负函数"},     {"sign", "取符号函数"},
        {"int", "取整函数"},   {"sqrt", "平方函数"},   {"exp", "指数函数"},      {"ln", "自然对数函数"},
        {"log", "常用对数函数"}, {"sin", "正弦函数"},  {"cos", "余弦函数"},      {"tg", "正切函数"},
        {"ctg", "余切函数"},   {"arcsin", "反正弦函数"}, {"arccos", "反余弦函数"}, {"arctg", "反正切函数"},
    };
    // A row holds the name first and the description second, the reverse of what addFunction
    // expects. One required numeric expression (24) serves the whole table.
    for (const auto& e : kEntries)
        addFunction(root, QString::fromUtf8(e[1]), QString::fromLatin1(e[0]), QStringLiteral("24"), 1);
}

void CQoFunctionCatalogue::addBasicFunctions()
{
    const int root = addNode(-1, QStringLiteral("基础函数"));
    // A parameter number may repeat: iif uses 26 for both results, and caseif and caseone repeat
    // 28 and 30 for their bounds and values. The latter two accept longer argument lists than the
    // five listed, and the help of 28 and 30 sends the user back to the formula to type more.
    // Where fewer arguments are required than listed, the last ones are optional: round requires
    // only the number, and 38 documents 0 decimals as the default.
    static const CQoFunctionEntry kEntries[] = {
        {"iif", "条件取值函数", "25;26;26", 3},
        {"caseif", "超额累进求和", "27;28;28;28;28", 3},
        {"caseone", "分段取数函数", "29;30;30;30;30", 3},
        {"strrepl", "子串替换函数", "31;32;33", 3},
        {"formatcode", "等长代码格式化函数", "34;35;36", 2},
        {"round", "四舍五入函数", "37;38", 1},
        {"len", "取字符串长度", "39", 1},
        {"val", "将字符型转换成数值型", "39", 1},
        {"str", "将数值型转换成字符型、取子串", "40;41;42", 1},
        {"left", "取左子串", "43;45", 2},
        {"right", "取右子串", "44;45", 2},
        {"triml", "删除字符串左边空格", "39", 1},
        {"trimr", "删除字符串右边空格", "39", 1},
        {"trim", "删除字符串两边空格", "39", 1},
        {"date", "取系统当前日期", "46", 0},
        {"day", "取月末日", "47;48", 2},
        {"changeday", "日期转换", "62", 1},
        {"money", "转大写金额", "49", 1},
        {"num", "转汉字数学", "49", 1},
        {"tostr", "数值格式化", "49;71;72;73;74", 1},
    };
    addFunctions(root, kEntries);
}
