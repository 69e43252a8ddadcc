/*
 * Exports one accounting year of the open data file as two XML documents, 公共档案.xml with the master
 * data and 总账.xml with the chart, balances, vouchers and cash-flow records, in an enterprise or an
 * administrative shape. The archive goes first because the ledger reads what it leaves in the
 * object: voucher classes, currencies, group names and item code tables. Each step loads rows,
 * turns internal codes into standard codes through CStdCodeRows and hands ordered field lists to
 * one CStdXmlWriter per document. A step that cannot read its tables returns false, which ends the
 * run before the document at hand is saved.
 */
#include "exchange/StdXml2010Export.h"

#include "exchange/StdXmlLedgerRows.h"
#include "exchange/StdXmlWriter.h"

#include "accounts/CCerCls.h"
#include "accounts/CQoPrj.h"
#include "accounts/CWbt.h"
#include "cashflow/CashFlowItems.h"
#include "cashier/YsBank.h"
#include "codetables/CVrlMonth.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/CodeNumbers.h"
#include "foundation/util/TextPieces.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"

#include <QDir>
#include <QHash>
#include <QMap>

#include <array>
#include <cmath>

namespace {

// The standard names no namespace of its own; the files carry this one and readers ignore it.
const QString kAudit2010Base = QStringLiteral("urn:gb-t-24589-2010/");
// Bound to the xsi prefix on each root element, which the xsi:schemaLocation attribute beside it
// needs in order to be well-formed.
const QString kSchemaInstance = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

using Fields = QList<QPair<QString, QString>>;

// Carries out one export and holds what the two documents share. Use an object for a single Run:
// the voucher classes and the items of the fixed groups are appended to their lists without
// clearing them first, so a second Run would double them.
class Audit2010Export {
public:
    // A variant other than 0 selects the administrative shape, 0 the enterprise one. The
    // connection must not be null, since the methods use it unchecked; ExportStdXml2010 tests it
    // beforehand. A clockYear of 0 or less means that the server is asked for the year.
    Audit2010Export(CQodbs* db, int variant, int year, const QString& unit, const QString& folder, int clockYear)
        : m_db(db)
        , m_gov(variant != 0)
        , m_year(year)
        , m_unit(unit)
        , m_folder(folder)
        , m_clockYear(clockYear)
    {
    }

    // The && fixes the order and stops after a failed archive. Swapping the two calls would leave
    // the ledger without classes, a base currency, group names and item codes.
    bool Run() { return writeArchive() && writeLedger(); }

private:
    // ---- Shared ----
    bool fail(const QString& message)
    {
        // Gives false in each case, so a caller can report and leave in one statement, as save()
        // does with return fail(why).
        m_db->ReportError(message);
        return false;
    }
    void startDocument(CStdXmlWriter& xml, const QString& root)
    {
        // The same namespace is declared twice, as the default one and under a Chinese prefix that
        // depends on the variant. The schemaLocation value is a pair split by a space: for an
        // enterprise archive it is "urn:gb-t-24589-2010/SOE/XMLSchema 公共档案.xsd".
        const QString ns = GetAuditXmlNamespace(m_gov ? 1 : 0);
        const QString prefix = m_gov ? QStringLiteral("行政事业单位") : QStringLiteral("企业");
        xml.StartRoot(root, {{QStringLiteral("xsi:schemaLocation"), ns + u' ' + root + QStringLiteral(".xsd")},
                             {QStringLiteral("xmlns:") + prefix, ns},
                             {QStringLiteral("xmlns"), ns},
                             {QStringLiteral("xmlns:xsi"), kSchemaInstance}});
    }
    static void element(CStdXmlWriter& xml, const QString& name, const Fields& fields)
    {
        // The fields go out in list order, and an empty value is handed to the writer like any
        // other. The callers therefore control the order of the child elements by the order in
        // which they append.
        xml.Open(name);
        for (const auto& [field, value] : fields)
            xml.Field(field, value);
        xml.Close();
    }
    bool save(CStdXmlWriter& xml, const QString& name)
    {
        // The writer explains a failed save in why, which becomes the connection's error. The name
        // is joined to the export folder by QDir, so the folder may come with or without a closing
        // slash.
        QString why;
        if (!xml.Save(QDir(m_folder).filePath(name), &why))
            return fail(why);
        return true;
    }
    // Just the answer 1 counts as present; any other result is treated as a missing table, and the
    // callers then export that part as empty.
    bool hasTable(const QString& table) const { return m_db->TableOrColumnExists(table) == 1; }
    QString unitCondition() const { return ExportedUnitCondition(m_unit); }
    // The in-memory name of the group of the number; empty when no group has it.
    QString groupName(int group) const { return m_groupNames.value(group); }

