/*
 * Carries out the management module's work on a data file through free functions that take the
 * connection as an argument. CGlDataFileType, at the end, hands its overrides to them and, for a
 * new file and for clearing periods, lets the base class go first. Modules that bring extra tables
 * add a source to a shared list, which GlTables reads, so a source has to be added before the
 * tables are asked for. The lists of rights and tasks are built afresh on each call from the
 * session's settings and from the group table of the open data file, so they can differ from one
 * data file to the next.
 */
#include "sysadmin/GlDataFile.h"

#include "accounts/CQoPrj.h"
#include "accounts/CWbt.h"
#include "accounts/ManagementTables.h"
#include "accounts/Wbr.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/RecordTransfer.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/records/CQords.h"
#include "foundation/util/NumberText.h"
#include "shell/AppSession.h"
#include "shell/ModuleDataTypes.h"
#include "shell/ModuleIds.h"
#include "shell/Opr.h"
#include "shell/SysTab.h"
#include "sysadmin/IncomeTax.h"
#include "sysadmin/QoExcusive.h"

#include <vector>

namespace {

bool accountingEnabled()
{
    return FindDataType(QoModuleAccounting, true) != nullptr;
}

// Without a session, on becomes false and the term stays empty, so callers need no test of their
// own.
QString groupModeTerm(CQoSession* app, bool* on)
{
    QString term;
    *on = app && app->IsGroupMode(&term) != 0;
    return term;
}

// The result of the read is dropped: when the groups cannot be read the map is empty and the
// callers simply list no group entries.
QMap<int, QString> sharedSubjectGroups(CQodbs* db)
{
    QMap<int, QString> groups;
    GlReadSharedSubjectGroups(db, groups);
    return groups;
}

// A static inside the function is built on first use, so a source may be added even while other
// static objects are still being set up.
std::vector<QoGlTableSource>& glTableSources()
{
    static std::vector<QoGlTableSource> sources;
    return sources;
}

} // namespace

void AddManagementTableSource(QoGlTableSource source)
{
    // GlTables calls each source without testing it, and calling an empty std::function throws, so
    // empty ones are kept out here. Duplicates are not looked for: a source added twice lists its
    // tables twice.
    if (source)
        glTableSources().push_back(std::move(source));
}

// A negative Select result is a failure; a table without rows is a success that adds nothing. The
// map is not cleared first, so numbers already in it keep their names.
bool GlReadSharedSubjectGroups(CQodbs* db, QMap<int, QString>& groups)
{
    CQoPrj group;
    QList<CQords> rows;
    if (!db || !db->IsOpen() || CQordsSql::Select(group, db, QoAccountGroups, QStringLiteral("Order By KNO"), &rows) < 0)
        return false;
    for (const CQords& row : std::as_const(rows)) {
        const CQoPrj g(row);
        // Different codes can give one number: "05" and "5" both become 5, and the row that comes
        // first by KNO names the group.
        const int number = StrToInt(g.GetCode().trimmed());
        if (!groups.contains(number))
            groups.insert(number, g.GetName());
    }
    return true;
}

void GlTables(QList<CQoTable>& out)
{
    // The administration's own tables: exclusive use, exchange rates and income tax.
    GetManagementTables(out, {CQoTable{0, CQoExcusive()}, CQoTable{0, CWbr()}, CQoTable{0, CQoIncomTax()}});
    for (const QoGlTableSource& source : glTableSources())
        source(out);
}

