/*
 * Selects the rows of the indicator detail table and works out which groups it may show.
 * QueryIndicatorDetailRows takes a report such as CollectDetailGroups yields, because it decides
 * whether the conditions on K0 and K2 count. The query has one expression per shown column, wraps
 * itself in a join for each leaf name column, and puts empty text where full and level names go.
 * Those names are filled in afterwards from the code paths, so they play no part in the sorting by
 * year, DH and RN.
 */
#include "budget/ZbMxb.h"

#include "accounts/CQoPrj.h"
#include "budget/CYsZb.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"

namespace {

int groupTable(int g)
{
    return g == kZbMxbItemGroup ? int(QoAccountProject) : int(QoAccountSubjects) + g;
}

QString groupColumn(int g)
{
    return g == kZbMxbItemGroup ? QStringLiteral("KNO") : QStringLiteral("K%1").arg(g);
}

// Groups of these kinds always have columns in the detail table.
bool isAlwaysShownKind(const CQords& group)
{
    const int kind = CQoPrj(group).GetAttribute(1);
    return kind == 2 || kind == 4 || kind == 5;
}

// Yields empty text for an identifier without a stored column, the name columns among them, so
// every shown column keeps its place until its name is filled in.
QString columnExpression(int id)
{
    switch (id) {
    // Four characters from the fifth: 20240315 gives 0315.
    case ZbMxbDate: return QStringLiteral("\aMid\b(T,5,4)");
    case ZbMxbNumber: return QStringLiteral("DH");
    case ZbMxbWord:
        // The word and the number as one text on every engine: the concatenation markers,
        // and a cast that does not pad.
        return QStringLiteral("case when WNZ='' then '' else \a+(\brtrim(WNZ)\a+\bCast(WNO As \aChar\b(10))\a+)\b end");
    case ZbMxbSummary: return QStringLiteral("MRY");
    case ZbMxbAmount: return QStringLiteral("MY");
    case ZbMxbMaker: return QStringLiteral("OPR0");
    case ZbMxbAuditor: return QStringLiteral("OPR1");
    case ZbMxbCode + kZbMxbItemGroup: return QStringLiteral("KNO");
    default:
        if (id >= ZbMxbCode && id < ZbMxbCode + kZbMxbItemGroup)
            return QStringLiteral("K%1").arg(id - ZbMxbCode);
        return QStringLiteral("''");
    }
}

// The rows the conditions select, as the header of QueryIndicatorDetailRows says.
LedgerSelection detailRows(const CYsZb& c, const QString& unit, const CQoPrj& report, int selectedGroup)
{
    LedgerSelection rows;
    rows.book = QoLedgerBook4;
    rows.unit = unit;
    rows.rowsWithoutUnit = !c.IsUnitStrict(QoLedgerBook4);
    // The business kinds are the first two digits of the item.
    rows.include[LedgerSelection::KeyAccount] = c.GetStr(CCwBill::ColAccount);
    if (selectedGroup >= 0 && selectedGroup < kQoAuxGroups) {
        const QString code = c.GetStr(CCwBill::ColAux0 + selectedGroup);
        // Without a code the selected group still narrows the rows, by asking for its key to be
        // present.
        if (code.isEmpty())
            rows.keysPresent << selectedGroup;
        else
            AskKeyBeginning(rows, selectedGroup, code);
    }
    for (int g : {0, 2})
        if (report.GetAuxiliaryModeAt(g) != 0)
            AskKeyBeginning(rows, g, c.GetStr(CCwBill::ColAux0 + g));
    rows.summaryOrTitle = c.GetStr(CCwBill::ColSummary);
    // A number without its word names no document.
    const QString word = c.GetStr(CYsZb::ColWord);
    if (!word.isEmpty()) {
        rows.word = word;
        if (c.GetLong(CYsZb::ColWordNumber) >= 0)
            rows.wordNumber = c.GetLong(CYsZb::ColWordNumber);
    }
    // A year, a month or a day.
    rows.from = c.GetStr(CCwBill::ColDate);
    rows.to = rows.from;
    return rows;
}

} // namespace

bool CollectDetailGroups(CQodbs* db, int selectedGroup, const QString& kinds, const QList<CQords>& groupList,
                         const CQoPrj& available, CQoPrj& report)
{
    if (kinds.isEmpty() && selectedGroup < 0) {
        report = available;
        return true;
    }
    report = CQoPrj();
    if (!kinds.isEmpty()) {
        // Kinds 01;03 become a quoted list of 01 and 03; empty parts are dropped, so a trailing
        // semicolon adds no kind.
        const QString condition = QStringLiteral("Where Left(KNO,2) In (")
            + JoinQuoted(kinds.split(u';', Qt::SkipEmptyParts)) + u')';
        if (!report.CollectUsedModes(db, QoAccountProject, condition))
            return false;
    }
    for (const CQords& group : groupList) {
        const int g = group.GetCode().toInt();
        if (g < 0 || g >= kQoAuxGroups || !isAlwaysShownKind(group))
            continue;
        // The selected group limits just the groups added in this loop; those the budget items use
        // stay in the report.
        if (selectedGroup < 0 || g == selectedGroup)
            report.SetAuxiliaryMode(g, 1);
    }
    return true;
}

