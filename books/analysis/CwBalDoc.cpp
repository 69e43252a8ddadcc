/*
 * Defines the balance tables and the distribution table, whose columns are worked out from the
 * conditions, and opens them and the summary table. An open call finds or makes the template for a
 * key, and its request carries the table kind that CCwBalDoc reads back as m_kind. CCwBalDoc
 * gathers its conditions in Settings and uses them for both columns and header blocks, so the two
 * match. CCwBalMultDoc does the same with the list from columnItems: items with children turn into
 * header blocks, the others into formula columns. InstallAnalysisTables registers the template
 * makers by key.
 */
#include "books/analysis/CwBalDoc.h"

#include "accounts/CQoPrj.h"
#include "accounts/CwDataType.h"
#include "books/accountbook/TopWordBlocks.h"
#include "books/analysis/CkRptView.h"
#include "books/analysis/CwAgeDoc.h"
#include "books/analysis/CwLxDoc.h"
#include "codetables/CVrlMonth.h"
#include "controls/lists/DataFileHooks.h"
#include "documents/DocTemplate.h"
#include "foundation/util/NumberText.h"

#include <algorithm>

namespace {

// A code as a text argument of a formula.
QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

} // namespace

// ---- Balance tables ----

void CCwBalDoc::InitDefaults()
{
    CCkRptDoc::InitDefaults();
    // The kind must be known before the title is set, because the caption depends on it.
    m_kind = m_request.number;
    reportFamily = 1;
    subKind = m_kind;
    SetDefaultTitle(m_template);
}

CCwBalSettings CCwBalDoc::Settings() const
{
    CCwBalSettings s;
    s.kind = m_kind;
    s.amountKind = amountKind;
    s.directionFlag = directionFlag != 0;
    s.accountIsRowKey = std::find(rowKeys.begin(), rowKeys.end(), kQoKeyAccount) != rowKeys.end();
    s.prefix = GetFormulaPrefix(m_module);
    QString year = periodTo.left(4);
    // An eight-digit end is a full date, and its year is that of the accounting period it falls
    // in: if the month table puts 20240101 in 202312, the report year is 2023. A shorter period
    // uses its own first four digits, as does a full date without a database.
    if (periodTo.size() == 8 && m_db)
        year = CVrlMonth(m_db, ModuleOfBook(ModuleBook()), periodTo.left(4)).GetPeriodOfDate(periodTo).left(4);
    s.reportYear = year.toInt();
    s.startYear = GetStartYear();
    return s;
}

void CCwBalDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetTopNum(2);
    form.GetLong(CQoFormList::ColOpen) = 0;
    form.SetName(BalanceTableCaption(m_kind));
}

void CCwBalDoc::DefineColumns(CQoFormList& form)
{
    form.columns.clear();
    AddKeyColumns(form.columns);
    AddBalanceTableColumns(Settings(), form.columns);
}

void CCwBalDoc::BuildDefaultTopWords(CQoFormList& form)
{
    CQoDoc::BuildDefaultTopWords(form);
    // The blocks start at the first column after the keys and use the same Settings as
    // DefineColumns; other settings would put them over the wrong columns.
    BuildBalanceHeaderBlocks(Settings(), form.TopNum(), ShownColumnIndex(0, &form), form.topWords);
    AddKeyColumnBlocks(form);
}

namespace {

bool offersDirection(int kind)
{
    return kind == 0 || kind == 1 || kind == 2 || kind == 6;
}

} // namespace

int CCwBalDoc::GetOptions(QList<CQoAtrib>& list)
{
    m_kind = m_request.number;
    CCkRptDoc::GetOptions(list);
    if (offersDirection(m_kind)) {
        CQoAtrib item;
        MakeYesNoAtrib(item, 0, QStringLiteral("b"), QStringLiteral("需要余额方向"));
        list << item;
    }
    return int(list.size());
}

int CCwBalDoc::ApplyOptions(QList<CQoAtrib>& list)
{
    m_kind = m_request.number;
    const int result = CCkRptDoc::ApplyOptions(list);
    if (offersDirection(m_kind)) {
        // Reset first, so leaving the option out means no direction rather than the old value.
        directionFlag = 0;
        const int i = FindAtribIndex(QStringLiteral("b"), list);
        if (i >= 0)
            directionFlag = StrToInt(list.at(i).value);
    }
    return result;
}

