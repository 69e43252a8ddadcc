/*
 * Works out which operators hold which records of a code table, and writes a changed choice back
 * as rows of TabOpr. A grant on a code covers every code beginning with it, and a record that no
 * grant covers is open to all. ComputeGrantedOperators turns the grants into a ";"-separated text
 * in the operators column, where "*" after an operator means that he holds only part of the
 * branch. The state and filter methods merely read that text, so it has to be computed before they
 * are asked. SaveOperatorGrants goes the other way, from the text to the rows, in one transaction.
 */
#include "codetables/CQoset.h"
#include "codetables/CQosetSql.h"
#include "codetables/CTabOpr.h"
#include "codetables/QosetServices.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"

#include <QHash>
#include <QSet>

#include <algorithm>

// Who holds a record is computed here from the rows themselves rather than by one nested
// query: the same rule on both engines, and no stored code or unit ever acts as a Like
// pattern.

namespace {

struct CodeUnit {
    QString code;
    QString unit;
};

// One TabOpr row as stored, possibly with trailing blanks.
struct Grant {
    QString unit;
    QString code;
    QString opr;
};

// Trailing blanks would spoil the prefix tests: "10 " is not a prefix of "1001", but "10" is.
QString rtrimmed(const QString& text)
{
    int n = int(text.size());
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}

// Whether a grant row (its code and unit) covers a row of the table.
bool covers(const Grant& grant, const CodeUnit& row, bool perUnit)
{
    // A grant on 10 covers 10 and 1002 but not 2001. An empty code or unit is a prefix of
    // everything and covers all.
    return row.code.startsWith(rtrimmed(grant.code)) && (!perUnit || row.unit.startsWith(rtrimmed(grant.unit)));
}

// Reads the grants of the whole table, of all units and operators, so that one query serves all
// the tests that follow.
bool readGrants(CQodbs* db, const QString& tableName, QList<Grant>& out)
{
    QStringList cols[3];
    if (db->QueryColumns(QStringLiteral("Select HDO,KNO,OPR From TabOpr Where TNA=") + QuoteText(tableName), cols,
                         3) < 0)
        return false;
    for (int i = 0; i < cols[0].size(); ++i)
        out << Grant{cols[0].at(i), cols[1].at(i), cols[2].at(i)};
    return true;
}

QString grantEntry(const QString& opr, int state)
{
    return state == 2 ? opr + u'*' : opr;
}

// Whole entries are compared, so operator 01 is not found in "011".
bool namesOperator(const QString& text, const QString& opr)
{
    for (const QString& entry : text.split(u';')) {
        if (entry == opr || entry == opr + u'*')
            return true;
    }
    return false;
}

} // namespace

// Reads one operator's state from the text: 1 held, 2 held in part, 0 not held. With "003;004*",
// 003 gives 1, 004 gives 2 and 005 gives 0. An empty text means no restriction.
int CQoset::GetOperatorGrant(const QString& oprCode, const QString& operators)
{
    if (operators.isEmpty())
        return 1;
    for (const QString& entry : operators.split(u';')) {
        if (entry == oprCode)
            return 1;
        // A text of "*" alone means that nobody holds the record; without the test for an empty
        // operator code, that code would match it as a partial grant.
        if (!oprCode.isEmpty() && entry == oprCode + u'*')
            return 2;
    }
    // The built-in maintenance and query operators are held everywhere.
    return oprCode == QLatin1String("001") || oprCode == QLatin1String("002") ? 1 : 0;
}

// A table without an operators column yields an empty text and so counts as held.
int CQoset::GetOperatorGrantState(const QString& oprCode) const
{
    const int column = FindColumnByKind(QoKindOperators);
    return GetOperatorGrant(oprCode, column >= 0 ? GetStr(column) : QString());
}

// One state for several rows: the common one if all agree, 2 as soon as two differ, so 1, 1, 0
// gives 2. No rows give 1.
int CQoset::GetOperatorGrantOfRows(const QList<CQords>& rows, const QString& oprCode)
{
    int shared = -1;
    for (const CQords& row : rows) {
        const int state = CQoset(row).GetOperatorGrantState(oprCode);
        if (shared >= 0 && state != shared)
            return 2;
        shared = state;
    }
    return shared < 0 ? 1 : shared;
}

