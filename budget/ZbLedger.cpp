/*
 * Builds the bodies of the indicator ledgers from the rows of the indicator book. A query selects
 * rows with SQL, spreads the single amount of a row over value columns by its kind, and hands the
 * lines to finishByItems for headings, sums and the year total. The three-column ledger takes
 * another path: a running balance with month and year-to-date lines. The item ledgers need rows
 * sorted by item, since headings are found by comparing neighbours. Queries return the number of
 * finished lines, 0 for no rows and a negative number when reading fails.
 */
#include "budget/ZbLedger.h"

#include "codetables/CVrlMonth.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/WildcardPatterns.h"
#include "ledger/LedgerSelection.h"
#include "shell/ModuleIds.h"

namespace {

// Item group g lies g columns after ColAux0. The queries overwrite this column for drawn rows, and
// InsertItemHeadings blanks it on detail lines, so after that only headings tell the item.
QString& itemOf(CZbLedgerLine& line, int g)
{
    return line.row.GetStr(CCwBill::ColAux0 + g);
}
const QString& itemOf(const CZbLedgerLine& line, int g)
{
    return line.row.GetStr(CCwBill::ColAux0 + g);
}

bool isPattern(const QString& code)
{
    return code.contains(u'?') || code.contains(u'*');
}

void addValues(CZbLedgerLine& into, const CZbLedgerLine& from)
{
    // Stops at the shorter list: a line without values adds nothing, and the target never grows.
    for (int k = 0; k < into.values.size() && k < from.values.size(); ++k)
        into.values[k] += from.values.at(k);
}

// A line with every column empty and the value count of the model.
CZbLedgerLine blankLine(const CZbLedgerLine& model)
{
    CZbLedgerLine line;
    // The value count is copied because addValues adds only positions that both lines have; a
    // heading without values would stay without sums.
    line.values = QList<double>(model.values.size(), 0.0);
    return line;
}

// The rows the where text selects as lines without values; the lines whose item does not
// pass a code pattern are dropped (a pattern never reaches the SQL text).
int selectLines(CQodbs* db, const QString& where, int g, const QString& code, CZbLedgerLines& lines)
{
    lines.clear();
    CYsZb reader;
    QList<CQords> rows;
    if (CQordsSql::Select(reader, db, QoLedgerBook4, where, &rows) < 0)
        return -1;
    for (const CQords& row : rows) {
        CZbLedgerLine line;
        line.row = CYsZb(row);
        // A negative g switches the filter off before itemOf is called, which would otherwise read
        // a column in front of ColAux0. Callers pass -1 for drawn rows, whose item still stands in
        // the source column.
        if (g >= 0 && isPattern(code) && !MatchesItemFilter(itemOf(line, g), code))
            continue;
        lines << line;
    }
    return int(lines.size());
}

// The formal document number asked of a ledger: the word (empty: any) and its number (-1: any).
void askWord(LedgerSelection& rows, const QString& wnz, int wno)
{
    if (!wnz.isEmpty())
        rows.word = wnz;
    // 0 is a number asked for; only a negative value leaves the condition out.
    if (wno >= 0)
        rows.wordNumber = wno;
}

// The headings, their sums and the year total of the general, pending, upper and unit ledgers.
void finishByItems(int g, const QList<CQords>& items, const QString& code, CZbLedgerLines& lines)
{
    // The order matters: the sums need the headings in place, and the total is added last so that
    // RollUpHeadings doesn't meet it. Columns to be blank on detail lines are cleared only after
    // this, as the sums are made from them.
    InsertItemHeadings(g, items, code, lines);
    RollUpHeadings(g, lines);
    AppendYearTotal(lines);
}

void clearDetailValues(CZbLedgerLines& lines, std::initializer_list<int> columns)
{
    for (CZbLedgerLine& line : lines)
        if (line.IsDetail())
            for (int k : columns)
                line.values[k] = 0;
}

// The indented code and name of an item of the list (d blanks before the code and 2 × d
// before the name, d the number of its ancestors in the list); false when it is not listed.
bool indentedItem(const QList<CQords>& items, const QString& code, QString& indentedCode, QString& indentedName,
                  QString& parent)
{
    int found = -1;
    int depth = 0;
    for (int i = 0; i < items.size(); ++i) {
        const QString other = items.at(i).GetCode();
        if (other == code)
            found = i;
        else if (!other.isEmpty() && code.startsWith(other))
            ++depth;
    }
    // The output texts stay as they were for an unlisted code, so callers empty them first.
    if (found < 0)
        return false;
    indentedCode = QString(depth, u' ') + code;
    indentedName = QString(2 * depth, u' ') + items.at(found).GetName();
    parent = items.at(found).GetParent();
    return true;
}

} // namespace