    // ---- 公共档案 ----
    bool writeArchive()
    {
        // Builds the archive in a fixed element order that differs by variant: enterprises list
        // voucher types, rate types and currencies before the settlement methods, while
        // administrative units put the currencies and rate types at the very end and leave the
        // voucher types to the ledger document.
        CStdXmlWriter xml;
        startDocument(xml, QStringLiteral("公共档案"));
        const QString name = GetCurrentUnitName();
        const QString yearText = QString::number(m_year);
        // The name, the year and the version text are computed; the book number, organisation
        // code, unit type and industry are constants that do not depend on the data file. The
        // administrative fields are appended in between, so that the developer and version fields
        // follow them.
        Fields book {{QStringLiteral("电子账簿编号"), QStringLiteral("1")},
                     {QStringLiteral("电子账簿名称"), name},
                     {QStringLiteral("会计核算单位"), name},
                     {QStringLiteral("组织机构代码"), QStringLiteral("1234567")},
                     {m_gov ? QStringLiteral("单位类型") : QStringLiteral("单位性质"),
                      m_gov ? QStringLiteral("行政单位") : QStringLiteral("企业单位")},
                     {QStringLiteral("行业"), QStringLiteral("机械行业")}};
        if (m_gov) {
            book << Fields {{QStringLiteral("行政区划代码"), QStringLiteral("100094")},
                            {QStringLiteral("预算管理级次"), QStringLiteral("一级预算单位")},
                            {QStringLiteral("经费来源"), QStringLiteral("全额拨款")}};
        }
        book << Fields {{QStringLiteral("开发单位"), QStringLiteral("澜启星软件公司")},
                        {QStringLiteral("版本号"), GetXmlVersionText()},
                        {QStringLiteral("本位币"), QStringLiteral("人民币")},
                        {QStringLiteral("会计年度"), yearText},
                        {QStringLiteral("标准版本号"), GetXmlVersionText()}};
        element(xml, QStringLiteral("电子账簿"), book);

        // Twelve periods are written whether or not a month has vouchers. The last argument of
        // GetMonthDate chooses the end of the period: false for its first day, true for its last.
        const CVrlMonth months(m_db, 1, yearText);
        for (int i = 1; i <= 12; ++i) {
            element(xml, QStringLiteral("会计期间"),
                    {{QStringLiteral("会计年度"), yearText},
                     {QStringLiteral("会计期间号"), QString::number(i)},
                     {QStringLiteral("会计期间起始日期"), months.GetMonthDate(m_year, i, false)},
                     {QStringLiteral("会计期间结束日期"), months.GetMonthDate(m_year, i, true)}});
        }
        // Loaded before the variants part, because both need the result: even where the archive
        // writes no voucher types, voucherTypeNumber() and currencyOf() draw on these lists when
        // the ledger is built.
        if (!loadVoucherClasses() || !loadBaseCurrency())
            return false;
        if (m_gov) {
            if (!writeBankAccounts(xml))
                return false;
        } else {
            writeVoucherTypes(xml);
            writeRateTypes(xml);
            writeCurrencies(xml);
        }
        // Two settlement methods are written as constants. The voucher lines of the ledger leave
        // their settlement code empty, so nothing there refers to these codes.
        element(xml, QStringLiteral("结算方式"),
                {{QStringLiteral("结算方式编码"), QStringLiteral("1")}, {QStringLiteral("结算方式名称"), QStringLiteral("现金")}});
        element(xml, QStringLiteral("结算方式"),
                {{QStringLiteral("结算方式编码"), QStringLiteral("2")}, {QStringLiteral("结算方式名称"), QStringLiteral("支票")}});
        if (!writeDepartmentsAndStaff(xml))
            return false;
        // Enterprises have archives of their own for groups 2 (供应商) and 3 (客户). In the
        // administrative shape the same two groups go through writeCustomArchives() instead, which
        // loads them itself.
        if (!m_gov) {
            for (const int group : {2, 3}) {
                const QString x = group == 2 ? QStringLiteral("供应商") : QStringLiteral("客户");
                if (!loadFlatItems(group))
                    return false;
                for (const CQords& row : std::as_const(m_items[size_t(group)].rows)) {
                    const QString itemName = CQoPrj(row).GetName();
                    // The short name is the first six characters of the full name, and a name of
                    // six characters or fewer is repeated whole.
                    element(xml, x + QStringLiteral("档案"),
                            {{x + QStringLiteral("编码"), row.GetCode()},
                             {x + QStringLiteral("名称"), itemName},
                             {x + QStringLiteral("简称"), itemName.left(6)}});
                }
            }
        }
        // Has to come after the fixed groups are loaded: for those it records the name alone and
        // relies on m_items being filled already. It is also the step that fills m_groupNames,
        // without which the ledger's auxiliary fields would all fall back to numbered names.
        if (!writeCustomArchives(xml))
            return false;
        if (m_gov) {
            writeCurrencies(xml);
            writeRateTypes(xml);
        }
        return save(xml, GetAuditXmlArchiveFileName());
    }