// Drops the rows with state 0. Partly held rows stay, since something below them is held. The
// texts must have been computed already; an empty operator code means the current operator.
int CQoset::FilterGrantedRows(QList<CQords>& rows, const QString& oprCode)
{
    const QString opr = oprCode.isEmpty() ? GetCurrentOperatorCode() : oprCode;
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        const CQoset row(rows.at(i));
        if (row.FindColumnByKind(QoKindOperators) >= 0 && row.GetOperatorGrantState(opr) == 0)
            rows.removeAt(i);
    }
    return int(rows.size());
}

// Fills the operators text of the records chosen by code and mode, in rows if given and in this
// object. An empty oprCode takes all operators. Returns the number of records, or -1 on failure.
// Rows are matched to records by position, so they must be in code order with distinct codes.
int CQoset::ComputeGrantedOperators(CQodbs* db, int nTab, const QString& oprCode, const QString& unit,
                                    const QString& code, int mode, QList<CQords>* rows)
{
    if (!SetClass().HasOperatorRights(nTab))
        return rows ? int(rows->size()) : 1;
    if (rows && rows->isEmpty())
        return 0;
    const int opsColumn = FindColumnByKind(QoKindOperators);
    if (!db || opsColumn < 0)
        return -1;
    const bool perUnit = UsesUnit(nTab);
    const QString table = GetTableName(nTab);
    const QString codeField = GetFieldNameByKind(QoKindCode);
    const QString unitField = perUnit ? GetFieldNameByKind(QoKindUnit) : QString();

    // The operators counted.
    QStringList operators;
    if (!GetQosetServices().LoadOperatorCodes(db, operators))
        return -1;
    std::sort(operators.begin(), operators.end());
    operators.removeDuplicates();
    // With one operator asked for, the texts name nobody else; an unknown operator leaves the list
    // empty.
    if (!oprCode.isEmpty())
        operators = operators.contains(oprCode) ? QStringList{oprCode} : QStringList();

    // The rows of the branch in the unit and its sub-units.
    QStringList branch[2];
    // The whole branch is read, whatever the mode, because a record's state follows from the
    // leaves under it. A table without units selects '' so that there are still two columns.
    const QString select = QStringLiteral("Select %1,%2 From %3 %4")
                               .arg(codeField, perUnit ? unitField : QStringLiteral("''"), table,
                                    GetCodeWhereSubUnits(nTab, unit, &code, 1));
    if (db->QueryColumns(select, branch, 2) < 0)
        return -1;
    QList<CodeUnit> x;
    for (int i = 0; i < branch[0].size(); ++i)
        x << CodeUnit{rtrimmed(branch[0].at(i)), perUnit ? rtrimmed(branch[1].at(i)) : QString()};
    // Sorted here rather than by the database, as the scans below need exactly the order of
    // QString's comparison, in which a code is followed directly by its extensions.
    std::sort(x.begin(), x.end(), [](const CodeUnit& a, const CodeUnit& b) {
        return a.code != b.code ? a.code < b.code : a.unit < b.unit;
    });

    // The leaves: rows with no other row of the branch under them (the same code kept by a
    // unit below counts as such a row). Rows under a row follow it in code order.
    QList<CodeUnit> leaves;
    for (int i = 0; i < x.size(); ++i) {
        const CodeUnit& a = x.at(i);
        bool leaf = true;
        // The scan ends at the first code that does not begin with this one. In 1, 101, 102, 2 the
        // row 1 is no leaf because of 101, while 101 stops at 102 and is one. An exact duplicate
        // of a row does not make it a parent.
        for (int j = i + 1; j < x.size() && leaf && x.at(j).code.startsWith(a.code); ++j) {
            const CodeUnit& b = x.at(j);
            if (b.unit.startsWith(a.unit) && (b.code != a.code || b.unit != a.unit))
                leaf = false;
        }
        if (leaf)
            leaves << a;
    }

    QList<Grant> grants;
    if (!readGrants(db, table, grants))
        return -1;
    QHash<QString, QList<Grant>> byOperator;
    for (const Grant& g : std::as_const(grants))
        byOperator[g.opr] << g;

    // Per leaf: open to all when no row covers it; per operator: whether a row of his does.
    QList<bool> open;
    // The result runs parallel to leaves. All operators' grants are tested, as a grant to one
    // person closes the leaf to the others.
    for (const CodeUnit& leaf : std::as_const(leaves)) {
        bool covered = false;
        for (const Grant& g : std::as_const(grants)) {
            if (covers(g, leaf, perUnit)) {
                covered = true;
                break;
            }
        }
        open << !covered;
    }

    // The records asked about: their distinct codes in code order.
    QStringList recordCodes;
    // The whole table counts as one record with an empty code, which is a prefix of every leaf.
    if (code.isEmpty() && mode == 0) {
        recordCodes << QString();
    } else {
        QStringList cols[1];
        if (db->QueryColumns(QStringLiteral("Select %1 From %2 %3")
                                 .arg(codeField, table, GetCodeWhere(nTab, unit, &code, mode)),
                             cols, 1) < 0)
            return -1;
        for (const QString& c : std::as_const(cols[0]))
            recordCodes << rtrimmed(c);
        // Brings the codes into the order of the caller's rows and merges a code kept by several
        // units.
        std::sort(recordCodes.begin(), recordCodes.end());
        recordCodes.removeDuplicates();
    }

    const int records = rows ? int(rows->size()) : 1;
    const int groupSize = recordCodes.isEmpty() ? 0 : int(operators.size());
    // Each row needs exactly one text. Three rows against two distinct codes with five operators
    // give 15 and 10, and the computation stops rather than put texts on the wrong rows. Without
    // operators or without codes both sides are 0, and the rows get "*" below.
    if (groupSize * records != int(recordCodes.size()) * int(operators.size()))
        return -1;

    // Whether each operator holds each leaf.
    QList<QList<bool>> holds(operators.size());
    // holds[o][l] tells whether operator o holds leaf l, either because the leaf is open or
    // through a grant of his own.
    for (int o = 0; o < operators.size(); ++o) {
        const QList<Grant> own = byOperator.value(operators.at(o));
        holds[o].reserve(leaves.size());
        for (int l = 0; l < leaves.size(); ++l) {
            bool held = open.at(l);
            for (int k = 0; !held && k < own.size(); ++k)
                held = covers(own.at(k), leaves.at(l), perUnit);
            holds[o] << held;
        }
    }

    QStringList texts;
    for (const QString& recordCode : std::as_const(recordCodes)) {
        // The leaves under the record follow one another in code order.
        const auto first = std::lower_bound(leaves.cbegin(), leaves.cend(), recordCode,
                                            [](const CodeUnit& a, const QString& c) { return a.code < c; });
        // With leaves 101, 102, 2 and record 1 the range is 0 to 2, end excluded. A leaf's own
        // record finds itself.
        const int from = int(first - leaves.cbegin());
        int to = from;
        while (to < leaves.size() && leaves.at(to).code.startsWith(recordCode))
            ++to;
        QStringList entries;
        for (int o = 0; o < operators.size(); ++o) {
            int yes = 0;
            for (int l = from; l < to; ++l)
                yes += holds.at(o).at(l) ? 1 : 0;
            // Holding every leaf gives a plain entry, holding some gives one with "*", holding
            // none gives no entry. If the range is empty, nothing is missing and each operator
            // counts as holding the record.
            const int no = (to - from) - yes;
            if (no == 0)
                entries << grantEntry(operators.at(o), 1);
            else if (yes > 0)
                entries << grantEntry(operators.at(o), 2);
        }
        // "*" stands for nobody; an empty text would read as held by everyone.
        texts << (entries.isEmpty() ? QStringLiteral("*") : entries.join(u';'));
    }
    while (texts.size() < records)
        texts << QStringLiteral("*");

    // Over the whole table, an operator who holds nothing of it is not restricted by it.
    if (code.isEmpty()) {
        for (const QString& opr : std::as_const(operators)) {
            // All the texts are searched, so an operator named in one record, even in part, is not
            // added to the others.
            const bool named = std::any_of(texts.cbegin(), texts.cend(),
                                           [&](const QString& t) { return namesOperator(t, opr); });
            if (named)
                continue;
            // A lone "*" is replaced, not extended, since the record now has a holder.
            for (QString& t : texts)
                t = t == QLatin1String("*") ? opr : t + u';' + opr;
        }
    }

    if (rows) {
        for (int i = 0; i < records; ++i)
            (*rows)[i].GetStr(opsColumn) = texts.at(i);
        // The object takes the text of the last row; records is at least 1 here because an empty
        // list returned early.
        GetStr(opsColumn) = texts.at(records - 1);
    } else {
        GetStr(opsColumn) = texts.first();
    }
    return records;
}