int CCwBalDoc::UsesSavedTemplatePart(int part)
{
    // Columns and header blocks follow the conditions at every load.
    return part == 0 || part == 3 ? 1 : 0;
}

void CCwBalDoc::AddRowToTotals(const QStringList& row, QList<double>& sums)
{
    if (m_kind == 5 || !directionFlag) {
        CCkRptDoc::AddRowToTotals(row, sums);
        return;
    }
    const QString code0 = row.value(m_shownCount);
    // With accountClassLeading, only rows whose first key code starts with a digit are summed; an
    // empty code is left out too.
    if (accountClassLeading && !(code0.size() > 0 && code0.at(0).isDigit()))
        return;
    // The row's address gives its index, so the caller must pass the element of m_rows itself, not
    // a copy. The index is needed to leave nested rows out of the sums.
    const qsizetype index = &row - m_rows.constData();
    if (rowKeys[0] >= 0 && index >= 0 && index < m_rows.size() && IsNestedRow(m_rows, int(index), m_shownCount))
        return;
    QStringList captions;
    QList<bool> summed;
    for (int p = 0; p < m_shownCount; ++p) {
        const int m = m_columnMap.value(p);
        const CQoFormFormula& column = m_template.columns.at(m);
        captions << column.GetName();
        summed << (IsNumberColumn(p) || ColumnKind(m) != 0);
    }
    AddDirectedRowToTotals(captions, summed, row.mid(0, m_shownCount), sums);
}

// ---- Distribution table ----

void CCwBalMultDoc::InitDefaults()
{
    CCkRptDoc::InitDefaults();
    // The family tells the view's 查账 to pass on columnGroup as a condition.
    reportFamily = 2;
    SetDefaultTitle(m_template);
}

void CCwBalMultDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetTopNum(2);
    form.GetLong(CQoFormList::ColOpen) = 0;
    form.SetName(ModuleBook() == 4 ? QStringLiteral("预算指标分布表") : QStringLiteral("余额发生额分布表"));
}

bool CCwBalMultDoc::columnItems(QList<CQords>& items)
{
    items.clear();
    // A negative group means none was chosen. The list is then empty, and the table keeps only its
    // key columns.
    if (columnGroup < 0 || !m_db)
        return false;
    BuildDistributionColumns(m_db, AnalysisFilter(), columnGroup, columnLevel, removeEmptyColumns != 0,
                             totalColumn != 0, items);
    return !items.isEmpty();
}

void CCwBalMultDoc::DefineColumns(CQoFormList& form)
{
    form.columns.clear();
    AddKeyColumns(form.columns);
    QList<CQords> items;
    if (!columnItems(items))
        return;
    static const char* const functions[] = {"yc", "y", "n", "n"};
    // Kinds 2 and 3 share the function n and differ in the scope argument, 0 for the period and 1
    // for the cumulative amount. A kind out of range is treated as 1.
    const QString fn = GetFormulaPrefix(m_module)
        + QString::fromLatin1(functions[amountColumnKind >= 0 && amountColumnKind <= 3 ? amountColumnKind : 1]);
    const QString scope = amountColumnKind == 3 ? QStringLiteral("1") : QStringLiteral("0");
    const bool accountKey = std::find(rowKeys.begin(), rowKeys.end(), kQoKeyAccount) != rowKeys.end();
    for (int i = 0; i < items.size(); ++i) {
        const QString code = items.at(i).GetStr(CQoPrj::ColCode);
        // Only the next item is looked at, so a parent must stand directly before its first child.
        // With 10, 1001 and 1002, where 10 is the parent of both, the columns are 1001 and 1002.
        const QString parent = items.at(i).GetStr(CQoPrj::ColParent);
        // A parent becomes a header block over its children, not a column.
        if (parent != code && i + 1 < items.size() && items.at(i + 1).GetStr(CQoPrj::ColParent) == code)
            continue;
        QString args;
        if (columnGroup == kQoKeyUnit) {
            // A unit goes in the fourth argument, not the first: unit 01 with scope 0 gives
            // ,0,,"01".
            args = QStringLiteral(",%1,,%2").arg(scope, quoted(code));
        } else {
            CCwBill key;
            key.GetStr(KeyColumnPosition(columnGroup)) = code;
            args = QStringLiteral("%1,%2").arg(quoted(key.AccountKey()), scope);
        }
        QString formula = fn + u'(' + args + u')';
        // With accounts as row keys the sign comes from the row through kmfx(). Otherwise account
        // columns follow the direction of their own account, and other columns follow
        // amountDirection.
        if (accountKey)
            formula.prepend(QStringLiteral("kmfx()*"));
        else if (columnGroup == kQoKeyAccount ? items.at(i).GetInt(CQoPrj::ColDirection) < 0 : amountDirection == -1)
            formula.prepend(u'-');
        AddFormColumn(form.columns, 100, 1212, 2, 2,
                      items.at(i).GetStr(CQoPrj::ColName) + QStringLiteral("/NUMBER/RIGHT/0211/0/") + formula);
    }
}

