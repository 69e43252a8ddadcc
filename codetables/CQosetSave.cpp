/*
 * Saves one record of a code table with all that hangs on it: the rows below it, references
 * elsewhere, operator grants and the log entry. InsertRecord and MoveOrMerge write to the table
 * early and run the position, length and name checks against the table as it then stands, so a
 * result of 0 can leave partial writes for the caller to roll back. The InTrans functions provide
 * that rollback through attemptInTrans. The merge and sameName flags carry questions outward: an
 * attempt that needs consent sets its flag and fails, and a repeat that starts with the flag set
 * gets past that point.
 */
#include "codetables/CQoset.h"
#include "codetables/CQosetSql.h"
#include "codetables/QosetServices.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/LooseCompare.h"
#include "foundation/util/QoQuestion.h"

namespace {

// The same-name step of an add or a change: 1 to go on. 0 when the query failed or a record
// of that name exists; where the class asks about that, sameName is set so that the caller
// asks its question and, on Yes, repeats with the check passed.
int PassSameName(CQoset& record, const CQosetClass& cls, CQodbs* db, int nTab, int& sameName)
{
    // Consent counts just for a class that asks. Where the class does not ask, a set sameName
    // still runs the query, and a duplicate name is still refused.
    if (sameName && cls.ChecksSameName(db, nTab))
        return 1;
    const int names = record.CheckSameName(db, nTab);
    // A failed query gives -1 and leaves sameName alone, so the caller sees a plain failure and no
    // question.
    if (names > 0 && cls.ChecksSameName(db, nTab))
        sameName = 1;
    return names == 0 ? 1 : 0;
}

} // namespace

// Checks that the record may stand at its position and hands its parent row back in parent; with
// no hierarchy or an empty parent code that is a fresh record of the class. Both callers have
// already written the row, so the counts below include it.
int CQoset::CheckAddPosition(CQodbs* db, int nTab, CQoset& parent)
{
    CQoset found = NewOfClass();
    if (UsesHierarchy(nTab) && !GetParent().isEmpty()) {
        const int n = found.FindByUnitCode(db, nTab, GetUnit(), GetParent(), 0);
        if (n < 0)
            return 0;
        if (n == 0)
            return Refuse(db, nTab, QStringLiteral("##father@不存在！"));
    }
    parent = found;
    // The rows at one position are either all private (with a unit) or all public.
    if (UsesUnit(nTab)) {
        const QString unitField = GetFieldNameByKind(QoKindUnit);
        const QString parentCode = UsesHierarchy(nTab) ? parent.GetCode() : QString();
        const QString where = GetCodeWhereSubUnits(nTab, parent.GetUnit(), &parentCode, 2);
        QList<CQov> values;
        const int n = db->QueryValues(QStringLiteral("sum(case when %1<>'' then 1 else 0 end) From %2 %3")
                                          .arg(unitField, GetTableName(nTab), where),
                                      values);
        if (n < 0)
            return 0;
        const int privateRows = values.size() > 1 ? values.at(1).GetInt(0) : 0;
        // n is the number of rows at the position and privateRows how many of them carry a unit.
        // With 3 rows, 0 or 3 private ones pass, while 1 or 2 are a mixture and are refused.
        if (privateRows > 0 && privateRows < n) {
            const bool isPrivate = !GetUnit().isEmpty();
            const QString mine = isPrivate ? QStringLiteral("私") : QStringLiteral("公");
            const QString other = isPrivate ? QStringLiteral("公") : QStringLiteral("私");
            return Refuse(db, nTab,
                          QStringLiteral("此位置已有") + other + QStringLiteral("有##rds@，不能再在该位置增加") + mine +
                              QStringLiteral("有##rds@！"));
        }
    }
    // A private record belongs to an existing leaf internal unit; the unit table says so in
    // its own words. Without a known unit table there is nothing to ask.
    if (HasUnitColumn() && !GetUnit().isEmpty()) {
        if (const CQosetClass* units = GetQosetServices().GetUnitTableClass()) {
            CQoset unit(*units);
            unit.InitSchema();
            if (unit.CheckCode(db, 0, QString(), GetUnit()) != 1) {
                // The message stays the one from the unit table; the error field is set to this
                // record's own unit column, the one the user has to correct.
                db->SetErrorField(GetColumnByKind(QoKindUnit).GetKeyName());
                return 0;
            }
        }
    }
    return 1;
}

