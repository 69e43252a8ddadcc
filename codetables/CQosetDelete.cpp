/*
 * Deletes rows of a code table: one code together with its branch, or a ";" list of codes from a
 * flat table. Both ways delete the rows first and check rights and use afterwards, so a result of
 * 0 can come with rows already gone. No transaction is opened here; undoing such a delete is left
 * to the caller. When a parent loses its last child and that child is in use, the parent takes
 * over its references and settings.
 */
#include "codetables/CQoset.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"

// Result 1 also means that there was nothing to delete: an empty code the table does not allow, or
// no row found. FindByUnitCode fills the record with the row, and the later steps read unit,
// parent and name from it.
int CQoset::DeleteRecord(CQodbs* db, int nTab, const QString& unit, const QString& code, bool report)
{
    const CQosetClass& cls = SetClass();
    // The code is taken whole: split at ";" it would take other records with it (a list of
    // codes goes to DeleteCodeList).
    if (code.isEmpty() && !cls.AllowsEmptyCode(nTab))
        return 1;
    const int found = FindByUnitCode(db, nTab, unit, code, 0);
    if (found < 0)
        return 0;
    if (found == 0)
        return 1;
    const QString rowUnit = GetUnit();
    const QString logText = QStringLiteral("删除") + GetCaptionFor(db, nTab) + QStringLiteral("：") +
                            (rowUnit.isEmpty() ? QString() : QStringLiteral("%1-").arg(rowUnit)) +
                            ExpandKeyTemplate(QStringLiteral("KNO(NA)"));
    if (!cls.CheckUnitRight(db, nTab, 2, *this, nullptr))
        return 0;

    const QString branch = GetCodeWhereSubUnits(nTab, rowUnit, &code, 1);
    // An empty condition would put no limit on the delete, so it ends the call.
    if (branch.isEmpty())
        return 0;
    const int deleted = CQordsSql::Delete(*this, db, nTab, branch);
    if (deleted < 0)
        return 0;
    if (deleted == 0)
        return 1;

    const bool hasParent = UsesHierarchy(nTab) && !GetParent().isEmpty();
    bool last = false;
    // One deleted row means the record had no children. The count then runs on the table without
    // it: if 1001 had only the child 100101, deleting that leaves 0 rows and last becomes true;
    // with 100102 still there it stays false.
    if (deleted == 1 && (hasParent || cls.AllowsEmptyCode(nTab))) {
        const int left = CountByCode(db, nTab, rowUnit, GetParent(), 2);
        if (left < 0)
            return 0;
        last = left == 0;
    }
    int inUse = IsCodeInUse(db, nTab);
    if (inUse < 0)
        return 0;
    if (inUse > 0 && last && !hasParent && cls.HasOperatorRights(nTab)) {
        // The record's own grants go with it; left behind on an empty code they would grant
        // the whole table. Only what else uses it counts from here on.
        if (!DeleteOwnGrants(db, nTab))
            return 0;
        inUse = IsCodeInUse(db, nTab);
        if (inUse < 0)
            return 0;
    }
    // Booked rows keep their code: without a parent to take them over, a record in use stays.
    if (inUse > 0 && !(last && hasParent))
        return 0;

    CQoset parent = NewOfClass();
    // Without its last child the parent becomes a leaf, whether or not the child is in use, so the
    // change is checked against the parent and its own parent. grand stays blank for a parent at
    // the top level.
    if (last && hasParent) {
        const int p = parent.FindByUnitCode(db, nTab, rowUnit, GetParent(), 0);
        if (p < 0)
            return 0;
        if (p == 0)
            return Refuse(db, nTab, QStringLiteral("##father@不存在！"));
        CQoset grand = NewOfClass();
        if (!parent.GetParent().isEmpty()) {
            const int g = grand.FindByUnitCode(db, nTab, rowUnit, parent.GetParent(), 0);
            if (g < 0)
                return 0;
            if (g == 0)
                return Refuse(db, nTab, QStringLiteral("##father@的##father@不存在！"));
        }
        if (HasUnitColumn() && parent.GetUnit() != rowUnit && !cls.CanMakePublic(db, nTab, *this, parent))
            return 0;
        if (!cls.CanChange(db, nTab, parent, grand, 0, this))
            return 0;
    }
    if (!cls.CanDelete(db, nTab, *this))
        return 0;

    // In use and last together imply a parent here, as the return above has dealt with the other
    // case; parent therefore holds a row that was read.
    if (last && inUse > 0) {
        if (!parent.ReplaceReferences(db, nTab, *this))
            return 0;
        // The parent takes over the deleted record's settings, keeping its own identity.
        CQoset inherited(*this);
        inherited.SetParent(parent.GetParent());
        inherited.SetCode(parent.GetCode());
        inherited.SetName(parent.GetName());
        inherited.SetUnit(parent.GetUnit());
        if (!cls.CanParentInherit(db, nTab, inherited))
            return 0;
        const QString parentCode = parent.GetCode();
        const QString key = CombineConditions(
            1, HasUnitColumn() ? GetFieldNameByKind(QoKindUnit) + u'=' + QuoteText(parent.GetUnit()) : QString(),
            GetCodeCondition(&parentCode, 0), 2);
        if (!CQordsSql::Update(inherited, db, nTab, key))
            return 0;
    }
    // Comes after the references have moved: the other way round, rows the parent is to take over
    // could already be gone.
    if (!DeleteDependentRows(db, nTab) || !OnDeleted(db, nTab))
        return 0;
    if (last && inUse > 0 && report) {
        db->AppendMessage(ReplaceTerms(QStringLiteral("被删除的是") + (hasParent ? QStringLiteral("本级") : QString()) +
                                           QStringLiteral("最后一##numna@##rds@，它的##imf@") +
                                           (hasParent ? QStringLiteral("本级   由它的父项继承！")
                                                      : QStringLiteral("以后将不再具有##rds@属性！")),
                                       nTab));
    }
    return WriteLog(db, nTab, u'W', logText);
}

