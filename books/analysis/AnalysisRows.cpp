/*
 * Builds the rows of an analysis report and fetches the amounts they are filled from.
 * CCkRowBuilder walks one record list per row key, nesting each list under the leaves of the one
 * before. Every row holds shownCount visible cells followed by hidden ones with its codes, and the
 * later steps (completing flat rows, deleting empty ones, finding nested ones) work from those
 * hidden codes. On the query side, PlanQueries gathers what the cell records need and
 * QueryAmountsOfCode runs one query code of that plan. The amounts must be complete before a
 * builder is made, because its constructor indexes them.
 */
#include "books/analysis/AnalysisRows.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/NumberText.h"
#include "shell/SysTab.h"

#include <QHash>

namespace {

// Tells account codes from class rows, whose code is a letter. An empty code counts as no digit.
bool startsWithDigit(const QString& code)
{
    return !code.isEmpty() && code.at(0) >= u'0' && code.at(0) <= u'9';
}

// Whether the amount row j passes the row keys from deepest up to 0.
bool amountRowBelongs(const CCkReportContext& report, const CCkKeyCodes& codes, int deepest,
                      const CQoPeriodAmounts& amounts, int j)
{
    // Keys deeper than deepest are not looked at, so a row also matches the amounts split further
    // below it. At deepest and above, an empty code matches only an empty key and any other code
    // matches as a prefix: 1002 takes 1002 and 100201, but not 1003.
    for (int i = deepest; i >= 0; --i) {
        const int g = report.rowKeys[i];
        if (g < 0 || g >= kCkRowKeys)
            continue;
        const QString& mine = codes[i];
        const QString& key = amounts.texts[g].at(j);
        if (mine.isEmpty()) {
            if (!key.isEmpty())
                return false;
        } else if (key.isEmpty() || !CodeBeginsWith(key, mine)) {
            // A class row has a single letter at row key 0, which is no prefix of any account
            // number; it takes the accounts whose class letter it is.
            if (!(i == 0 && report.accountClassLeading && mine.size() == 1 && !key.isEmpty()
                  && mine.at(0) == AccountClassLetter(key)))
                return false;
        }
    }
    return true;
}

QString hiddenCode(const QStringList& row, int shownCount, int key)
{
    // value() gives an empty string beyond the end, so a row too short for the key reads as having
    // no code there.
    return row.value(shownCount + key);
}

} // namespace

bool KeyHasAmounts(const CCkReportContext& report, const CCkKeyCodes& codes, const CQoPeriodAmounts& amounts,
                   const CCkAmountIndex* index)
{
    // The deepest key with a code decides how many keys are compared. With no code at all the
    // answer is no, whatever the amounts hold.
    int deepest = -1;
    for (int i = kCkRowKeys - 1; i >= 0; --i) {
        if (report.rowKeys[i] >= 0 && !codes[i].isEmpty()) {
            deepest = i;
            break;
        }
    }
    if (deepest < 0)
        return false;
    // The index only narrows the candidates by the code at row key 0; each one still has to pass
    // the full comparison. Where it cannot serve, all amounts are scanned below.
    if (index && index->Serves(report, codes[0])) {
        for (int j : index->RowsUnder(codes[0]))
            if (amountRowBelongs(report, codes, deepest, amounts, j))
                return true;
        return false;
    }
    for (int j = 0; j < amounts.Count(); ++j)
        if (amountRowBelongs(report, codes, deepest, amounts, j))
            return true;
    return false;
}

CCkRowBuilder::CCkRowBuilder(const CCkReportContext& report, const CCkRowLayout& layout,
                             const QList<CCkKeyRecords>& lists, const CQoPeriodAmounts& amounts)
    : m_report(report), m_layout(layout), m_lists(lists), m_amounts(amounts),
      m_index(std::make_shared<const CCkAmountIndex>(amounts, report.rowKeys[0], report.rowKeys[1]))
{
    // Levels and directions are read once here because BuildRows goes through the deeper lists
    // again for every leaf above them. Directions are filled for account lists only, so they may
    // be read only where the row key is the account.
    m_levels.resize(lists.size());
    m_directions.resize(lists.size());
    for (qsizetype j = 0; j < lists.size(); ++j) {
        const bool accounts = j < kCkRowKeys && report.rowKeys[size_t(j)] == kQoKeyAccount;
        for (const CQords& record : lists.at(j)) {
            m_levels[j] << record.GetInt(CQoPrj::ColLevel);
            if (accounts)
                m_directions[j] << QString::number(record.GetInt(CQoPrj::ColDirection));
        }
    }
}

