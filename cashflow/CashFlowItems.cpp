/*
 * Serves two item catalogues, cash-flow items and difference items, through one record type: the
 * table type passed along chooses the table, the captions, the rights and the default list. The
 * default lists are constant arrays; FillDefaultItems turns one of them into records, and
 * InstallDefaultItems puts these in place of the stored items in one transaction. For difference
 * items the installation goes on to build entry rows from each leaf's account list, so the items
 * have to be stored first. The summing at the end is separate: it totals records by item code and
 * writes nothing.
 */
#include "cashflow/CashFlowItems.h"

#include "cashflow/GovDifferPrg.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "ledger/CCwBill.h"

#include <QHash>

// ---------------------------------------------------------------------------------------------
// Class answers

int CCashFlowTable::GetColumns(CQoDbColArray& columns) const
{
    // The base class adds its columns first. The positions given below come from CCashFlow's enum,
    // which the record's accessors use too, so a column can't be moved here without moving it
    // there.
    CQosetClass::GetColumns(columns);
    columns << Col::Text(QStringLiteral("KNO"), QStringLiteral("序号"), 20)
                   .Key()
                   .Kind(QoKindCode)
                   .ListWidth(60)
                   .Pos(CCashFlow::ColCode)
            << Col::Text(QStringLiteral("FNO"), QStringLiteral("父项"), 20).Kind(QoKindParent).Pos(CCashFlow::ColParent)
            << Col::Text(QStringLiteral("NA"), QStringLiteral("名称"), 255)
                   .Kind(QoKindName)
                   .ListWidth(350)
                   .Pos(CCashFlow::ColName)
            << Col::Int(QStringLiteral("F"), QStringLiteral("方向")).Default(1).Pos(CCashFlow::ColDirection)
            // The account list of a default item: only the default lists fill it; never stored.
            << Col::Text(QStringLiteral("PRG"), QStringLiteral("关联科目"), 255)
                   .Computed()
                   .ListWidth(200)
                   .Pos(CCashFlow::ColAccounts);
    return int(columns.size());
}

QString CCashFlowTable::GetTableName(int nTab) const
{
    return CCashFlow::GetTableName(nTab);
}

QString CCashFlowTable::GetCaption(int nTab) const
{
    return CCashFlow::GetCaption(nTab);
}

// The caption term depends on the table type, so it is answered before the fixed words, which both
// catalogues share. A placeholder found in neither place goes to the base class.
QString CCashFlowTable::GetTerm(const QString& placeholder, int nTab) const
{
    static const QHash<QString, QString> words{
        {QStringLiteral("##code@"), QStringLiteral("序号")},
        {QStringLiteral("##father@"), QStringLiteral("父项")},
        {QStringLiteral("##sub@"), QStringLiteral("子项")},
        {QStringLiteral("##name@"), QStringLiteral("项目名称")},
    };
    if (placeholder == QLatin1String("##rds@"))
        return GetCaption(nTab);
    const auto found = words.constFind(placeholder);
    return found != words.constEnd() ? *found : CQosetClass::GetTerm(placeholder, nTab);
}

// Ops 1 and 2 share a right in both catalogues; op 3 has a number of its own for difference items
// (13 against 12) but shares 41 for cash-flow items. An op not listed gives 0, which is distinct
// from the -1 of op 10.
int CCashFlowTable::GetRightNo(int nTab, int op) const
{
    const bool items = nTab == QoCashFlowItems;
    switch (op) {
    case 0: return items ? 40 : 10;
    case 1:
    case 2: return items ? 41 : 12;
    case 3: return items ? 41 : 13;
    case 10: return -1;
    case 11:
    case 12:
    case 13: return items ? 31 : 10;
    case 20: return 547;
    case 21: return items ? 548 : 322;
    default: return 0;
    }
}

// Compares the direction alone, so a differing name or parent passes here. On a mismatch the
// result is whatever Refuse returns, its message worded for the catalogue.
int CCashFlowTable::CompareTemplateRecord(CQodbs* db, CQodbs*, int nTab, const CQoset& record,
                                          const CQoset& templateRow) const
{
    if (record.GetLong(CCashFlow::ColDirection) == templateRow.GetLong(CCashFlow::ColDirection))
        return 1;
    const QString what = nTab == QoCashFlowItems ? QStringLiteral("现金流向") : QStringLiteral("差异方向");
    return record.Refuse(db, nTab, what + QStringLiteral("不一致"));
}