namespace {

// The rows of the unit (and the units under it), of the year of the closing month up to that
// month ("yyyymm"), holding an item of group g (under the code, when given and no pattern)
// and belonging to the department (K0) prefix.
LedgerSelection ledgerRows(const QString& unit, const QString& period, const QString& code, const QString& dept, int g)
{
    const CYsZb record;
    LedgerSelection rows;
    rows.book = QoLedgerBook4;
    rows.unit = unit;
    rows.rowsWithoutUnit = !record.IsUnitStrict(QoLedgerBook4);
    rows.voucherClass = 0;
    // A ledger covers the year of the closing month from its first month on.
    if (!period.isEmpty()) {
        // Period 202405 gives from 2024 and to 202405; a period shorter than six characters gives
        // its first four for both ends.
        rows.from = period.left(4);
        rows.to = period.size() > 5 ? period.left(6) : period.left(4);
    }
    // With g at -1 no item is asked for at all, as the distributions are chosen by their source
    // item instead. A pattern is held back here and applied by selectLines or the caller after
    // reading.
    if (g >= 0) {
        rows.keysPresent << g;
        if (!isPattern(code))
            AskKeyBeginning(rows, g, code);
    }
    AskKeyBeginning(rows, 0, dept);
    return rows;
}

// The selection's condition as a where clause.
QString whereOf(const LedgerSelection& rows)
{
    return CombineConditions(1, BuildLedgerWhere(rows).Inline(), QString(), 2);
}

} // namespace

bool MatchesItemFilter(const QString& itemCode, const QString& code)
{
    // The added star makes a pattern match beginnings, just as a plain code does: 1?2 takes 102
    // and also 10201. An empty code takes every item.
    if (isPattern(code))
        return WildcardMatch(itemCode, code + u'*', u'?', u'*');
    return itemCode.startsWith(code);
}

void ShortenDocumentNumber(CYsZb& row)
{
    // The formatted number replaces the plain word in the row. Code that compares plain words, as
    // QueryUpperLedger does, must do so before this call.
    row.GetStr(CYsZb::ColWord) = row.FormatDocumentNumber(-1);
}

// Splits the amount by the two digits of the kind. A first digit 2 adds to a pending column; 32
// and 33 add to an allotted column and take the same amount from pending, so the total doesn't
// move. For example, 22 with 500 and 32 with 200 give allotted 200, pending 300 and total 500 on
// their heading.
void AddGeneralAmounts(CZbLedgerLine& line)
{
    ShortenDocumentNumber(line.row);
    const QString kind = line.row.GetStr(CCwBill::ColAccount);
    const double my = line.row.GetDouble(CCwBill::ColAmount);
    const QChar first = kind.size() > 0 ? kind.at(0) : QChar();
    const QChar second = kind.size() > 1 ? kind.at(1) : QChar();
    QList<double> v(ZbGeneralValues, 0.0);
    if (first == u'3' && second != u'3')
        v[ZbGeneralOwnAllotted] = my;
    if (first == u'3' && second == u'3')
        v[ZbGeneralUpperAllotted] = my;
    v[ZbGeneralAllotted] = v[ZbGeneralOwnAllotted] + v[ZbGeneralUpperAllotted];
    if (first == u'2' && second == u'2')
        v[ZbGeneralOwnPending] = my;
    else if (first == u'3' && second == u'2')
        v[ZbGeneralOwnPending] = -my;
    // Kind 31 is kept out here because it draws on no pending amount: it raises allotted and total
    // alike.
    if (first == u'2' && second != u'2')
        v[ZbGeneralUpperPending] = my;
    else if (first == u'3' && second != u'1' && second != u'2')
        v[ZbGeneralUpperPending] = -my;
    v[ZbGeneralPending] = v[ZbGeneralOwnPending] + v[ZbGeneralUpperPending];
    v[ZbGeneralTotal] = v[ZbGeneralAllotted] + v[ZbGeneralPending];
    line.values = v;
}

