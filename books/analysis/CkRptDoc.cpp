/*
 * Turns a stored list of conditions into the rows, totals and title variables of a ledger summary
 * table. InitDefaults reads the conditions into fields and StoreConditions writes them back at the
 * same positions. QueryRows does the main work: it finds which ledger queries the shown formulas
 * need, loads the amounts, collects the codes of the row keys, lets a builder lay out the rows and
 * then fills the amount cells. The row keys link the steps, since columns, filter, queries and
 * hidden row cells all follow them. Totals rely on the hidden cells behind the shown ones and on
 * the direction found while the keys were collected.
 */
#include "books/analysis/CkRptDoc.h"

#include "accounts/CCwPrj.h"
#include "accounts/CQoPrj.h"
#include "calculator/CompiledFormula.h"
#include "codetables/CQodw.h"
#include "codetables/CVrlMonth.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"
#include "shell/AdminUnitBooks.h"
#include "shell/ModuleIds.h"

#include <QVarLengthArray>

#include <cmath>

namespace {

// Positions in the stored condition list, shared by InitDefaults and StoreConditions. Moving one
// makes lists already stored read wrongly. The blocks from 9, 26, 43 and 60 hold 17 entries each
// and the batch block from 77 holds three. The last position is 89, so the list needs at least 90
// entries.
constexpr int kPosRange = 0;
constexpr int kPosFrom = 1;
constexpr int kPosTo = 2;
constexpr int kPosUnreviewed = 3;
constexpr int kPosAmountUnit = 4;
constexpr int kPosCarryFlag = 5;
constexpr int kPosDeleteEmpty = 6;
constexpr int kPosDynamicHead = 7;
constexpr int kPosClassLed = 8;
constexpr int kPosAllowed = 9;   // K0-K14, then 24 KNO and 25 HDO
constexpr int kPosExcluded = 26; // K0-K14, then 41 KNO and 42 HDO
constexpr int kPosRowKeys = 43;
constexpr int kPosKeyLevels = 60;
constexpr int kPosBatch = 77;
constexpr int kPosAmountKind = 80;
constexpr int kPosDirection = 81;
constexpr int kPosColumnKind = 82;
constexpr int kPosAmountDirection = 83;
constexpr int kPosColumnGroup = 84;
constexpr int kPosColumnLevel = 85;
constexpr int kPosRemoveEmpty = 86;
constexpr int kPosTotalColumn = 87;
constexpr int kPosUnit = 88;
constexpr int kPosClassLeading = 89;

// Indexed by amountUnit. Entries 0 and 1 share a caption but differ in QueryRows, where 0 allows
// two decimals and every other unit none.
const char* const kUnitCaptions[] = {"元", "元", "百元", "千元", "万元", "百万元", "亿元"};

// The filter record's column of key column g (0-14 auxiliary, 15 account, 16 unit).
int filterColumn(int g)
{
    return KeyColumnPosition(g);
}

} // namespace

// Group 0 is a real group, so an unused slot has to be -1 rather than zero.
CCkRptDoc::CCkRptDoc()
{
    rowKeys.fill(-1);
    keyLevels.fill(-1);
    m_templateKeys.fill(-1);
}

// Modules without a book of their own work on the accounting book.
int CCkRptDoc::ModuleBook() const
{
    const bool ownBook = m_module == QoModuleCashier || m_module == QoModuleBudget || m_module == 5;
    return ownBook ? m_module : int(QoModuleAccounting);
}

// The account is always available, the unit depends on unitsExist, and an auxiliary group needs a
// non-empty column 2 in its record. The size test comes before the access because groupCount may
// be larger than the list. The answer means little before InitDefaults has loaded the groups.
bool CCkRptDoc::IsGroupInUse(int g) const
{
    if (g == kQoKeyAccount)
        return true;
    if (g == kQoKeyUnit)
        return unitsExist;
    return g >= 0 && g < 15 && g < groups.size() && !groups.at(g).GetStr(2).isEmpty();
}

QString CCkRptDoc::GroupName(int g) const
{
    if (g == kQoKeyAccount)
        return QStringLiteral("科目");
    if (g == kQoKeyUnit)
        return QStringLiteral("单位");
    if (g >= 0 && g < groups.size() && !groups.at(g).GetStr(4).isEmpty())
        return groups.at(g).GetStr(4);
    // A group without a name gets its letter, so group 2 becomes C. A negative number gives A.
    return QString(QChar(u'A' + std::max(0, g)));
}