// Looks for a record of the same name under another code. Returns the number of rows read, 0 for
// none and -1 for a failed query; with a positive result the refusal text is already set on the
// database object.
int CQoset::CheckSameName(CQodbs* db, int nTab)
{
    const QString table = GetTableName(nTab);
    const QString codeField = GetFieldNameByKind(QoKindCode);
    // The record's own code is excluded, because by now its row is in the table and would
    // otherwise match itself.
    const QString own = GetCodeCondition(nullptr, 0);
    QString condition = CombineConditions(0, QStringLiteral("Not(") + own + u')',
                                          GetFieldNameByKind(QoKindName) + u'=' + QuoteText(GetName()), 2);
    if (UsesUnit(nTab))
        condition = CombineConditions(0, condition, CQordsSql::GetUnitWhereExact(*this, nTab, 0).trimmed(), 2);
    const QString inner = CombineConditions(1, condition, QString(), 2);
    // The subselect yields one value, the lowest matching code: if 1001, 1005 and 1009 share the
    // name, 1001 is read and reported. The condition is repeated outside so that a row which has
    // that code but does not match, such as one of another unit, stays out.
    const QString where = QStringLiteral("Where %1 In (Select min(%1) From %2 %3) And %4")
                              .arg(codeField, table, inner, condition);
    QList<CQords> rows;
    // The select reads through a copy, since the caller still has this record's values to work
    // with.
    CQoset reader(*this);
    const int n = CQordsSql::Select(reader, db, nTab, where, &rows);
    if (n < 0)
        return -1;
    if (n == 0)
        return 0;
    QString message = QStringLiteral("下列##rds@与之同名：\n");
    for (const CQords& row : std::as_const(rows)) {
        if (!row.GetUnit().isEmpty())
            message += u'(' + row.GetUnit() + u')';
        message += row.ExpandKeyTemplate(QStringLiteral("KNO NA")) + u'\n';
    }
    // The closing question is added just where PassSameName will turn the refusal into one.
    if (SetClass().ChecksSameName(db, nTab))
        message += QStringLiteral("继续吗？");
    Refuse(db, nTab, message, QoKindName);
    return n;
}

namespace {

// The operators chosen for the record become its grant rows. An empty column is no choice
// (it was never computed), so a record added or changed without one keeps the rows it has.
bool saveChosenOperators(CQoset& record, CQodbs* db, int nTab)
{
    if (!record.SetClass().HasOperatorRights(nTab))
        return true;
    const int column = record.FindColumnByKind(QoKindOperators);
    if (column < 0 || record.GetStr(column).isEmpty())
        return true;
    return record.SaveOperatorGrants(db, nTab) != 0;
}

// Marks private records in the log text: unit 12 gives "12-", a public record gives nothing.
QString privatePrefix(const CQoset& record)
{
    return record.GetUnit().isEmpty() ? QString() : QStringLiteral("%1-").arg(record.GetUnit());
}

} // namespace