    bool loadVoucherClasses()
    {
        // The order in which the classes are read is the order of their numbers in both documents.
        // m_hadClasses is set before the default class is added, since voucherTypeNumber() must
        // know whether the list came from the data file.
        CCerCls reader;
        QList<CQords> rows;
        if (reader.Select(m_db, QString(), &rows) < 0)
            return false;
        m_hadClasses = !rows.isEmpty();
        for (const CQords& row : std::as_const(rows))
            m_classes << qMakePair(row.GetStr(CCerCls::ColLetters).trimmed(), row.GetStr(CCerCls::ColName).trimmed());
        // A data file without voucher classes gets a single one, so the type list is not empty and
        // m_classes.first() is valid later on.
        if (m_classes.isEmpty())
            m_classes << qMakePair(QStringLiteral("记"), QStringLiteral("记账凭证"));
        return true;
    }
    void writeVoucherTypes(CStdXmlWriter& xml) const
    {
        // The type number is the place in the list padded to two digits: index 0 gives "01" and
        // index 11 gives "12". voucherTypeNumber() repeats this formula, and the two must change
        // together or the vouchers would point at other types.
        for (int i = 0; i < m_classes.size(); ++i) {
            element(xml, QStringLiteral("记账凭证类型"),
                    {{QStringLiteral("记账凭证类型编号"), QStringLiteral("%1").arg(i + 1, 2, 10, QChar(u'0'))},
                     {QStringLiteral("记账凭证类型名称"), m_classes.at(i).second},
                     {QStringLiteral("记账凭证类型简称"), m_classes.at(i).first}});
        }
    }
    static void writeRateTypes(CStdXmlWriter& xml)
    {
        // Both rate types are constants. The voucher lines of the enterprise shape refer to the
        // first by its number "01", so that number has to stay in step with writeVoucherLine().
        element(xml, QStringLiteral("汇率类型"),
                {{QStringLiteral("汇率类型编号"), QStringLiteral("01")}, {QStringLiteral("汇率类型名称"), QStringLiteral("买人汇率")}});
        element(xml, QStringLiteral("汇率类型"),
                {{QStringLiteral("汇率类型编号"), QStringLiteral("02")}, {QStringLiteral("汇率类型名称"), QStringLiteral("卖出汇率")}});
    }
    bool loadBaseCurrency()
    {
        // The currency table holds the foreign currencies, and the base currency gets a code of
        // its own next to them. With no rows it is "01"; otherwise the code is counted up from the
        // last row, so the order of the rows decides it. A last code "USD", having no digits,
        // would give "USD1".
        CWbt reader;
        if (CQordsSql::Select(reader, m_db, 0, QString(), &m_currencies) < 0)
            return false;
        m_baseCurrency = QStringLiteral("01");
        if (!m_currencies.isEmpty()) {
            QString code = m_currencies.last().GetStr(CWbt::ColCode).trimmed();
            // A last code without digits to count up gives its own code and one more digit.
            if (!StepCodeNumber(code, true))
                code += QStringLiteral("1");
            m_baseCurrency = code;
        }
        return true;
    }
    void writeCurrencies(CStdXmlWriter& xml) const
    {
        // The stored currencies come first and the base currency closes the list under the code
        // from loadBaseCurrency(). The ledger uses that code for each account without foreign
        // currency, so leaving the element out would break those references.
        for (const CQords& row : m_currencies) {
            element(xml, QStringLiteral("币种"),
                    {{QStringLiteral("币种编码"), row.GetStr(CWbt::ColCode).trimmed()},
                     {QStringLiteral("币种名称"), row.GetStr(CWbt::ColName).trimmed()}});
        }
        element(xml, QStringLiteral("币种"),
                {{QStringLiteral("币种编码"), m_baseCurrency}, {QStringLiteral("币种名称"), QStringLiteral("人民币")}});
    }
    bool writeBankAccounts(CStdXmlWriter& xml)
    {
        CYsBank reader;
        // The comparison with 0 binds tighter than the &&: a missing table skips the query and
        // goes on with no rows, while a query that fails returns false.
        QList<CQords> rows;
        // A data file without the cashier's tables has no fund accounts.
        if (hasTable(reader.GetTableName(0)) && CQordsSql::Select(reader, m_db, 0, BuildBankAccountTypeFilter(1, m_unit) + QStringLiteral(" Order By KNO"),
                              &rows)
            < 0)
            return false;
        for (const CQords& row : std::as_const(rows)) {
            // The branch name and the account number come from the data file; the bank code and
            // the account type are the same constants for each account.
            element(xml, QStringLiteral("银行账户信息"),
                    {{QStringLiteral("开户银行代码"), QStringLiteral("010001")},
                     {QStringLiteral("开户银行名称"), row.GetStr(CYsBank::ColBranch).trimmed()},
                     {QStringLiteral("银行账号"), row.GetStr(CYsBank::ColAccountNo).trimmed()},
                     {QStringLiteral("账户类型"), QStringLiteral("基本账户")}});
        }
        // The element is required; a unit without a bank account gets no made-up one.
        if (rows.isEmpty()) {
            element(xml, QStringLiteral("银行账户信息"),
                    {{QStringLiteral("开户银行代码"), QString()},
                     {QStringLiteral("开户银行名称"), QString()},
                     {QStringLiteral("银行账号"), QString()},
                     {QStringLiteral("账户类型"), QString()}});
        }
        return true;
    }
    // The items of a fixed group of the unit in code order, each with its own code as its
    // standard code.
    bool loadFlatItems(int group)
    {
        // Rows are added to m_items of the group, so each group may be loaded once per run: 0 and
        // 1 in both shapes, 2 and 3 for enterprises.
        CQoPrj reader;
        QList<CQords> rows;
        if (reader.FindByUnitCode(m_db, QoAccountSubjects + group, m_unit, QString(), 1, &rows) < 0)
            return false;
        CStdCodeRows& items = m_items[size_t(group)];
        for (CQords& row : rows) {
            // The note column is where the standard code is kept. Overwriting it with the item's
            // own code lets standardItemCodes() treat fixed and custom groups alike. The change is
            // made to the row in memory.
            row.GetStr(CQoPrj::ColNote) = row.GetCode();
            items.Add(row, row.GetCode());
        }
        return true;
    }
    bool writeDepartmentsAndStaff(CStdXmlWriter& xml)
    {
        // The two words differ for administrative units alone: the department's own fields begin
        // with 内设机构, but the parent field is 上级机构编码. For enterprises both are 部门, which gives 部门编码
        // and 上级部门编码.
        const QString w = m_gov ? QStringLiteral("内设机构") : QStringLiteral("部门");
        const QString v = m_gov ? QStringLiteral("机构") : QStringLiteral("部门");
        if (!loadFlatItems(0))
            return false;
        const QList<CQords>& departments = m_items[0].rows;
        // All staff are placed in one department, the first leaf found among the rows. The
        // starting value "01" equals the code of the department written below when the unit has
        // none, so the reference still resolves in that case.
        QString staffDepartment = QStringLiteral("01");
        CQoPrj leaf;
        if (leaf.FirstLeafInArray(departments) > 0)
            staffDepartment = leaf.GetCode();
        const QString departmentElement = m_gov ? w : QStringLiteral("部门档案");
        for (const CQords& row : departments) {
            element(xml, departmentElement,
                    {{w + QStringLiteral("编码"), row.GetCode()},
                     {w + QStringLiteral("名称"), CQoPrj(row).GetName()},
                     {QStringLiteral("上级%1编码").arg(v), row.GetParent()}});
        }
        // Without departments one stand-for-all entry is written, because the staff records need a
        // department code that exists in the document.
        if (departments.isEmpty()) {
            element(xml, departmentElement,
                    {{w + QStringLiteral("编码"), QStringLiteral("01")},
                     {w + QStringLiteral("名称"), QStringLiteral("本单位")},
                     {QStringLiteral("上级%1编码").arg(v), QString()}});
        }
        if (m_gov) {
            element(xml, QStringLiteral("职工类别"),
                    {{QStringLiteral("职工类别编码"), QStringLiteral("01")}, {QStringLiteral("职工类别名称"), QStringLiteral("在职")}});
        }
        if (!loadFlatItems(1))
            return false;
        // A caller can pass the year to get output that does not depend on the day it is run.
        // Otherwise the first four characters of the server's time are used.
        int clockYear = m_clockYear;
        if (clockYear <= 0)
            clockYear = m_db->GetServerTime(QStringLiteral("%Y%m%d%H%M%S")).left(4).toInt();
        // January 1 thirty years before the clock year: 2024 gives "19940101". It does not depend
        // on the accounting year being exported.
        const QString date = QString::number(clockYear - 30) + QStringLiteral("0101");
        // Completed by 工 wherever it is used, which gives 职工姓名 and 职工档案 for administrative units,
        // 员工姓名 and 员工档案 for enterprises.
        const QString person = m_gov ? QStringLiteral("职") : QStringLiteral("员");
        for (const CQords& row : std::as_const(m_items[1].rows)) {
            // Only the code and the name come from the staff item; the other values are constants
            // or derived above. The list is built in pieces because the administrative fields
            // belong between the common ones, and appending them at the end would change the
            // element order.
            Fields fields {{m_gov ? QStringLiteral("职工编号") : QStringLiteral("员工编码"), row.GetCode()},
                           {person + QStringLiteral("工姓名"), CQoPrj(row).GetName()},
                           {QStringLiteral("证件类别"), QStringLiteral("身份证")},
                           {QStringLiteral("证件号码"), QString()},
                           {QStringLiteral("性别"), QStringLiteral("男")}};
            if (m_gov)
                fields << qMakePair(QStringLiteral("民族"), QStringLiteral("汉"));
            fields << qMakePair(QStringLiteral("出生日期"), date);
            if (m_gov)
                fields << qMakePair(QStringLiteral("职工类别编码"), QStringLiteral("01"));
            fields << qMakePair(w + QStringLiteral("编码"), staffDepartment);
            if (m_gov) {
                fields << Fields {{QStringLiteral("干部职务级别"), QStringLiteral("主任科员")},
                                  {QStringLiteral("专业技术职务"), QStringLiteral("工程师")},
                                  {QStringLiteral("学历"), QStringLiteral("大学本科")},
                                  {QStringLiteral("学位"), QStringLiteral("学士")}};
            }
            fields << Fields {{QStringLiteral("入职日期"), date}, {QStringLiteral("离职日期"), QString()}};
            element(xml, person + QStringLiteral("工档案"), fields);
        }
        return true;
    }
    bool writeCustomArchives(CStdXmlWriter& xml)
    {
        // Works in two passes, so that the definitions of the archives stand together before the
        // first of their values. The first pass also names the groups and loads the items; the
        // second just writes what was loaded.
        CQoPrj reader;
        QList<CQords> groups;
        if (reader.FindByUnitCode(m_db, QoAccountGroups, m_unit, QString(), 1, &groups) < 0)
            return false;
        // Groups below this number have elements of their own earlier in the archive: departments
        // and staff for administrative units, and suppliers and customers as well for enterprises.
        // From this number on a group becomes a custom archive.
        const int fixedGroups = m_gov ? 2 : 4;
        static const char* const fixedNames[] = {"部门", "职员", "供应商", "客户"};
        QList<int> custom;
        for (const CQords& row : std::as_const(groups)) {
            // Only the ledger's fifteen item columns have archives to export.
            const int group = AuxiliaryGroupNumber(row.GetCode().trimmed());
            // A group number met before is passed over, so the first row of a group decides its
            // name and its archive is not written twice.
            if (group < 0 || m_groupNames.contains(group))
                continue;
            // Here just the name is recorded, for the ledger's field names and the account's
            // auxiliary entries. Group 0 is called 内设机构 in the administrative shape, in line with
            // the department elements.
            if (group < fixedGroups) {
                m_groupNames.insert(group, group == 0 && m_gov ? QStringLiteral("内设机构")
                                                               : QString::fromUtf8(fixedNames[group]));
                continue;
            }
            // Administrative units have no payable and receivable units of their own: those
            // groups go as archives of these names, which the import puts back on 2 and 3.
            QString name = CQoPrj(row).GetName().trimmed();
            if (group == 2 || group == 3)
                name = group == 2 ? QStringLiteral("应付单位") : QStringLiteral("应收单位");
            m_groupNames.insert(group, name);
            CStdCodeRows& items = m_items[size_t(group)];
            // Starts from an empty table before the levels are loaded. The lengths collected on
            // the way become the coding rule, joined by hyphens: lengths 3 and 2 read "3-2".
            items = CStdCodeRows();
            QList<int> lengths;
            if (!items.LoadLevels(m_db, QoAccountSubjects + group, m_unit, &lengths))
                return false;
            custom << group;
            // The archive code is the group number plus one, so group 4 is archive "5". The values
            // below and the 辅助项编号 of the ledger use the same shift, and all three have to agree.
            element(xml, QStringLiteral("自定义档案项"),
                    {{QStringLiteral("档案编码"), QString::number(group + 1)},
                     {QStringLiteral("档案名称"), groupName(group)},
                     {QStringLiteral("档案描述"), QString()},
                     {QStringLiteral("是否有层级特征"), QStringLiteral("1")},
                     {QStringLiteral("档案编码规则"), JoinIntegers(lengths, u'-')}});
        }
        for (const int group : std::as_const(custom)) {
            const CStdCodeRows& items = m_items[size_t(group)];
            for (int i = 0; i < items.rows.size(); ++i) {
                const CQords& item = items.rows.at(i);
                // notes runs parallel to rows and holds the standard code of each item. The parent
                // is stored as an internal code and must be looked up with Note() to match the
                // codes written here. Levels are stored from 0 and written from 1.
                element(xml, QStringLiteral("自定义档案值"),
                        {{QStringLiteral("档案编码"), QString::number(group + 1)},
                         {QStringLiteral("档案值编码"), items.notes.at(i)},
                         {QStringLiteral("档案值名称"), CQoPrj(item).GetName()},
                         {QStringLiteral("档案值描述"), QString()},
                         {QStringLiteral("档案值父节点"), items.Note(item.GetParent())},
                         {QStringLiteral("档案值级次"), QString::number(item.GetLong(CQoPrj::ColLevel) + 1)}});
            }
        }
        return true;
    }