// The groups and the unit flag are loaded first because the filters and keys read further down are
// checked with IsGroupInUse. Without a database those two keep the values they had.
void CCkRptDoc::InitDefaults()
{
    m_totalsRows = 1;
    m_freeFreezeModes = 1;
    m_extraCells = kCkHiddenCells;
    if (m_db) {
        LoadAuxiliaryGroupList(m_db, ModuleBook(), groups, 2);
        groupCount = int(groups.size());
        unitsExist = m_db->CountRecords(CQodw().GetTableName(0), QString(), QString()) > 0;
        adminUnits = RequireAdminUnitBooks(m_db) ? 1 : 0;
    }
    // validKey compares against this count. Without the raise, a short group list would reject the
    // account and unit keys, whose numbers lie behind the auxiliary groups.
    if (groupCount < kCkRowKeys)
        groupCount = kCkRowKeys;
    // A shorter list, such as an empty one, is filled up with empty texts, which the lines below
    // read as conditions not chosen.
    QStringList& c = Conditions();
    while (c.size() < kConditionCount)
        c << QString();
    auto num = [&c](int p) { return StrToInt(c.value(p)); };
    rangeFlag = num(kPosRange);
    periodFrom = c.value(kPosFrom);
    periodTo = c.value(kPosTo);
    includeUnreviewed = num(kPosUnreviewed);
    amountUnit = num(kPosAmountUnit);
    // Any other number would have no caption in kUnitCaptions.
    if (amountUnit < 0 || amountUnit > 6)
        amountUnit = 0;
    // An empty text has to stay apart from a stored 0, so it becomes -1. The row keys, levels,
    // batch group and column group are read the same way.
    carryFlag = c.value(kPosCarryFlag).isEmpty() ? -1 : num(kPosCarryFlag);
    deleteEmptyRows = num(kPosDeleteEmpty);
    dynamicHead = num(kPosDynamicHead);
    classLed = num(kPosClassLed);
    // Both records start empty, so a group that has gone out of use leaves no old pattern behind
    // in the filter.
    for (int i = 0; i < 2; ++i)
        filters[i] = CCwBill();
    for (int g = 0; g < kCkRowKeys; ++g) {
        if (!IsGroupInUse(g))
            continue;
        // Gives the place within the two pattern blocks. Group 3 reads its allowed codes at 9 + 3
        // = 12 and its excluded ones at 26 + 3 = 29; the account reads 24 and 41.
        const int offset = g < 15 ? g : (g == kQoKeyAccount ? 15 : 16);
        filters[0].GetStr(filterColumn(g)) = c.value(kPosAllowed + offset);
        filters[1].GetStr(filterColumn(g)) = c.value(kPosExcluded + offset);
    }
    // Turns a group that is out of range or no longer in use into -1, so that stored conditions
    // survive a change of the group setup.
    auto validKey = [this](int g) { return g >= 0 && g < groupCount && IsGroupInUse(g) ? g : -1; };
    rowKeys.fill(-1);
    int n = 0;
    // Accepted keys close up over rejected ones: stored 2, an unused group and 15 give 2, 15 and
    // then -1 for the rest.
    for (int i = 0; i < kCkRowKeys; ++i) {
        const int g = c.value(kPosRowKeys + i).isEmpty() ? -1 : validKey(num(kPosRowKeys + i));
        if (g >= 0)
            rowKeys[n++] = g;
    }
    // A table needs at least one row key. AddSignedRowToTotals also takes an empty first slot as a
    // reason to add nothing.
    if (n == 0)
        rowKeys[0] = kQoKeyAccount;
    for (int i = 0; i < kCkRowKeys; ++i) {
        const int level = c.value(kPosKeyLevels + i).isEmpty() ? -1 : num(kPosKeyLevels + i);
        // There are four level columns at most, so a higher level is read as no level chosen.
        keyLevels[i] = level > 4 ? -1 : level;
    }
    batchGroup = c.value(kPosBatch).isEmpty() ? -1 : validKey(num(kPosBatch));
    batchLevel = num(kPosBatch + 1);
    includeIntermediate = num(kPosBatch + 2);
    amountKind = num(kPosAmountKind);
    directionFlag = num(kPosDirection);
    amountColumnKind = num(kPosColumnKind);
    amountDirection = num(kPosAmountDirection);
    columnGroup = c.value(kPosColumnGroup).isEmpty() ? -1 : num(kPosColumnGroup);
    columnLevel = num(kPosColumnLevel);
    removeEmptyColumns = num(kPosRemoveEmpty);
    totalColumn = num(kPosTotalColumn);
    unitText = c.value(kPosUnit);
    accountClassLeading = num(kPosClassLeading);
    // These two have no position in the condition list, so they start from zero here and must be
    // set afterwards for another kind of table.
    reportFamily = 0;
    subKind = 0;
}