// The steps run in a fixed order and the first failure ends them with 0. No transaction is opened
// here, so undoing the rows of earlier steps is up to the caller.
int GlInitNewDataFile(CQodbs* db, int year)
{
    CSysTab identity;
    identity.GetStr(CSysTab::ColName) = QStringLiteral("××单位");
    identity.GetStr(CSysTab::ColMaster) = QStringLiteral("×××");
    identity.GetStr(CSysTab::ColManager) = QStringLiteral("×××");
    identity.GetStr(CSysTab::ColCode).clear();
    identity.SetInt(CSysTab::ColYear, year);
    identity.SetInt(CSysTab::ColFirstYear, year);
    // The year followed by 00: 2024 gives "202400", which as text sorts before "202401".
    identity.GetStr(CSysTab::ColClosed) = QStringLiteral("%1").arg(year) + QStringLiteral("00");
    identity.GetStr(CSysTab::ColKeptYears) = QStringLiteral("0");
    if (CQordsSql::Insert(identity, db, 0) != 1)
        return 0;

    QList<CQords> operators;
    // Both pairs must have the same type for the braced list to compile, so the administrator's
    // code has to be a QString as well.
    for (const auto& [code, name] : {std::pair{kOprAdministrator, QStringLiteral("管理员")},
                                     std::pair{QStringLiteral("102"), QStringLiteral("操作员")}}) {
        COpr opr;
        opr.SetCode(code);
        opr.SetName(name);
        opr.GetStr(COpr::ColPassword) = kOprNoPasswordYet;
        operators << opr;
    }
    // The 1 stands for success and is not a row count, since two operators are passed.
    if (CQordsSql::InsertRecords(COpr(), db, 0, operators) != 1)
        return 0;

    // The version marks are written by the session, so a program without windows needs one too, or
    // the new file ends with 0 here.
    CQoSession* app = GetQoSession();
    if (!app || !app->WriteDataFileVersion(db))
        return 0;
    if (!InstallDefaultIncomeTaxTable(db))
        return 0;
    CQoPrj groups;
    return groups.InstallFixedGroups(db, true) ? 1 : 0;
}

int GlPrepareNewYear(CQodbs* db, int startYear, int year, const QString& closedPeriod)
{
    // The statement takes the year before the start year, the reverse of the parameters: start
    // year 2020 and year 2024 give PY=2024, MM=2020. The text goes in last, so a percent sign in
    // it is not taken for a placeholder. There is no Where, so each row of SysTab is changed.
    return db->Execute(QStringLiteral("Update SysTab Set PY=%1,MM=%2,JT=%3").arg(year).arg(startYear).arg(QuoteText(closedPeriod)))
        ? 1
        : 0;
}

int GlClearPeriodData(CQodbs* source, CQodbs* target, int mode, int firstYear, int secondYear)
{
    return CWbr::ClearPeriodData(source, target, mode, firstYear, secondYear);
}

int GlChangeUnitCode(const QString& targetUnit, CQodbs* target, const QString& sourceUnit, CQodbs* source)
{
    if (!target || !source)
        return 0;
    // CQoPrj serves both the group table and the subject tables; the table number beside the
    // record tells them apart.
    QList<CQoTable> tables{CQoTable{0, COpr()}, CQoTable{0, CWbt()}, CQoTable{QoAccountGroups, CQoPrj()}};
    for (int g = 0; g < kQoAuxGroups; ++g)
        tables << CQoTable{QoAccountSubjects + g, CQoPrj()};
    // A table that fails leaves none of them carried.
    CQoTransaction trans(target);
    if (!trans)
        return 0;
    for (const CQoTable& table : std::as_const(tables)) {
        // Returning here destroys the transaction without a Commit, which drops the tables already
        // done.
        if (!UpdateReferences(table.record, table.nTab, targetUnit, target, sourceUnit, source))
            return 0;
    }
    return trans.Commit() ? 1 : 0;
}