void CCwBalMultDoc::QueryRows()
{
    CCkRptDoc::QueryRows();
    if (!removeEmptyColumns)
        return;
    // The position moves on only when a column stays, because after a removal the next column
    // stands at the same place.
    for (int p = 0; p < m_shownCount;) {
        const int m = m_columnMap.value(p);
        // Type 100 marks the columns made from items, so a blank key column is not removed.
        if (m_template.columns.value(m).Type() == 100 && IsColumnBlank(p))
            RemoveShownColumn(p);
        else
            ++p;
    }
}

int CCwBalMultDoc::UsesSavedTemplatePart(int part)
{
    return part == 0 || part == 3 ? 1 : 0;
}

void CCwBalMultDoc::BuildDefaultTopWords(CQoFormList& form)
{
    QList<CQords> rows;
    columnItems(rows);
    QList<CwTopWordItem> items;
    int deepest = 0;
    for (const CQords& row : std::as_const(rows)) {
        CwTopWordItem item;
        item.level = int(row.GetLong(CQoPrj::ColLevel));
        item.code = row.GetStr(CQoPrj::ColCode);
        item.parent = row.GetStr(CQoPrj::ColParent);
        item.name = row.GetStr(CQoPrj::ColName);
        deepest = std::max(deepest, item.level);
        items << item;
    }
    // One header row for each level and one more, but at least two: a deepest level of 3 gives 4
    // rows, no items give 2. It is set before the base class builds its blocks.
    form.SetTopNum(std::max(2, deepest + 1));
    CQoDoc::BuildDefaultTopWords(form);
    const int k = ShownColumnIndex(0, &form);
    if (k > 0 && !items.isEmpty()) {
        // The first k blocks belong to the key columns and stay; everything after them is replaced
        // by the item tree.
        while (form.topWords.size() > k)
            form.topWords.removeLast();
        int index = 0;
        int column = k;
        AddTopWordBlocks(index, k, column, items, form);
        form.SetTopNum(WrapTopWords(form.topWords));
    }
    AddKeyColumnBlocks(form);
}

int CCwBalMultDoc::GetOptions(QList<CQoAtrib>& list)
{
    if (m_db) {
        LoadAuxiliaryGroupList(m_db, ModuleBook(), groups, 2);
        groupCount = std::max(int(groups.size()), int(kCkRowKeys));
    }
    CCkRptDoc::GetOptions(list);
    const auto numbered = [](std::initializer_list<std::pair<int, const char*>> choices) {
        std::vector<CQoAtrib> out;
        for (const auto& c : choices)
            out.push_back(CQoAtrib(c.first, QString::fromUtf8(c.second)));
        return out;
    };
    list << CQoAtrib(QStringLiteral("b"), QStringLiteral("金额栏类别"), QStringLiteral("1"),
                     numbered({{0, "期初余额"}, {1, "期末余额"}, {2, "本期发生额"}, {3, "累计发生额"}}));
    std::vector<CQoAtrib> columnGroups;
    // The letter counts from A, so group 0 is A and group 2 is C; groups not in use are not
    // offered.
    for (int g = 0; g < kCkRowKeys; ++g)
        if (IsGroupInUse(g))
            columnGroups.push_back(CQoAtrib(g, QString(QChar(u'A' + g)) + GroupName(g)));
    list << CQoAtrib(QStringLiteral("d"), QStringLiteral("金额栏科目组"), QStringLiteral("15"), columnGroups);
    list << CQoAtrib(QStringLiteral("f"), QStringLiteral("金额栏金额方向"), QStringLiteral("1"),
                     numbered({{1, "借向"}, {-1, "贷向"}}));
    std::vector<CQoAtrib> levels;
    for (int level = 1; level <= 4; ++level)
        levels.push_back(CQoAtrib(level, QStringLiteral("%1 级").arg(level)));
    list << CQoAtrib(QStringLiteral("g"), QStringLiteral("金额栏科目级次"), QStringLiteral("1"), levels);
    CQoAtrib totals;
    MakeYesNoAtrib(totals, 0, QStringLiteral("h"), QStringLiteral("是否需要合计栏"));
    list << totals;
    return int(list.size());
}