// Adds the record and settles its effects on parent, references, grants and log. Run it inside a
// transaction that is rolled back on 0, because the row is inserted before most checks. sameName
// is 1 on entry when the user has already agreed to a duplicate name.
int CQoset::InsertRecord(CQodbs* db, int nTab, int& sameName)
{
    const CQosetClass& cls = SetClass();
    if (!ValidateCodeName(db, nTab) || !cls.ValidateRecord(db, nTab, *this, nullptr)
        || !cls.CheckUnitRight(db, nTab, 0, *this, nullptr))
        return 0;
    if (!CQordsSql::Insert(*this, db, nTab))
        return 0;
    const QString code = GetCode();
    // Uniqueness is tested after the insert: exactly one row must have this unit and code. Below 1
    // covers a failed count as well as a missing row; 2 means that the code was already taken.
    const int same = CountByCode(db, nTab, GetUnit(), code, 0);
    if (same < 1)
        return Refuse(db, nTab, QStringLiteral("插入##rds@失败！"));
    if (same > 1)
        return Refuse(db, nTab, QStringLiteral("此##rds@的##code@与其它##rds@的代码重复！"));

    CQoset parent = NewOfClass();
    if (!CheckAddPosition(db, nTab, parent))
        return 0;

    const bool tree = UsesHierarchy(nTab);
    bool first = false;
    if ((tree && !GetParent().isEmpty()) || (GetParent().isEmpty() && cls.AllowsEmptyCode(nTab))) {
        const int siblings = CountByCode(db, nTab, GetUnit(), GetParent(), 2);
        if (siblings < 0)
            return 0;
        // The new row is among the counted ones, so 1 means it is the first at its position and
        // its parent was a leaf until now.
        first = siblings == 1;
    }
    if (first && !GetParent().isEmpty()) {
        // A parent that gets its first child stops being a leaf, so the class is asked about that
        // too, with a copy of the parent that carries the child's unit.
        CQoset parentCopy(parent);
        parentCopy.SetUnit(GetUnit());
        if (!cls.CanChange(db, nTab, *this, parent, 1, &parentCopy))
            return 0;
        // A first child may differ in unit from its parent, as a private child of a public one
        // does, if the class allows it.
        if (parent.GetUnit() != GetUnit() && !cls.CanAddPrivateChild(db, nTab, parent))
            return Refuse(db, nTab, QStringLiteral("此##rds@父子单位异常！"));
    }
    if (!CheckCodeLength(db, nTab))
        return 0;
    if (!cls.CanChange(db, nTab, *this, parent, 1, nullptr))
        return 0;
    if (!PassSameName(*this, cls, db, nTab, sameName))
        return 0;
    // What referred to the former leaf now refers to its first child: when 1001 gets 100101 as
    // first child, references to 1001 move to 100101. With an empty parent code this is done just
    // for classes that allow an empty code.
    if (first && (!parent.GetCode().isEmpty() || cls.AllowsEmptyCode(nTab))) {
        if (!ReplaceReferences(db, nTab, parent))
            return 0;
    }
    if (!UpdateMnemonics(db, nTab))
        return 0;
    if (!saveChosenOperators(*this, db, nTab))
        return 0;
    const int logged = WriteLog(db, nTab, u'W',
                                QStringLiteral("增加") + GetCaptionFor(db, nTab) + QStringLiteral("：") +
                                    privatePrefix(*this) + ExpandKeyTemplate(QStringLiteral("KNO(NA)")));
    // Tells the user that existing data now belongs to the new record. The notice joins the commit
    // text, which attemptInTrans sets back if its attempt fails.
    if (logged && first) {
        db->AppendMessage(ReplaceTerms(tree && !GetParent().isEmpty()
                                           ? QStringLiteral("这是本级第一##numna@##rds@，它的##father@的##imf@由它继承！")
                                           : QStringLiteral("这是第一##numna@##rds@，目前所有的##imf@归它所有！"),
                                       nTab));
    }
    return logged;
}

// Adds without a question or a notice. sameName starts at 1, which counts as a Yes for classes
// that ask; the other classes still refuse a duplicate name. On success the whole commit text is
// emptied, earlier notices included.
int CQoset::InsertQuiet(CQodbs* db, int nTab)
{
    int sameName = 1;
    const int result = InsertRecord(db, nTab, sameName);
    if (result)
        db->SetCommitMessage(QString());
    return result;
}

// Saves changed values over an existing record. On entry old must hold the code the record had
// before; merge and sameName are 1 where the user has already agreed. As with an insert, 0 calls
// for a rollback.
int CQoset::ModifyRecord(CQodbs* db, int nTab, CQoset& old, int& merge, int& sameName)
{
    const CQosetClass& cls = SetClass();
    const QString oldCode = old.GetCode();
    // old is loaded again from the table, so the comparisons below are made with the stored row
    // and not with what the caller read earlier.
    const int n = old.FindByUnitCode(db, nTab, GetUnit(), oldCode, 0);
    if (n < 0)
        return 0;
    if (n == 0)
        return Refuse(db, nTab, QStringLiteral("原##rds@已不存在！"));
    if (!ValidateCodeName(db, nTab) || !cls.ValidateRecord(db, nTab, *this, &old))
        return 0;
    // MoveOrMerge also writes plain field changes where the code stays. When nothing differs it is
    // skipped, but notification, grants and log entry still follow.
    if (Differs(old) && !MoveOrMerge(db, nTab, old, merge, sameName))
        return 0;
    if (!NotifyModified(db, nTab, old))
        return 0;
    // Runs after MoveOrMerge has moved rows and references, so the class finds the table in its
    // new state.
    if (!IsSameCodeAndUnit(old) && !cls.OnCodeChanged(db, nTab, *this, old))
        return 0;
    if (!saveChosenOperators(*this, db, nTab))
        return 0;
    QString text = QStringLiteral("修改") + GetCaptionFor(db, nTab) + QStringLiteral("：") + privatePrefix(*this);
    // The log shows the old key text and an arrow when code or name changed; a change of other
    // fields logs the new key text alone.
    if (GetCode() != old.GetCode() || GetName() != old.GetName())
        text += old.ExpandKeyTemplate(QStringLiteral("KNO(NA)")) + QStringLiteral("->");
    text += ExpandKeyTemplate(QStringLiteral("KNO(NA)"));
    return WriteLog(db, nTab, u'W', text);
}