int CQoset::ComputeGrantsAllOperators(CQodbs* db, int nTab, const QString& unit, const QString& code, int mode,
                                      QList<CQords>* rows)
{
    return ComputeGrantedOperators(db, nTab, QString(), unit, code, mode, rows);
}

// The empty code is replaced first, because ComputeGrantedOperators would take it as all
// operators.
int CQoset::ComputeGrantsForOperator(CQodbs* db, int nTab, const QString& oprCode, const QString& unit,
                                     const QString& code, int mode, QList<CQords>* rows)
{
    return ComputeGrantedOperators(db, nTab, oprCode.isEmpty() ? GetCurrentOperatorCode() : oprCode, unit, code, mode,
                                   rows);
}

// Reduces the rows of the branch under start to those the operator holds. The rows must be that
// whole branch, in code order, for the texts to fit. On -1 they have not been filtered, so the
// caller has to test the result before using them.
int CQoset::KeepGrantedRows(CQodbs* db, int nTab, const QString& oprCode, const QString& unit,
                            const QString& start, QList<CQords>& rows) const
{
    if (!SetClass().HasOperatorRights(nTab))
        return int(rows.size());
    // Rows whose grants cannot be computed are offered to nobody.
    CQoset counter = NewOfClass();
    if (counter.ComputeGrantsForOperator(db, nTab, oprCode, unit, start, 1, &rows) < 0)
        return -1;
    return FilterGrantedRows(rows, oprCode);
}