void AddPendingAmounts(CZbLedgerLine& line)
{
    ShortenDocumentNumber(line.row);
    const double my = line.row.GetDouble(CCwBill::ColAmount);
    QList<double> v(ZbPendingValues, 0.0);
    if (line.row.GetStr(CCwBill::ColAccount).startsWith(u'2'))
        v[ZbPendingSource] = my;
    else
        v[ZbPendingAllotted] = my;
    // On a single line the rest is just the signed amount; it becomes a balance when a heading
    // adds up its lines. A source of 500 and a distribution of 200 give 500 and -200, together
    // 300.
    v[ZbPendingRest] = v[ZbPendingSource] - v[ZbPendingAllotted];
    line.values = v;
}

// Works from the last line to the first. The first line of each run of equal items gets a heading,
// and that heading is then visited itself to see whether its parent needs one above it, and so on
// up the list. Going upwards keeps the item of the line above intact for the comparison and leaves
// the positions still to visit unmoved by insertions.
void InsertItemHeadings(int g, const QList<CQords>& items, const QString& code, CZbLedgerLines& lines)
{
    if (lines.isEmpty())
        return;
    CZbLedgerLine heading = blankLine(lines.first());
    // Rows 10101, 10101, 10102 with no code chosen become 1, 101, 10101, two details, 10102, one
    // detail. The heading 10102 adds no parent, as the line above it already lies under 101.
    for (int i = int(lines.size()) - 1; i >= 0;) {
        CZbLedgerLine& line = lines[i];
        if (i > 0 && itemOf(line, g) == itemOf(lines.at(i - 1), g)) {
            // A repeated item, 文号 and budget unit are printed once per run.
            const CYsZb& before = lines.at(i - 1).row;
            itemOf(line, g).clear();
            // The budget unit is blanked only when the document number is the same too, so a new
            // document always shows its unit.
            if (line.row.GetStr(CYsZb::ColWord) == before.GetStr(CYsZb::ColWord)) {
                line.row.GetStr(CYsZb::ColWord).clear();
                if (line.row.GetStr(CCwBill::ColAux0 + 2) == before.GetStr(CCwBill::ColAux0 + 2))
                    line.row.GetStr(CCwBill::ColAux0 + 2).clear();
            }
            --i;
            continue;
        }
        if (line.IsDetail()) {
            itemOf(heading, g) = itemOf(line, g);
            itemOf(line, g).clear();
            // The index stays, so the next round looks at the new heading. The insertion may move
            // the list's storage, which makes the reference to the line unusable from here on.
            lines.insert(i, heading);
            continue;
        }
        QString parent;
        // The heading object is used again for each insertion and may still carry texts of an
        // earlier parent; they would remain if the item isn't listed.
        line.indentedCode.clear();
        line.indentedName.clear();
        indentedItem(items, itemOf(line, g), line.indentedCode, line.indentedName, parent);
        itemOf(heading, g) = parent;
        heading.indentedCode.clear();
        heading.indentedName.clear();
        if (!parent.isEmpty()) {
            QString grandParent;
            indentedItem(items, parent, heading.indentedCode, heading.indentedName, grandParent);
        }
        const QString& parentCode = itemOf(heading, g);
        // No parent means a top item or one not in the list; the chain of headings ends here.
        if (parentCode.isEmpty())
            --i;
        else if (i >= 1 && itemOf(lines.at(i - 1), g).startsWith(parentCode))
            --i; // the parent's heading goes above the first line under it
        else if (code.isEmpty())
            lines.insert(i, heading);
        else if (parentCode == code)
            --i; // nothing above the chosen item
        else if (WildcardMatch(parentCode, code + u'*', u'?', u'*'))
            lines.insert(i, heading);
        else
            --i;
    }
}