// ---------------------------------------------------------------------------------------------
// Record

CCashFlow::CCashFlow()
    : CQoset(QoTableClassOf<CCashFlowTable>())
{
    InitSchema();
}

// Delegates to the default constructor so that the schema is set up before Copy fills the record.
CCashFlow::CCashFlow(const CQords& record)
    : CCashFlow()
{
    Copy(record);
}

// Any type other than QoCashFlowItems counts as the difference catalogue; GetCaption and
// FillDefaultItems split the same way and must stay in step.
QString CCashFlow::GetTableName(int tableType)
{
    return tableType != QoCashFlowItems ? QStringLiteral("GovDiffer") : QStringLiteral("CashFlow");
}

QString CCashFlow::GetCaption(int tableType)
{
    return tableType != QoCashFlowItems ? QStringLiteral("预算结余到当期盈余差异项目") : QStringLiteral("现金流量项目");
}

// The position in this list is the unitType that FillDefaultItems tests, so reordering the names
// would install the wrong list for a choice.
int CCashFlow::GetUnitTypes(QStringList& out)
{
    out = {QStringLiteral("企业"), QStringLiteral("行政事业")};
    return int(out.size());
}

// The parent is the code without its last character, which relies on one character a level: "1121"
// goes under "112", and "1" gets an empty parent as a top item.
void CCashFlow::AddDefaultItem(QList<CQords>& out, int direction, const QString& code, const QString& name,
                               const QString& accounts)
{
    CCashFlow item;
    item.SetCode(code);
    item.SetParent(code.left(code.size() - 1));
    item.SetName(name);
    item.GetLong(ColDirection) = direction;
    item.GetStr(ColAccounts) = accounts;
    out << item;
}