bool CCkRowBuilder::HasAmounts(const CCkKeyCodes& codes)
{
    int deepest = -1;
    for (int i = kCkRowKeys - 1; i >= 0 && deepest < 0; --i)
        if (m_report.rowKeys[i] >= 0 && !codes[i].isEmpty())
            deepest = i;
    const int second = m_report.rowKeys[1];
    // Narrowing by the second key needs a code at row key 1 or deeper, a usable key column and an
    // index that serves the first code. Anything else takes the general way, which gives the same
    // answer from more candidates.
    if (deepest < 1 || second < 0 || second >= kQoKeyColumns || !m_index->Serves(m_report, codes[0]))
        return KeyHasAmounts(m_report, codes, m_amounts, m_index.get());
    // Only the rows under the code at row key 1 can belong: the others fail there.
    for (int j : m_under.RowsUnder(m_index, m_index->RowsUnder(codes[0]), second, codes[1]))
        if (amountRowBelongs(m_report, codes, deepest, m_amounts, j))
            return true;
    return false;
}

QList<QStringList> CCkRowBuilder::Build()
{
    // Class-led reports keep parents and leaves as built; flat ones are reduced and given their
    // names afterwards.
    rows.clear();
    CCkKeyCodes codes;
    std::array<int, kCkRowKeys> levels;
    levels.fill(0);
    BuildRows(0, codes, levels);
    if (!m_layout.classLed)
        CompleteFlatRows();
    return rows;
}

void CCkRowBuilder::BuildRows(int level, CCkKeyCodes& codes, std::array<int, kCkRowKeys>& levels)
{
    // The first unused row key ends the recursion, so the keys in use must follow each other from
    // 0.
    if (level >= kCkRowKeys || m_report.rowKeys[level] < 0)
        return;
    // Slot 17 carries the direction alongside the key codes, and starts as 1 until an account sets
    // its own.
    if (codes[17].isEmpty())
        codes[17] = QStringLiteral("1");
    const int group = m_report.rowKeys[level];
    int indentBase = 0;
    int unitKey = -1;
    for (int i = 0; i < level; ++i) {
        // Each outer key with a code indents by one step plus its own level. Under an account of
        // level 1 the base is 2, so a record of level 0 gets 2 * (2 + 0) = 4 spaces.
        indentBase += (codes[i].isEmpty() ? 0 : 1) + levels[i];
        if (unitKey < 0 && m_report.rowKeys[i] == kQoKeyUnit)
            unitKey = i;
    }
    // The direction belongs to the rows of an account; rows built after the accounts without
    // one take the direction they came with.
    const QString direction = codes[17];
    static const CCkKeyRecords kNone;
    const CCkKeyRecords& records = level < m_lists.size() ? m_lists.at(level) : kNone;
    for (int r = 0; r < records.size(); ++r) {
        const CQords& record = records.at(r);
        // Under a unit key, a record of another unit is passed over, while one without a unit
        // belongs to all of them. When the unit code is empty, only records without a unit remain.
        if (unitKey >= 0 && group != kQoKeyUnit) {
            const QString& unit = record.GetStr(CQoPrj::ColUnit);
            if (!unit.isEmpty() && unit != codes[unitKey])
                continue;
        }
        codes[level] = record.GetStr(CQoPrj::ColCode);
        if (group == kQoKeyAccount)
            codes[17] = m_directions.at(level).at(r);
        const int recordLevel = m_levels.at(level).at(r);
        levels[level] = codes[level].isEmpty() ? 0 : recordLevel;
        // Skipping also leaves out everything nested under this record. A parent stays as long as
        // a code below it has amounts, since codes match as prefixes.
        if (m_layout.deleteEmpty && !HasAmounts(codes))
            continue;

        // Every cell empty at first, made at once.
        QStringList row(m_layout.shownCount + kCkHiddenCells);
        for (int i = 0; i <= level; ++i)
            row[m_layout.shownCount + i] = codes[i];
        row[m_layout.shownCount + 17] = codes[17];
        if (m_layout.namePos >= 0 && m_layout.namePos < m_layout.shownCount) {
            const QString& name = record.GetStr(CQoPrj::ColName);
            row[m_layout.namePos] =
                m_layout.classLed ? QString(2 * (indentBase + levels[level]), u' ') + name : name;
        }
        FillKeyCells(level, record, recordLevel, row);
        rows << row;

        bool hasChildren = false;
        // Only the next record is looked at, so the list must have children directly after their
        // parent. With 1002 followed by 100201, 1002 has children and the next key is nested under
        // 100201 alone.
        if (r + 1 < records.size()) {
            const CQords& next = records.at(r + 1);
            hasChildren = next.GetStr(CQoPrj::ColUnit).startsWith(record.GetStr(CQoPrj::ColUnit))
                && next.GetStr(CQoPrj::ColCode).startsWith(codes[level]);
        }
        const bool classRow = m_report.accountClassLeading && level == 0 && !startsWithDigit(codes[level]);
        if (!hasChildren && !classRow)
            BuildRows(level + 1, codes, levels);
    }
    // One more pass with this key empty builds the rows that have only deeper keys, such as a
    // department without an account. The incoming direction is put back first, or those rows would
    // take that of the last account.
    codes[17] = direction;
    codes[level].clear();
    levels[level] = 0;
    BuildRows(level + 1, codes, levels);
    codes[level].clear();
    levels[level] = 0;
}