// Sums in two passes. First a heading directly over detail lines takes their values; then a
// heading followed by another heading adds the first kind found under its code. With 10101 at 100
// and 10102 at 25, both 101 and 1 get 125, and 1 doesn't add 101 as well, which would count the
// amounts twice.
void RollUpHeadings(int g, CZbLedgerLines& lines)
{
    const int count = int(lines.size());
    const auto leadsDetails = [&](int i) { return !lines.at(i).IsDetail() && i + 1 < count && lines.at(i + 1).IsDetail(); };
    // The headings over detail lines first: their parents add them up afterwards.
    for (int i = 0; i < count; ++i)
        if (leadsDetails(i))
            for (int j = i + 1; j < count && lines.at(j).IsDetail(); ++j)
                addValues(lines[i], lines.at(j));
    for (int i = 0; i + 1 < count; ++i) {
        if (lines.at(i).IsDetail() || lines.at(i + 1).IsDetail())
            continue;
        const QString code = itemOf(lines.at(i), g);
        for (int j = i + 1; j < count - 1; ++j) {
            const QString other = itemOf(lines.at(j), g);
            // A code no longer than this one is a sibling or belongs higher up, so the branch
            // ends. Detail lines have an empty item by now and are passed over.
            if (!other.isEmpty() && other.size() <= code.size())
                break;
            if (leadsDetails(j) && other.startsWith(code))
                addValues(lines[i], lines.at(j));
        }
    }
}

void AppendYearTotal(CZbLedgerLines& lines)
{
    if (lines.isEmpty())
        return;
    CZbLedgerLine total = blankLine(lines.first());
    total.row.GetStr(CCwBill::ColSummary) = QStringLiteral("    本年合计");
    // Only detail lines count, since headings repeat the same amounts. The values must still be
    // complete here, so clearDetailValues runs later.
    for (const CZbLedgerLine& line : lines)
        if (line.IsDetail())
            addValues(total, line);
    lines << total;
}

int QueryGeneralLedger(CQodbs* db, const QString& unit, const QString& period, int g, const QString& code,
                       const QString& dept, const QList<CQords>& items, CZbLedgerLines& lines)
{
    LedgerSelection rows = ledgerRows(unit, period, code, dept, g);
    rows.include[LedgerSelection::KeyAccount] = QStringLiteral("2;3");
    // The item column leads the sort because InsertItemHeadings needs the rows of an item side by
    // side; the document number follows so that its repeats can be blanked.
    const QString where = whereOf(rows)
        + QStringLiteral(" Order By K%1,KNO,WNZ,WNO,K2,TT,DH,RN").arg(g);
    const int n = selectLines(db, where, g, code, lines);
    if (n <= 0)
        return n;
    for (CZbLedgerLine& line : lines)
        AddGeneralAmounts(line);
    finishByItems(g, items, code, lines);
    // These three columns show on headings and the total only; clearing them any earlier would
    // leave the sums at zero.
    clearDetailValues(lines, {ZbGeneralAllotted, ZbGeneralPending, ZbGeneralTotal});
    return int(lines.size());
}

