/*
 * Carries out the writes that must follow an inserted or modified account row, and checks rows
 * that an import brings in. CQoPrjTable::NotifyChange sends an insert to AfterInsert and a
 * modification to AfterModify, which pushes changed attributes, units and auxiliary modes to
 * dependent rows with direct SQL updates. Attributes are single characters of column LB and
 * auxiliary modes single characters of column CK, so replaceAt builds SQL that swaps one character
 * and keeps the others. A failed read or write ends these steps with 0.
 */
#include "accounts/CQoPrj.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "shell/QoDataType.h"

namespace {

// "field=" the field with its character at position replaced by the text. A stored text too
// short to reach the position is filled first (with filler), so the character lands where
// it belongs; the pieces are joined with the concatenation markers.
QString replaceAt(const QString& field, int position, const QString& text, QChar filler, int tail)
{
    // position counts from 0 while SQL Mid counts from 1, so the kept tail starts at position + 2.
    // Attribute 6 set to 1 gives LB = Left(LB + twenty '0', 6) + '1' + Mid(LB, 8, 20).
    return QStringLiteral("%1=\a+(\bLeft(%1\a+\b'%2',%3)\a+\b%4\a+\b\aMid\b(%1,%5,%6)\a+)\b")
        .arg(field, QString(20, filler))
        .arg(position)
        .arg(text)
        .arg(position + 2)
        .arg(tail);
}

QString attributeAssignment(int position, int value)
{
    return replaceAt(QStringLiteral("LB"), position, QStringLiteral("'%1'").arg(value), u'0', 20);
}

} // namespace

int CQoPrj::AfterInsert(CQodbs* db, int nTab)
{
    if (!GetParent().isEmpty()) {
        CQoPrj parent;
        const int n = parent.FindByUnitCode(db, nTab, GetUnit(), GetParent(), 0);
        if (n < 0)
            return 0;
        // NormaliseAccount copies attributes 0 and 9 from the parent into a new ledger child;
        // clearing them here completes the move one level down.
        if (n > 0 && (parent.GetAttribute(0) != 0 || parent.GetAttribute(9) != 0)) {
            QString where;
            const QString code = parent.GetCode();
            parent.BuildCodeWhere(where, nTab, parent.GetUnit(), &code, 0);
            parent.SetAttribute(0, 0);
            parent.SetAttribute(9, 0);
            if (where.isEmpty() || CQordsSql::Update(parent, db, nTab, where) == 0)
                return 0;
        }
    }
    if (nTab == QoAccountGroups) {
        // Groups 0 to 3 are the fixed ones, reinstalled whenever a row with such a code is added.
        const int g = AuxiliaryGroupNumber(GetCode());
        if (g >= 0 && g < 4 && !CQoPrj().InstallFixedGroups(db, false))
            return 0;
    }
    return 1;
}

int CQoPrj::AfterModify(CQodbs* db, int nTab, const CQoPrj& old)
{
    const bool group = nTab == QoAccountGroups;
    const int number = AuxiliaryGroupNumber(GetCode());
    if (group) {
        const int oldNumber = AuxiliaryGroupNumber(old.GetCode());
        // Both codes count: moving a row away from a fixed number leaves a gap just as moving one
        // onto it replaces the fixed row.
        if (((number >= 0 && number < 4) || (oldNumber >= 0 && oldNumber < 4)) &&
            !CQoPrj().InstallFixedGroups(db, false))
            return 0;
    }
    const bool account = IsAccountType(nTab);
    QStringList assignments;
    for (const int position : {1, 3, 6, 7, 10}) {
        const int value = GetAttribute(position);
        if (value == old.GetAttribute(position))
            continue;
        if (position == 1 && CountAccountClasses(nTab) == 0)
            continue;
        if ((position == 3 || position == 10) && !account)
            continue;
        // For accounts, switching one of these off stays local, since rows below may keep it on by
        // their own choice. Other types do pass on a 0 in attributes 6 and 7.
        if (value == 0 && (position == 3 || position == 10 || (account && (position == 6 || position == 7))))
            continue;
        // Each sub-account keeps its own multi-column layout.
        if (position == 10 && value == 6)
            continue;
        assignments << attributeAssignment(position, value);
    }
    const QString nu = GetStr(ColQuantityUnit);
    if (!nu.isEmpty() && nu != old.GetStr(ColQuantityUnit))
        assignments << QStringLiteral("NU=") + QuoteText(nu);
    const QString wb = GetStr(ColCurrency);
    if (!wb.isEmpty() && wb != old.GetStr(ColCurrency))
        assignments << QStringLiteral("WB=") + QuoteText(wb);
    const QString hno = GetStr(ColReportCode);
    if (!group && !hno.isEmpty() && hno != old.GetStr(ColReportCode))
        assignments << QStringLiteral("HNO=") + QuoteText(hno);

    QString table;
    QString where;
    // A group has no rows below it in its own table; its changes go to the subjects of that group,
    // and the empty where then covers their whole table.
    if (group) {
        if (number < 0)
            return 1;
        table = GetTableName(QoAccountSubjects + number);
    } else {
        table = GetTableName(nTab);
        const QString code = GetCode();
        where = GetCodeWhere(nTab, GetUnit(), &code, 1);
        // An empty condition would turn the updates below into updates of the whole table.
        if (where.isEmpty())
            return 0;
    }
    if (account && !SameAuxiliaryModes(old)) {
        // Only added or changed modes go down, written as '1'; a mode that was removed stays in
        // the rows below.
        for (int g = 0; g < kQoAuxGroups; ++g) {
            const int mode = GetAuxiliaryModeAt(g);
            if (mode != 0 && mode != old.GetAuxiliaryModeAt(g))
                assignments << replaceAt(QStringLiteral("CK"), g, QStringLiteral("'1'"), u' ', kQoAuxGroups);
        }
    }
    // One statement per assignment, because several may rebuild LB or CK from its stored text;
    // each must see the result of the one before.
    for (const QString& assignment : std::as_const(assignments)) {
        if (!db->Execute(QStringLiteral("Update %1 Set %2 %3").arg(table, assignment, where)))
            return 0;
    }

    if (group && number >= 0) {
        QList<int> flags;
        for (const int position : {6, 7}) {
            if (GetAttribute(position) != old.GetAttribute(position))
                flags << position;
        }
        if (flags.isEmpty())
            return 1;
        QMap<int, CQoPrj> groups;
        if (!LoadAuxiliaryGroups(db, groups))
            return 0;
        // The row in memory replaces the loaded one, so the new flags are used whatever the table
        // returned.
        groups.insert(number, *this);
        for (const int type : {int(QoAccountLedger), int(QoAccountCashier)}) {
            if (!FindDataType(type, false))
                continue;
            QList<CQords> accounts;
            CQoPrj selector;
            if (CQordsSql::Select(selector, db, type,
                                  QStringLiteral("Where \aMid\b(CK,%1+1,1)='1'").arg(GetCode().toInt()), &accounts) < 0)
                return 0;
            for (const CQords& row : std::as_const(accounts)) {
                const CQoPrj a(row);
                for (const int position : std::as_const(flags)) {
                    const int value = GetAttribute(position) ? 1 : 0;
                    // A flag is switched off only if no other group of the account needs it. If
                    // group 2 drops attribute 6 but the account also carries group 5, which has
                    // it, the account keeps it.
                    if (value == 0) {
                        bool other = false;
                        for (int g = 0; g < kQoAuxGroups; ++g) {
                            if (g != number && a.GetAuxiliaryModeAt(g) != 0 && groups.value(g).GetAttribute(position))
                                other = true;
                        }
                        if (other)
                            continue;
                    }
                    if (!db->Execute(QStringLiteral("Update %1 Set %2 Where KNO=%3")
                                         .arg(GetTableName(type), attributeAssignment(position, value),
                                              QuoteText(a.GetCode()))))
                        return 0;
                }
            }
        }
    }
    return 1;
}