// Changes with both consents given in advance: a permitted merge goes ahead without a question,
// while conflicts and refusals by the class still stop it. Success empties the whole commit text.
int CQoset::ModifyQuiet(CQodbs* db, int nTab, CQoset& old)
{
    int merge = 1;
    int sameName = 1;
    const int result = ModifyRecord(db, nTab, old, merge, sameName);
    if (result)
        db->SetCommitMessage(QString());
    return result;
}

// Second half of an insert: clears mnemonics above the new row, then tells the class about it. The
// 1 and the null record passed to NotifyChange mark a new row; NotifyModified passes 0 and the
// earlier record.
int CQoset::UpdateMnemonics(CQodbs* db, int nTab)
{
    const CQosetClass& cls = SetClass();
    if (cls.HasMnemonic(nTab) && UsesHierarchy(nTab) && FindColumnByKind(QoKindMnemonic) >= 0) {
        // Only leaves keep a mnemonic: the new row's ancestors lose theirs.
        QString condition = QStringLiteral("ZJM<>'' And ") +
                            QosetPrefixesCondition(GetFieldNameByKind(QoKindCode), GetCode(), true);
        if (UsesUnit(nTab))
            condition = CombineConditions(0, condition, CQordsSql::GetUnitWhereExact(*this, nTab, 0).trimmed(), 2);
        if (!db->Execute(QStringLiteral("Update %1 Set ZJM='' Where %2").arg(GetTableName(nTab), condition)))
            return 0;
    }
    return cls.NotifyChange(db, nTab, *this, 1, nullptr) ? 1 : 0;
}

int CQoset::NotifyModified(CQodbs* db, int nTab, const CQoset& other)
{
    return SetClass().NotifyChange(db, nTab, *this, 0, &other) ? 1 : 0;
}