int QueryPendingLedger(CQodbs* db, const QString& unit, const QString& period, int digit, int g,
                       const QString& code, const QString& dept, const QString& wnz, int wno, bool withDistributions,
                       const QList<CQords>& items, CZbLedgerLines& lines)
{
    LedgerSelection rows = ledgerRows(unit, period, code, dept, g);
    // The digit is the second one of the kind: 2 selects sources 22 and distributions 32, 3
    // selects 23 and 33.
    rows.include[LedgerSelection::KeyAccount] = QStringLiteral("2%1").arg(digit);
    rows.otherFlag = 9;
    if (digit == 3)
        askWord(rows, wnz, wno);
    const QString where = whereOf(rows) + QStringLiteral(" Order By K%1,WNZ,WNO,TT,DH,RN").arg(g);
    const int n = selectLines(db, where, g, code, lines);
    if (n <= 0)
        return n;
    if (withDistributions) {
        // The item filter applies to the item a distribution draws on (its source column).
        LedgerSelection drawnRows = ledgerRows(unit, period, QString(), dept, -1);
        drawnRows.include[LedgerSelection::KeyAccount] = QStringLiteral("3%1").arg(digit);
        drawnRows.sourcePresent << g;
        if (!isPattern(code))
            drawnRows.sourceCodes[g] = code;
        const QString where2 = whereOf(drawnRows) + QStringLiteral(" Order By D%1,WNZ,WNO,K2,TT,DH,RN").arg(g);
        CZbLedgerLines drawn;
        // A failed second read also drops the sources already read, so the caller never gets a
        // ledger without its distributions.
        if (selectLines(db, where2, -1, QString(), drawn) < 0) {
            lines.clear();
            return -1;
        }
        CZbLedgerLines merged;
        int next = 0;
        for (CZbLedgerLine& d : drawn) {
            // The row's own item is replaced by the one it draws on, which puts the distribution
            // under the heading of its source.
            itemOf(d, g) = d.row.GetStr(CYsZb::ColSourceAux0 + g);
            if (isPattern(code) && !MatchesItemFilter(itemOf(d, g), code))
                continue;
            // Merges two lists sorted by item; on equal items the sources go first. Sources A, B
            // and distributions A, A, B become source A, its two distributions, source B, its
            // distribution.
            while (next < lines.size() && itemOf(lines.at(next), g).compare(itemOf(d, g)) <= 0)
                merged << lines.at(next++);
            merged << d;
        }
        // Sources behind the last distribution's item are still waiting and follow here.
        merged << lines.mid(next);
        lines = merged;
    }
    for (CZbLedgerLine& line : lines)
        AddPendingAmounts(line);
    finishByItems(g, items, code, lines);
    clearDetailValues(lines, {ZbPendingRest});
    return int(lines.size());
}

int QueryUpperLedger(CQodbs* db, const QString& unit, const QString& period, int g, const QString& code,
                     const QString& dept, const QString& wnz, int wno, const QList<CQords>& items,
                     CZbLedgerLines& lines)
{
    LedgerSelection rows = ledgerRows(unit, period, code, dept, g);
    rows.include[LedgerSelection::KeyAccount] = QStringLiteral("23");
    rows.otherFlag = 9;
    askWord(rows, wnz, wno);
    const QString where = whereOf(rows) + QStringLiteral(" Order By K%1,WNZ,WNO,TT,DH,RN").arg(g);
    const int n = selectLines(db, where, g, code, lines);
    if (n <= 0)
        return n;
    // Runs backwards so that the issues inserted after a document don't shift the rows still to be
    // visited.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        const CYsZb& row = lines.at(i).row;
        // Only the last row of a run with the same word, number and item goes on, so the issues
        // are read once and stand after the whole run.
        if (i + 1 < lines.size() && lines.at(i + 1).row.GetStr(CYsZb::ColWord) == row.GetStr(CYsZb::ColWord)
            && itemOf(lines.at(i + 1), g) == itemOf(lines.at(i), g)
            && lines.at(i + 1).row.GetLong(CYsZb::ColWordNumber) == row.GetLong(CYsZb::ColWordNumber))
            continue;
        // Every issue made from the document, whatever its month: the kind-33 rows of the
        // document's own unit and year that name it and the item, as a distribution names its
        // source (another unit's or year's document of the same number is another document).
        LedgerSelection issues =
            CYsZb::DocumentSelection(row.GetUnit(), row.GetStr(CCwBill::ColMonth), QString(), true);
        issues.include[LedgerSelection::KeyAccount] = QStringLiteral("33");
        issues.sourceDocument = row.GetStr(CCwBill::ColDocument);
        issues.sourceCodes[g] = itemOf(lines.at(i), g);
        issues.sourceExact = true;
        const QString drawnWhere = whereOf(issues) + QStringLiteral(" Order By K%1,WNZ,WNO,K2,TT,DH,RN").arg(g);
        CZbLedgerLines drawn;
        if (selectLines(db, drawnWhere, -1, QString(), drawn) < 0) {
            lines.clear();
            return -1;
        }
        // The issues take over the item of the document they draw on; with their own item they
        // would break the run and get a heading of their own.
        for (CZbLedgerLine& d : drawn)
            itemOf(d, g) = d.row.GetStr(CYsZb::ColSourceAux0 + g);
        // Inserting at one fixed position from last to first keeps the order the query gave.
        for (int k = int(drawn.size()) - 1; k >= 0; --k)
            lines.insert(i + 1, drawn.at(k));
    }
    // Comes after the loop above, which compares the plain words that this call overwrites.
    for (CZbLedgerLine& line : lines)
        AddPendingAmounts(line);
    finishByItems(g, items, code, lines);
    clearDetailValues(lines, {ZbPendingRest});
    return int(lines.size());
}

