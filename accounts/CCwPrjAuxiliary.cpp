/*
 * Turns the sub-accounts of an account into subjects of an auxiliary group, and turns the subjects
 * back into sub-accounts. Each direction has a Prepare method, which loads the account into the
 * object and makes the checks, and a change method, which opens a transaction and runs the same
 * Prepare before it writes. A change stores the account's new mode, moves rows between the account
 * table and the group's subject table, and then rewrites the code columns of the tables that refer
 * to accounts. The log line comes last, and only its success leads to the commit.
 */
#include "accounts/CCwPrj.h"

#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"

#include <QVariant>

namespace {

QChar letterOf(int g)
{
    return QChar(u'A' + g);
}

// The tables that keep account codes of the account table (the modules' table roles), each
// with its column prefix; tables whose columns hold numbers are left out, and only tables
// whose account column is declared to refer to the account table are taken.
struct CodeTable {
    QString table;
    // Stands before NO in the account code column and before the group number in a subject column:
    // prefix X gives XNO, X0, X1.
    QString prefix;
};

// Matches two sources: the text lines the modules supply (table, prefix and an optional flag,
// split by tabs) and the relations declared for the account table. A table is taken only when both
// name it.
QList<CodeTable> accountCodeTables(CQodbs* db, const CQoPrj& account, int nTab)
{
    QList<CodeTable> out;
    QString text;
    if (CQoSession* session = GetQoSession())
        session->CallModulesTableStep(12, QString(), QVariant(), QString(), text, QString());
    QList<CQoTable> tables;
    GetQoListServices().GetTables(tables, 0);
    QList<CFieldRalate> relations;
    account.GetReferencingRelations(db, nTab, tables, relations);
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 2 || (fields.size() > 2 && fields.at(2).trimmed() == QLatin1String("N")))
            continue;
        const QString table = fields.at(0).trimmed();
        const QString prefix = fields.at(1).trimmed();
        // The comparison ignores case, and the result keeps the table name as the relation spells
        // it. Stopping at the first match gives a line at most one entry.
        for (const CFieldRalate& relation : std::as_const(relations)) {
            if (relation.table.compare(table, Qt::CaseInsensitive) == 0 &&
                relation.field.compare(prefix + QStringLiteral("NO"), Qt::CaseInsensitive) == 0) {
                out << CodeTable{relation.table, prefix};
                break;
            }
        }
    }
    return out;
}

// The first condition leaves out the account itself, so only what lies below it is met. The
// selection before a conversion, its delete and the count before a revocation share this text,
// which keeps the rows checked and the rows removed the same.
QString subAccountWhere(const CQoPrj& account, int nTab, const QString& code)
{
    const QString unit = account.GetUnit();
    return QStringLiteral("Where KNO<>") + QuoteText(code) + QStringLiteral(" And ") +
           MakeLikeCondition(QStringLiteral("KNO"), code) + CQordsSql::GetUnitWhereLike(account, nTab, 2, &unit);
}

int fail(CQodbs* db, const QString& message)
{
    db->SetErrorText(message);
    return 0;
}

// The auxiliary group a conversion works on: a given group is checked (it must be defined, and
// carried by the account for a revocation, not carried for a conversion); without one, the
// groups that qualify go to choices. 1 when the group or a choice is there, 0 refused.
int checkAuxiliaryGroup(CQodbs* db, const CQoPrj& account, int group, bool revoking,
                        QList<QoAuxGroupChoice>* choices)
{
    QMap<int, CQoPrj> groups;
    if (!LoadAuxiliaryGroups(db, groups))
        return 0;
    // One test serves both directions: a group with mode 1 qualifies for a revocation and not for
    // a conversion, a group with mode 0 the other way round.
    const auto qualifies = [&](int g) { return (account.GetAuxiliaryModeAt(g) != 0) == revoking; };
    if (group >= 0) {
        // The range is tested before the account's mode at that position is read. The letter in
        // the message is held at the last group, so a number beyond the range still gives a group
        // letter.
        if (group >= kQoAuxGroups || !groups.contains(group))
            return fail(db, QStringLiteral("%1组辅助核算组未被定义").arg(letterOf(qMin(group, kQoAuxGroups - 1))));
        if (!qualifies(group))
            return fail(db, revoking ? QStringLiteral("此科目不含%1组辅助核算").arg(letterOf(group))
                                     : QStringLiteral("此科目已含第%1组辅助核算！").arg(letterOf(group)));
        return 1;
    }
    QList<QoAuxGroupChoice> found;
    // The map runs in ascending group number, so the operator sees the choices in letter order.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (qualifies(it.key()))
            found << QoAuxGroupChoice{it.key(), QStringLiteral("%1 %2").arg(letterOf(it.key())).arg(it.value().GetName())};
    }
    if (found.isEmpty())
        return fail(db, revoking ? QStringLiteral("没有可撤销的辅助核算组") : QStringLiteral("没有可选择的辅助科目组"));
    if (choices)
        *choices = found;
    return 1;
}

} // namespace