// Takes flat tables and at least two codes; otherwise the result is 0 and nothing is touched. No
// parent takes anything over here, so a single code in use fails the whole list.
int CQoset::DeleteCodeList(CQodbs* db, int nTab, const QString& unit, const QString& codes)
{
    const CQosetClass& cls = SetClass();
    QStringList list;
    SplitCodeList(codes, false, list);
    if (IsHierarchical() || list.size() < 2)
        return 0;
    const QString joined = list.join(u';');
    const QString where = CQordsSql::GetUnitWhereAnd(*this, nTab, unit, joined);
    if (where.isEmpty())
        return 0;
    const int deleted = CQordsSql::Delete(*this, db, nTab, where);
    if (deleted < 0)
        return 0;
    if (deleted == 0)
        return 1;
    SetUnit(unit);
    // The checks and the dependent rows go code by code: each of them takes one code.
    for (const QString& code : std::as_const(list)) {
        SetCode(code);
        if (IsCodeInUse(db, nTab) != 0)
            return 0;
    }
    for (const QString& code : std::as_const(list)) {
        // The rows are not read back: the checks see this record's fields with the code at hand
        // put in, on a copy, so that OnDeleted leaves the shared record alone.
        CQoset one(*this);
        one.SetCode(code);
        if (!cls.CheckUnitRight(db, nTab, 2, one, nullptr) || !cls.CanDelete(db, nTab, one) || !one.OnDeleted(db, nTab))
            return 0;
    }
    for (const QString& code : std::as_const(list)) {
        SetCode(code);
        if (!DeleteDependentRows(db, nTab))
            return 0;
    }
    SetCode(joined);
    return WriteLog(db, nTab, u'W', QStringLiteral("删除：") + joined);
}