int QueryThreeColumnLedger(CQodbs* db, const QString& unit, const QString& period, int g, const QString& code,
                           const QString& budgetUnit, bool allotted, bool ownPending, bool upperPending,
                           CZbLedgerLines& lines)
{
    lines.clear();
    QStringList kinds;
    if (allotted) {
        kinds << QStringLiteral("31");
        // Amounts of kind 32 were drawn from 22, and 33 from 23. When the pending source is shown
        // as well, its full amount already holds them: 22 with 500 and 32 with 200 must count 500,
        // not 700.
        if (!ownPending)
            kinds << QStringLiteral("32");
        if (!upperPending)
            kinds << QStringLiteral("33");
    }
    if (ownPending)
        kinds << QStringLiteral("22");
    if (upperPending)
        kinds << QStringLiteral("23");
    if (kinds.isEmpty())
        return 0; // no kind chosen selects nothing
    LedgerSelection marked = ledgerRows(unit, period, code, QString(), g);
    AskKeyBeginning(marked, 2, budgetUnit);
    marked.include[LedgerSelection::KeyAccount] = kinds.join(u';');
    const QString where = whereOf(marked)
        + QStringLiteral(" Order By T,DH,RN");
    CZbLedgerLines rows;
    const int n = selectLines(db, where, g, code, rows);
    if (n <= 0)
        return n;

    // Lines of one 单号 become one line with the later balance.
    for (CZbLedgerLine& row : rows) {
        ShortenDocumentNumber(row.row);
        const double my = row.row.GetDouble(CCwBill::ColAmount);
        row.values = QList<double>(ZbThreeValues, 0.0);
        if (row.row.GetStr(CCwBill::ColAccount).mid(1, 1) == QLatin1String("3"))
            row.values[ZbThreeUpper] = my;
        else
            row.values[ZbThreeOwn] = my;
        const double before = lines.isEmpty() ? 0 : lines.last().values.at(ZbThreeBalance);
        // Carries the balance on from the last kept line, rounded to two decimals so that binary
        // fractions don't pile up.
        row.values[ZbThreeBalance] = lines.isEmpty() ? my : RoundDecimal(2, before + my);
        if (!lines.isEmpty() && lines.last().row.GetStr(CCwBill::ColDocument) == row.row.GetStr(CCwBill::ColDocument)) {
            CZbLedgerLine& last = lines.last();
            last.values[ZbThreeOwn] += row.values.at(ZbThreeOwn);
            last.values[ZbThreeUpper] += row.values.at(ZbThreeUpper);
            // The new balance replaces the old one, as it already includes it, while the amounts
            // are added. Rows of 100 and 50 in one document become one line with amount 150 and
            // balance 150.
            last.values[ZbThreeBalance] = row.values.at(ZbThreeBalance);
            continue;
        }
        lines << row;
    }

    const int year = period.left(4).toInt();
    const CVrlMonth months(db, QoModuleBudget, period.left(4));
    CZbLedgerLine month;
    month.values = QList<double>(ZbThreeValues, 0.0);
    month.row.GetStr(CCwBill::ColSummary) = QStringLiteral("    本月合计");
    CZbLedgerLine toDate = month;
    toDate.row.GetStr(CCwBill::ColSummary) = QStringLiteral("    本年累计");
    CZbLedgerLines out;
    int inMonth = 0;
    bool firstMonth = true;
    // Runs one step past the last line so that the last month is closed as well.
    for (int i = 0; i <= lines.size(); ++i) {
        const bool end = i == lines.size();
        if (i > 0 && (end || lines.at(i).row.GetStr(CCwBill::ColMonth) != lines.at(i - 1).row.GetStr(CCwBill::ColMonth))) {
            const QString tt = lines.at(i - 1).row.GetStr(CCwBill::ColMonth);
            const QString monthEnd = months.GetMonthDate(year, tt.right(2).toInt(), true);
            for (CZbLedgerLine* sum : {&month, &toDate}) {
                sum->row.GetStr(CCwBill::ColDate) = monthEnd;
                sum->row.GetStr(CCwBill::ColMonth) = tt;
            }
            // A month with a single line gets no total, which would only repeat that line. The
            // year-to-date line is left out for the first month with lines, where it would equal
            // the month's sum. January 100 and 50, February 30 give 100, 50, month 150, then 30
            // and to date 180.
            if (inMonth > 1)
                out << month;
            if (!firstMonth)
                out << toDate;
            firstMonth = false;
            inMonth = 0;
            // Only the month's amounts start again; the year-to-date sums run on, and the next
            // line overwrites the balance.
            month.values[ZbThreeOwn] = 0;
            month.values[ZbThreeUpper] = 0;
        }
        if (end)
            break;
        const CZbLedgerLine& line = lines.at(i);
        for (CZbLedgerLine* sum : {&month, &toDate}) {
            for (int k : {ZbThreeOwn, ZbThreeUpper})
                sum->values[k] = RoundDecimal(2, sum->values.at(k) + line.values.at(k));
            sum->values[ZbThreeBalance] = line.values.at(ZbThreeBalance);
        }
        ++inMonth;
        out << line;
    }
    lines = out;
    return int(lines.size());
}