void CCkRowBuilder::FillKeyCells(int level, const CQords& record, int recordLevel, QStringList& row) const
{
    const int group = m_report.rowKeys[level];
    if (group < 0 || group >= kCkRowKeys)
        return;
    const QString& code = record.GetStr(CQoPrj::ColCode);
    const int cls = recordLevel;
    const int codePos = m_layout.codePos[group];
    // The indent is held at 0 or more because the level comes from the record and may be negative.
    if (codePos >= 0 && codePos < m_layout.shownCount)
        row[codePos] = m_layout.classLed ? QString(std::max(0, cls), u' ') + code : code;
    if (cls >= 0 && cls <= 3) {
        const int pos = m_layout.levelPos[group][cls];
        // Level 0 shows the whole code, a deeper level only what follows the parent's code: 100201
        // under 1002 shows 01.
        if (pos >= 0 && pos < m_layout.shownCount)
            row[pos] = cls == 0 ? code : code.mid(record.GetStr(CQoPrj::ColParent).size());
    }
}

void CCkRowBuilder::CompleteFlatRows()
{
    const int shown = m_layout.shownCount;
    // A row whose next row continues its codes goes; the rows kept move up in one pass, since
    // taking the rows out one by one moves all the rows after each of them.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QStringList& row = rows[i];
        for (int j = 0; j < kCkRowKeys; ++j) {
            const int g = m_report.rowKeys[j];
            if (g < 0)
                continue;
            const int pos = m_layout.codePos[g];
            if (pos >= 0 && pos < shown)
                row[pos] = hiddenCode(row, shown, j);
        }
        // The last row has no successor and stays. An empty code is continued by anything, so 1002
        // goes before 100201, and so does an account row before the same account with a
        // department.
        bool continued = i + 1 < rows.size();
        if (continued) {
            const QStringList& next = rows.at(i + 1);
            for (int j = 0; j < kCkRowKeys && continued; ++j) {
                if (m_report.rowKeys[j] < 0)
                    continue;
                // A code that is not empty begins a text as startsWith tells it.
                const QString mine = hiddenCode(row, shown, j);
                if (!mine.isEmpty() && !CodeBeginsWith(hiddenCode(next, shown, j), mine))
                    continued = false;
            }
        }
        if (continued)
            continue;
        // kept never runs ahead of i, so the row at i + 1 is still untouched when the next
        // comparison reads it. The test also avoids moving a row onto itself.
        if (kept != i)
            rows[kept] = std::move(row);
        ++kept;
    }
    rows.resize(kept);
    for (int j = 0; j < kCkRowKeys; ++j) {
        const int g = m_report.rowKeys[j];
        if (g < 0)
            continue;
        // In a flat report the level 0 column shows the name; it replaces the code that
        // FillKeyCells put there.
        const int pos = m_layout.levelPos[g][0];
        if (pos < 0 || pos >= shown)
            continue;
        int unitKey = -1;
        for (int i2 = 0; i2 < j; ++i2)
            if (m_report.rowKeys[i2] == kQoKeyUnit)
                unitKey = i2;
        const CCkKeyRecords* records = j < m_lists.size() ? &m_lists.at(j) : nullptr;
        // The records of each code in their order, so that a row reads only its code's.
        QHash<QString, QList<int>> byCode;
        if (records) {
            for (int r = 0; r < records->size(); ++r)
                byCode[records->at(r).GetStr(CQoPrj::ColCode)] << r;
        }
        for (QStringList& row : rows) {
            row[pos].clear();
            const auto found = byCode.constFind(hiddenCode(row, shown, j));
            if (found == byCode.constEnd())
                continue;
            const QString unit = unitKey >= 0 ? hiddenCode(row, shown, unitKey) : m_layout.unit;
            // The first record of the code that has no unit or the row's unit gives the name.
            // Without a unit key, the layout's unit stands in; if nothing fits, the cell stays
            // blank.
            for (const int r : *found) {
                const QString& recordUnit = records->at(r).GetStr(CQoPrj::ColUnit);
                if (recordUnit.isEmpty() || recordUnit == unit) {
                    row[pos] = records->at(r).GetStr(CQoPrj::ColName);
                    break;
                }
            }
        }
    }
}