// The counterpart of InitDefaults; a condition added to one needs the same position in the other.
// An unset choice is written as the text -1 rather than left empty, and reads back as -1 too.
void CCkRptDoc::StoreConditions()
{
    QStringList& c = Conditions();
    while (c.size() < kConditionCount)
        c << QString();
    auto put = [&c](int p, int v) { c[p] = QString::number(v); };
    put(kPosRange, rangeFlag);
    c[kPosFrom] = periodFrom;
    c[kPosTo] = periodTo;
    put(kPosUnreviewed, includeUnreviewed);
    put(kPosAmountUnit, amountUnit);
    put(kPosCarryFlag, carryFlag);
    put(kPosDeleteEmpty, deleteEmptyRows);
    put(kPosDynamicHead, dynamicHead);
    put(kPosClassLed, classLed);
    for (int g = 0; g < kCkRowKeys; ++g) {
        const int offset = g < 15 ? g : (g == kQoKeyAccount ? 15 : 16);
        c[kPosAllowed + offset] = filters[0].GetStr(filterColumn(g));
        c[kPosExcluded + offset] = filters[1].GetStr(filterColumn(g));
    }
    for (int i = 0; i < kCkRowKeys; ++i) {
        put(kPosRowKeys + i, rowKeys[i]);
        put(kPosKeyLevels + i, keyLevels[i]);
    }
    put(kPosBatch, batchGroup);
    put(kPosBatch + 1, batchLevel);
    put(kPosBatch + 2, includeIntermediate);
    put(kPosAmountKind, amountKind);
    put(kPosDirection, directionFlag);
    put(kPosColumnKind, amountColumnKind);
    put(kPosAmountDirection, amountDirection);
    put(kPosColumnGroup, columnGroup);
    put(kPosColumnLevel, columnLevel);
    put(kPosRemoveEmpty, removeEmptyColumns);
    put(kPosTotalColumn, totalColumn);
    c[kPosUnit] = unitText;
    put(kPosClassLeading, accountClassLeading);
}

void CCkRptDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetTopNum(2);
    form.GetLong(CQoFormList::ColOpen) = 0;
    form.SetName(m_module == QoModuleBudget || m_module == 5 ? QStringLiteral("指标汇总表") : QStringLiteral("账务汇总表"));
}

// A column with a non-zero identifier is a key column. The walk runs backwards so that a removal
// does not shift the columns still to be checked. The result is the number of value columns left,
// which DefineColumns uses.
int CCkRptDoc::RemoveKeyColumns(QList<CQoFormFormula>& columns)
{
    for (qsizetype i = columns.size() - 1; i >= 0; --i)
        if (columns.at(i).Identifier() != 0)
            columns.removeAt(i);
    return int(columns.size());
}

// Each group owns five numbers from 10 + 5 * g: the code first, then the name or the levels. Group
// 3 has 25 to 29. QueryRows looks up the same numbers, without the added 100, to place the cells,
// so both must be changed together.
void CCkRptDoc::AddKeyColumns(QList<CQoFormFormula>& columns)
{
    QList<CQoFormFormula> keys;
    for (int j = 0; j < kCkRowKeys; ++j) {
        const int g = rowKeys[j];
        if (g < 0)
            continue;
        const QString name = GroupName(g);
        AddFormColumn(keys, 10 + 5 * g + 100, 1414, 0, 0, name + QStringLiteral("/STRING/LEFT"));
        if (!classLed) {
            AddFormColumn(keys, 11 + 5 * g + 100, 2020, 0, 0, name + QStringLiteral("名称/STRING/LEFT"));
        } else {
            // A key without a usable level gets all four level columns. Level 2 gives two, and
            // level 0 gives none beside the code.
            const int levels = keyLevels[j] < 0 || keyLevels[j] > 4 ? 4 : keyLevels[j];
            for (int k = 1; k <= levels; ++k)
                AddFormColumn(keys, 10 + 5 * g + k, 202, 0, 0, QStringLiteral("%1%2级/STRING/MID").arg(name).arg(k));
        }
    }
    // The class-led layout has one name column shared by all keys, where the plain layout has a
    // name beside each code.
    if (classLed)
        AddFormColumn(keys, 101, 3030, 0, 0, QStringLiteral("名    称/STRING/LEFT"));
    // The keys are gathered apart and put in front, so the value columns keep their own order
    // behind them.
    columns = keys + columns;
}