    // ---- 总账 ----
    bool loadAccountsAndCashFlowItems()
    {
        // An account table that cannot be read fails the ledger. The administrative shape ends
        // right after it, which leaves m_cashFlow empty and thereby makes writeCashFlowRecords()
        // write nothing.
        if (!m_accounts.LoadLevels(m_db, QoAccountLedger, m_unit, &m_accountLengths))
            return false;
        if (m_gov)
            return true;
        QList<CQords> items;
        QStringList codes;
        // Nor one without the cash-flow tables any cash-flow items.
        if (!hasTable(CCashFlow::GetTableName(QoCashFlowItems)))
            return true;
        if (CCashFlow().FillLevelColumns(m_db, QoCashFlowItems, m_unit, QString(), &items, &m_cashFlowLengths, &codes) < 0)
            return false;
        // Only the items under the top item "1" are exported, one level higher.
        for (int i = 0; i < items.size(); ++i) {
            // Works on a copy, whose code, parent and level are shifted to drop the top item: code
            // "10101" with parent "101" on level 2 becomes "0101" with parent "01" on level 1. The
            // standard code loses its first character in the same way.
            CQords item = items.at(i);
            const QString code = item.GetCode();
            if (code == QLatin1String("1") || !code.startsWith(u'1'))
                continue;
            item.GetStr(CCashFlow::ColCode) = code.mid(1);
            item.GetStr(CCashFlow::ColParent) = item.GetStr(CCashFlow::ColParent).mid(1);
            item.GetLong(CCashFlow::ColLevel) = item.GetLong(CCashFlow::ColLevel) - 1;
            m_cashFlow.Add(item, codes.value(i).mid(1));
        }
        // The first length belongs to the top level that was dropped, so the coding rule must lose
        // it too. The test guards removeFirst(), which may not be called on an empty list.
        if (!m_cashFlowLengths.isEmpty())
            m_cashFlowLengths.removeFirst();
        return true;
    }
    static QString cashFlowProperty(const QString& code)
    {
        // Takes the standard code without the top item's digit and decides by its second
        // character: "01" and "0102" give "1", "02" gives "0", and a code of fewer than two
        // characters gives "2".
        if (code.size() < 2)
            return QStringLiteral("2");
        return code.at(1) == u'1' ? QStringLiteral("1") : QStringLiteral("0");
    }
    QString auxiliaryFieldName(int position) const
    {
        // A named group gives for instance 部门编号 at position 0; a position without a name gives
        // 辅助项21编号 at position 20. The fallback counts from 1, as the account entries in
        // writeLedger() do, so that both name the same thing.
        const QString name = groupName(position);
        return (name.isEmpty() ? QStringLiteral("辅助项%1").arg(position + 1) : name) + QStringLiteral("编号");
    }
    // The thirty auxiliary code fields of the item codes (already standard codes).
    Fields auxiliaryFields(const QStringList& codes) const
    {
        // The number of fields is fixed, so each balance and voucher line has the same layout.
        // Positions past the ledger's item columns stay empty, and value() gives an empty string
        // where the list is shorter.
        Fields fields;
        for (int j = 0; j < 30; ++j)
            fields << qMakePair(auxiliaryFieldName(j), j < kQoAuxGroups ? codes.value(j) : QString());
        return fields;
    }
    // The item codes as standard codes of the account's groups; others empty.
    QStringList standardItemCodes(const CQoPrj& account, const QStringList& codes) const
    {
        // A code is kept when the account carries the group and the item is in the group's table.
        // A code left on a group the account does not carry is dropped, as is one without an item.
        // The result has one entry per group, so positions still match the field names.
        QStringList out;
        for (int j = 0; j < kQoAuxGroups; ++j) {
            bool found = false;
            const QString note = account.GetAuxiliaryModeAt(j) != 0
                                     ? m_items[size_t(j)].Note(codes.value(j), &found)
                                     : QString();
            out << (found ? note : QString());
        }
        return out;
    }
    QString currencyOf(const CQoPrj& account) const
    {
        // Attribute 7 marks an account kept in a foreign currency. Other accounts report the base
        // currency, and their amounts in original currency are then written equal to the base
        // amounts.
        return account.GetAttribute(7) ? account.GetStr(CQoPrj::ColCurrency).trimmed() : m_baseCurrency;
    }
    QString quantityUnitOf(const CQoPrj& account) const
    {
        // Attribute 6 marks an account that keeps quantities; for others the unit of measure stays
        // empty.
        return account.GetAttribute(6) ? account.GetStr(CQoPrj::ColQuantityUnit).trimmed() : QString();
    }
    QString voucherTypeNumber(const QString& cer) const
    {
        // When the data file has no classes, the voucher's own letters are ignored and the single
        // default class is used, which gives "01" for each voucher.
        const QString letters = m_hadClasses ? CCwBill().GetVoucherClassLetters(cer) : m_classes.first().first;
        for (int i = 0; i < m_classes.size(); ++i) {
            if (m_classes.at(i).first == letters)
                return QStringLiteral("%1").arg(i + 1, 2, 10, QChar(u'0'));
        }
        // Letters that match no class are passed on as they are instead of a number.
        return letters;
    }
    QString operatorName(const QString& code) { return m_operators.Name(code); }