// Besides checking, this changes the object: it ends up holding the stored account with the
// auxiliary modes and first attribute of its sub-accounts. SubAccountsToAuxiliary relies on that
// state when it writes the account.
int CCwPrj::PrepareSubAccountsToAuxiliary(CQodbs* db, int nTab, const QString& unit, const QString& code, int group,
                                          QList<CQords>& subAccounts, QList<QoAuxGroupChoice>* choices)
{
    subAccounts.clear();
    const int found = FindByUnitCode(db, nTab, unit, code, 0);
    // A negative result is a failed query, whose own error stays in the connection; 0 means that
    // no such account exists and gets a message here.
    if (found < 0)
        return 0;
    if (found == 0)
        return fail(db, QStringLiteral("指定的科目不存在！"));
    CQoPrj finder;
    const int n = CQordsSql::Select(finder, db, nTab, subAccountWhere(*this, nTab, code) + QStringLiteral(" Order By KNO"),
                                    &subAccounts);
    if (n < 0)
        return 0;
    if (n == 0)
        return fail(db, QStringLiteral("此科目没有子目！"));
    // The sub-accounts merge into one account row, which has room for one set of modes and one
    // first attribute. Comparing each row with the first is enough to show that they all agree.
    const CQoPrj first(subAccounts.first());
    for (const CQords& row : std::as_const(subAccounts)) {
        const CQoPrj sub(row);
        if (!sub.SameAuxiliaryModes(first))
            return fail(db, QStringLiteral("子目：%1\n").arg(first.ExpandKeyTemplate(QStringLiteral("KNO(NA)"))) +
                                QStringLiteral("子目：%1\n").arg(sub.ExpandKeyTemplate(QStringLiteral("KNO(NA)"))) +
                                QStringLiteral("两者辅助核算模式不一致！"));
        if (sub.GetAttribute(0) != first.GetAttribute(0))
            return fail(db, QStringLiteral("子目%1：%2\n")
                                    .arg(first.ExpandKeyTemplate(QStringLiteral("KNO(NA)")), first.GetAttributeName(nTab, 0)) +
                                QStringLiteral("子目%1：%2\n")
                                    .arg(sub.ExpandKeyTemplate(QStringLiteral("KNO(NA)")), sub.GetAttributeName(nTab, 0)) +
                                QStringLiteral("两者属性不一致！"));
    }
    // This must come before the group check, which then tests the modes taken over from the
    // sub-accounts and not those the account had in the table.
    GetStr(ColAuxModes) = first.GetStr(ColAuxModes);
    SetAttribute(0, first.GetAttribute(0));
    return checkAuxiliaryGroup(db, *this, group, false, choices);
}

