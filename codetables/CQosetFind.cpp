/*
 * Looks up, counts and checks rows of a code table in which a row's place is given by its code: a
 * row lies under another when its code begins with the other's and is longer. The lookups by unit,
 * type or code end in FindRecord, which turns a mode into a condition, reads the rows and, for
 * leaves and parents, filters them by comparing neighbours. LoadCodePath reads a record with the
 * rows above it and serves the path functions and CheckCode. A second group answers the same
 * questions from rows already in memory. Many of these methods leave their result in the object
 * itself, so a caller that needs its present record works on a copy.
 */
#include "codetables/CQoset.h"
#include "codetables/CQosetSql.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/PinyinInitials.h"

namespace {

// The rows whose code is a prefix of the code, as a list of the code's prefixes: the same
// rows as "'code' Like KNO+'*'", without letting a stored "%" or "_" act as a wildcard.
QString prefixesCondition(const QString& field, const QString& code, bool properOnly)
{
    // For "1002" the list is '1', '10', '100', '1002'; with properOnly the loop stops one short
    // and '1002' is left out.
    QStringList prefixes;
    const int last = properOnly ? int(code.size()) - 1 : int(code.size());
    for (int n = 1; n <= last; ++n)
        prefixes << code.left(n);
    // An empty code, or a one-character code with properOnly, has no prefixes. "In ()" is not
    // valid SQL, so a condition that matches no row takes its place.
    if (prefixes.isEmpty())
        return QStringLiteral("1=0");
    return field + QStringLiteral(" In (") + JoinQuoted(prefixes) + u')';
}

// The longer-than test matters: the same code kept by a second unit is not a row below the first.
bool extendsCode(const CQords& row, const CQords& next)
{
    const QString code = row.GetCode();
    const QString other = next.GetCode();
    return other.size() > code.size() && other.startsWith(code);
}

} // namespace

// Gives the other sources of this table code access to the file-local builder.
QString QosetPrefixesCondition(const QString& field, const QString& code, bool properOnly)
{
    return prefixesCondition(field, code, properOnly);
}

// Keeps the rows that have no row under them. Only neighbours are compared, so the rows must come
// in code order, each code directly followed by its extensions. Of 1, 101, 102 the row 1 goes,
// because 101 extends it; the last row always stays.
int CQoset::KeepLeafRows(QList<CQords>& rows)
{
    // Going backwards, a removal does not shift the rows still to be tested. With 1, 10, 101,
    // first 10 goes, then 1 meets 101 and goes too.
    for (int i = int(rows.size()) - 2; i >= 0; --i) {
        if (extendsCode(rows.at(i), rows.at(i + 1)))
            rows.removeAt(i);
    }
    return int(rows.size());
}

// The counterpart of KeepLeafRows, with the same need for code order: 1, 101, 102 leaves just 1.
// The last row has no follower and is dropped, so a list of one row becomes empty.
int CQoset::KeepParentRows(QList<CQords>& rows)
{
    QList<CQords> kept;
    for (int i = 0; i + 1 < rows.size(); ++i) {
        if (extendsCode(rows.at(i), rows.at(i + 1)))
            kept << rows.at(i);
    }
    rows = kept;
    return int(rows.size());
}