// Mode 0 with the object's own unit and code: just this record, for all operators.
int CQoset::ComputeOwnGrants(CQodbs* db, int nTab)
{
    return ComputeGrantedOperators(db, nTab, QString(), GetUnit(), GetCode(), 0);
}

int CQoset::ComputeOwnGrantForOperator(CQodbs* db, int nTab, const QString& oprCode)
{
    return ComputeGrantedOperators(db, nTab, oprCode, GetUnit(), GetCode(), 0);
}

// Loads the record into this object, computes its text for the operator and returns his state as
// GetOperatorGrant does. The object's former contents are lost.
int CQoset::CheckOperatorGrant(CQodbs* db, int nTab, const QString& unit, const QString& code,
                               const QString& oprCode)
{
    // The empty code is the whole table (where the table allows it), which has no row.
    if (!code.isEmpty() && FindByUnitCode(db, nTab, unit, code, 0) < 1)
        return 0;
    // Clears what an earlier record left, so that the computed text stands alone.
    if (code.isEmpty()) {
        InitSchema();
        SetUnit(unit);
    }
    // A computation that failed proves nothing: the operator is not granted.
    if (ComputeGrantedOperators(db, nTab, oprCode, unit, code, 0) < 0)
        return 0;
    return GetOperatorGrantState(oprCode);
}

// Only full grants count: one operator with state 2 or 0 makes the result 0, as does a list that
// cannot be read. A caller that already has the operators passes them and saves the query.
int CQoset::AreAllOperatorsGranted(CQodbs* db, const QStringList* operators) const
{
    const int column = FindColumnByKind(QoKindOperators);
    const QString text = column >= 0 ? GetStr(column) : QString();
    if (text.isEmpty())
        return 1;
    QStringList all;
    if (operators)
        all = *operators;
    else if (!GetQosetServices().LoadOperatorCodes(db, all))
        return 0;
    for (const QString& opr : std::as_const(all)) {
        if (GetOperatorGrant(opr, text) != 1)
            return 0;
    }
    return 1;
}

// Deletes the grants on this record's branch, of one operator or, with an empty oprCode, of all.
// An empty record code puts no limit on the code, so the whole table is meant.
int CQoset::DeleteGrantsBelow(CQodbs* db, int nTab, const QString& oprCode, bool withRecord)
{
    const QString code = GetCode();
    QString where = TabOprTableCondition(GetTableName(nTab));
    if (!code.isEmpty())
        where += QStringLiteral(" And ") + MakeLikeCondition(QStringLiteral("KNO"), code);
    // Spares the record's own grant. In a table kept per unit only the row with both this code and
    // this unit is spared; the same code under another unit is deleted.
    if (!withRecord) {
        where += UsesUnit(nTab) ? QStringLiteral(" And (KNO<>%1 Or HDO<>%2)").arg(QuoteText(code), QuoteText(GetUnit()))
                                : QStringLiteral(" And KNO<>") + QuoteText(code);
    }
    if (!oprCode.isEmpty())
        where += QStringLiteral(" And ") + MakeLikeCondition(QStringLiteral("OPR"), oprCode);
    return db->Execute(QStringLiteral("Delete From TabOpr Where ") + where) ? 1 : 0;
}