    bool writeLedger()
    {
        // The elements follow a fixed order: basic information, accounts, their auxiliary groups,
        // cash-flow items, balances, vouchers, cash-flow records. Accounts must be loaded first,
        // since each later part finds its account and standard code in m_accounts.
        CStdXmlWriter xml;
        startDocument(xml, QStringLiteral("总账"));
        if (!loadAccountsAndCashFlowItems())
            return false;
        Fields info {{QStringLiteral("结构分隔符"), QStringLiteral("/")},
                     {QStringLiteral("会计科目编号规则"), JoinIntegers(m_accountLengths, u'-')}};
        if (!m_gov)
            info << qMakePair(QStringLiteral("现金流量项目编码规则"), JoinIntegers(m_cashFlowLengths, u'-'));
        info << Fields {{QStringLiteral("凭证头可扩展字段结构"), QString()},
                        {QStringLiteral("凭证头可扩展结构对应档案"), QString()},
                        {QStringLiteral("分录行可扩展字段结构"), QString()},
                        {QStringLiteral("分录行可扩展字段对应档案"), QString()}};
        element(xml, QStringLiteral("总账基础信息"), info);
        // The administrative counterpart of the call in writeArchive(): each shape lists its
        // voucher types once, in one of the two documents.
        if (m_gov)
            writeVoucherTypes(xml);
        for (int i = 0; i < m_accounts.rows.size(); ++i) {
            const CQoPrj account(m_accounts.rows.at(i));
            // Accounts go out under their standard code, taken from notes at the same index as the
            // row. The balance side is 借 for a direction above 0 and 贷 for anything else, 0
            // included.
            element(xml, QStringLiteral("会计科目"),
                    {{QStringLiteral("科目编号"), m_accounts.notes.at(i)},
                     {QStringLiteral("科目名称"), account.GetName()},
                     {QStringLiteral("科目级次"), QString::number(account.GetLong(CQoPrj::ColLevel) + 1)},
                     {QStringLiteral("科目类型"), account.GetAttributeName(QoAccountLedger, 1)},
                     {QStringLiteral("余额方向"),
                      account.GetLong(CQoPrj::ColDirection) > 0 ? QStringLiteral("借") : QStringLiteral("贷")}});
        }
        // A second pass over the chart, so that the auxiliary entries follow the complete list of
        // accounts instead of being mixed into it. One entry is written per group the account
        // carries.
        for (int i = 0; i < m_accounts.rows.size(); ++i) {
            const CQoPrj account(m_accounts.rows.at(i));
            if (account.CountAuxiliaryGroups() == 0)
                continue;
            for (int h = 0; h < kQoAuxGroups; ++h) {
                if (account.GetAuxiliaryModeAt(h) == 0)
                    continue;
                // A group carried without a row in the group list goes by its position.
                QString name = groupName(h);
                if (name.isEmpty())
                    name = QStringLiteral("辅助项%1").arg(h + 1);
                element(xml, QStringLiteral("科目辅助核算"),
                        {{QStringLiteral("科目编号"), m_accounts.notes.at(i)},
                         {QStringLiteral("辅助项编号"), QString::number(h + 1)},
                         {QStringLiteral("辅助项名称"), name},
                         {QStringLiteral("对应档案"), name},
                         {QStringLiteral("辅助项描述"), QStringLiteral("%1明细核算").arg(name)}});
            }
        }
        if (!m_gov)
            writeCashFlowItems(xml);
        // The chain stops at the first part that fails, and the document is then not saved.
        if (!writeBalances(xml) || !writeVouchers(xml) || !writeCashFlowRecords(xml))
            return false;
        return save(xml, GetAuditXmlLedgerFileName());
    }
    void writeCashFlowItems(CStdXmlWriter& xml) const
    {
        // Parent and leaf are found from the codes alone, which relies on the items being in code
        // order with children directly behind their parent.
        const QStringList& codes = m_cashFlow.notes;
        for (int i = 0; i < codes.size(); ++i) {
            const QString& code = codes.at(i);
            QString parent;
            // Searches backwards for the nearest earlier code that begins this one. With 01, 0101,
            // 0102 the item 0102 passes over 0101 and finds 01; the item 01 finds nothing and
            // keeps an empty parent.
            for (int k = i - 1; k >= 0; --k) {
                if (code.startsWith(codes.at(k))) {
                    parent = codes.at(k);
                    break;
                }
            }
            const CCashFlow item(m_cashFlow.rows.at(i));
            // An item is a leaf when the next code does not begin with its own. In the same
            // example 01 is followed by 0101 and is none, while 0102 ends the list and is one.
            const bool leaf = i + 1 >= codes.size() || !codes.at(i + 1).startsWith(code);
            element(xml, QStringLiteral("现金流量项目"),
                    {{QStringLiteral("现金流量项目编码"), code},
                     {QStringLiteral("现金流量项目名称"), item.GetStr(CCashFlow::ColName).trimmed()},
                     {QStringLiteral("现金流量项目描述"), item.GetStr(CCashFlow::ColName).trimmed()},
                     {QStringLiteral("是否末级"), leaf ? QStringLiteral("1") : QStringLiteral("0")},
                     {QStringLiteral("现金流量项目级次"), QString::number(item.GetLong(CCashFlow::ColLevel) + 1)},
                     {QStringLiteral("现金流量项目父节点"), parent},
                     {QStringLiteral("现金流量数据来源"), QStringLiteral("1")},
                     {QStringLiteral("现金流量项目属性"), cashFlowProperty(code)}});
        }
    }

