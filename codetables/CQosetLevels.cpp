/*
 * Answers questions about the levels of a code table: how long codes on a level are and may
 * become, which code comes next, how deep each row lies and what its padded code looks like.
 * GetMaxCodeUnder measures stored codes, GetLevelLengthRange turns the measurements into limits,
 * and CheckCodeLength and ProposeNextCode apply them to a single code. For lists already loaded,
 * SetLevelNumbers must give rows their depth before MeasureLevelLengths and FillLevelColumns can
 * use it. The set of tables numbered by hand is shared by the whole process.
 */
#include "codetables/CQoset.h"
#include "codetables/CQosetSql.h"
#include "codetables/CodeProposals.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/CodeNumbers.h"
#include "foundation/util/NumberText.h"

#include <QHash>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Tables numbered by hand at their first level

namespace {

// The list is created on first use, so a table can be registered even while other static objects
// are still being set up.
QStringList& numberedByHand()
{
    static QStringList tables;
    return tables;
}

} // namespace

void SetFirstLevelNumberedByHand(const QString& tableName)
{
    // The lookup ignores case, so a table registered in two spellings is held once.
    if (!IsFirstLevelNumberedByHand(tableName))
        numberedByHand() << tableName;
}

bool IsFirstLevelNumberedByHand(const QString& tableName)
{
    return numberedByHand().contains(tableName, Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------------------------
// Code levels

int CQoset::GetMaxCodeUnder(CQodbs* db, int nTab, const QString& parent, bool allDescendants, bool number,
                            const QString& unit, const QString* leaveOut)
{
    // Returns a code length that includes the parent prefix, 0 when there are no codes and -1 when
    // the query fails. Normally this is the longest code; with number set, for a single level, it
    // is the length the highest code would need without leading zeros.
    const QString table = GetTableName(nTab);
    const QString codeField = GetFieldNameByKind(QoKindCode);
    const QString parentField = GetFieldNameByKind(QoKindParent);
    const bool tree = UsesHierarchy(nTab);
    QString condition;
    if (tree) {
        // With fixed lengths, rows are chosen by the length of their parent code, so the same
        // depth under every parent is measured together. For all descendants no condition is set
        // and the whole table counts.
        if (SetClass().HasFixedLevelLength(nTab)) {
            if (!allDescendants)
                condition = QStringLiteral("\aLen\b(Rtrim(%1))=%2").arg(parentField).arg(parent.size());
        } else if (allDescendants) {
            // An empty parent has every row below it, so the prefix condition is dropped.
            condition = MakeLikeCondition(parentField, parent);
            if (parent.isEmpty())
                condition.clear();
        } else {
            condition = parentField + u'=' + QuoteText(parent);
        }
    }
    if (leaveOut) {
        // Only the record's own row goes: its exact unit, public rows not included.
        QString own = GetCodeCondition(leaveOut, 0);
        if (HasUnitColumn())
            own = CombineConditions(0, GetFieldNameByKind(QoKindUnit) + u'=' + QuoteText(unit), own, 2);
        condition = CombineConditions(0, condition, QStringLiteral("Not(") + own + u')', 2);
    }
    const QString where = CombineConditions(1, condition, QString(), 2);
    const int parentLength = tree ? int(parent.size()) : 0;
    if (number && !allDescendants) {
        QString highest;
        const int n = db->QueryText(QStringLiteral("Max(%1) From %2 %3").arg(codeField, table, where), highest);
        if (n < 0)
            return -1;
        if (n == 0 || highest.isEmpty())
            return 0;
        // For parent "01" and highest code "010012" the segment "0012" is read as 12, which needs
        // 2 digits, so the result is 4. A segment that is not a number counts as 0 and needs one
        // digit.
        QString segment = highest.trimmed();
        if (tree)
            segment = segment.mid(parentLength);
        bool ok = false;
        const qlonglong value = segment.toLongLong(&ok);
        const QString digits = QString::number(ok ? value : 0);
        return int(digits.size()) + parentLength;
    }
    int longest = 0;
    const int n = db->QueryInt(QStringLiteral("Max(\aLen\b(Rtrim(%1))) From %2 %3").arg(codeField, table, where), longest);
    if (n < 0)
        return -1;
    return n == 0 ? 0 : longest;
}

// Gives the present segment length of a level and the limits it may take. With forCode set, one
// record is being checked and its own row is left out of the measurements; otherwise the level
// itself is to be changed, which a locked length forbids. The three outputs count characters
// behind the parent prefix.
bool CQoset::GetLevelLengthRange(CQodbs* db, int nTab, const QString& unit, const QString& parentCode,
                                 const QString& code, bool forCode, int& siblings, int& smallest, int& largest)
{
    const CQosetClass& cls = SetClass();
    if (!forCode && cls.IsCodeLengthLocked(nTab)) {
        Refuse(db, nTab, QStringLiteral("此处##code@长度是固定的，不能修改！"));
        return false;
    }
    QString parent = parentCode;
    int level = 0;
    if (UsesHierarchy(nTab)) {
        // The added character stands for some code below the parent, so the probe finds the
        // deepest existing row on that path. That row's code replaces the parent passed in, and
        // when a level is being changed it is also stored in this object.
        CQoset probe(*this);
        level = probe.LoadDeepestOnPath(db, nTab, unit, parent + u'x');
        if (level < 0)
            return false;
        parent = level > 0 ? probe.GetCode() : QString();
        if (!forCode)
            SetParent(parent);
    }
    const int width = CodeColumnWidth();
    const int parentLength = UsesHierarchy(nTab) ? int(parent.size()) : 0;
    smallest = 0;
    largest = width - parentLength;
    siblings = 0;
    if (cls.IsCodeLengthLocked(nTab)) {
        // A locked length leaves no choice: both limits and the sibling length take the default of
        // this level.
        smallest = largest = siblings = cls.GetDefaultLevelLength(level, nTab);
        return true;
    }
    const QString* leaveOut = forCode ? &code : nullptr;
    const int t = GetMaxCodeUnder(db, nTab, parent, false, false, unit, leaveOut);
    if (t < 0)
        return false;
    if (t > 0) {
        const int d = GetMaxCodeUnder(db, nTab, parent, true, false, unit, leaveOut);
        const int b = GetMaxCodeUnder(db, nTab, parent, false, true, unit, leaveOut);
        if (d < 0 || b < 0)
            return false;
        // The level can shrink until its highest number just fits.
        smallest = b - parentLength;
        if (smallest < 0)
            return false;
        // The level may grow by the room its deepest descendant still has. With width 20, parent
        // length 2, level codes of 4 and deepest code of 10, the largest segment is 4+20-10-2=12:
        // ten characters more, which brings the deepest code to exactly 20.
        largest = t + width - d - parentLength;
        siblings = t - parentLength;
    }
    // A segment is held to 20 characters even where the column has more room.
    largest = std::min(largest, 20);
    return true;
}

// Returns 1 when the length of this record's own segment is acceptable, otherwise the result of
// Refuse. The lowest bit of the code restrictions switches the check off.
int CQoset::CheckCodeLength(CQodbs* db, int nTab)
{
    if (SetClass().GetCodeRestrictions(nTab) & 1)
        return 1;
    const QString parent = UsesHierarchy(nTab) ? GetParent() : QString();
    const int s = int(GetCode().size() - parent.size());
    int siblings = 0;
    int smallest = 0;
    int largest = 0;
    if (!GetLevelLengthRange(db, nTab, GetUnit(), parent, GetCode(), true, siblings, smallest, largest))
        return 0;
    QString message = UsesHierarchy(nTab) ? QStringLiteral("本级") : QString();
    message += QStringLiteral("##code@长度应");
    // The limits come first, then the siblings. With limits 2 to 6 and siblings of length 3, a
    // segment of 4 is inside the limits but still refused. Since the record's own row is not
    // counted, the only record of a level may change its length.
    if (s < smallest || s > largest) {
        if (smallest != largest)
            message += QStringLiteral("在%1～%2之间").arg(smallest).arg(largest);
        else
            message += QStringLiteral("为%1").arg(smallest);
    } else if (siblings > 0 && s != siblings) {
        message += QStringLiteral("为%1").arg(siblings);
    } else {
        return 1;
    }
    return Refuse(db, nTab, message + QStringLiteral("！"));
}

// The code parameter works both ways: for restricted tables it comes in as the prefix siblings
// must have, and it goes out as the highest code. It stays unchanged when the query returns no
// row. The maximum is by text order, which agrees with number order while siblings have equal
// length.
int CQoset::GetMaxSiblingCode(CQodbs* db, int nTab, const QString& unit, const QString& parent, QString& code)
{
    QString where = GetCodeWhere(nTab, unit, &parent, 2);
    if (SetClass().GetCodeRestrictions(nTab) & 62)
        where = CombineConditions(1, where, MakeLikeCondition(GetFieldNameByKind(QoKindCode), code), 2);
    QString highest;
    const int n = db->QueryText(
        QStringLiteral("max(%1) From %2 %3").arg(GetFieldNameByKind(QoKindCode), GetTableName(nTab), where), highest);
    if (n < 0)
        return -1;
    if (n > 0)
        code = highest.trimmed();
    return n;
}

// Returns 1 with a proposal in code, or 0 when none can be made, which covers failed queries as
// well. Tables whose first level is numbered by hand get no proposal there.
int CQoset::ProposeNextCode(CQodbs* db, int nTab, const QString& unit, const QString& parent, QString& code)
{
    const CQosetClass& cls = SetClass();
    if (parent.isEmpty() && IsFirstLevelNumberedByHand(GetTableName(nTab)))
        return 0;
    QString highest;
    const int n = GetMaxSiblingCode(db, nTab, unit, parent, highest);
    if (n < 0)
        return 0;
    const bool restricted = cls.GetCodeRestrictions(nTab) & 62;
    const bool tree = UsesHierarchy(nTab);
    const int parentLength = tree ? int(parent.size()) : 0;
    // The size test makes sure there is a segment behind the parent to count up from. Parent "01"
    // with highest code "0109" proposes "0110".
    if (n > 0 && highest.size() > parentLength) {
        if (!StepCodeNumber(highest, true))
            return 0;
        code = (tree ? parent : QString()) + highest.mid(parentLength);
        // Never below the level's first number: the numbers under it may be the table's own.
        const QString segment = highest.mid(parentLength);
        bool numeric = false;
        const int number = segment.toInt(&numeric);
        // If the level starts at 100 and the highest segment steps to "0006", the proposal is
        // raised to "0100", keeping the segment's width.
        const int first = cls.CanGenerateCodes(nTab);
        if (numeric && first > 0 && number < first)
            code = (tree ? parent : QString()) + ZeroPadInt(first, int(segment.size()));
        return 1;
    }
    // A restricted table has no sibling to take a pattern from here, so no first code is made up.
    if (restricted)
        return 0;
    int length = 0;
    // The first code takes its length from codes already measured, and otherwise from the default
    // for this depth. With default length 3 and first number 1, parent "01" gives "01001".
    const int longest = GetMaxCodeUnder(db, nTab, parent, false, false, unit);
    if (longest < 0)
        return 0;
    if (longest > 0) {
        length = longest - parentLength;
    } else if (!tree) {
        length = cls.GetDefaultLevelLength(0, nTab);
    } else {
        // The depth is looked up on a copy, so this object keeps its own record.
        CQoset probe(*this);
        const int level = probe.LoadDeepestOnPathAnyUnit(db, nTab, parent + u'1');
        if (level < 0)
            return 0;
        length = cls.GetDefaultLevelLength(level, nTab);
    }
    code = (tree ? parent : QString()) + ZeroPadInt(cls.CanGenerateCodes(nTab), length);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Level numbers and normalised codes

namespace {

int levelColumn(const CQords& record)
{
    return record.FindColumnByName(QStringLiteral("CLS"));
}

} // namespace

// Writes each row's depth into its CLS column, counting from 0 at the level of the first row.
// Parents must stand before their children, because only earlier rows are searched; a row whose
// parent is not found gets 0. Rows "01", "0101" and "02" receive 0, 1 and 0.
void CQoset::SetLevelNumbers(QList<CQords>& rows) const
{
    if (rows.isEmpty() || levelColumn(rows.first()) < 0)
        return;
    const int cls = levelColumn(rows.first());
    // An artificial row at index 0 plays the parent of the first row. Its level of -1 makes that
    // row's children level 0, and its empty unit lets it serve rows of any unit.
    CQords top(rows.first());
    top.SetCode(rows.first().GetParent());
    top.SetParent(QString());
    top.SetUnit(QString());
    QList<int> levels(rows.size() + 1, 0);
    levels[0] = -1;
    auto rowAt = [&](int i) -> const CQords& { return i == 0 ? top : rows.at(i - 1); };
    // A row is one below the last row before it that holds its parent's code, of its unit or
    // of every unit: the rows before it are found by their code rather than compared one by one.
    QHash<QString, QList<int>> before;
    before.reserve(rows.size() + 1);
    for (int j = 0; j <= rows.size(); ++j) {
        const CQords& b = rowAt(j);
        if (j > 0) {
            const auto at = before.constFind(b.GetParent());
            if (at != before.cend()) {
                const QString unit = b.GetUnit();
                for (qsizetype k = at->size() - 1; k >= 0; --k) {
                    const int i = at->at(k);
                    const QString own = rowAt(i).GetUnit();
                    if (own.isEmpty() || own == unit) {
                        levels[j] = levels[i] + 1;
                        break;
                    }
                }
            }
        }
        // A row is entered only after its own lookup, so it cannot be found as its own parent.
        before[b.GetCode()].append(j);
    }
    for (int i = 0; i < rows.size(); ++i)
        rows[i].SetInt(cls, levels[i + 1]);
}

// Loads the rows under a code and records the longest segment of each level. Returns the number of
// levels, or -1 when loading fails. Callers that pass no lists still get the count, because local
// ones take their place.
int CQoset::MeasureLevelLengths(CQodbs* db, int nTab, const QString& unit, const QString& code,
                                QList<CQords>* rows, QList<int>* lengths)
{
    QList<CQords> scratchRows;
    QList<int> scratchLengths;
    QList<CQords>& loaded = rows ? *rows : scratchRows;
    QList<int>& measured = lengths ? *lengths : scratchLengths;
    measured.clear();
    CQoset reader(*this);
    if (reader.FindByUnitCode(db, nTab, unit, code, code.isEmpty() ? 1 : 3, &loaded) < 0)
        return -1;
    // The depths must be set first, as the loop below reads them back from the CLS column.
    SetLevelNumbers(loaded);
    if (loaded.isEmpty() || levelColumn(loaded.first()) < 0)
        return int(measured.size());
    const int cls = levelColumn(loaded.first());
    for (const CQords& row : std::as_const(loaded)) {
        const int level = row.GetValue(cls).GetInt(0);
        const int length = int(row.GetCode().size() - row.GetParent().size());
        if (level < 0)
            continue;
        // Levels not met so far are filled with 0, so a row may be deeper than the list is long.
        while (measured.size() <= level)
            measured << 0;
        measured[level] = std::max(measured[level], length);
    }
    return int(measured.size());
}

// Builds for each row a code in which every segment is padded to the longest of its level, so that
// codes of uneven length line up. The results go to the NT column if there is one, and to codes if
// the caller asks for them.
int CQoset::FillLevelColumns(CQodbs* db, int nTab, const QString& unit, const QString& code, QList<CQords>* rows,
                             QList<int>* lengths, QStringList* codes)
{
    if (!UsesHierarchy(nTab))
        return 0;
    QList<CQords> scratchRows;
    QList<int> scratchLengths;
    QList<CQords>& loaded = rows ? *rows : scratchRows;
    QList<int>& measured = lengths ? *lengths : scratchLengths;
    const int levels = MeasureLevelLengths(db, nTab, unit, code, &loaded, &measured);
    if (levels < 0 || loaded.isEmpty())
        return levels;
    const int cls = levelColumn(loaded.first());
    const int nt = loaded.first().FindColumnByName(QStringLiteral("NT"));
    QStringList entries(loaded.size(), code);
    for (int i = 0; i < loaded.size(); ++i) {
        const CQords& row = loaded.at(i);
        const int level = cls >= 0 ? row.GetValue(cls).GetInt(0) : 0;
        const QString segment = row.GetCode().mid(row.GetParent().size());
        entries[i] += ZeroPadText(segment, level >= 0 && level < measured.size() ? measured.at(level) : 0);
        if (nt >= 0)
            loaded[i].GetValue(nt).SetFromText(entries.at(i));
        // Hands the padded prefix on to rows that extend this code, and a nearer ancestor later
        // overwrites a farther one. With level lengths 2 and 1, "1" becomes "01"; its child "12"
        // inherits "01", adds "2" and ends as "012". Ancestors therefore have to come before their
        // descendants.
        for (int j = i + 1; j < loaded.size(); ++j) {
            if (loaded.at(j).GetCode().startsWith(row.GetCode()))
                entries[j] = entries.at(i);
        }
    }
    if (codes)
        *codes = entries;
    return levels;
}

// Copies the first row without children into this object. Only the next row is examined, so the
// list must be in code order. For "01", "0101", "02" it picks "0101". It returns 0 only for an
// empty list, as the last row has no successor.
int CQoset::FirstLeafInArray(const QList<CQords>& rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        const QString code = rows.at(i).GetCode();
        const bool hasChild = i + 1 < rows.size() && rows.at(i + 1).GetCode().size() > code.size() &&
                              rows.at(i + 1).GetCode().startsWith(code);
        if (!hasChild) {
            Copy(rows.at(i));
            return 1;
        }
    }
    return 0;
}

// Replaces the entries in codes by the codes of the rows they select. The table is loaded once and
// searched in memory for each entry. Entries that match nothing vanish, a row matched by two
// entries appears twice, and a failed load returns -1 with codes untouched.
int CQoset::GetCodeList(CQodbs* db, int nTab, bool withSubItems, const QString& unit, QStringList& codes,
                        QList<CQords>* rows)
{
    QList<CQords> scratch;
    QList<CQords>& loaded = rows ? *rows : scratch;
    CQoset reader(*this);
    if (reader.FindByUnitCode(db, nTab, unit, QString(), 1, &loaded) < 0)
        return -1;
    QStringList result;
    for (const QString& entry : std::as_const(codes)) {
        QList<CQords> matched;
        reader.SelectByCode(entry, loaded, withSubItems ? 1 : 0, &matched);
        for (const CQords& row : std::as_const(matched))
            result << row.GetCode();
    }
    codes = result;
    return int(codes.size());
}

// Finds the neighbour of a code in text order within the unit, skipping empty codes. Among "01",
// "02" and "04", the next after "02" is "04". The code itself need not exist.
int CQoset::FindAdjacentCode(CQodbs* db, int nTab, const QString& unit, const QString& code, bool next)
{
    const QString field = GetFieldNameByKind(QoKindCode);
    QString where = QStringLiteral("Where %1<>''").arg(field) +
                    QStringLiteral(" And %1%2%3").arg(field, next ? QStringLiteral(">") : QStringLiteral("<"),
                                                       QuoteText(code));
    if (HasUnitColumn())
        where += CQordsSql::GetUnitWhereExact(*this, nTab, 2, &unit);
    where += QStringLiteral(" Order By %1 %2").arg(field, next ? QString() : QStringLiteral("DESC"));
    QList<CQords> rows;
    CQoset reader(*this);
    const int n = CQordsSql::Select(reader, db, nTab, where, &rows);
    if (n < 0)
        return -1;
    // The sort direction puts the nearest code first. Without a neighbour this object is left
    // unchanged and 0 is returned.
    if (n > 0)
        Copy(rows.first());
    return n;
}

// On entry code is the code to find; on success it is replaced by the note at the same index, or
// by the NT column when notes does not reach that far. If neither exists it keeps its value.
// Returns the index, or -1 with nothing changed in this object.
int CQoset::FindInArrayGetNote(QString& code, const QList<CQords>& rows, const QStringList* notes)
{
    const int index = FindCodeInArray(code, rows);
    if (index < 0)
        return -1;
    Copy(rows.at(index));
    if (notes && index < notes->size()) {
        code = notes->at(index);
    } else {
        const int nt = FindColumnByName(QStringLiteral("NT"));
        if (nt >= 0)
            code = GetValue(nt).ToText();
    }
    return index;
}