// The common lookup. The modes mean what the switch in SelectByCode shows: 0 the code itself, 1
// its branch, 2 its children, 3 what is below it, 4 leaves, 5 rows with rows below. A negative
// result is a failed select and is passed on as it is.
int CQoset::FindRecord(CQodbs* db, int nTab, bool subUnits, const QString& unit, const QString& code, int mode,
                       QList<CQords>* out)
{
    // An empty code names no single record, so the object is reset before the refusal; in the
    // other modes an empty code goes on to the query.
    if (code.isEmpty() && mode == 0) {
        InitSchema();
        return Refuse(db, nTab, QStringLiteral("##rds@为空"));
    }
    if (GetCodePos() < 0) {
        db->SetErrorText(GetCaption(nTab) + QStringLiteral("表中没有代码字段！"));
        return 0;
    }
    QString where = subUnits ? GetCodeWhereSubUnits(nTab, unit, &code, mode) : GetCodeWhere(nTab, unit, &code, mode);
    where += GetOrderBy(0);
    const int n = CQordsSql::Select(*this, db, nTab, where, out);
    if (n < 0)
        return n;
    // The message is for a caller that wants one record and gave no list. With a list, zero rows
    // is an ordinary answer the caller sees from the count.
    if (!out && mode == 0 && n == 0) {
        QString message = GetCaption(nTab) + QStringLiteral("中，");
        if (UsesUnit(nTab) && !unit.isEmpty())
            message += QStringLiteral("内部单位=<") + unit + QStringLiteral(">，");
        message += QStringLiteral("##code@=<") + code + QStringLiteral(">的##rds@不存在！");
        return Refuse(db, nTab, message);
    }
    // Whether a row is a leaf or a parent shows only against its neighbours, so these modes are
    // settled after the select, and the count returned is the one after filtering. Without a list
    // there is nothing to filter and n is returned unfiltered.
    if (out && mode == 4)
        return KeepLeafRows(*out);
    if (out && mode == 5)
        return KeepParentRows(*out);
    return n;
}

int CQoset::FindByUnitCode(CQodbs* db, int nTab, const QString& unit, const QString& code, int mode,
                           QList<CQords>* out)
{
    return FindRecord(db, nTab, false, unit, code, mode, out);
}

int CQoset::FindByUnitCodeSubUnits(CQodbs* db, int nTab, const QString& unit, const QString& code, int mode,
                                   QList<CQords>* out)
{
    return FindRecord(db, nTab, true, unit, code, mode, out);
}

// The empty unit stands for no particular unit.
int CQoset::FindByTypeCode(CQodbs* db, int nTab, const QString& code, int mode, QList<CQords>* out)
{
    return FindRecord(db, nTab, false, QString(), code, mode, out);
}

int CQoset::FindByCode(CQodbs* db, const QString& code, int mode, QList<CQords>* out)
{
    return FindRecord(db, 0, false, QString(), code, mode, out);
}

namespace {

// Counts without changing the caller's record.
int countRows(CQoset& self, CQodbs* db, int nTab, bool subUnits, const QString& unit, const QString& code, int mode)
{
    // Leaves and parents cannot be counted by the condition alone, so the rows are read and
    // filtered. The lookup runs on a copy because it may overwrite the object it is called on.
    if (mode == 4 || mode == 5) {
        CQoset scratch(self);
        QList<CQords> rows;
        return subUnits ? scratch.FindByUnitCodeSubUnits(db, nTab, unit, code, mode, &rows)
                        : scratch.FindByUnitCode(db, nTab, unit, code, mode, &rows);
    }
    const QString where =
        subUnits ? self.GetCodeWhereSubUnits(nTab, unit, &code, mode) : self.GetCodeWhere(nTab, unit, &code, mode);
    return db->CountRecords(self.GetTableName(nTab), QString(), where);
}

} // namespace

int CQoset::CountByCode(CQodbs* db, int nTab, const QString& unit, const QString& code, int mode)
{
    return countRows(*this, db, nTab, false, unit, code, mode);
}

int CQoset::CountByCodeSubUnits(CQodbs* db, int nTab, const QString& unit, const QString& code, int mode)
{
    return countRows(*this, db, nTab, true, unit, code, mode);
}

int CQoset::CountCode(CQodbs* db, int nTab, const QString& code, int mode)
{
    return CountByCode(db, nTab, QString(), code, mode);
}

int CQoset::CountCodeAnyType(CQodbs* db, const QString& code, int mode)
{
    return CountCode(db, 0, code, mode);
}