// Key columns are rebuilt to match the present row keys, while value columns the form already has
// are kept. The four standard amounts are added just when no value column is left.
void CCkRptDoc::DefineColumns(CQoFormList& form)
{
    QList<CQoFormFormula>& c = form.columns;
    const int left = RemoveKeyColumns(c);
    AddKeyColumns(c);
    if (left == 0) {
        // The prefix goes before the function name in the formula: the opening balance is zbyc()
        // for the budget module and plain yc() for accounting.
        const QString prefix = m_module == QoModuleCashier ? QStringLiteral("xm")
            : m_module == QoModuleBudget                   ? QStringLiteral("zb")
            : m_module == 5                                ? QStringLiteral("yz")
                                                           : QString();
        for (const char* spec : {"期初余额/NUMBER/RIGHT/1/0/%1yc()", "本期借方发生额/NUMBER/RIGHT/1/0/%1f()",
                                 "本期贷方发生额/NUMBER/RIGHT/1/0/%1fd()", "期末余额/NUMBER/RIGHT/1/0/%1y()"})
            AddFormColumn(c, 100, 1515, 2, 2, QString::fromUtf8(spec).arg(prefix));
    }
}

// The patterns and the key order given here should describe the same keys as the plan from
// CollectQueryCodes, as ComputeAmounts passes both to each query.
CQoSummaryFilter CCkRptDoc::AnalysisFilter() const
{
    CQoSummaryFilter f;
    f.book = ModuleBook();
    f.unit = m_unitCode;
    f.patterns.include = filters[0];
    f.patterns.exclude = filters[1];
    f.includeUnreviewed = includeUnreviewed != 0;
    f.flag = carryFlag;
    f.keyOrder = QList<int>(rowKeys.begin(), rowKeys.end());
    // The column group splits amounts in a distribution table alone; for the other families it is
    // passed as absent even if one is stored.
    f.extraKey = reportFamily == 2 ? columnGroup : -1;
    // An opening row counts only when it carries no counterpart.
    f.options.openingForm = 1;
    return f;
}

// Runs the calculator over the formulas in collecting mode to learn which ledger data they ask
// for. The values of this run are thrown away. A column that is not shown adds no query.
void CCkRptDoc::CollectQueryCodes(CCkQueryPlan& plan)
{
    QStringList records;
    CCkCaculate calc;
    calc.collect = true;
    calc.collected = &records;
    int measures = 0;
    calc.collectedMeasures = &measures;
    int scopes = 0;
    calc.collectedScopes = &scopes;
    calc.report = &m_report;
    for (int p = 0; p < m_shownCount; ++p) {
        const int m = m_columnMap.value(p);
        if (ColumnKind(m) != 1 || Formula(m).isEmpty())
            continue;
        QString value;
        int type = 0;
        calc.Evaluate(value, type, Formula(m));
    }
    PlanQueries(records, plan);
    plan.measures = measures;
    plan.scopes = scopes;
    // Marks the groups that tell rows apart. The column group is added under the same family
    // condition as in AnalysisFilter, with a range check because the stored value was not checked
    // on reading.
    for (int j = 0; j < kCkRowKeys; ++j)
        if (rowKeys[j] >= 0)
            plan.used[rowKeys[j]] = 1;
    if (reportFamily == 2 && columnGroup >= 0 && columnGroup < kCkRowKeys)
        plan.used[columnGroup] = 1;
}

// All codes add to the one amounts object, from which the rows are later built and evaluated.
void CCkRptDoc::ComputeAmounts(CQoPeriodAmounts& amounts)
{
    CCkQueryPlan plan;
    CollectQueryCodes(plan);
    const bool accountKey = std::find(rowKeys.begin(), rowKeys.end(), kQoKeyAccount) != rowKeys.end();
    const CQoSummaryFilter filter = AnalysisFilter();
    // A yearFileName set from outside takes precedence; otherwise the data file of another year is
    // looked up through the database.
    std::function<QString(int)> yearFile = yearFileName;
    if (!yearFile)
        yearFile = [db = m_db](int offset) { return FindYearDataFile(db, offset); };
    // Without a range the table covers the single period periodTo. QueryRows and DefineVariables
    // apply the same rule, and the three must agree.
    const QString from = rangeFlag ? periodFrom : periodTo;
    for (int code : plan.codes) {
        // Accounts of another book's chart are not this table's rows.
        if (accountKey && BookOfLedgerDigit(code % 10) != ModuleBook())
            continue;
        QueryAmountsOfCode(m_db, code, plan, filter, from, periodTo, amountUnit, yearFile, amounts);
    }
}