// The two lists run in parallel: the name at a position belongs to the code at the same position,
// so both must grow together.
void GlRights(QStringList& codes, QStringList& names)
{
    CQoSession* app = GetQoSession();
    const auto add = [&](const char* code, const QString& name) {
        codes << QString::fromLatin1(code);
        names << name;
    };
    add("01", QStringLiteral("数据文件信息"));
    if (app && app->HasMonthEndClosing())
        add("14", QStringLiteral("月结"));
    add("06", QStringLiteral("数据备份"));
    add("04", QStringLiteral("数据恢复"));
    if (accountingEnabled())
        add("18", QStringLiteral("数据转换"));
    add("07", QStringLiteral("SQL语言数据维护"));
    add("29", QStringLiteral("外部数据接口"));
    bool groupMode = false;
    const QString term = groupModeTerm(app, &groupMode);
    if (groupMode)
        add("09", term);
    add("21", QStringLiteral("文档属性"));
    add("16", QStringLiteral("文档页面设置"));
    add("17", QStringLiteral("打印文档"));
    add("12", QStringLiteral("导出文档"));
    add("11", QStringLiteral("打印机管理"));
    if (app && app->HasSharedSubjects()) {
        // The rights of the auxiliary-subject groups come with the group table.
        add("36", QStringLiteral("公用科目组"));
        // One right per group: its number plus 40.
        const QMap<int, QString> groups = sharedSubjectGroups(app->GetDb());
        // QMap runs in ascending key order, so the rights follow the group numbers and not the KNO
        // order of the table.
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            // Padded to two digits: group 0 gives "40" and group 14 gives "54".
            codes << QStringLiteral("%1").arg(it.key() + 40, 2, 10, QLatin1Char('0'));
            names << it.value();
        }
        add("34", QStringLiteral("外币"));
        add("35", QStringLiteral("外币汇率"));
    }
    add("10", QStringLiteral("公有资源操作"));
    add("15", QStringLiteral("薪酬所得税税率"));
    add("13", QStringLiteral("操作日志"));
}

// Task numbers are not the right codes of GlRights: the SQL maintenance is task 26 but right "07",
// the backup task 22 but right "06".
void GlTaskNames(QList<int>& numbers, QStringList& names)
{
    CQoSession* app = GetQoSession();
    const bool monthEnd = app && app->HasMonthEndClosing();
    const bool shared = app && app->HasSharedSubjects();
    bool groupMode = false;
    const QString term = groupModeTerm(app, &groupMode);
    // The order of the rows is the order of the result. The table cannot be static, because the
    // shown flags depend on the session at the time of the call.
    const struct {
        int number;
        const char* name;
        bool shown;
    } items[] = {
        {0, "操作员注册", true},      {1, "结束工作", true},       {2, "年度文件信息", true},
        {3, "密码更改", true},        {5, "建新年度数据文件", true}, {30, "月结", monthEnd},
        {6, "年末转账", true},        {7, "设置业务月", true},       {10, "操作员管理", true},
        {22, "数据备份", true},       {23, "数据恢复", true},        {18, "数据转换", accountingEnabled()},
        {26, "SQL语言数据维护", true}, {29, "读取外部数据接口", true}, {9, nullptr, groupMode},
        {12, "新建文档", true},       {13, "打开文档", true},        {14, "文档模板", true},
        {15, "文档属性", true},       {16, "文档页面设置", true},    {17, "打印文档", true},
        {27, "导出文档", true},       {28, "打印机管理", true},      {36, "公用科目组", shared},
        {34, "外币", shared},         {35, "外币汇率", shared},      {31, "薪酬所得税税率", true},
        {11, "操作日志", true},
    };
    for (const auto& item : items) {
        if (!item.shown)
            continue;
        numbers << item.number;
        // Only item 9 has a null name; it takes the group-mode term instead.
        names << (item.name ? QString::fromUtf8(item.name) : term);
        // The groups' own items follow the group table's.
        if (item.number == 36) {
            // Item 36 gets this far only when shared is true, which implies a session, so app
            // needs no test.
            const QMap<int, QString> groups = sharedSubjectGroups(app->GetDb());
            for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
                numbers << it.key() + 40;
                names << it.value();
            }
        }
    }
}

void CGlDataFileType::RegisterTemplates()
{
    // Sets the identity only; unlike CGlDataType, no document template is registered.
    SetIdentity(QoModuleManagement, QStringLiteral("管理"), 308);
}

int CGlDataFileType::InitNewDataFile(CQodbs* db, int year)
{
    // A 0 from the base class ends the work before the first rows are written.
    return CQoDataType::InitNewDataFile(db, year) ? GlInitNewDataFile(db, year) : 0;
}

int CGlDataFileType::ClearPeriodData(CQodbs* source, CQodbs* target, int mode, int firstYear, int secondYear)
{
    if (!CQoDataType::ClearPeriodData(source, target, mode, firstYear, secondYear))
        return 0;
    return GlClearPeriodData(source, target, mode, firstYear, secondYear);
}