int CCwPrj::SubAccountsToAuxiliary(CQodbs* db, int nTab, const QString& unit, const QString& code, int group)
{
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    QList<CQords> subs;
    const int g = group;
    // Prepare reads a negative group as a request for choices; a change needs one definite group
    // and stops here.
    if (g < 0 || !PrepareSubAccountsToAuxiliary(db, nTab, unit, code, g, subs))
        return 0;
    const int subjectType = QoAccountSubjects + g;
    CQoPrj finder;
    QList<CQords> existing;
    if (CQordsSql::Select(finder, db, subjectType, QStringLiteral("Order By KNO"), &existing) < 0)
        return 0;
    // Read before the loop, because existing grows as subjects are accepted. A group that starts
    // empty has no code lengths or parents to fit, so those tests are skipped for the whole run.
    const bool emptyGroup = existing.isEmpty();
    QList<CQords> toInsert;
    for (const CQords& row : std::as_const(subs)) {
        CQoPrj subject;
        subject.SetUnit(row.GetUnit());
        // With account 1002, sub-account 10020101 under 100201 becomes subject 0101 under 01.
        // Sub-account 100201, whose parent is 1002 itself, becomes 01 with an empty parent.
        subject.SetCode(row.GetCode().mid(code.size()));
        subject.SetParent(row.GetParent().size() > code.size() ? row.GetParent().mid(code.size()) : QString());
        subject.SetName(row.GetName());
        subject.SetInt(ColDirection, 1);
        bool reuse = false;
        bool known = false;
        for (const CQords& other : std::as_const(existing)) {
            if (other.GetCode() != subject.GetCode())
                continue;
            known = true;
            // One code may belong to several units, but not to a unit and to the shared subjects
            // at once.
            if (other.GetUnit().isEmpty() != subject.GetUnit().isEmpty())
                return fail(db, QStringLiteral("辅助化后，科目“%1”的公、私有化属性不一致！").arg(subject.GetCode()));
            if (other.GetUnit() == subject.GetUnit()) {
                if (other.GetName() != subject.GetName())
                    return fail(db, QStringLiteral("辅助化后，科目%1的名称“%2”和“%3”不一致！")
                                        .arg(subject.GetCode(), other.GetName(), subject.GetName()));
                reuse = true;
            }
        }
        if (reuse)
            continue;
        // A code the group has for another unit already fits its structure. A new one must match
        // the length of at least one sibling: beside 01 and 02, a 003 is refused. Without siblings
        // its parent must exist, unless it is at the top.
        if (!known && !emptyGroup) {
            bool sibling = false;
            bool siblingSameLength = false;
            bool parentFound = subject.GetParent().isEmpty();
            for (const CQords& other : std::as_const(existing)) {
                if (other.GetParent() == subject.GetParent()) {
                    sibling = true;
                    siblingSameLength = siblingSameLength || other.GetCode().size() == subject.GetCode().size();
                }
                if (other.GetCode() == subject.GetParent())
                    parentFound = true;
            }
            if (sibling && !siblingSameLength)
                return fail(db, QStringLiteral("辅助化后，科目“%1”的长度与目标辅助科目不一致！").arg(subject.GetCode()));
            if (!sibling && !parentFound)
                return fail(db, QStringLiteral("辅助化后，科目“%1”无法找到父科目！").arg(subject.GetCode()));
        }
        toInsert << subject;
        // The sub-accounts come sorted by code, so a parent is added here before its children look
        // for it.
        existing << subject;
    }
    for (CQords& subject : toInsert) {
        if (CQordsSql::Insert(subject, db, subjectType) != 1)
            return 0;
    }
    // Read before the new group is switched on, so it tells whether the sub-accounts carried
    // groups of their own.
    const bool carried = CountAuxiliaryGroups() > 0;
    CQoPrj account(*this);
    account.SetAuxiliaryMode(g, 1);
    QString key;
    const QString own = GetCode();
    account.BuildCodeWhere(key, nTab, GetUnit(), &own, 0);
    if (key.isEmpty() || CQordsSql::Update(account, db, nTab, key) == 0)
        return 0;
    if (!db->Execute(QStringLiteral("Delete From %1 ").arg(GetTableName(nTab)) + subAccountWhere(*this, nTab, code)))
        return 0;
    for (const CodeTable& t : accountCodeTables(db, *this, nTab)) {
        // For code 1002 the size is 4, so the text is cut from position 5: 100201 gives subject
        // 01, and 1002 itself gives an empty one.
        QString value = QStringLiteral("\aMid\b(%1NO,%2+1,30)").arg(t.prefix).arg(code.size());
        if (carried) {
            QStringList filled;
            for (int i = 0; i < kQoAuxGroups; ++i)
                filled << QStringLiteral("%1%2<>''").arg(t.prefix).arg(i);
            // Where groups were carried, a row with all its group columns empty gets an empty
            // subject; a row with one of them filled gets the cut code.
            value = QStringLiteral("case when (%1) then %2 else '' end").arg(filled.join(QStringLiteral(" Or ")), value);
        }
        // The subject is assigned ahead of the account code because it is computed from the old
        // code.
        const QString sql = QStringLiteral("Update %1 Set %2%3=%4,%2NO=%5 Where ")
                                .arg(t.table, t.prefix)
                                .arg(g)
                                .arg(value, QuoteText(code)) +
                            MakeLikeCondition(t.prefix + QStringLiteral("NO"), code);
        if (!db->Execute(sql))
            return 0;
    }
    // The object takes the new mode only after the statements above have succeeded.
    Copy(account);
    return GetQoListServices().WriteQoLog(db, nTab, 1,
                                          QStringLiteral("将科目“%1”的子目辅助科目化").arg(ExpandKeyTemplate(QStringLiteral("KNO(NA)"))))
               && trans.Commit()
               ? 1
               : 0;
}