// The lists run parallel to rowKeys, with an empty one for an unused slot. The method also sets
// commonDirection, which AddRowToTotals needs later.
void CCkRptDoc::CollectRowKeys(QList<CCkKeyRecords>& lists)
{
    lists = QList<CCkKeyRecords>(kCkRowKeys);
    commonDirection = 1;
    CQoKeyPatterns patterns{filters[0], filters[1]};
    bool unitBefore = false;
    for (int j = 0; j < kCkRowKeys; ++j) {
        const int g = rowKeys[j];
        if (g < 0)
            continue;
        const int level = keyLevels[j];
        SelectAccountsByPattern(m_db, ModuleBook(), accountClassLeading ? adminUnits : -1, unitBefore, m_unitCode,
                                patterns, g, level >= 0 ? level : -1, lists[j]);
        if (g == kQoKeyAccount) {
            const int d = GetGroupBalanceDirection(m_db, ModuleBook(), m_unitCode, lists[j]);
            // A direction of 0 falls back to 1, because a factor of 0 would wipe out the totals of
            // direction-dependent columns.
            commonDirection = d ? d : 1;
        }
        // Set after the unit's own selection, so that just the keys behind the unit are told it
        // comes before them.
        if (g == kQoKeyUnit)
            unitBefore = true;
    }
}

// Sorts the shown formulas once into plain calls, chains of calls and all others, then fills each
// row in that order. The amounts must outlive the calculator, which holds a pointer to them.
void CCkRptDoc::EvaluateAmountColumns(const CQoPeriodAmounts& amounts, std::shared_ptr<const CCkAmountIndex> index)
{
    CCkCaculate calc;
    calc.amounts = &amounts;
    calc.report = &m_report;
    // Reuses the index the row builder has already made over the same amounts.
    if (index)
        calc.ShareAmountIndex(std::move(index));
    // The formula columns, each read once: the plain ledger calls are computed directly on
    // every row, together, any other formula through the calculator from its steps read
    // beforehand.
    QList<CCkCaculate::DirectColumn> direct;
    QList<int> directPositions; // -1 for the calls of a chain
    // A product or quotient of plain calls: its calls are computed with the direct columns,
    // each with the column's decimals, and combined as the calculator combines them.
    struct Chain {
        int position;
        CCkCaculate::DirectChain chain;
        QList<qsizetype> calls; // the places of its calls among the direct columns
    };
    QList<Chain> chains;
    struct Column {
        int position;
        int decimals;
        CCompiledFormula formula;
    };
    QList<Column> columns;
    for (int p = 0; p < m_shownCount; ++p) {
        const int m = m_columnMap.value(p);
        if (ColumnKind(m) != 1 || Formula(m).isEmpty())
            continue;
        if (const std::optional<CCkCaculate::DirectFormula> call = CCkCaculate::ParseDirectFormula(Formula(m))) {
            direct.append({*call, MostDecimals(m)});
            directPositions.append(p);
        } else if (std::optional<CCkCaculate::DirectChain> chain = CCkCaculate::ParseDirectChain(Formula(m))) {
            Chain c{p, std::move(*chain), {}};
            for (const std::optional<CCkCaculate::DirectFormula>& operand : std::as_const(c.chain.operands)) {
                // An operand that is no ledger call takes no place in calls; it stays within the
                // chain, which FinishChain receives whole.
                if (!operand)
                    continue;
                // A call another column makes already gives its number from there.
                const CCkCaculate::DirectColumn operandColumn{*operand, MostDecimals(m), false};
                const auto same = std::find_if(direct.cbegin(), direct.cend(), [&operandColumn](const CCkCaculate::DirectColumn& d) {
                    return d.SameValueAs(operandColumn);
                });
                // The place is taken before the append on purpose. If no equal call is found among
                // three columns, the difference is 3, exactly where the new one then lands.
                c.calls.append(same - direct.cbegin());
                if (same == direct.cend()) {
                    direct.append(operandColumn);
                    directPositions.append(-1);
                }
            }
            chains.append(std::move(c));
        } else {
            columns.append({p, MostDecimals(m), CCompiledFormula(Formula(m))});
        }
    }
    QList<QString> directValues(direct.size());
    QList<bool> directOk(direct.size());
    // The chains read their calls' numbers, without the texts.
    QList<double> directNumbers(chains.isEmpty() ? 0 : direct.size());
    QVarLengthArray<double, 4> callNumbers;
    QVarLengthArray<bool, 4> callsOk;
    for (QStringList& row : m_rows) {
        // The hidden cells behind the shown ones carry the row's keys. They must reach the
        // calculator before any formula of the row is evaluated.
        for (int i = 0; i < kCkHiddenCells; ++i)
            calc.rowKeys[i] = row.value(m_shownCount + i);
        if (!direct.isEmpty()) {
            // Has to run before the chains, which pick their numbers from this result by place.
            calc.EvaluateDirectColumns(direct, directValues, directOk, directNumbers);
            for (const Chain& chain : std::as_const(chains)) {
                callNumbers.clear();
                callsOk.clear();
                for (const qsizetype c : chain.calls) {
                    callNumbers.append(directNumbers.at(c));
                    callsOk.append(directOk.at(c));
                }
                QString value;
                int type = 0;
                const bool ok = calc.FinishChain(chain.chain, callNumbers, callsOk, value, type);
                // A chain that fails leaves an empty cell rather than a wrong or old number.
                row[chain.position] = ok ? value : QString();
            }
            // Calls made just for a chain have position -1 and no cell of their own. The texts are
            // moved out, so the next row must fill them afresh.
            for (qsizetype c = 0; c < direct.size(); ++c)
                if (directPositions.at(c) >= 0)
                    row[directPositions.at(c)] = std::move(directValues[c]);
        }
        for (const Column& column : std::as_const(columns)) {
            // The calculator is shared by all columns, so the decimals are set again before each
            // one.
            calc.decimals = column.decimals;
            QString value;
            int type = 0;
            const bool ok = calc.Evaluate(value, type, column.formula);
            row[column.position] = ok ? value : QString();
        }
    }
}