bool EndsBranch(const CCkReportContext& report, const QList<QStringList>& rows, int row, int shownCount)
{
    // Nothing follows the last row, so it ends its branch even if it has no codes. Any other row
    // without codes never does.
    if (row + 1 >= rows.size())
        return true;
    int deepest = -1;
    for (int i = kCkRowKeys - 1; i >= 0; --i) {
        if (report.rowKeys[i] >= 0 && !hiddenCode(rows.at(row), shownCount, i).isEmpty()) {
            deepest = i;
            break;
        }
    }
    if (deepest < 0)
        return false;
    // The branch goes on only if the next row continues every key down to the deepest. After 1002,
    // the row 100201 continues and 1003 ends it; a key empty on one side only ends it too.
    for (int i = deepest; i >= 0; --i) {
        if (report.rowKeys[i] < 0)
            continue;
        const QString mine = hiddenCode(rows.at(row), shownCount, i);
        const QString next = hiddenCode(rows.at(row + 1), shownCount, i);
        const bool continues = (mine.isEmpty() && next.isEmpty())
            || (!mine.isEmpty() && !next.isEmpty() && CodeBeginsWith(next, mine));
        if (!continues)
            return true;
    }
    return false;
}

int DeleteEmptyRows(const CCkReportContext& report, QList<QStringList>& rows, int shownCount,
                    const std::function<bool(int)>& isZero)
{
    int deleted = 0;
    // Going from the bottom lets a parent go in the same pass as its children: with 1002 and
    // 100201 both zero before 1003, removing 100201 leaves 1003 as the next row of 1002. It also
    // keeps r the row's original index when isZero is asked.
    for (int r = int(rows.size()) - 1; r >= 0; --r) {
        // Class rows stay even when they are zero.
        if (report.accountClassLeading && !startsWithDigit(hiddenCode(rows.at(r), shownCount, 0)))
            continue;
        if (isZero(r) && EndsBranch(report, rows, r, shownCount)) {
            rows.removeAt(r);
            ++deleted;
        }
    }
    return deleted;
}

bool IsNestedRow(const QList<QStringList>& rows, int row, int shownCount)
{
    const QString code = hiddenCode(rows.at(row), shownCount, 0);
    if (code.isEmpty())
        return false;
    // All earlier rows are searched, not just the one above, as siblings may stand between a row
    // and its parent. A repeated code counts as nested too.
    for (int r = 0; r < row; ++r) {
        const QString earlier = hiddenCode(rows.at(r), shownCount, 0);
        if (!earlier.isEmpty() && code.startsWith(earlier))
            return true;
    }
    return false;
}