// Returns the number of rows in the code's branch, sub-units included, or -1 on failure. The
// object becomes the record itself or, if there is none, a draft under that code; path receives
// the rows above it, and namePath the names joined by "/", the record's own name included.
int CQoset::LoadCodePath(CQodbs* db, int nTab, const QString& unit, const QString& code, QString* namePath,
                         QList<CQords>* path, int* exists)
{
    QList<CQords> scratch;
    QList<CQords>& rows = path ? *path : scratch;
    rows.clear();
    if (exists)
        *exists = 0;
    if (namePath)
        namePath->clear();

    // Counted first, so a failure here returns before the record is reset. The count includes the
    // record itself.
    const int branch = CountByCodeSubUnits(db, nTab, unit, code, 1);
    if (branch < 0)
        return -1;
    // The empty code has no path: the object is reset to the unit, the lists stay empty and exists
    // stays 0, whatever the count.
    if (code.isEmpty()) {
        InitSchema();
        SetUnit(unit);
        return branch;
    }
    const QString field = GetFieldNameByKind(QoKindCode);
    // In a flat table a shorter code is no ancestor, so only the code itself is read.
    const QString condition =
        UsesHierarchy(nTab) ? prefixesCondition(field, code, false) : field + u'=' + QuoteText(code);
    const QString unitCondition = CQordsSql::GetUnitWhereLike(*this, nTab, 0, &unit).trimmed();
    const QString where = CombineConditions(1, condition, unitCondition, 2) + GetOrderBy(0);
    CQoset reader(*this);
    if (CQordsSql::Select(reader, db, nTab, where, &rows) < 0)
        return -1;

    // The record is reset only once the select has succeeded. If the last row is not the code
    // itself, its fields are taken as a start and the code is then replaced: asking for 100205
    // when only 1002 exists gives the fields of 1002 under the code 100205.
    InitSchema();
    SetUnit(unit);
    if (!rows.isEmpty() && rows.last().GetCode() != code)
        Copy(rows.last());
    SetCode(code);

    QStringList names;
    // The index advances only when nothing was removed, since a removal moves the next row into
    // place i. Rows of other units give no name but stay in the path.
    for (int i = 0; i < rows.size();) {
        const CQords& row = rows.at(i);
        const QString rowUnit = row.GetUnit();
        if (rowUnit.isEmpty() || rowUnit == unit) {
            names << row.GetName();
            if (row.GetCode() == code) {
                Copy(row);
                if (exists)
                    *exists = 1;
                rows.removeAt(i);
                continue;
            }
        }
        ++i;
    }
    if (namePath)
        *namePath = names.join(u'/');
    return branch;
}

int CQoset::LoadPath(CQodbs* db, int nTab, const QString& unit, const QString& code, QList<CQords>& path)
{
    return LoadCodePath(db, nTab, unit, code, nullptr, &path, nullptr);
}

// Replaces the object by the last row above the code, even when the record itself exists, and
// returns how many path rows there are. With none, the object is reset and the result is 0.
int CQoset::LoadDeepestOnPath(CQodbs* db, int nTab, const QString& unit, const QString& code)
{
    QList<CQords> path;
    if (LoadCodePath(db, nTab, unit, code, nullptr, &path, nullptr) < 0)
        return -1;
    if (path.isEmpty())
        InitSchema();
    else
        Copy(path.last());
    return int(path.size());
}

int CQoset::LoadDeepestOnPathAnyUnit(CQodbs* db, int nTab, const QString& code)
{
    return LoadDeepestOnPath(db, nTab, QString(), code);
}

// Reads the branch with one query and picks the record out of it. The result 0 means that the code
// itself is missing, though out may still hold rows below it.
int CQoset::LoadBranch(CQodbs* db, int nTab, const QString& unit, const QString& code, QList<CQords>* out)
{
    QList<CQords> rows;
    const int n = FindByUnitCode(db, nTab, unit, code, 1, &rows);
    if (n < 0)
        return n;
    if (out)
        *out = rows;
    for (const CQords& row : std::as_const(rows)) {
        if (row.GetCode() == code) {
            Copy(row);
            return 1;
        }
    }
    InitSchema();
    return 0;
}