int CCwBalMultDoc::ApplyOptions(QList<CQoAtrib>& list)
{
    const int result = CCkRptDoc::ApplyOptions(list);
    const auto take = [&list](const char* key, int& field) {
        // A missing option leaves its field as it is; the keys are those GetOptions offers.
        const int i = FindAtribIndex(QString::fromLatin1(key), list);
        if (i >= 0)
            field = StrToInt(list.at(i).value);
    };
    take("b", amountColumnKind);
    take("d", columnGroup);
    take("f", amountDirection);
    take("g", columnLevel);
    take("h", totalColumn);
    return result;
}

// ---- Templates and openers ----

namespace {

// The balance tables allow no user copies of their template: their twelve kinds are items of
// one template, which copies would gather into a folder named after the first.
template <typename Doc>
CQoDocTemplate* makeTemplate(int key, int copiesAllowed = 1)
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new Doc; }, nullptr, MakeAnalysisView, key, copiesAllowed);
}

CVrlDoc* openTable(int moduleId, int key, int number, const QString& caption)
{
    CQoDocTemplate* docTemplate = FindTemplate(key);
    if (!docTemplate) {
        std::unique_ptr<CQoDocTemplate> made(key == 106 ? MakeBalanceTableTemplate()
                                             : key == 107 ? MakeDistributionTableTemplate()
                                                          : MakeSummaryTableTemplate());
        made->SetModuleId(moduleId);
        AddDocTemplate(std::move(made));
        // The template was moved into AddDocTemplate, so made is empty now and the pointer must be
        // looked up again.
        docTemplate = FindTemplate(key);
    }
    if (!docTemplate)
        return nullptr;
    CQoOpenRequest request;
    request.module = moduleId;
    request.key = key;
    request.flag = key;
    request.number = number;
    request.caption = caption;
    request.title = caption;
    request.noNew = 1;
    return docTemplate->OpenForRequest(request, 1, true, nullptr);
}

} // namespace

CQoDocTemplate* MakeSummaryTableTemplate()
{
    return makeTemplate<CCkRptDoc>(110);
}

CQoDocTemplate* MakeBalanceTableTemplate()
{
    return makeTemplate<CCwBalDoc>(106, 0);
}

CQoDocTemplate* MakeDistributionTableTemplate()
{
    return makeTemplate<CCwBalMultDoc>(107);
}

void InstallAnalysisTables()
{
    // The keys 106, 107 and 110 are written here, in the makers and in openTable, and must be the
    // same in each. The makers ignore their argument and build a new template at each call.
    SetAccountingTemplateMaker(106, [](int) { return MakeBalanceTableTemplate(); });
    SetAccountingTemplateMaker(107, [](int) { return MakeDistributionTableTemplate(); });
    SetAccountingTemplateMaker(110, [](int) { return MakeSummaryTableTemplate(); });
    SetAccountingTemplateMaker(CCwLxDoc::kTemplateKey, [](int) { return MakeInterestTemplate(); });
    SetAccountingTemplateMaker(CCwBookAgeDoc::kTemplateKey, [](int) { return MakeAgeingTemplate(); });
    SetAccountingTemplateMaker(CCwTurnoverDoc::kTemplateKey, [](int) { return MakeTurnoverTemplate(); });
}

CVrlDoc* OpenSummaryTable(int moduleId)
{
    return openTable(moduleId, 110, 0, moduleId >= 4 ? QStringLiteral("指标汇总表") : QStringLiteral("账务汇总表"));
}

CVrlDoc* OpenBalanceTable(int moduleId, int kind)
{
    return openTable(moduleId, 106, kind, BalanceTableCaption(kind));
}

CVrlDoc* OpenDistributionTable(int moduleId)
{
    // Only module 4 gets the budget title here, the same choice SetDefaultTitle makes from
    // ModuleBook.
    return openTable(moduleId, 107, 0, moduleId == 4 ? QStringLiteral("预算指标分布表") : QStringLiteral("余额发生额分布表"));
}