// Reports a deletion as a change from the full row to one that has just its key. Afterwards this
// object holds no more than unit, code and parent over a fresh schema, so a caller that needs the
// other fields must keep its own copy.
int CQoset::OnDeleted(CQodbs* db, int nTab)
{
    const CQoset copy(*this);
    InitSchema();
    if (UsesUnit(nTab))
        SetUnit(copy.GetUnit());
    SetCode(copy.GetCode());
    if (UsesHierarchy(nTab))
        SetParent(copy.GetParent());
    const CQosetClass& cls = SetClass();
    return cls.NotifyChange(db, nTab, *this, 0, &copy) && cls.OnRowDeleted(db, nTab, copy) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Move and merge

int CQoset::MoveOrMerge(CQodbs* db, int nTab, CQoset& old, int& merge, int& sameName)
{
    const CQosetClass& cls = SetClass();
    if (!cls.CheckUnitRight(db, nTab, 1, old, this))
        return 0;
    const QString oldCode = old.GetCode();
    const QString newCode = GetCode();
    const bool tree = IsHierarchical();
    // A record cannot move into its own branch: 10 to 1001 is refused, as the target lies below
    // the record being moved. An unchanged code passes, since other fields may have changed.
    if (GetUnit() == old.GetUnit() && tree && newCode.startsWith(oldCode) && newCode != oldCode)
        return Refuse(db, nTab, oldCode + QStringLiteral("～") + newCode +
                                    QStringLiteral("：不能从父位置往子位置移动##rds@！"));

    // The record at the target is read before the update; afterwards two rows may have that code
    // and could not be told apart.
    CQoset existing = NewOfClass();
    if (existing.FindByUnitCode(db, nTab, GetUnit(), newCode, 0, nullptr) < 0)
        return 0;

    // The branch, in the old unit and its sub-units, takes the new prefix in one statement.
    const QString table = GetTableName(nTab);
    const QString codeField = GetFieldNameByKind(QoKindCode);
    // Moving 1001 to 2005 turns 100102 into 200502: the new prefix, followed by the old code from
    // its fifth character.
    QString sql = QStringLiteral("Update %1 Set %2=%3 ").arg(table, codeField, QosetPrefixSwap(codeField, oldCode, newCode));
    if (tree && GetParentPos() >= 0) {
        const QString parentField = GetFieldNameByKind(QoKindParent);
        // Rows below the moved record have a parent that starts with the old code, so they get the
        // prefix swap. The moved record's own parent does not, and takes the parent set in this
        // object.
        sql += QStringLiteral(",%1=case when %2 then %3 else %4 end ")
                   .arg(parentField, MakeLikeCondition(parentField, oldCode),
                        QosetPrefixSwap(parentField, oldCode, newCode), QuoteText(GetParent()));
    }
    const QString branch = old.GetCodeWhereSubUnits(nTab, old.GetUnit(), &oldCode, 1);
    // Without a condition the update would rewrite the codes of the whole table.
    if (branch.isEmpty())
        return Refuse(db, nTab, QStringLiteral("修改##rds@失败！"));
    if (!db->Execute(sql + branch))
        return 0;
    // changed counts the record together with its branch, so more than 1 means that it brought
    // rows along. atNew counts the rows that now have exactly the new code.
    const int changed = db->GetRowsAffected();
    const int atNew = db->CountRecords(table, QString(), GetCodeWhere(nTab, GetUnit(), &newCode, 0));
    if (atNew < 0)
        return 0;
    if (changed < 1 || atNew < 1)
        return Refuse(db, nTab, QStringLiteral("修改##rds@失败！"));

    // One row at the new code is the moved record itself; a second one was there before.
    const bool merging = atNew > 1;
    if (merging) {
        // Only records whose names agree in the loose comparison can merge; with different names
        // this is an ordinary duplicate code.
        if (CompareTextLoose(existing.GetName(), GetName()) != 0)
            return Refuse(db, nTab, QStringLiteral("##code@与其他##rds@的##code@重复！"));
        QString message = QStringLiteral("与其他##rds@一模一样");
        bool conflict = false;
        if (tree) {
            const int under = CountByCode(db, nTab, GetUnit(), newCode, 3);
            if (under < 0)
                return 0;
            const int inUse = old.IsCodeInUse(db, nTab);
            if (inUse < 0)
                return 0;
            // Rows under the shared code are a conflict if the moved record brought some of its
            // own or its old code is in use. With under 2, changed 1 and inUse 0 the merge may go
            // on.
            conflict = under > 0 && (changed > 1 || inUse > 0);
        }
        if (conflict)
            return Refuse(db, nTab, message + QStringLiteral("，但合并前两##numna@##rds@中至少有一##numna@##rds@有##sub@，合并后可能会产生冲突！"));
        if (!cls.CanMoveTo(db, nTab, existing, old))
            return Refuse(db, nTab, message + QStringLiteral("，但不得合并！"));
        // Asked after the outright refusals above. Setting the flag before refusing is what lets
        // attemptInTrans recognise a question.
        if (!merge) {
            merge = 1;
            return Refuse(db, nTab, message + QStringLiteral("，您是要将它们合并它们吗？"));
        }
    }

    CQoset parent = NewOfClass();
    if (!CheckAddPosition(db, nTab, parent) || !CheckCodeLength(db, nTab))
        return 0;
    if (GetParent() != old.GetParent() && !GetParent().isEmpty()) {
        const int children = CountByCode(db, nTab, GetUnit(), GetParent(), 2);
        if (children < 0)
            return 0;
        // The moved row counts itself, so 1 means that the new parent had no child before, and the
        // class must agree to its no longer being a leaf.
        if (children == 1) {
            CQoset moved(parent);
            moved.SetParent(GetParent());
            if (!cls.CanChange(db, nTab, *this, parent, 0, &moved))
                return 0;
            if (UsesUnit(nTab) && GetUnit() != parent.GetUnit() && !cls.CanAddPrivateChild(db, nTab, parent))
                return Refuse(db, nTab, QStringLiteral("此##rds@父子单位异常！"));
        }
    }
    if (!cls.CanChange(db, nTab, *this, parent, 0, &old))
        return 0;
    if (!PassSameName(*this, cls, db, nTab, sameName))
        return 0;
    if (merging) {
        // Exactly the new code goes, in the new unit and its sub-units; the moved record
        // is written back once.
        const QString where = GetCodeWhereSubUnits(nTab, GetUnit(), &newCode, 0);
        if (CQordsSql::Delete(*this, db, nTab, where) < 0 || !CQordsSql::Insert(*this, db, nTab))
            return 0;
    }
    // References follow once the target row is in its final form; they go from the old code and
    // unit to the new.
    if (!IsSameCodeAndUnit(old) && !ReplaceReferences(db, nTab, old))
        return 0;
    // The branch update touched just the code and parent columns. The remaining fields are written
    // here, to the row found by its new code and unit.
    const QString key = CombineConditions(
        1, HasUnitColumn() ? GetFieldNameByKind(QoKindUnit) + u'=' + QuoteText(GetUnit()) : QString(),
        GetCodeCondition(&newCode, 0), 2);
    if (!CQordsSql::Update(*this, db, nTab, key))
        return 0;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The caller's side

namespace {

// One attempt in a transaction of its own (a nested level inside the caller's one). A flag
// that the attempt set means a question, which goes to the question object after the
// rollback; without one the question stays a refusal, its text the last error.
template <class Attempt>
int attemptInTrans(CQodbs* db, const Attempt& attempt, int& merge, int& sameName, CQoQuestion* question)
{
    // Clears a question left from an earlier attempt, so that a pending one afterwards comes from
    // this attempt.
    if (question)
        question->Withdraw();
    // A flag that is already 1 through consent does not change during the attempt and therefore
    // raises no second question.
    const int mergeBefore = merge;
    const int sameNameBefore = sameName;
    // A begin outside a transaction empties the information text; inside one the attempt
    // extends the outer text.
    const QString before = db->IsInTransaction() ? db->GetCommitMessage() : QString();
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    const int result = attempt();
    if (result)
        return trans.Commit() ? result : 0;
    // The reason is read before the rollback, which may replace the error text, and is put back
    // afterwards if it did.
    const QString text = db->GetLastError();
    trans.Rollback();
    // Notices of an attempt that was undone are not shown by an outer commit.
    db->SetCommitMessage(before);
    if (db->GetLastError() != text)
        db->SetErrorText(text);
    const int asked = (merge != mergeBefore ? CQoset::ConsentMerge : 0)
        | (sameName != sameNameBefore ? CQoset::ConsentSameName : 0);
    if (asked && question)
        question->Raise(text, asked);
    return 0;
}

} // namespace

// Adds the record in a transaction of its own. If the question is left pending, the caller gets
// the answer and calls again with the same object; the granted consent then starts sameName at 1.
int CQoset::InsertInTrans(CQodbs* db, int nTab, CQoQuestion* question)
{
    // An insert has no merge to ask about; the variable just fills the parameter and stays 0.
    int merge = 0;
    int sameName = question && question->IsGranted(ConsentSameName) ? 1 : 0;
    const CQoset original(*this);
    const int result =
        attemptInTrans(db, [&] { return InsertRecord(db, nTab, sameName); }, merge, sameName, question);
    // The question is answered by running the same save again, from the same values.
    if (!result && question && question->IsPending())
        Copy(original);
    return result;
}

// Changes the record in a transaction of its own, with the same repeat after a question as
// InsertInTrans. old is restored too, because ModifyRecord loads it again from the table.
int CQoset::ModifyInTrans(CQodbs* db, int nTab, CQoset& old, CQoQuestion* question)
{
    int merge = question && question->IsGranted(ConsentMerge) ? 1 : 0;
    int sameName = question && question->IsGranted(ConsentSameName) ? 1 : 0;
    const CQoset original(*this);
    const CQoset oldOriginal(old);
    const int result = attemptInTrans(
        db, [&] { return ModifyRecord(db, nTab, old, merge, sameName); }, merge, sameName, question);
    if (!result && question && question->IsPending()) {
        Copy(original);
        old.Copy(oldOriginal);
    }
    return result;
}

int CQoset::DeleteInTrans(CQodbs* db, int nTab, const QString& unit, const QString& code, bool report)
{
    // Deleting asks nothing through flags: none is never changed, so a failure here stays a
    // refusal.
    int none = 0;
    return attemptInTrans(db, [&] { return DeleteRecord(db, nTab, unit, code, report); }, none, none, nullptr);
}