// Tells whether a code may be used: 1 yes, 2 it has rows below it, 3 the operator does not hold
// it, -1 the read failed; an empty or unknown code gives the result of Refuse. Rights are tested
// before the rows below, so a parent that is not granted gives 3.
int CQoset::CheckCode(CQodbs* db, int nTab, const QString& unit, const QString& code, const QString& oprCode, int)
{
    int exists = 0;
    int n = LoadCodePath(db, nTab, unit, code, nullptr, nullptr, &exists);
    if (n < 0)
        return -1;
    // An empty code passes only where the class allows it and no rows were counted; n and exists
    // are then set so that the tests below let it through.
    if (code.isEmpty()) {
        InitSchema();
        if (!(SetClass().AllowsEmptyCode(nTab) && n == 0))
            return Refuse(db, nTab, QStringLiteral("此##rds@为空！"));
        n = 1;
        exists = 1;
    }
    if (n < 1 || !exists)
        return Refuse(db, nTab, code + QStringLiteral("：此##rds@不存在！"));
    if (!oprCode.isEmpty() && SetClass().HasOperatorRights(nTab)) {
        // The grant check loads and computes into its own object, so it gets a fresh one and the
        // record loaded here survives. A partial grant (2) is refused as well.
        CQoset probe = NewOfClass();
        if (probe.CheckOperatorGrant(db, nTab, unit, code, oprCode) != 1) {
            Refuse(db, nTab, code + QStringLiteral("：此##rds@没有对当前操作员授权！"));
            return 3;
        }
    }
    // The count includes the record itself, so 2 or more means further rows in its branch.
    if (n >= 2) {
        Refuse(db, nTab, code + QStringLiteral("：此##rds@存在##sub@！"));
        return 2;
    }
    return 1;
}

// The lookup of FindRecord over rows already read. Modes 4 and 5 look only at the next row, so
// source must be in code order: for code 1 in 1, 101, 102, mode 4 takes 101 and 102, mode 5 takes
// 1.
int CQoset::SelectByCode(const QString& code, const QList<CQords>& source, int mode, QList<CQords>* out)
{
    InitSchema();
    if (out)
        out->clear();
    int selected = 0;
    for (int i = 0; i < source.size(); ++i) {
        const CQords& row = source.at(i);
        const QString rowCode = row.GetCode();
        if (!rowCode.startsWith(code))
            continue;
        const bool hasNext = i + 1 < source.size();
        bool take = false;
        switch (mode) {
        case 0: take = rowCode == code; break;
        case 1: take = true; break;
        case 2: take = row.GetParent() == code; break;
        case 3: take = rowCode != code; break;
        case 4: take = !hasNext || !extendsCode(row, source.at(i + 1)); break;
        case 5: take = hasNext && extendsCode(row, source.at(i + 1)); break;
        default: break;
        }
        if (!take)
            continue;
        ++selected;
        if (out) {
            out->append(row);
        } else {
            // Without a list the object takes the match, and the scan stops at the second one. The
            // result 2 therefore means "more than one", and the object then holds the second
            // match.
            Copy(row);
            if (selected >= 2)
                break;
        }
    }
    if (out && !out->isEmpty())
        Copy(out->first());
    return selected;
}

// Appends the rows above the code to out without clearing it. The object takes the last one added,
// which is the nearest ancestor if rows is in code order.
int CQoset::GetAncestorsInArray(const QString& code, const QList<CQords>& rows, QList<CQords>* out)
{
    QList<CQords> scratch;
    QList<CQords>& found = out ? *out : scratch;
    int added = 0;
    for (const CQords& row : rows) {
        const QString rowCode = row.GetCode();
        if (rowCode != code && code.startsWith(rowCode)) {
            found.append(row);
            ++added;
        }
    }
    if (added > 0)
        Copy(found.last());
    else
        InitSchema();
    return added;
}