int CCwPrj::PrepareRevokeAuxiliaryGroup(CQodbs* db, int nTab, const QString& unit, const QString& code, int group,
                                        QList<QoAuxGroupChoice>* choices)
{
    const int found = FindByUnitCode(db, nTab, unit, code, 0);
    if (found < 0)
        return 0;
    if (found == 0)
        return fail(db, QStringLiteral("指定的科目不存在！"));
    // The account must be a leaf, since the subjects are about to become its sub-accounts. A
    // negative count is a failed query and keeps its own error.
    const int below = db->CountRecords(GetTableName(nTab), QString(), subAccountWhere(*this, nTab, code));
    if (below != 0)
        return below < 0 ? 0 : fail(db, QStringLiteral("此科目有子目！"));
    if (CountAuxiliaryGroups() == 0)
        return fail(db, QStringLiteral("指定的科目不带辅助核算！"));
    return checkAuxiliaryGroup(db, *this, group, true, choices);
}

int CCwPrj::RevokeAuxiliaryGroup(CQodbs* db, int nTab, const QString& unit, const QString& code, int group)
{
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    const int g = group;
    if (g < 0 || !PrepareRevokeAuxiliaryGroup(db, nTab, unit, code, g))
        return 0;
    CQoPrj account(*this);
    // Cleared before the loop below copies this account, so the new sub-accounts inherit the
    // remaining groups but not the revoked one.
    account.SetAuxiliaryMode(g, 0);
    QString key;
    const QString own = GetCode();
    account.BuildCodeWhere(key, nTab, GetUnit(), &own, 0);
    if (key.isEmpty() || CQordsSql::Update(account, db, nTab, key) == 0)
        return 0;
    const int subjectType = QoAccountSubjects + g;
    CQoPrj finder;
    QList<CQords> subjects;
    const QString accountUnit = GetUnit();
    // The subjects are chosen by unit alone, so those no book row uses become sub-accounts too.
    if (CQordsSql::Select(finder, db, subjectType,
                          QStringLiteral("Where 1=1") + CQordsSql::GetUnitWhereLike(finder, subjectType, 2, &accountUnit) +
                              QStringLiteral(" Order By KNO"),
                          &subjects) < 0)
        return 0;
    for (const CQords& subject : std::as_const(subjects)) {
        CQoPrj sub(account);
        // An account of a unit gives that unit to its sub-accounts; a shared account leaves each
        // subject's own unit in place.
        sub.SetUnit(accountUnit.isEmpty() ? subject.GetUnit() : accountUnit);
        sub.SetCode(code + subject.GetCode());
        // With code 1002, subject 0101 under 01 becomes 10020101 under 100201. A top-level subject
        // has an empty parent, which makes the account itself the parent.
        sub.SetParent(code + subject.GetParent());
        sub.SetName(subject.GetName());
        // A sub-account that cannot be stored (a code too long for the column) fails the whole
        // revocation, so no book row is left pointing at a missing account.
        if (CQordsSql::Insert(sub, db, nTab) != 1)
            return 0;
    }
    for (const CodeTable& t : accountCodeTables(db, *this, nTab)) {
        // A row with account 1002 and subject 01 becomes 100201 with the subject cleared; a row
        // without a subject stays on 1002. The code is joined before the subject column is
        // emptied.
        const QString sql = QStringLiteral("Update %1 Set %2NO=\a+(\b%3\a+\b%2%4\a+)\b,%2%4='' Where ")
                                .arg(t.table, t.prefix, QuoteText(code))
                                .arg(g) +
                            MakeLikeCondition(t.prefix + QStringLiteral("NO"), code);
        if (!db->Execute(sql))
            return 0;
    }
    Copy(account);
    return GetQoListServices().WriteQoLog(db, nTab, 1,
                                          QStringLiteral("撤销科目“%1”的第%2组辅助核算")
                                              .arg(ExpandKeyTemplate(QStringLiteral("KNO(NA)")))
                                              .arg(letterOf(g)))
               && trans.Commit()
               ? 1
               : 0;
}