// Reads every grant that can bear on a record: those on it, below it and above it. For 1002 that
// is 1, 10, 100, 1002 and the codes beginning with 1002. The caller has to tell them apart, as
// saveGrants does.
int CTabOpr::LoadCoveringRows(CQodbs* db, const QString& tableName, bool perUnit, const QString& unit,
                              const QString& code, QList<CQords>& out)
{
    out.clear();
    // On the record and under it.
    QString below = CombineConditions(0, MakeLikeCondition(QStringLiteral("KNO"), code),
                                      perUnit ? MakeLikeCondition(QStringLiteral("HDO"), unit) : QString(), 2);
    // On the codes above it, in units whose code begins the record's unit (or every unit).
    QString above = QosetPrefixesCondition(QStringLiteral("KNO"), code, false);
    // A grant without a unit holds for all units, so empty and Null are accepted beside the
    // prefixes of the unit.
    if (perUnit) {
        above += QStringLiteral(" And (") + QosetPrefixesCondition(QStringLiteral("HDO"), unit, false)
            + QStringLiteral(" Or HDO='' Or HDO Is NULL)");
    }
    // With no condition for the lower part, all grants of the table are taken; "1=1" keeps the
    // brackets valid.
    const QString where = QStringLiteral("Where ") + TabOprTableCondition(tableName) + QStringLiteral(" And (")
        + (below.isEmpty() ? QStringLiteral("1=1") : u'(' + below + u')') + QStringLiteral(" Or (") + above
        + QStringLiteral("))");
    CTabOpr reader;
    return CQordsSql::Select(reader, db, 0, where + GetOrderBy(0), &out);
}

namespace {

// The children of a record in its unit (in every unit for a public one), code order.
int loadChildren(CQoset& record, CQodbs* db, int nTab, const CQords& parent, QList<CQords>& out)
{
    return record.FindByUnitCodeSubUnits(db, nTab, parent.GetUnit(), parent.GetCode(), 2, &out);
}

} // namespace

// One save takes several deletes and inserts, so they share a transaction, and Commit is reached
// only when saveGrants succeeded. A table without operator rights has nothing to store and returns
// 1.
int CQoset::SaveOperatorGrants(CQodbs* db, int nTab)
{
    if (!SetClass().HasOperatorRights(nTab))
        return 1;
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    return saveGrants(db, nTab) && trans.Commit() ? 1 : 0;
}