namespace {

struct DefaultItem {
    int direction;
    const char16_t* code;
    const char16_t* name;
    const char16_t* accounts;
};

// Names matter beyond display: CountCashFlowItems is declared to recognise the enterprise list by
// "经营活动" in an item name. The administrative list below says "日常活动" instead and must stay free of
// that text.
const DefaultItem kEnterpriseItems[] = {
    {1, u"1", u"经营活动产生的现金流量", u""},
    {1, u"11", u"经营活动产生的现金流入", u""},
    {1, u"111", u"销售商品、提供劳务收到的现金", u""},
    {1, u"112", u"收到的税费返还", u""},
    {1, u"113", u"收到的其他与经营流动有关的现金", u""},
    {-1, u"12", u"经营活动产生的现金流出", u""},
    {-1, u"121", u"购买商品、接受劳务支付的现金", u""},
    {-1, u"122", u"支付给职工以及为职工支付的现金", u""},
    {-1, u"123", u"支付的各项税费", u""},
    {-1, u"124", u"支付的其他与经营流动有关的现金", u""},
    {1, u"2", u"投资活动产生的现金流量", u""},
    {1, u"21", u"投资活动产生的现金流入", u""},
    {1, u"211", u"收回投资所收到的现金", u""},
    {1, u"212", u"取得投资收益所收到的现金", u""},
    {1, u"213", u"处置固定资、无形资产和其他资产收回的现金净额", u""},
    {1, u"214", u"处置子公司及其他经营单位收回的现金净额", u""},
    {1, u"215", u"收到的其他与投资活动有关的现金", u""},
    {-1, u"22", u"投资活动产生的现金流出", u""},
    {-1, u"221", u"购建固定资产、无形资产和其他长期资产所支付的现金", u""},
    {-1, u"222", u"投资支付的现金", u""},
    {-1, u"223", u"取得子公司及其他营业单位支付的现金净额", u""},
    {-1, u"224", u"支付的其他与投资活动有关的现金", u""},
    {1, u"3", u"筹资活动产生的现金流量", u""},
    {1, u"31", u"筹资活动产生的现金流入", u""},
    {1, u"311", u"吸收投资所收到的现金", u""},
    {1, u"312", u"取得借款所收到的现金", u""},
    {1, u"313", u"收到的其他与筹资活动有关的现金", u""},
    {-1, u"32", u"筹资活动产生的现金流出", u""},
    {-1, u"321", u"偿还债务所支付的现金", u""},
    {-1, u"322", u"分配股利、利润或偿付利息所支付的现金", u""},
    {-1, u"323", u"支付的其他与筹资活动有关的现金", u""},
};

const DefaultItem kAdministrativeItems[] = {
    {1, u"1", u"日常活动产生的现金流量", u""},
    {1, u"11", u"日常活动的现金流入", u""},
    {1, u"111", u"财政基本支出拨款收到的现金", u""},
    {1, u"112", u"财政非资本性项目拨款收到的现金", u""},
    {1, u"113", u"事业活动收到的除财政拨款以外的现金", u""},
    {1, u"114", u"收到的其他与日常活动有关的现金", u""},
    {-1, u"12", u"日常活动的现金流出", u""},
    {-1, u"121", u"购买商品、接受劳务支付的现金", u""},
    {-1, u"122", u"支付给职工以及为职工支付的现金", u""},
    {-1, u"123", u"支付的各项税费", u""},
    {-1, u"124", u"支付的其他与日常活动有关的现金", u""},
    {1, u"2", u"投资活动产生的现金流量", u""},
    {1, u"21", u"投资活动的现金流入", u""},
    {1, u"211", u"收回投资收到的现金", u""},
    {1, u"212", u"取得投资收益收到的现金", u""},
    {1, u"213", u"处置固定资产、无形资产、公共基础设施等收回的现金净额", u""},
    {1, u"214", u"收到的其他与投资活动有关的现金", u""},
    {-1, u"22", u"投资活动的现金流出", u""},
    {-1, u"221", u"购建固定资产、无形资产、公共基础设施等支付的现金", u""},
    {-1, u"222", u"对外投资支付的现金", u""},
    {-1, u"223", u"上缴处置固定资产、无形资产、公共基础设施等净收入支付的现金", u""},
    {-1, u"224", u"支付的其他与投资活动有关的现金", u""},
    {1, u"3", u"筹资活动产生的现金流量", u""},
    {1, u"31", u"筹资活动的现金流入", u""},
    {1, u"311", u"财政资本性项目拨款收到的现金", u""},
    {1, u"312", u"取得借款收到的现金", u""},
    {1, u"313", u"收到的其他与筹资活动有关的现金", u""},
    {-1, u"32", u"筹资活动的现金流出", u""},
    {-1, u"321", u"偿还借款支付的现金", u""},
    {-1, u"322", u"偿还利息支付的现金", u""},
    {-1, u"323", u"支付的其他与筹资活动有关的现金", u""},
};

// The last field is an account list for BuildDifferenceEntryRows: codes separated by semicolons,
// with a dash between two sides, of which the first may be empty as in "-4603". Accounts given to
// a parent item would be ignored, since the installation passes parents over.
const DefaultItem kDifferenceItems[] = {
    {1, u"1", u"重要事项的差异", u""},
    {1, u"11", u"调增", u""},
    {1, u"111", u"当期确认为收入但没有确认为预算收入", u""},
    {1, u"1111", u"应收账款、预收账款确认的收入", u"1212;2305;1219-4"},
    {1, u"1112", u"接受非货币性资产捐赠确认的收入", u"-4603"},
    {1, u"112", u"当期确认为预算支出但没有确认为费用", u""},
    {1, u"1121", u"支付应付账款、预付账款的支出", u"1214;2302-10;1201"},
    {1, u"1122", u"为取得存货、政府储备物资等计入物资成本的支出", u"13;1811-10;1201"},
    {1, u"1123", u"为购建固定资产等的资本性支出", u"1601;161;1701;1801;1821;1831-10;1201"},
    {1, u"1124", u"偿还借款本息支出", u"2001;2501-10;1201"},
    {-1, u"12", u"调减", u""},
    {-1, u"121", u"当期确认为预算收入但没有确认为收入", u""},
    {-1, u"1211", u"收到应收账款、预收账款确认的预算收入", u"10;1201-1212;2305"},
    {-1, u"1212", u"取得借款确认的预算收入", u"10;1201-2001;2501"},
    {-1, u"122", u"当期确认为费用但没有确认为预算支出", u""},
    {-1, u"1221", u"发出存货、政府储备物资等确认的费用", u"5-13;1811"},
    {-1, u"1222", u"计提的折旧费用和摊销费用", u"5-1602;1702;1802;1832"},
    {-1, u"1223", u"确认的资产处置费用（处置资产价值）", u"5301-1602;1702;1802;1832"},
    {-1, u"1224", u"应付账款、预付账款确认的费用", u"5-1214;2302"},
    {1, u"2", u"其他事项差异", u""},
};

// Taking the array by reference lets the compiler deduce its length, so a row can be added to a
// list without keeping a count.
template <size_t N>
void addItems(const DefaultItem (&items)[N], QList<CQords>& out)
{
    for (const DefaultItem& item : items)
        CCashFlow::AddDefaultItem(out, item.direction, QString::fromUtf16(item.code), QString::fromUtf16(item.name),
                                  QString::fromUtf16(item.accounts));
}

} // namespace