// The order matters: decimals and layout first, then amounts and key lists, from which the rows
// are built, then the amount cells, and last the removal of empty rows.
void CCkRptDoc::QueryRows()
{
    // Limits are lowered, never raised: with amountUnit 0 a column of four decimals drops to two
    // and one of a single decimal keeps it. In larger units the same columns show whole numbers.
    const int limit = amountUnit == 0 ? 2 : 0;
    for (int m = 0; m < m_template.columns.size(); ++m) {
        CQoFormFormula& col = m_template.columns[m];
        if (col.IsNumber() && col.GetFlag(2) == 1) {
            if (col.Less() > limit)
                col.GetLong(CQoFormFormula::ColLess) = limit;
            if (col.More() > limit)
                col.GetLong(CQoFormFormula::ColMore) = limit;
        }
        // The separate decimal lists hold their own numbers per template column and need the same
        // cap as the column itself.
        if (m < m_mostDecimals.size() && m_mostDecimals[m] > limit && col.IsNumber() && col.GetFlag(2) == 1)
            m_mostDecimals[m] = limit;
        if (m < m_fewestDecimals.size() && m_fewestDecimals[m] > limit && col.IsNumber() && col.GetFlag(2) == 1)
            m_fewestDecimals[m] = limit;
    }
    // Value columns have identifier 0 and stand behind the keys, so the place of such a column
    // serves as the number of columns to freeze.
    if (m_freezeMode == 2)
        m_frozenColumns = ShownColumnIndex(0);

    m_report.periodFrom = rangeFlag ? periodFrom : periodTo;
    m_report.periodTo = periodTo;
    m_report.rowKeys = rowKeys;
    m_report.accountClassLeading = accountClassLeading != 0;
    m_layout = CCkRowLayout();
    m_layout.shownCount = m_shownCount;
    m_layout.namePos = ShownColumnIndex(1);
    // The numbers are those given out by AddKeyColumns. For group 15 the code is 85 and the levels
    // are 86 to 89.
    for (int g = 0; g < kCkRowKeys; ++g) {
        m_layout.codePos[g] = ShownColumnIndex(10 + 5 * g);
        for (int k = 0; k < 4; ++k)
            m_layout.levelPos[g][k] = ShownColumnIndex(11 + 5 * g + k);
    }
    m_layout.classLed = classLed != 0;
    m_layout.deleteEmpty = deleteEmptyRows != 0;
    m_layout.unit = m_unitCode;

    CQoPeriodAmounts amounts;
    ComputeAmounts(amounts);
    QList<CCkKeyRecords> lists;
    CollectRowKeys(lists);
    m_rows.clear();
    m_rowFlags.clear();
    CCkRowBuilder builder(m_report, m_layout, lists, amounts);
    m_rows = builder.Build();
    // The builder lets its rows go, so that the rows written below are the table's alone and
    // are not copied at their first cell.
    builder.rows.clear();
    EvaluateAmountColumns(amounts, builder.AmountIndex());
    // Comes after the amounts, since an empty row is recognised by its evaluated cells, and before
    // the flags, whose count must match the rows that remain.
    if (deleteEmptyRows)
        DeleteEmptyRows(m_report, m_rows, m_shownCount, [this](int r) { return IsRowAllZero(r) != 0; });
    // One text of flags shared by the rows until one of them is changed.
    m_rowFlags = QStringList(m_rows.size(), QString(m_shownCount, u'0'));
}