    bool writeBalances(CStdXmlWriter& xml)
    {
        const QString yearText = QString::number(m_year);
        QList<QStringList> combos;
        if (!QueryBalanceCombinations(m_db, m_unit, m_year, combos))
            return false;
        for (const QStringList& combo : std::as_const(combos)) {
            // A combination is the account's code followed by its item codes by group. One whose
            // account is not in the exported chart is passed over, since it has no standard code
            // to be written under.
            const QString code = combo.first();
            const int index = m_accounts.IndexOf(code);
            if (index < 0)
                continue;
            const CQoPrj account(m_accounts.rows.at(index));
            const QStringList codes = combo.mid(1);
            const bool anyItem = std::any_of(codes.cbegin(), codes.cend(), [](const QString& k) { return !k.isEmpty(); });
            // Amounts are asked for by item when the account carries groups and the combination
            // names an item. Otherwise a null pointer is passed and the account alone selects the
            // amounts.
            const bool itemLevel = account.CountAuxiliaryGroups() > 0 && anyItem;
            CStdMonthOne month;
            if (!QueryMonthOne(m_db, m_unit, m_year, code, itemLevel ? &codes : nullptr, month))
                return false;
            const CStdTriple& opening = month.opening;
            const CStdTriple& debit = month.debit;
            const CStdTriple& credit = month.credit;
            // The test looks at the opening alone: when its quantity, foreign amount and base
            // amount all lie within 1e-6 of zero, no element is written for the combination.
            if (std::all_of(opening.cbegin(), opening.cend(), [](double v) { return std::fabs(v) <= 1e-6; }))
                continue;
            const CStdTriple closing = month.Closing();
            // One sign serves all three figures, so that they turn together: a single one below
            // its small negative limit makes the balance a credit. {0, 0, -500} gives -1, and a
            // zero balance counts as debit.
            const auto sign = [](const CStdTriple& v) {
                return v[0] < -0.001 || v[1] < -1e-7 || v[2] < -0.001 ? -1 : 1;
            };
            const int openingSign = sign(opening);
            const int closingSign = sign(closing);
            const bool foreign = account.GetAttribute(7) != 0;
            Fields fields {{QStringLiteral("科目编号"), m_accounts.notes.at(index)}};
            fields << auxiliaryFields(itemLevel ? standardItemCodes(account, codes) : codes);
            fields << Fields {{QStringLiteral("期初余额方向"), openingSign > 0 ? QStringLiteral("借") : QStringLiteral("贷")},
                              {QStringLiteral("期末余额方向"), closingSign > 0 ? QStringLiteral("借") : QStringLiteral("贷")},
                              {QStringLiteral("币种编码"), currencyOf(account)},
                              {QStringLiteral("计量单位"), quantityUnitOf(account)},
                              {QStringLiteral("会计年度"), yearText},
                              {QStringLiteral("会计期间号"), QStringLiteral("1")}};
            // The order must match the names in firsts, and the index also decides the treatment:
            // 0 and 3 are balances, 1 and 2 the month's movements.
            const std::array<const CStdTriple*, 4> groups {&opening, &debit, &credit, &closing};
            static const char* const firsts[] = {"期初", "借方", "贷方", "期末"};
            for (int k = 0; k < 4; ++k) {
                // Balances are multiplied by their sign, because the side is told by the direction
                // field: an opening of -500 is written as 贷 with 500. A balance of mixed signs
                // keeps the difference, so quantity 5 with amount -100 goes out as -5 and 100.
                // Movements stay as they are.
                const double factor = k == 0 ? openingSign : k == 3 ? closingSign : 1;
                const auto& v = *groups[size_t(k)];
                const QString first = QString::fromUtf8(firsts[k]);
                const QString third = k == 0 || k == 3 ? QStringLiteral("余额") : QStringLiteral("金额");
                fields << qMakePair(first + QStringLiteral("数量"), FormatXmlNumber(v[0] * factor));
                // An account without foreign currency repeats its base amount here, in keeping
                // with the base currency code that currencyOf() gives it.
                fields << qMakePair(first + QStringLiteral("原币") + third, FormatXmlNumber((foreign ? v[1] : v[2]) * factor));
                fields << qMakePair(first + QStringLiteral("本币") + third, FormatXmlNumber(v[2] * factor));
            }
            element(xml, QStringLiteral("科目余额及发生额"), fields);
        }
        return true;
    }