void PlanQueries(const QStringList& records, CCkQueryPlan& plan)
{
    for (const QString& record : records) {
        if (record.size() < 4)
            continue;
        // Packs the digit and the letter into one number that QueryAmountsOfCode takes apart
        // again: 1 and A give 1 + 10 * 65 = 651. The first character must be a digit, or the two
        // parts would run into each other.
        const int code = record.at(0).unicode() - u'0' + 10 * record.at(1).unicode();
        if (!plan.codes.contains(code))
            plan.codes << code;
        if (record.at(3) == u'y')
            plan.balance = 1;
        // The plan serves all records at once, so it keeps the widest scope asked for, at most 2.
        // Like the balance flag, it is only ever raised here.
        plan.scope = std::max(plan.scope, std::min(2, int(record.at(2).unicode() - u'0')));
        QString text = record.mid(4);
        QStringList parts;
        QString unit;
        SplitAccountCodes(text, parts, &unit);
        for (int g = 0; g < 15 && g < parts.size(); ++g)
            if (!parts[g].isEmpty())
                plan.used[g] = 1;
        if (!text.isEmpty())
            plan.used[kQoKeyAccount] = 1;
        if (!unit.isEmpty())
            plan.used[kQoKeyUnit] = 1;
    }
}

int BookOfLedgerDigit(int digit)
{
    // Digits without a case of their own, 0 included, mean book 1.
    switch (digit) {
    case 1:
        return 2;
    case 5:
        return 4;
    case 6:
        return 5;
    default:
        return 1;
    }
}

bool ReadDataFileYears(CQodbs* db, int& year, int& firstYear)
{
    QStringList columns[2];
    // A failed query and an empty table both return false and leave the two years as the caller
    // set them.
    if (db->QueryColumns(QStringLiteral("Select PY,MM From ") + CSysTab().GetTableName(0), columns, 2) <= 0)
        return false;
    year = StrToInt(columns[0].at(0).trimmed());
    firstYear = StrToInt(columns[1].at(0).trimmed());
    return true;
}

QString FindYearDataFile(CQodbs* db, int offset)
{
    // Returns an empty name if the record cannot be loaded.
    CSysTab record(db->GetKind());
    if (!record.Load(db, false))
        return QString();
    record.db = db;
    record.dbKind = db->GetKind();
    record.dataFile = db->GetDataFileName(true);
    QString name;
    record.YearFileName(name, offset);
    return name;
}

void QueryAmountsOfCode(CQodbs* db, int code, const CCkQueryPlan& plan, const CQoSummaryFilter& filter,
                        const QString& from, const QString& to, int moneyType,
                        const std::function<QString(int offset)>& yearFileName, CQoPeriodAmounts& out)
{
    const int yearLetter = code / 10;
    // The letter counts years back: A is the current year, B the one before. The filter is copied
    // because the book differs from code to code.
    const int back = yearLetter - 'A';
    CQoSummaryFilter f = filter;
    f.book = BookOfLedgerDigit(code % 10);
    CQoAmountOptions options;
    options.balanceFlag = plan.balance;
    options.rangeMode = plan.scope;
    options.measures = plan.measures;
    options.scopes = plan.scopes;
    QList<int> groups(plan.used.begin(), plan.used.end());

    int year = 0;
    int firstYear = 0;
    // With year 2023 and first year 2022, B (2022) is read here and C (2021) from another file. If
    // the years cannot be read, the query stays on this connection.
    if (back > 0 && ReadDataFileYears(db, year, firstYear) && year - back < firstYear) {
        // That year's rows lie in its own data file, read on a connection of its own that
        // lives for this one query.
        const QString name = yearFileName ? yearFileName(-back) : QString();
        // No file for that year, or one that does not open, leaves out as it was and tells the
        // caller nothing.
        if (name.isEmpty())
            return;
        CQodbs other;
        other.SetKind(db->GetKind());
        if (!other.Open(name, db->GetConnInfo()))
            return;
        CCwBill().QueryPeriodAmounts(&other, yearLetter, options, f, from, to, moneyType, groups, out);
        other.Close();
        return;
    }
    CCwBill().QueryPeriodAmounts(db, yearLetter, options, f, from, to, moneyType, groups, out);
}