int QueryIndicatorDetailRows(CQodbs* db, const CYsZb& conditions, const QString& unit, const CQoPrj& report,
                             int selectedGroup, const QList<int>& columns, const QStringList& levels,
                             QList<CQords>& rows)
{
    rows.clear();
    const QString where = CombineConditions(
        1, BuildLedgerWhere(detailRows(conditions, unit, report, selectedGroup)).Inline(), QString(), 2);
    const int n = int(columns.size());
    QString list;
    // The aliases C0, C1 and so on follow the shown columns, so a column's index is also its place
    // in the result row.
    for (int i = 0; i < n; ++i)
        list += columnExpression(columns.at(i)) + QStringLiteral(" As C%1,").arg(i);
    list += BuildAccountColumnList(false, QStringLiteral("K"), false);
    // One arg call fills all three places, so a percent sign and digit inside the conditions is
    // not taken for a placeholder.
    QString sql = QStringLiteral("Select %1,Left(TT,4) As Y,DH,RN From %2 %3")
                      .arg(list, conditions.GetTableName(QoLedgerBook4), where);
    QString sortField = QStringLiteral("Left(TT,4)");
    const CQoPrj accounts;
    // Each leaf name column wraps the select built so far as A, replaces its own column by NA and
    // hands on the others; two such columns give two nested joins.
    for (int j = 0; j < n; ++j) {
        const int g = columns.at(j) - ZbMxbLeafName;
        if (g < 0 || g > kZbMxbItemGroup)
            continue;
        QString outer;
        for (int i = 0; i < n; ++i)
            outer += (i == j ? QStringLiteral("NA As C%1,") : QStringLiteral("C%1,")).arg(i);
        // Both sides of the join have a KNO, so the account columns need the prefix A.
        outer += BuildAccountColumnList(false, QStringLiteral("A.K"), false) + QStringLiteral(",Y,DH,RN");
        sql = QStringLiteral("Select %1 From (%2) As A Left Join %3 As B On (A.%4=B.KNO)")
                  .arg(outer, sql, accounts.GetTableName(groupTable(g)), groupColumn(g));
        // TT is not handed on by the inner select, so the outer one has to sort by its Y.
        sortField = QStringLiteral("Y");
    }
    sql += QStringLiteral(" Order By %1,DH,RN").arg(sortField);
    if (db->Query(sql, rows) < 0) {
        rows.clear();
        return -1;
    }

    // Full names and level names, read once per code.
    const int codeAt = n; // KNO, then K0 .. K14
    for (int g = 0; g <= kZbMxbItemGroup; ++g) {
        int first = -1;
        // Finds the first column that shows a full or level name of this group; without one the
        // group's paths are not read.
        for (int i = 0; i < n && first < 0; ++i)
            if (columns.at(i) == ZbMxbFullName + g || columns.at(i) == ZbMxbLevelName + g)
                first = i;
        if (first < 0)
            continue;
        // With six shown columns KNO is at 6 and K0 at 7, so group 2 is read at 9.
        const int codeColumn = g == kZbMxbItemGroup ? codeAt : codeAt + 1 + g;
        for (int r = 0; r < rows.size(); ++r) {
            const QString code = rows.at(r).GetValue(codeColumn).ToText();
            // Text already in the first name column means an earlier row with this code filled
            // this one too.
            if (code.isEmpty() || !rows.at(r).GetValue(first).ToText().isEmpty())
                continue;
            CQoPrj reader;
            QString namePath;
            QList<CQords> path;
            if (reader.LoadCodePath(db, groupTable(g), unit, code, &namePath, &path) < 0) {
                rows.clear();
                return -1;
            }
            // The path holds the ancestors from the top down; the item itself is the reader.
            const QString own = namePath.section(u'/', -1);
            // With two ancestors, levels 0 and 1 come from the path, level 2 is the item itself
            // and level 3 stays empty.
            const int depth = int(path.size());
            for (int k = r; k < rows.size(); ++k) {
                if (rows.at(k).GetValue(codeColumn).ToText() != code)
                    continue;
                for (int i = first; i < n; ++i) {
                    QString text;
                    if (columns.at(i) == ZbMxbFullName + g) {
                        text = namePath;
                    } else if (columns.at(i) == ZbMxbLevelName + g) {
                        const int level = levels.value(i).toInt();
                        if (level < depth)
                            text = path.at(level).GetName();
                        else if (level == depth)
                            text = own;
                    } else {
                        continue;
                    }
                    rows[k].GetValue(i) = CQov(text);
                }
            }
        }
    }
    return int(rows.size());
}