    bool writeVouchers(CStdXmlWriter& xml)
    {
        // ForEachVoucherLine runs through the year and calls back for each line with its month,
        // voucher number and position. A return inside the callback drops just that line; the
        // position of the lines after it is not changed by that.
        return ForEachVoucherLine(m_db, m_unit, m_year, [&](int month, const QString& cer, const CQords& line, int n) {
            const int index = m_accounts.IndexOf(line.GetStr(CCwBill::ColAccount).trimmed());
            if (index < 0)
                return;
            const CQoPrj account(m_accounts.rows.at(index));
            QStringList codes;
            for (int j = 0; j < kQoAuxGroups; ++j)
                codes << line.GetStr(CCwBill::ColAux0 + j).trimmed();
            // A line on an account with groups but without its items is not written.
            if (account.CountAuxiliaryGroups() > 0
                && std::all_of(codes.cbegin(), codes.cend(), [](const QString& k) { return k.isEmpty(); }))
                return;
            // The items are tested on the internal codes and translated afterwards, so a line
            // whose items are not found in the tables is still written, with those fields empty.
            writeVoucherLine(xml, line, account, m_accounts.notes.at(index), standardItemCodes(account, codes), month, cer,
                             n);
        });
    }
    void writeVoucherLine(CStdXmlWriter& xml, const CQords& line, const CQoPrj& account, const QString& accountCode,
                          const QStringList& codes, int month, const QString& cer, int position)
    {
        const bool quantities = account.GetAttribute(6) != 0;
        const bool foreign = account.GetAttribute(7) != 0;
        // The amount is stored once with a direction. Above 0 it fills the debit fields, below 0
        // the credit fields, through the factors 1 and 0: a credit of 300 gives debit 0 and credit
        // 300. A direction of 0 leaves both sides at 0.
        const int f = int(line.GetLong(CCwBill::ColDirection));
        const double amount = line.GetDouble(CCwBill::ColAmount);
        const double quantity = quantities ? line.GetDouble(CCwBill::ColQuantity) : 0;
        const double original = foreign ? line.GetDouble(CCwBill::ColForeign) : amount;
        const double debit = f > 0 ? 1 : 0;
        const double credit = f < 0 ? 1 : 0;
        // The rate is worked out from the line: 700 over 100 in foreign currency gives 7. A line
        // without foreign currency gives 1, as both amounts are equal. The limit keeps an amount
        // of about zero from being divided by and gives 0.
        const double rate = std::fabs(original) > 1e-7 ? amount / original : 0;
        // Likewise 500 for a quantity of 20 gives 25. Accounts that keep no quantities, and lines
        // with a quantity of about zero, give 0.
        const double price = quantities && std::fabs(quantity) > 1e-7 ? amount / quantity : 0;
        // The reviewer serves three fields: he is also written as the bookkeeper, and his presence
        // sets the posted flag to 1.
        const QString reviewer = line.GetStr(CCwBill::ColReviewer).trimmed();
        // The voucher number is the sequence part of the full number turned into an integer, which
        // removes leading zeros: "0012" becomes 12. Text that is no integer becomes 0.
        Fields fields {{QStringLiteral("记账凭证日期"), line.GetStr(CCwBill::ColDate).trimmed()},
                       {QStringLiteral("会计年度"), QString::number(m_year)},
                       {QStringLiteral("会计期间号"), QString::number(month)},
                       {QStringLiteral("记账凭证类型编号"), voucherTypeNumber(cer)},
                       {QStringLiteral("记账凭证编号"), QString::number(CCwBill().GetVoucherSequence(cer).toInt())},
                       {QStringLiteral("记账凭证行号"), QString::number(position)},
                       {QStringLiteral("记账凭证摘要"), line.GetStr(CCwBill::ColSummary)},
                       {QStringLiteral("科目编号"), accountCode}};
        fields << auxiliaryFields(codes);
        fields << Fields {{QStringLiteral("币种编码"), currencyOf(account)},
                          {QStringLiteral("计量单位"), quantityUnitOf(account)},
                          {QStringLiteral("借方数量"), FormatXmlNumber(quantity * debit)},
                          {QStringLiteral("借方原币金额"), FormatXmlNumber(original * debit)},
                          {QStringLiteral("借方本币金额"), FormatXmlNumber(amount * debit)},
                          {QStringLiteral("贷方数量"), FormatXmlNumber(quantity * credit)},
                          {QStringLiteral("贷方原币金额"), FormatXmlNumber(original * credit)},
                          {QStringLiteral("贷方本币金额"), FormatXmlNumber(amount * credit)}};
        if (!m_gov)
            fields << qMakePair(QStringLiteral("汇率类型编号"), QStringLiteral("01"));
        fields << qMakePair(QStringLiteral("汇率"), FormatXmlNumber(rate));
        if (!m_gov)
            fields << qMakePair(QStringLiteral("单价"), FormatXmlNumber(price));
        fields << Fields {{QStringLiteral("凭证头可扩展字段结构值"), QString()},
                          {QStringLiteral("分录行可扩展字段结构值"), QString()},
                          {QStringLiteral("结算方式编码"), QString()},
                          {QStringLiteral("票据类型"), QString()},
                          {QStringLiteral("票据号"), QString()}};
        if (!m_gov)
            fields << qMakePair(QStringLiteral("票据日期"), QString());
        fields << Fields {{QStringLiteral("附件数"), QString::number(line.GetLong(CCwBill::ColAttachments))},
                          {QStringLiteral("制单人"), operatorName(line.GetStr(CCwBill::ColMaker).trimmed())},
                          {QStringLiteral("审核人"), operatorName(reviewer)},
                          {QStringLiteral("记账人"), operatorName(reviewer)},
                          {QStringLiteral("记账标志"), reviewer.isEmpty() ? QStringLiteral("0") : QStringLiteral("1")},
                          {QStringLiteral("作废标志"), QStringLiteral("0")},
                          {QStringLiteral("凭证来源系统"), QString()}};
        element(xml, QStringLiteral("记账凭证"), fields);
    }