int QueryUnitLedger(CQodbs* db, const QString& unit, const QString& period, int rowGroup, int columnGroup,
                    const QString& budgetUnit, const QStringList& columnPatterns, const QList<CQords>& items,
                    CZbLedgerLines& lines)
{
    LedgerSelection allotted = ledgerRows(unit, period, QString(), QString(), rowGroup);
    allotted.include[LedgerSelection::KeyAccount] = QStringLiteral("3");
    AskKeyBeginning(allotted, 2, budgetUnit);
    const QString where = whereOf(allotted)
        + QStringLiteral(" Order By K%1,WNZ,WNO,HDO,TT,DH,RN").arg(rowGroup);
    CZbLedgerLines rows;
    const int n = selectLines(db, where, rowGroup, QString(), rows);
    lines.clear();
    if (n <= 0)
        return n;
    for (CZbLedgerLine& row : rows) {
        ShortenDocumentNumber(row.row);
        const double my = row.row.GetDouble(CCwBill::ColAmount);
        const QString columnCode = row.row.GetStr(CCwBill::ColAux0 + columnGroup);
        // A row gets one value per column, in the order of the patterns. A code that fits several
        // patterns counts in each of them, and one that fits none leaves zeros.
        for (const QString& patterns : columnPatterns)
            row.values << (MatchAnyPattern(columnCode, patterns, 0) ? my : 0.0);
        // Lines of one document and item are one line; documents of two units never merge.
        if (!lines.isEmpty()) {
            // Looks at the last kept line only, which relies on the sort to bring rows of one
            // document and item together. The merged line keeps the texts of its first row.
            const CYsZb& last = lines.last().row;
            if (last.GetStr(CCwBill::ColMonth).left(4) == row.row.GetStr(CCwBill::ColMonth).left(4)
                && last.GetStr(CCwBill::ColDocument) == row.row.GetStr(CCwBill::ColDocument)
                && last.GetUnit() == row.row.GetUnit() && itemOf(lines.last(), rowGroup) == itemOf(row, rowGroup)) {
                addValues(lines.last(), row);
                continue;
            }
        }
        lines << row;
    }
    // The whole ledger is one budget unit.
    for (CZbLedgerLine& line : lines)
        line.row.GetStr(CCwBill::ColAux0 + 2).clear();
    // With an empty code the headings go up to the top items of the list.
    finishByItems(rowGroup, items, QString(), lines);
    return int(lines.size());
}