// The row number is worked out from the address, so the caller has to pass an element of m_rows
// itself, not a copy.
void CCkRptDoc::AddRowToTotals(const QStringList& row, QList<double>& sums)
{
    const QString code0 = row.value(m_shownCount);
    // With account classes leading, a row counts just when its first key starts with a digit: 1001
    // is added, an empty code is not.
    if (accountClassLeading && !(code0.size() > 0 && code0.at(0).isDigit()))
        return;
    const qsizetype index = &row - m_rows.constData();
    // A nested row is left out so that its amounts are not added again beside those of the row it
    // is nested in.
    if (classLed && index >= 0 && index < m_rows.size() && IsNestedRow(m_rows, int(index), m_shownCount))
        return;
    const int rowDirection = StrToInt(row.value(m_shownCount + 17));
    for (int p = 0; p < m_shownCount && p < sums.size(); ++p) {
        const int m = m_columnMap.value(p);
        if (TotalMode(m) != 1 || !(IsNumberColumn(p) || ColumnKind(m) != 0))
            continue;
        // A column whose formula uses kmfx() shows amounts relative to the row's own direction.
        // With a common direction of 1, a row of direction -1 showing 100 adds -100; if both are
        // -1 it adds 100.
        const double factor = Formula(m).contains(QStringLiteral("kmfx()")) ? commonDirection * rowDirection : 1;
        sums[p] += factor * StrToDouble(row.value(p));
    }
}

void CCkRptDoc::DefineVariables()
{
    CQoDoc::DefineVariables();
    QString from = rangeFlag ? periodFrom : periodTo;
    QString to = periodTo;
    // When both ends are the same the text shows one date, not a range.
    SetVariable(QStringLiteral("#report_time"), FormatDateText(from) + (from == to ? QString() : QStringLiteral("-") + FormatDateText(to)),
                QStringLiteral("时间"));
    SetVariable(QStringLiteral("#jedw"), QString::fromUtf8(kUnitCaptions[amountUnit >= 0 && amountUnit <= 6 ? amountUnit : 0]),
                QStringLiteral("金额单位"));
    // An eight-character period is a full date, whose accounting year can differ from its calendar
    // year, so the period table decides.
    QString year = periodTo.left(4);
    if (periodTo.size() == 8 && m_db)
        year = CVrlMonth(m_db, ModuleOfBook(ModuleBook()), periodTo.left(4)).GetPeriodOfDate(periodTo).left(4);
    DefineFilterVariables();
    // Letters count back from the table's year: for 2024, A gives 2024, B gives 2023 and Z gives
    // 1999.
    for (int i = 0; i < 26; ++i)
        SetVariable(QStringLiteral("#%1dynyear").arg(QChar(u'A' + i)), QString::number(year.toInt() - i),
                    QStringLiteral("前%1年").arg(i + 1));
}

// Code and name variables are set even when a pattern is empty, so old text does not remain in
// them. Groups not in use get none.
void CCkRptDoc::DefineFilterVariables()
{
    // The name of one exact code of the table; a pattern list or a missing code has none.
    const auto nameOf = [this](CQoset& record, int nTab, int nameColumn, const QString& code) {
        if (!m_db || code.isEmpty() || code.contains(u';') || code.contains(u'%') || code.contains(u'_'))
            return QString();
        return record.LoadBranch(m_db, nTab, m_unitCode, code) > 0 ? record.GetStr(nameColumn) : QString();
    };
    // The joining text between allowed and excluded codes: a comma and the word for exclusion if
    // both are given, the word alone if there are just exclusions, and otherwise nothing.
    const auto link = [this](int g) {
        const int column = KeyColumnPosition(g);
        QString text;
        if (!filters[0].GetStr(column).isEmpty() && !filters[1].GetStr(column).isEmpty())
            text = QStringLiteral("，");
        if (!filters[1].GetStr(column).isEmpty())
            text += QStringLiteral("排除");
        return text;
    };
    SetVariable(QStringLiteral("#dw_link"), link(kQoKeyUnit), QStringLiteral("单位连接词"));
    SetVariable(QStringLiteral("#cw_link"), link(kQoKeyAccount), QStringLiteral("科目连接词"));
    for (int g = 0; g < 15; ++g) {
        if (!IsGroupInUse(g))
            continue;
        const QChar c(u'A' + g);
        SetVariable(QStringLiteral("#fz%1_link").arg(c), link(g), GroupName(g) + QStringLiteral("连接词"));
        SetVariable(QStringLiteral("#fz_grp%1_name").arg(c), GroupName(g), GroupName(g) + QStringLiteral("名"));
    }
    // The same set of variables is made twice, with the prefix # for the allowed codes and #no_
    // for the excluded ones.
    for (int side = 0; side < 2; ++side) {
        const CCwBill& f = filters[side];
        const QString prefix = side == 0 ? QStringLiteral("#") : QStringLiteral("#no_");
        const QString account = f.GetStr(CCwBill::ColAccount);
        const QString unit = f.GetStr(CCwBill::ColUnit);
        CCwPrj chart;
        const int chartTable = ModuleBook() == QoLedgerBook2 ? QoAccountCashier : QoAccountLedger;
        CQodw units;
        SetVariable(prefix + QStringLiteral("cw_code"), account, QStringLiteral("科目代码"));
        SetVariable(prefix + QStringLiteral("cw_name"), nameOf(chart, chartTable, CQoPrj::ColName, account),
                    QStringLiteral("科目名称"));
        SetVariable(prefix + QStringLiteral("dw_code"), unit, QStringLiteral("单位代码"));
        SetVariable(prefix + QStringLiteral("dw_name"), nameOf(units, 0, CQodw::ColName, unit), QStringLiteral("单位名称"));
        for (int g = 0; g < 15; ++g) {
            if (!IsGroupInUse(g))
                continue;
            const QChar c(u'A' + g);
            const QString code = f.GetStr(KeyColumnPosition(g));
            CCwPrj item;
            SetVariable(prefix + QStringLiteral("fz%1_code").arg(c), code, GroupName(g) + QStringLiteral("代码"));
            // The items of group g are looked up under table number 1000 + g, so group 2 uses
            // 1002.
            SetVariable(prefix + QStringLiteral("fz%1_name").arg(c), nameOf(item, 1000 + g, CQoPrj::ColName, code),
                        GroupName(g) + QStringLiteral("名称"));
        }
    }
}