    bool writeCashFlowRecords(CStdXmlWriter& xml)
    {
        CCwBill reader;
        // No cash-flow items, as in the administrative shape, or no cash-flow table is a normal
        // case and ends the step with success.
        if (m_cashFlow.rows.isEmpty() || !hasTable(reader.GetTableName(QoLedgerCashFlow)))
            return true;
        for (int month = 1; month <= 12; ++month) {
            // Year and month as one number, so March 2024 is "202403".
            const QString tt = QString::number(m_year * 100 + month);
            QList<CQords> directory;
            LedgerSelection vouchers;
            vouchers.month = tt;
            // The unit condition is set directly behind the month's condition, so it has to bring
            // its own joining word or be empty. Voucher headers are read first, because the lines
            // are fetched by the unit and number of each header.
            if (reader.SelectDirectory(m_db, QoLedgerBook1,
                                       QStringLiteral("Where ") + BuildLedgerWhere(vouchers).Inline() + unitCondition(),
                                       QStringLiteral("Order By CER"), directory)
                < 0)
                return false;
            for (const CQords& header : std::as_const(directory)) {
                const QString cer = header.GetStr(CCwBill::ColNumber).trimmed();
                QList<CQords> lines;
                if (reader.SelectVoucherLines(m_db, QoLedgerBook1, 1, header.GetStr(CCwBill::ColUnit).trimmed(), tt, cer,
                                              lines)
                    < 0)
                    return false;
                for (int n = 0; n < lines.size(); ++n) {
                    const CQords& line = lines.at(n);
                    const QString code = line.GetStr(CCwBill::ColAccount).trimmed();
                    // Only codes under the top item "1" can match, since
                    // loadAccountsAndCashFlowItems() keeps no others. The table's codes lost that
                    // first digit, so the lookup must drop it too: "10101" is looked up as "0101".
                    if (!code.startsWith(u'1'))
                        continue;
                    bool found = false;
                    const QString standard = m_cashFlow.Note(code.mid(1), &found);
                    if (!found)
                        continue;
                    const QString amount = FormatXmlNumber(line.GetDouble(CCwBill::ColAmount));
                    // The line number is the place among all lines read for the voucher, so lines
                    // passed over above leave gaps. Original and base amount are the same figure,
                    // matching the base currency code.
                    element(xml, QStringLiteral("现金流量凭证项目数据"),
                            {{QStringLiteral("记账凭证类型编号"), voucherTypeNumber(cer)},
                             {QStringLiteral("记账凭证编号"), QString::number(CCwBill().GetVoucherSequence(cer).toInt())},
                             {QStringLiteral("币种编码"), m_baseCurrency},
                             {QStringLiteral("现金流量行号"), QString::number(n + 1)},
                             {QStringLiteral("现金流量摘要"), line.GetStr(CCwBill::ColSummary)},
                             {QStringLiteral("现金流量项目编码"), standard},
                             {QStringLiteral("现金流量项目属性"), cashFlowProperty(standard)},
                             {QStringLiteral("现金流量原币金额"), amount},
                             {QStringLiteral("现金流量本币金额"), amount}});
                }
            }
        }
        return true;
    }

    CQodbs* m_db;
    bool m_gov;
    int m_year;
    QString m_unit;
    QString m_folder;
    int m_clockYear;

    // Kept from the archive file for the ledger file.
    QList<QPair<QString, QString>> m_classes; // letters, name
    // True when the classes were read from the data file, false when m_classes holds just the
    // default one.
    bool m_hadClasses = false;
    QList<CQords> m_currencies;
    // The code made up for the base currency by loadBaseCurrency(); it is not a row of
    // m_currencies.
    QString m_baseCurrency;
    // Keyed by the group number from 0. A group without a row in the group list has no entry,
    // which groupName() reports as an empty name.
    QMap<int, QString> m_groupNames;
    // Indexed by group number. Groups not loaded keep an empty table, in which no item is found.
    std::array<CStdCodeRows, kQoAuxGroups> m_items;

    CStdCodeRows m_accounts;
    QList<int> m_accountLengths;
    // Holds the shortened codes without the top item, in the order read.
    CStdCodeRows m_cashFlow;
    QList<int> m_cashFlowLengths;
    // Initialised from m_db, which must therefore stay declared before it: members are set up in
    // the order of their declaration.
    CStdOperatorNames m_operators {m_db};
};

} // namespace

QString GetAuditXmlArchiveFileName()
{
    // The name is fixed and holds neither unit nor year, so exports of several units or years need
    // a folder each.
    return QStringLiteral("公共档案.xml");
}

QString GetAuditXmlLedgerFileName()
{
    return QStringLiteral("总账.xml");
}

QString GetAuditXmlNamespace(int variant)
{
    // Any variant other than 0 gives "urn:gb-t-24589-2010/PSGA/XMLSchema", and 0 gives the same
    // with SOE in the middle.
    return kAudit2010Base + (variant ? QStringLiteral("PSGA") : QStringLiteral("SOE")) + QStringLiteral("/XMLSchema");
}

bool ExportStdXml2010(CQodbs* db, int variant, int year, const QString& unit, const QString& folder, int clockYear)
{
    // Without a connection there is nowhere to leave a message, so this failure is told by the
    // result alone.
    if (!db)
        return false;
    Audit2010Export run(db, variant, year, unit, folder, clockYear);
    return run.Run();
}