// Moves the mode character of one group to another position in all rows of the table. from and to
// must differ, since the second statement blanks from.
int CQoPrj::MoveAuxiliaryModePosition(CQodbs* db, int nTab, int from, int to)
{
    const QString table = GetTableName(nTab);
    // The copy has to come first: once from is blanked there is nothing left to copy.
    if (!db->Execute(QStringLiteral("Update %1 Set %2")
                         .arg(table, replaceAt(QStringLiteral("CK"), to, QStringLiteral("\aMid\b(CK,%1,1)").arg(from + 1),
                                               u' ', kQoAuxGroups))))
        return 0;
    return db->Execute(QStringLiteral("Update %1 Set %2")
                           .arg(table, replaceAt(QStringLiteral("CK"), from, QStringLiteral("' '"), u' ', kQoAuxGroups)))
               ? 1
               : 0;
}

// ---------------------------------------------------------------------------------------------
// The class's hooks

bool CQoPrjTable::NotifyChange(CQodbs* db, int nTab, CQoset& record, int kind, const CQoset* other) const
{
    if (!CQosetClass::NotifyChange(db, nTab, record, kind, other))
        return false;
    CQoPrj account(record);
    if (kind == 1)
        return account.AfterInsert(db, nTab) != 0;
    // Without the former record there is nothing to compare with, so a modification then passes
    // with no propagation.
    if (kind == 0 && other)
        return account.AfterModify(db, nTab, CQoPrj(*other)) != 0;
    return true;
}

bool CQoPrjTable::CheckImportTarget(CQodbs* db, int nTab, CQoset& row, const CQoset* parent,
                                    const CQoset& target) const
{
    if (!CQosetClass::CheckImportTarget(db, nTab, row, parent, target))
        return false;
    if (nTab != QoAccountLedger && nTab != QoAccountCashier)
        return true;
    CQoPrj imported(row);
    const CQoPrj existing(target);
    // With equal codes the two accounts merge, so the imported one must cover the groups the
    // existing one carries.
    if (!existing.GetCode().isEmpty() && existing.GetCode() == imported.GetCode()) {
        if (!existing.GroupsCoveredBy(imported))
            return row.Refuse(db, nTab, QStringLiteral("与目标科目辅助核算模式不一致！")) != 0;
    } else if (imported.GetAttribute(8) != 0) {
        return row.Refuse(db, nTab, QStringLiteral("导入后成为私有科目，不能带往来核算属性！")) != 0;
    }
    if (parent) {
        // The row joins the target's branch, so it takes that branch's class and book keeping.
        const CQoPrj above(*parent);
        imported.SetAttribute(1, above.GetAttribute(1));
        imported.SetAttribute(3, above.GetAttribute(3));
        // Only the attribute text goes back into the row; the other fields of the imported account
        // are used for checking alone.
        row.GetStr(CQoPrj::ColAttributes) = imported.GetStr(CQoPrj::ColAttributes);
    }
    return true;
}