// Compares the operators text of this record with the stored grants and changes the rows to match.
// Returns 0 at the first failed statement and relies on the caller's transaction.
int CQoset::saveGrants(CQodbs* db, int nTab)
{
    const bool perUnit = UsesUnit(nTab);
    const QString table = GetTableName(nTab);
    const QString code = GetCode();
    const QString unit = perUnit ? GetUnit() : QString();
    CTabOpr rowsOf;
    QList<CQords> rows;
    if (rowsOf.LoadCoveringRows(db, table, perUnit, unit, code, rows) < 0)
        return 0;

    // Strictly above: a grant on the same code does not count here, whatever its unit.
    const auto isAbove = [&](const CQords& row) {
        const QString k = rtrimmed(row.GetStr(CTabOpr::ColCode));
        const QString h = rtrimmed(row.GetStr(CTabOpr::ColUnit));
        return k != code && code.startsWith(k) && (!perUnit || unit.startsWith(h));
    };
    const auto isOwn = [&](const CQords& row) {
        return rtrimmed(row.GetStr(CTabOpr::ColCode)) == code
            && (!perUnit || rtrimmed(row.GetStr(CTabOpr::ColUnit)) == unit);
    };

    QStringList operators;
    if (!GetQosetServices().LoadOperatorCodes(db, operators))
        return 0;
    // A record open to all needs no rows, so its branch is simply cleared. That works only with no
    // grant above; otherwise the upper grant would still cover the record and leave it to those
    // operators alone.
    const bool coveredAbove = std::any_of(rows.cbegin(), rows.cend(), isAbove);
    if (AreAllOperatorsGranted(db, &operators) && !coveredAbove)
        return DeleteGrantsBelow(db, nTab, QString(), true);

    // New grants are collected and inserted after all the deletes, so that no delete of a later
    // operator can remove them.
    QList<Grant> added;
    // Children kept by several units can lead to the same grant twice; it is stored once.
    const auto add = [&](const QString& h, const QString& k, const QString& opr) {
        for (const Grant& g : std::as_const(added)) {
            if (g.unit == h && g.code == k && g.opr == opr)
                return;
        }
        added << Grant{h, k, opr};
    };
    // Uses the values as read, not the trimmed ones, to hit exactly the stored row.
    const auto deleteRow = [&](const CQords& row) {
        return db->Execute(QStringLiteral("Delete From TabOpr Where ") + TabOprTableCondition(table)
                           + QStringLiteral(" And HDO=%1 And KNO=%2 And OPR=%3")
                                 .arg(QuoteText(row.GetStr(CTabOpr::ColUnit)), QuoteText(row.GetStr(CTabOpr::ColCode)),
                                      QuoteText(row.GetStr(CTabOpr::ColOperator))));
    };

    for (const QString& opr : std::as_const(operators)) {
        // A partial state comes from grants deeper in the branch, which are left as they are.
        const int state = GetOperatorGrantState(opr);
        if (state == 2)
            continue;
        const CQords* ancestor = nullptr;
        const CQords* own = nullptr;
        for (const CQords& row : std::as_const(rows)) {
            if (row.GetStr(CTabOpr::ColOperator) != opr)
                continue;
            if (isAbove(row) && !ancestor)
                ancestor = &row;
            else if (isOwn(row))
                own = &row;
        }
        // Held in full: grants below add nothing and go. If an ancestor's grant covers the record,
        // its own row is superfluous too; otherwise that row is kept, or added if missing.
        if (state == 1) {
            if (!DeleteGrantsBelow(db, nTab, opr, ancestor != nullptr))
                return 0;
            if (!ancestor && !own)
                add(unit, code, opr);
            continue;
        }
        if (ancestor) {
            if (!deleteRow(*ancestor))
                return 0;
            // Every record beside the path from the granted ancestor down to this one keeps
            // the grant; this record and its branch lose it.
            const QString grantUnit = ancestor->GetStr(CTabOpr::ColUnit);
            // Say the operator holds 1, with the children 101, 102 and 103, and loses 102: the
            // grant on 1 is deleted, and 101 and 103 each get one. If the record were 10201, the
            // walk would go on through 102 and grant its other children.
            CQoset current = NewOfClass();
            current.SetCode(rtrimmed(ancestor->GetStr(CTabOpr::ColCode)));
            current.SetUnit(perUnit ? rtrimmed(grantUnit) : QString());
            // The walk ends at the record; the limit of 64 levels ends it too if the codes never
            // get there.
            for (int depth = 0; depth < 64 && current.GetCode() != code; ++depth) {
                QList<CQords> children;
                CQoset finder = NewOfClass();
                if (loadChildren(finder, db, nTab, current, children) < 0)
                    return 0;
                const CQords* next = nullptr;
                for (const CQords& child : std::as_const(children)) {
                    const QString c = child.GetCode();
                    // A child whose code begins the record's code lies on the path and is followed
                    // instead of granted; with several such rows the first is followed.
                    if (code.startsWith(c)) {
                        if (!next)
                            next = &child;
                    } else {
                        add(grantUnit, c, opr);
                    }
                }
                // No child leads on towards the record, so there is nothing further to split.
                if (!next)
                    break;
                current.Copy(*next);
            }
        } else if (own) {
            // The grant stands on the record itself, so removing that row is enough.
            if (!deleteRow(*own))
                return 0;
        } else if (!DeleteGrantsBelow(db, nTab, opr, false)) {
            return 0;
        }
    }

    // The upper-level grants were deleted before this point, so a failed insert must return 0 to
    // keep the caller from committing.
    for (const Grant& g : std::as_const(added)) {
        if (!db->Execute(QStringLiteral("Insert Into TabOpr(HDO,TNA,KNO,OPR) Values(%1,%2,%3,%4)")
                             .arg(QuoteText(g.unit), QuoteText(table), QuoteText(g.code), QuoteText(g.opr))))
            return 0;
    }
    return 1;
}