// Adds sizes that are shown without a sign, taking the sign from the row's direction column. A
// debit row of 500 and a credit row of 300 sum to 200. BuildTotalsRow later turns such a sum back
// into a size and a side.
void CCkRptDoc::AddSignedRowToTotals(const QStringList& row, QList<double>& sums)
{
    if (rowKeys[0] < 0)
        return;
    const qsizetype index = &row - m_rows.constData();
    if (classLed && index >= 0 && index < m_rows.size() && IsNestedRow(m_rows, int(index), m_shownCount))
        return;
    QList<int> kinds;
    double sign = 1;
    // A full pass before adding, because the direction column may stand behind the sizes it
    // governs. Key columns get kind -1 and stay out of the sums. Any cell other than the credit
    // mark leaves the sign positive.
    for (int p = 0; p < m_shownCount; ++p) {
        const CQoFormFormula& column = m_template.columns.at(m_columnMap.value(p));
        kinds << (column.Identifier() != 0 ? -1 : SignedTotalKind(column.GetName()));
        if (kinds.last() == 2 && row.value(p).trimmed() == QStringLiteral("贷"))
            sign = -1;
    }
    for (int p = 0; p < m_shownCount && p < sums.size(); ++p) {
        const int m = m_columnMap.value(p);
        if ((kinds.at(p) != 0 && kinds.at(p) != 1) || TotalMode(m) != 1 || !(IsNumberColumn(p) || ColumnKind(m) != 0))
            continue;
        // Ordinary amounts of kind 0 are added as they stand; just the sizes of kind 1 take the
        // sign.
        sums[p] += (kinds.at(p) == 1 ? sign : 1) * StrToDouble(row.value(p));
    }
}

// The base class fills the line first, as the signed sums are read from its cells. A sum of -200
// then becomes 200 with -1 in the direction column.
void CCkRptDoc::BuildTotalsRow(int first, int end, QStringList& totalsRow)
{
    CQoDoc::BuildTotalsRow(first, end, totalsRow);
    if (!SignsTotals())
        return;
    // The sizes were summed with their signs: the line shows sizes, and the direction column
    // the side of the first of them (1 debit, -1 credit, as the view draws it).
    int direction = -1;
    int side = 0;
    bool sideTaken = false;
    for (int p = 0; p < m_shownCount && p < totalsRow.size(); ++p) {
        const int m = m_columnMap.value(p);
        const CQoFormFormula& column = m_template.columns.at(m);
        if (column.Identifier() != 0)
            continue;
        const int kind = SignedTotalKind(column.GetName());
        if (kind == 2) {
            direction = p;
        } else if (kind == 1 && TotalMode(m) == 1 && (IsNumberColumn(p) || ColumnKind(m) != 0)) {
            const double total = StrToDouble(totalsRow.at(p));
            if (!sideTaken) {
                // The small tolerance keeps a rounding remainder from being taken for a side. The
                // first size settles the matter even when it is zero.
                side = total > 1e-7 ? 1 : (total < -1e-7 ? -1 : 0);
                sideTaken = true;
            }
            totalsRow[p] = DoubleToText(std::fabs(total));
        }
    }
    // Written after the loop because the direction column may come before the sizes. A balanced
    // total leaves the cell empty.
    if (direction >= 0)
        totalsRow[direction] = side == 0 ? QString() : QString::number(side);
}