int CCashFlow::FillDefaultItems(int tableType, int unitType, QList<CQords>& out)
{
    // The unit type matters for cash-flow items alone, and every value but 1 gives the enterprise
    // list.
    if (tableType != QoCashFlowItems)
        addItems(kDifferenceItems, out);
    else if (unitType == 1)
        addItems(kAdministrativeItems, out);
    else
        addItems(kEnterpriseItems, out);
    // Counts what out held before as well: two records there plus the 20 difference items give 22.
    return int(out.size());
}

bool CCashFlow::InstallDefaultItems(int tableType, int unitType, CQodbs* db)
{
    QList<CQords> items;
    FillDefaultItems(tableType, unitType, items);
    // Each return before Commit leaves the transaction uncommitted, which is what keeps the old
    // items when a later statement fails.
    CQoTransaction trans(db);
    if (!trans)
        return false;
    CCashFlow work;
    // Empties the whole table, items added by users included, so the default codes can't meet
    // stored ones.
    if (!db->Execute(QStringLiteral("Delete From ") + GetTableName(tableType)))
        return false;
    if (CQordsSql::InsertRecords(work, db, tableType, items) != 1)
        return false;
    // Cash-flow items have no entry accounts, so their installation ends here.
    if (tableType == QoCashFlowItems)
        return trans.Commit();
    CGovDifferPrg entry;
    if (!db->Execute(QStringLiteral("Delete From ") + entry.GetTableName()))
        return false;
    for (const CQords& item : std::as_const(items)) {
        const CCashFlow row(item);
        // Only a leaf takes entry accounts: a parent's records come from its sub-items.
        const int state = work.CheckCode(db, tableType, QString(), row.GetCode());
        // A negative state is a failure and gives up the whole installation; any other state but 1
        // merely skips the item. So "112" is passed over while its sub-item "1121" gets entry
        // rows.
        if (state < 0)
            return false;
        if (state != 1)
            continue;
        QList<CQords> rows;
        // An item whose list yields no rows, such as "2" with its empty list, is no failure: it
        // stays without entry rows and nothing is inserted.
        if (BuildDifferenceEntryRows(row.GetCode(), row.GetStr(ColAccounts), rows) > 0
            && CQordsSql::InsertRecords(entry, db, 0, rows) != 1)
            return false;
    }
    return trans.Commit();
}

// ---------------------------------------------------------------------------------------------
// Item amounts

CQords SumCashFlowItemRecords(const CQords& item, const QList<CQords>& records)
{
    CCwBill sum;
    sum.GetLong(CCwBill::ColDirection) = 1;
    const QString code = item.GetCode();
    for (const CQords& record : records) {
        // With one character a level, a shared beginning means the item itself or something below
        // it: "12" takes records on "12", "121" and "122". An empty code would match every record.
        if (record.GetStr(CCwBill::ColAccount).startsWith(code))
            sum.AccumulateAmounts(record);
    }
    const int direction = item.GetLong(CCashFlow::ColDirection);
    // Turns the total to the item's own way: for outflow item "12", signed records of -300 and
    // -200 add up to -500 and come out as 500. The sum's own F stays 1, so the sign lies in the
    // amounts; a negative result is a net flow against the item's direction.
    for (const int c : {int(CCwBill::ColAmount), int(CCwBill::ColQuantity), int(CCwBill::ColForeign)})
        sum.GetDouble(c) *= direction;
    return sum;
}