// Compares codes only; where units share a code, the first row wins.
int CQoset::FindCodeInArray(const QString& code, const QList<CQords>& rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).GetCode() == code)
            return i;
    }
    return -1;
}

// A row without a unit matches every unit. A match is also copied into the object; on -1 the
// object is unchanged.
int CQoset::IndexInArray(const QString& unit, const QString& code, const QList<CQords>& rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        const CQords& row = rows.at(i);
        if (row.GetCode() == code && (row.GetUnit().isEmpty() || row.GetUnit() == unit)) {
            Copy(row);
            return i;
        }
    }
    return -1;
}

// Picks the column from the kind of characters typed: wide characters search the name, letters its
// pinyin initials, digits the code. Wide goes before letters and letters before digits, so "A1" is
// taken as initials. Text with none of these finds nothing.
int CQoset::SearchByText(CQodbs* db, int nTab, const QString& unit, const QString& text, const QString& extra,
                         QList<CQords>& out)
{
    out.clear();
    const QString upper = FoldSearchText(text);
    const int classes = GetCharClassMask(upper);
    QString condition;
    bool byInitials = false;
    if (classes & QoCharWide) {
        // A name containing the text: the text is escaped and its wildcards taken literally.
        condition = MakeSearchCondition(GetFieldNameByKind(QoKindName), upper, true);
    } else if (classes & QoCharLetter) {
        // Initials are not a column, so the condition stays empty and the rows are sifted after
        // the read.
        byInitials = true;
    } else if (!(classes & QoCharDigit)) {
        return 0;
    } else {
        condition = MakeLikeCondition(GetFieldNameByKind(QoKindCode), upper);
    }
    QString where = CombineConditions(1, condition, extra, 2);
    if (UsesUnit(nTab))
        where = CombineConditions(1, where, CQordsSql::GetUnitWhereExact(*this, nTab, 0, &unit).trimmed(), 2);
    where += GetOrderBy(0);
    CQoset reader(*this);
    if (CQordsSql::SelectTop(reader, db, nTab, where, &out, 100, false) < 0)
        return -1;
    if (byInitials) {
        // Both sides pass through the same folding, so they compare alike; going backwards keeps
        // the remaining indexes valid.
        for (int i = int(out.size()) - 1; i >= 0; --i) {
            if (!FoldSearchText(GetPinyinInitials(out.at(i).GetName())).contains(upper))
                out.removeAt(i);
        }
    }
    return int(out.size());
}

int CQoset::Search(CQodbs* db, int nTab, const QString& unit, const QString& text, QList<CQords>& out)
{
    return SearchByText(db, nTab, unit, text, QString(), out);
}

// Searches the stored ZJM column, with no limit on the number of rows, unlike SearchByText.
int CQoset::FindByMnemonic(CQodbs* db, int nTab, const QString& unit, const QString& text, QList<CQords>& out)
{
    out.clear();
    const QString condition = MakeSearchCondition(QStringLiteral("ZJM"), text, true);
    const QString where =
        CombineConditions(1, condition, CQordsSql::GetUnitWhereExact(*this, nTab, 0, &unit).trimmed(), 2) +
        GetOrderBy(0);
    CQoset reader(*this);
    return CQordsSql::Select(reader, db, nTab, where, &out);
}

// An SQL expression that puts newPrefix before what follows the old prefix. Replacing "10" by "20"
// starts Mid at 3, so 1005 becomes "20" and "05", 2005; at most 100 characters are carried over.
// The three-argument arg fills all places in one pass, so a "%2" inside the quoted prefix is left
// alone.
QString QosetPrefixSwap(const QString& field, const QString& oldPrefix, const QString& newPrefix)
{
    return QStringLiteral("\a+(\b%1\a+\b\aMid\b(%2,%3,100)\a+)\b")
        .arg(QuoteText(newPrefix), field, QString::number(oldPrefix.size() + 1));
}
