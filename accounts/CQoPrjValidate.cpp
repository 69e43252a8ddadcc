/*
 * Prepares an account record for saving and decides whether the change may be made.
 * NormaliseAccount rewrites the record: it takes over what the parent and the auxiliary groups
 * dictate, clears fields that do not apply and refuses what cannot be repaired. CheckAccountChange
 * leaves the record as it is and tests it against parent, descendants, groups, currency table and
 * books. CQoPrjTable::ValidateRecord and CanChange are the hooks that lead to these two. Results
 * follow one pattern: 0 means refused or failed, with the reason in db, and 1 means accepted.
 */
#include "accounts/CQoPrj.h"
#include "accounts/AccountingHooks.h"

#include "codetables/CQosetSql.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"

#include <functional>

namespace {

// Accepts ASCII digits alone, and also an empty text, so callers test for emptiness themselves.
bool onlyDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool isQuantityFormat(int format)
{
    // Format 5 belongs to both the quantity and the currency formats, as it shows the two
    // together.
    return format == 1 || format == 2 || format == 5;
}

bool isCurrencyFormat(int format)
{
    return format == 3 || format == 4 || format == 5;
}

// The rows whose auxiliary modes carry no group: blanks and '0' carry nothing.
QString noModesCondition()
{
    QStringList terms;
    for (int d = 1; d <= 9; ++d)
        terms << QStringLiteral("CK Like '\a*\b%1\a*\b'").arg(d);
    return QStringLiteral("Not (") + terms.join(QStringLiteral(" Or ")) + u')';
}

QString captionOfGroup(int g)
{
    // The subject type of group g lies g places after QoAccountSubjects.
    return CQoPrj().GetCaption(QoAccountSubjects + g);
}

// Runs the check on every group the account carries, with the group's row; a carried group
// without a row is refused with missing (its caption filled in). 0 on a failed read, a
// refusal or the check's 0.
int forEachCarriedGroup(CQodbs* db, int nTab, const CQoPrj& account, const QString& missing,
                        const std::function<int(const CQoPrj&)>& check)
{
    QMap<int, CQoPrj> groups;
    if (!LoadAuxiliaryGroups(db, groups))
        return 0;
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (account.GetAuxiliaryModeAt(g) == 0)
            continue;
        if (!groups.contains(g))
            return account.Refuse(db, nTab, missing.arg(captionOfGroup(g)));
        if (!check(groups.value(g)))
            return 0;
    }
    return 1;
}

} // namespace

int CountLedgerRows(CQodbs* db, int nTab, const QString& code, const QString& unit)
{
    // The service takes unit before code, the reverse of this function's own order. The checks
    // below compare the result with 0, so any other value blocks the change.
    return GetLedgerServices().CountAccountRows(db, nTab, unit, code);
}

// ---------------------------------------------------------------------------------------------
// Validation before saving

int CQoPrj::ValidateCodeName(CQodbs* db, int nTab, bool inserting, const CQoset* old)
{
    if (!CQoset::ValidateCodeName(db, nTab))
        return 0;
    return NormaliseAccount(db, nTab, inserting, old);
}

// Works on the record in place, and the order of steps matters: parent and group are loaded before
// anything is inherited, attributes 6 and 7 are settled before unit and currency are cleared, and
// the tests on attribute 0 come last as they depend on both.
int CQoPrj::NormaliseAccount(CQodbs* db, int nTab, bool inserting, const CQoset* old)
{
    CQoPrj o;
    if (old)
        o = CQoPrj(*old);
    for (const int position : {0, 1, 9, 10}) {
        // Old values that have no name for this type count as unset, so they do not take part in
        // the comparisons with the new ones.
        if (o.GetAttributeName(nTab, position).isEmpty())
            o.SetAttribute(position, 0);
    }
    int below = 0;
    if (!inserting && old) {
        // Counts the rows below under the old code, because that is what the stored children still
        // refer to.
        below = o.CountByCode(db, nTab, o.GetUnit(), o.GetCode(), 3);
        if (below < 0)
            return 0;
    }

    QString& hno = GetStr(ColReportCode);
    if (nTab == QoAccountGroups) {
        hno = hno.toUpper();
        // A group's report code may be typed as a letter: "c" becomes "C" and then the code of
        // group 2.
        if (hno.size() == 1 && hno.at(0) >= u'A' && hno.at(0) <= u'Z')
            hno = AuxiliaryGroupCode(hno.at(0).unicode() - u'A');
        const QString message = QStringLiteral("辅助科目组的代码只能是%1～%2！").arg(QStringLiteral("00"), QStringLiteral("14"));
        if (AuxiliaryGroupNumber(GetCode()) < 0 || (!hno.isEmpty() && AuxiliaryGroupNumber(hno) < 0))
            return Refuse(db, nTab, message);
        // The fixed groups 0 to 3 keep neither quantities nor foreign amounts, and may report to
        // themselves only.
        if (GetCode().toInt() < 4) {
            SetAttribute(6, 0);
            SetAttribute(7, 0);
            if (!hno.isEmpty() && hno != GetCode())
                return Refuse(db, nTab, QStringLiteral("不能重新指定固定的辅助科目组的报出组码"));
        }
    }
    const QString trimmedHno = hno.trimmed();
    if (!trimmedHno.isEmpty() && !onlyDigits(trimmedHno))
        return Refuse(db, nTab, QStringLiteral("报出科目代码只能是数字！"));

    const int f = GetInt(ColDirection);
    // A direction is either 1 or -1; anything else, including an unset 0, becomes 1.
    if (f != 1 && f != -1)
        SetInt(ColDirection, 1);

    const QString fno = GetParent();
    // p starts as a copy of this record, so without a parent the later steps that inherit from p
    // change nothing.
    CQoPrj p(*this);
    if (!fno.isEmpty()) {
        const int n = p.FindByUnitCode(db, nTab, GetUnit(), fno, 0);
        if (n < 0)
            return 0;
        if (n == 0)
            return Refuse(db, nTab, QStringLiteral("父目“%1”不存在！").arg(fno));
    }
    if (IsAuxSubjectTable(nTab)) {
        // The group's row is about to replace the parent in p, as quantity and currency accounting
        // of a subject follow its group. Report code and class still follow the parent, so they
        // are saved here and put back afterwards.
        const QString keptHno = p.GetStr(ColReportCode);
        const int keptClass = p.GetAttribute(1);
        const int n = p.FindByTypeCode(db, QoAccountGroups, AuxiliaryGroupCode(nTab - QoAccountSubjects), 0);
        if (n < 0)
            return 0;
        if (n == 0)
            return Refuse(db, nTab, QStringLiteral("没有设置%1组！").arg(GetCaption(nTab)));
        p.GetStr(ColReportCode) = keptHno;
        p.SetAttribute(1, keptClass);
    }
    if (!fno.isEmpty() && !p.GetStr(ColReportCode).isEmpty())
        hno = p.GetStr(ColReportCode);

    if (CountAccountClasses(nTab) == 0) {
        SetAttribute(1, 0);
    } else {
        // A child takes its parent's class whatever was entered; the name test after it then also
        // catches an inherited class that the type does not know.
        if (!fno.isEmpty())
            SetAttribute(1, p.GetAttribute(1));
        if (GetAttributeName(nTab, 1).isEmpty())
            return Refuse(db, nTab, QStringLiteral("没有序数为“%1”的科目类别！").arg(GetAttribute(1)));
        // The class of a fixed group is its own number: group 2 has class 2.
        if (nTab == QoAccountGroups && GetCode().toInt() < 4)
            SetAttribute(1, GetCode().toInt());
    }

    if (IsAccountType(nTab)) {
        if (GetAttributeName(nTab, 10).isEmpty())
            return Refuse(db, nTab, QStringLiteral("没有序数为“%1”的账页格式！").arg(GetAttribute(10)));
        QString& mz = GetStr(ColColumns);
        // A column group makes sense only with page format 6 and if the account carries that
        // group; otherwise the field is emptied.
        if (!(GetAttribute(10) == 6 && AuxiliaryGroupNumber(mz) >= 0 && GetAuxiliaryModeAt(mz.toInt()) != 0))
            mz.clear();
        if (!fno.isEmpty()) {
            for (int g = 0; g < kQoAuxGroups; ++g) {
                // Modes of the parent overwrite those of the child, while groups the child adds
                // itself stay.
                if (p.GetAuxiliaryModeAt(g) != 0)
                    SetAuxiliaryMode(g, p.GetAuxiliaryModeAt(g));
            }
        }
        // The groups' quantity and currency accounting become the account's.
        if (CountAuxiliaryGroups() > 0 &&
            !forEachCarriedGroup(db, nTab, *this, QStringLiteral("没有设置%1组！"), [this](const CQoPrj& group) {
                // The groups can only switch these attributes on; one set by hand stays on even if
                // no group asks for it.
                if (group.GetAttribute(6))
                    SetAttribute(6, 1);
                if (group.GetAttribute(7))
                    SetAttribute(7, 1);
                return 1;
            }))
            return 0;
    } else {
        GetStr(ColAuxModes).clear();
    }

    if (!fno.isEmpty() || IsAuxSubjectTable(nTab)) {
        if (nTab == QoAccountLedger || nTab == QoAccountCashier) {
            // An account that carries groups has its quantity and currency accounting set by them,
            // in the step above. One without groups takes over what its parent has on and may add
            // more.
            if (CountAuxiliaryGroups() == 0) {
                if (p.GetAttribute(6))
                    SetAttribute(6, 1);
                if (p.GetAttribute(7))
                    SetAttribute(7, 1);
            }
            if (p.GetAttribute(3))
                SetAttribute(3, 1);
        } else {
            // Here the values must equal those of p, so a 0 is taken over too; for a subject p is
            // the row of its group.
            SetAttribute(6, p.GetAttribute(6));
            SetAttribute(7, p.GetAttribute(7));
        }
        if (p.GetAttribute(6) && !p.GetStr(ColQuantityUnit).isEmpty())
            GetStr(ColQuantityUnit) = p.GetStr(ColQuantityUnit);
        if (p.GetAttribute(7) && !p.GetStr(ColCurrency).isEmpty())
            GetStr(ColCurrency) = p.GetStr(ColCurrency);
    }
    // This comes after the inheritance, so a unit or currency survives only if its attribute is on
    // in the final state.
    if (GetAttribute(6) == 0)
        GetStr(ColQuantityUnit).clear();
    if (GetAttribute(7) == 0)
        GetStr(ColCurrency).clear();

    // Attributes 0 and 9 belong to ledger accounts. A value set on the parent passes to the child,
    // a new account otherwise starts without them, and an existing one keeps its own.
    for (const int position : {0, 9}) {
        if (nTab == QoAccountLedger && !fno.isEmpty()) {
            if (p.GetAttribute(position) != 0)
                SetAttribute(position, p.GetAttribute(position));
            else if (inserting)
                SetAttribute(position, 0);
        } else if (nTab == QoAccountLedger) {
            if (inserting)
                SetAttribute(position, 0);
        } else {
            SetAttribute(position, 0);
        }
    }

    // Attribute 0 excludes quantity, foreign currency and attribute 9. It also cannot go straight
    // from one nonzero value to another; it has to be saved as 0 in between.
    if (const int face = GetAttribute(0); face != 0) {
        QString conflict;
        if (GetAttribute(6))
            conflict = QStringLiteral("带数量核算");
        else if (GetAttribute(7))
            conflict = QStringLiteral("带外币核算");
        else if (GetAttribute(9))
            conflict = QStringLiteral("是%1科目").arg(GetAttributeName(nTab, 9));
        else if (o.GetAttribute(0) != 0 && o.GetAttribute(0) != face)
            conflict = QStringLiteral("是%1科目").arg(o.GetAttributeName(nTab, 0));
        if (!conflict.isEmpty())
            return Refuse(db, nTab, QStringLiteral("%1科目不能%2！").arg(GetAttributeName(nTab, 0), conflict));
    }

    // A subject with rows below it is a heading, so manager, telephone, address and credit limit
    // are left to the rows underneath.
    if (below != 0 && !IsAccountType(nTab)) {
        GetStr(ColManager).clear();
        GetStr(ColTel).clear();
        GetStr(ColAddress).clear();
        SetInt(ColCredit, 0);
    }

    if (nTab == QoAccountProject) {
        if (inserting) {
            if (fno.isEmpty())
                return Refuse(db, nTab, QStringLiteral("不能增加一级项目"));
        } else {
            if ((o.GetParent().isEmpty() || fno.isEmpty()) && GetCode() != o.GetCode())
                return Refuse(db, nTab, QStringLiteral("不能修改一级项目的代码"));
            QList<CQoPrj> sources;
            ListBudgetSourceCodes(sources);
            // The length of the first source's code is taken as the length of all top-level
            // project codes. With length 3, code "10102" has the head "101", and a source with
            // exactly that code must exist. Without sources the head is empty and the change is
            // refused.
            const int length = sources.isEmpty() ? 0 : int(sources.first().GetCode().size());
            const QString head = GetCode().left(length);
            const CQoPrj* source = nullptr;
            for (const CQoPrj& s : std::as_const(sources)) {
                if (s.GetCode() == head)
                    source = &s;
            }
            if (!source)
                return Refuse(db, nTab, QStringLiteral("不是某个已存在的一级项目的子目"));
            // A top-level project has to keep the groups its source prescribes; it may carry more.
            if (GetCode() == head && !source->GroupsCoveredBy(*this))
                return Refuse(db, nTab, QStringLiteral("不能修改一级项目的默认辅助核算结构"));
            // The old code must have the same head, so a project can be moved within its top-level
            // project but not to another one.
            if (!o.GetCode().startsWith(head))
                return Refuse(db, nTab, QStringLiteral("不能改变项目的一级父目"));
        }
    }
    if (nTab == QoAccountBudget) {
        const QString adr = GetStr(ColAddress);
        // A source may not lie above or below its budget account: for account "401" both "4" and
        // "40102" are refused, since one code starts with the other.
        if (!adr.isEmpty() && (adr.startsWith(GetCode()) || GetCode().startsWith(adr)))
            return Refuse(db, nTab, QStringLiteral("指标科目和它的指标来源科目之间不能相同或互为父子关系"));
        // This overrides the direction entered: class 7 is credit, every other class debit.
        SetInt(ColDirection, GetAttribute(1) == 7 ? -1 : 1);
    }
    return 1;
}

// Suggests a page format from the parent and the account's own attributes. An inherited format
// stays if it already suits them: with quantities alone, 1 is kept but 3 becomes 2. Format 6 is
// kept in any case. The attributes must be set before the call.
void CQoPrj::SetPageFormatDefault(int nTab, const CQoPrj& parent)
{
    SetAttribute(10, 0);
    if (nTab != QoAccountLedger && nTab != QoAccountCashier)
        return;
    if (UsesHierarchy(nTab)) {
        SetAttribute(10, parent.GetAttribute(10));
        GetStr(ColColumns) = parent.GetStr(ColColumns);
    }
    const int format = GetAttribute(10);
    if (format == 6)
        return;
    if (GetAttribute(6) && GetAttribute(7))
        SetAttribute(10, 5);
    else if (GetAttribute(6) && !isQuantityFormat(format))
        SetAttribute(10, 2);
    else if (GetAttribute(7) && !isCurrencyFormat(format))
        SetAttribute(10, 4);
}

// ---------------------------------------------------------------------------------------------
// Checks of a change

int CQoPrj::CanChange(CQodbs* db, int nTab, const CQoset& parent, int inserting, const CQoset* old) const
{
    // The qualified call runs the base class's check alone. Going through the override in
    // CQoPrjTable would run CheckAccountChange a second time.
    if (!SetClass().CQosetClass::CanChange(db, nTab, *this, parent, inserting, old))
        return 0;
    return CheckAccountChange(db, nTab, parent, inserting, old);
}

// Tests the record without changing it and stops at the first objection. Parent, group and
// currency rules apply to several types, those after the IsAccountType test to accounts only. The
// old record counts only when inserting is 0.
int CQoPrj::CheckAccountChange(CQodbs* db, int nTab, const CQoset& parentRecord, int inserting,
                               const CQoset* oldRecord) const
{
    const CQoPrj p(parentRecord);
    const CQoPrj o = oldRecord ? CQoPrj(*oldRecord) : CQoPrj();
    const bool modifying = inserting == 0 && oldRecord;
    if (modifying && !CheckGroupNumberChange(db, nTab, o))
        return 0;

    const int format = GetAttribute(10);
    const bool carries = CountAuxiliaryGroups() > 0;
    // An account that carries groups needs no unit of its own; the unit is then demanded of the
    // subjects at the lowest level, in the check further down. The same goes for the currency.
    if (isQuantityFormat(format) && (GetAttribute(6) == 0 || (!carries && GetStr(ColQuantityUnit).isEmpty())))
        return Refuse(db, nTab, QStringLiteral("由于未设置数量核算和指定数量单位，不能将账页设置成%1！")
                                    .arg(GetAttributeName(nTab, 10)));
    if (isCurrencyFormat(format) && (GetAttribute(7) == 0 || (!carries && GetStr(ColCurrency).isEmpty())))
        return Refuse(db, nTab, QStringLiteral("由于未设置外币核算和指定币种，不能将账页设置成%1！")
                                    .arg(GetAttributeName(nTab, 10)));
    const QString mz = GetStr(ColColumns);
    // Groups 0 to 3 are fixed and are not looked up; a higher number must have a row.
    if ((nTab == QoAccountLedger || nTab == QoAccountCashier) && format == 6 && !mz.isEmpty() && mz.toInt() > 3) {
        CQoPrj group;
        const int n = group.FindByTypeCode(db, QoAccountGroups, mz, 0);
        if (n < 0)
            return 0;
        if (n == 0)
            return Refuse(db, nTab, QStringLiteral("多栏式账页指定的栏不存在！"));
    }
    if (IsAuxSubjectTable(nTab)) {
        CQoPrj counter(*this);
        // A new subject has nothing below it. For an existing one the count decides whether it is
        // at the lowest level, where unit and currency must be given.
        const int below = inserting ? 0 : counter.CountByCodeSubUnits(db, nTab, GetUnit(), GetCode(), 3);
        if (below < 0)
            return 0;
        if (below == 0) {
            if (GetAttribute(6) && GetStr(ColQuantityUnit).isEmpty())
                return Refuse(db, nTab, QStringLiteral("未设置数量单位！"));
            if (GetAttribute(7) && GetStr(ColCurrency).isEmpty())
                return Refuse(db, nTab, QStringLiteral("未设置外币币种！"));
        }
    }
    const bool hasParent = !GetParent().isEmpty();
    if (hasParent) {
        // For ledger and cashier accounts only what the parent has switched on binds the child.
        // For the other types the two must be equal, so a child cannot add quantity or currency
        // accounting either.
        if (nTab == QoAccountLedger || nTab == QoAccountCashier) {
            if (p.GetAttribute(6) && p.GetAttribute(6) != GetAttribute(6))
                return Refuse(db, nTab, QStringLiteral("与父目的数量核算模式不一致！"));
            if (p.GetAttribute(7) && p.GetAttribute(7) != GetAttribute(7))
                return Refuse(db, nTab, QStringLiteral("与父目的外币核算模式不一致！"));
            if (p.GetAttribute(3) && p.GetAttribute(3) != GetAttribute(3))
                return Refuse(db, nTab, QStringLiteral("与父目的“保留以前年度账簿记录”属性不一致！"));
        } else {
            if (p.GetAttribute(6) != GetAttribute(6))
                return Refuse(db, nTab, QStringLiteral("与父目的数量核算模式不一致！"));
            if (p.GetAttribute(7) != GetAttribute(7))
                return Refuse(db, nTab, QStringLiteral("与父目的外币核算模式不一致！"));
        }
        if (!p.GetStr(ColQuantityUnit).isEmpty() && p.GetStr(ColQuantityUnit) != GetStr(ColQuantityUnit))
            return Refuse(db, nTab, QStringLiteral("与父目的数量单位不一致！"));
        if (!p.GetStr(ColCurrency).isEmpty() && p.GetStr(ColCurrency) != GetStr(ColCurrency))
            return Refuse(db, nTab, QStringLiteral("与父目的外币币种不一致！"));
    }
    const QString table = GetTableName(nTab);
    const QString unitCondition = CQordsSql::GetUnitWhereExact(*this, nTab, 2);
    if (modifying && (GetAttribute(6) || GetAttribute(7)) && !carries) {
        // Not in front of noModesCondition, itself a negation, selects the rows that do carry a
        // group. The pattern matches the code itself as well as longer ones.
        const QString where = QStringLiteral("Where Not ") + noModesCondition() + QStringLiteral(" And KNO Like '") +
                              EscapeLikePrefix(GetCode()) + QStringLiteral("\a*\b'") + kLikeEscape + unitCondition;
        // A failed count is negative and so refuses too, like a found row.
        if (db->CountRecords(table, QString(), where) != 0)
            return Refuse(db, nTab, QStringLiteral("子目中有带辅助核算的科目，不能设置数量或外币核算！"));
    }
    if (const QString wb = GetStr(ColCurrency); !wb.isEmpty()) {
        // Without the currency table no currency exists yet.
        const int n = db->TableOrColumnExists(QStringLiteral("Wbt")) != 1
                          ? 0
                          : db->CountRecords(QStringLiteral("Wbt"), QString(), QStringLiteral("Where KNO=") + QuoteText(wb));
        if (n < 0)
            return 0;
        if (n == 0)
            return Refuse(db, nTab, QStringLiteral("代码为“%1”的外币不存在！").arg(wb));
    }
    // What follows concerns class, auxiliary modes and links, which only account types have.
    if (!IsAccountType(nTab))
        return 1;

    if (hasParent && GetAttribute(1) != p.GetAttribute(1))
        return Refuse(db, nTab, QStringLiteral("己“%1”，父“%2”，与父科目的科目类别不一致！")
                                    .arg(GetAttributeName(nTab, 1), p.GetAttributeName(nTab, 1)));
    if (hasParent) {
        for (int g = 0; g < kQoAuxGroups; ++g) {
            if (p.GetAuxiliaryModeAt(g) != 0 && p.GetAuxiliaryModeAt(g) != GetAuxiliaryModeAt(g))
                return Refuse(db, nTab, QStringLiteral("参照父目，应该按%1核算！").arg(captionOfGroup(g)));
        }
    }
    if (carries) {
        // A group kept with quantities or foreign amounts needs the account to keep them too.
        if (!forEachCarriedGroup(db, nTab, *this, QStringLiteral("%1组未被设置！"), [&](const CQoPrj& group) {
                if (group.GetAttribute(6) && GetAttribute(6) != 1)
                    return Refuse(db, nTab, QStringLiteral("数量核算模式与辅助核算项不适应！"));
                if (group.GetAttribute(7) && GetAttribute(7) != 1)
                    return Refuse(db, nTab, QStringLiteral("外币核算模式与辅助核算项不适应！"));
                return 1;
            }))
            return 0;
        // The ancestors by the list of the code's proper prefixes, so that no stored text acts
        // as a pattern.
        const QString where = QStringLiteral("Where (\aMid\b(LB,7,1)='1' Or \aMid\b(LB,8,1)='1') And ") +
                              noModesCondition() + QStringLiteral(" And ") +
                              QosetPrefixesCondition(QStringLiteral("KNO"), GetCode(), true) + unitCondition;
        if (db->CountRecords(table, QString(), where) != 0)
            return Refuse(db, nTab, QStringLiteral("父目中有带数量或外币核算的科目，不能设置辅助核算！"));
    }
    if (modifying && !SameAuxiliaryModes(o)) {
        QList<CQords> rows;
        CQoPrj finder(*this);
        if (finder.FindByUnitCode(db, nTab, GetUnit(), GetCode(), 3, &rows) < 0)
            return 0;
        // The change passes without a look at the books if all rows found below already cover the
        // new modes. With no rows there is nothing to vouch for that, so covered starts as false.
        bool covered = !rows.isEmpty();
        for (const CQords& row : std::as_const(rows))
            covered = covered && GroupsCoveredBy(CQoPrj(row));
        if (!covered) {
            const int used = o.CheckUsedInBooks(db, nTab);
            if (used < 0)
                return 0;
            if (used > 0) {
                // CheckUsedInBooks has left the list of uses in db as its error text; it is read
                // here before the longer message replaces it.
                const QString text = QStringLiteral("辅助核算模式被改动，但科目已在下列表中被使用：\n") + db->GetLastError();
                db->SetErrorText(text);
                return 0;
            }
        }
    }
    if (nTab == QoAccountLedger) {
        const int face = GetAttribute(0);
        const int oldFace = o.GetAttribute(0);
        // Setting attribute 0 needs an account without vouchers, under its new code. Removing it
        // is not tested here.
        if (face != 0 && (!modifying || oldFace != face)) {
            if (CountLedgerRows(db, QoAccountLedger, GetCode(), GetUnit()) != 0)
                return Refuse(db, nTab, QStringLiteral("%1已在记账凭证中被引用，不能设置成%2科目")
                                            .arg(GetCode(), GetAttributeName(nTab, 0)));
        }
        if (modifying && face != 0 && oldFace != 0 && face != oldFace) {
            if (CountLedgerRows(db, QoAccountLedger, o.GetCode(), o.GetUnit()) != 0)
                return Refuse(db, nTab, QStringLiteral("%1已在记账凭证中被引用，不能改变它的%2科目属性！")
                                            .arg(o.GetCode(), o.GetAttributeName(nTab, 0)));
        }
    }
    if (IsLinkedToAccounting(nTab)) {
        if (const QString tel = GetStr(ColTel); !tel.isEmpty()) {
            CQoPrj linked;
            // ColTel holds a ledger code for these types, and the account must exist in the same
            // unit.
            const int n = linked.FindByUnitCode(db, QoAccountLedger, GetUnit(), tel, 0);
            if (n < 0)
                return 0;
            if (n == 0)
                return Refuse(db, nTab, QStringLiteral("%1科目：%2不存在").arg(GetLinkColumnTitle(nTab), tel));
        }
        CQoPrj self(*this);
        if (self.CheckParentChildConsistency(db, nTab, ColTel, GetLinkColumnTitle(nTab) + QStringLiteral("科目")) != 1)
            return 0;
    }
    if (nTab == QoAccountBudget) {
        const QString adr = GetStr(ColAddress);
        if (!adr.isEmpty()) {
            CQoPrj source;
            const int n = source.FindByUnitCode(db, QoAccountBudget, GetUnit(), adr, 0);
            if (n < 0)
                return 0;
            if (n == 0)
                return Refuse(db, nTab, QStringLiteral("指标来源科目：%1不存在").arg(adr));
            CQoPrj self(*this);
            if (self.CheckParentChildConsistency(db, nTab, ColAddress, QStringLiteral("指标来源")) != 1)
                return 0;
        }
        // Entries made against the old source would no longer fit, so the source is fixed once the
        // account is used. The search goes by the old code, which the stored entries carry.
        if (modifying && adr != o.GetStr(ColAddress) &&
            CountLedgerRows(db, QoAccountBudget, o.GetCode(), GetUnit()) != 0)
            return Refuse(db, nTab, QStringLiteral("该指标科目已经在指标单中被使用，不能再修改它的指标来源科目"));
        const struct {
            int column;
            const char* field;
        } links[] = {{ColAddress, "ADR"}, {ColTel, "TEL"}};
        // Both links are one to one: no other budget account may name the same source or the same
        // ledger account. Empty links are not compared.
        for (const auto& link : links) {
            const QString value = GetStr(link.column);
            if (value.isEmpty())
                continue;
            CQoPrj other;
            const int n = CQordsSql::Select(other, db, QoAccountBudget,
                                            QStringLiteral("Where KNO<>%1 And %2=%3")
                                                .arg(QuoteText(GetCode()), QLatin1String(link.field), QuoteText(value)));
            if (n < 0)
                return 0;
            if (n > 0) {
                const QString found = other.ExpandKeyTemplate(QStringLiteral("KNO(NA)"));
                return Refuse(db, nTab, link.column == ColAddress
                                            ? QStringLiteral("指标科目“%1”已经被指定成“%2”的指标来源科目科目了").arg(value, found)
                                            : QStringLiteral("会计科目“%1”已经和指标科目“%2”对应").arg(value, found));
            }
        }
    }
    return 1;
}

// A group may be renumbered unless fields still hold subjects of the old group and their table has
// no relation to the new one. Records other than groups, and codes that are no group number, pass
// at once.
int CQoPrj::CheckGroupNumberChange(CQodbs* db, int nTab, const CQoset& old) const
{
    if (nTab != QoAccountGroups || GetCode() == old.GetCode())
        return 1;
    const int newGroup = AuxiliaryGroupNumber(GetCode());
    const int oldGroup = AuxiliaryGroupNumber(old.GetCode());
    if (newGroup < 0 || oldGroup < 0)
        return 1;
    QList<CQoTable> tables;
    GetQoListServices().GetTables(tables, 0);
    QList<CFieldRalate> now;
    QList<CFieldRalate> before;
    const CQoPrj subjects;
    subjects.GetReferencingRelations(db, QoAccountSubjects + newGroup, tables, now);
    subjects.GetReferencingRelations(db, QoAccountSubjects + oldGroup, tables, before);
    for (const CFieldRalate& relation : std::as_const(before)) {
        if (relation.cascade)
            continue;
        bool kept = false;
        // A table that refers to the new group as well can take the change, so its rows need no
        // counting.
        for (const CFieldRalate& other : std::as_const(now))
            kept = kept || other.table.compare(relation.table, Qt::CaseInsensitive) == 0;
        if (kept)
            continue;
        const CQoTable* entry = nullptr;
        for (const CQoTable& t : std::as_const(tables)) {
            if (!entry && t.record.GetTableName(t.nTab).compare(relation.table, Qt::CaseInsensitive) == 0)
                entry = &t;
        }
        if (!entry)
            return 0;
        // Only rows with a subject in the field count as use.
        const QString where = CombineConditions(1, relation.field + QStringLiteral("<>''"), relation.condition, 2);
        const int n = db->CountRecords(relation.table, QString(), where);
        if (n < 0)
            return 0;
        if (n > 0) {
            const CQoDbCol column = entry->record.GetColumnByName(relation.field);
            return Refuse(db, nTab,
                          QStringLiteral("%1表中的%2字段已经在使用%3表中的科目")
                              .arg(entry->record.GetCaption(entry->nTab), column.caption,
                                   GetCaption(QoAccountSubjects + oldGroup)));
        }
    }
    return 1;
}

// Returns 1 if the account is used, with all places listed in the error text of db, 0 if it is
// not, and -1 if a count fails. It does not stop at the first use, so the user sees the full list.
int CQoPrj::CheckUsedInBooks(CQodbs* db, int nTab) const
{
    QList<CQoTable> tables;
    GetQoListServices().GetTables(tables, 0);
    QList<CFieldRalate> relations;
    GetReferencingRelations(db, nTab, tables, relations);
    QString uses;
    for (const CFieldRalate& relation : std::as_const(relations)) {
        if (relation.cascade)
            continue;
        const CQoTable* entry = nullptr;
        for (const CQoTable& t : std::as_const(tables)) {
            if (!entry && t.record.GetTableName(t.nTab).compare(relation.table, Qt::CaseInsensitive) == 0)
                entry = &t;
        }
        // A relation whose table is not in the list is passed over here, while
        // CheckGroupNumberChange gives up on it.
        if (!entry)
            continue;
        QString condition;
        if (IsAccountType(nTab) && !relation.table.startsWith(QLatin1String("CWBOOK"), Qt::CaseInsensitive)) {
            // Outside the CWBOOK tables a row counts only if it holds an auxiliary subject. The
            // subject columns share the first letter of the account field: a field starting with X
            // is tested as X0<>'' Or X1<>'' and so on. A table without the column numbered 0 is
            // skipped.
            const QString letter = relation.field.left(1);
            if (entry->record.FindColumnByName(letter + u'0') < 0)
                continue;
            QStringList terms;
            for (int i = 0; i < kQoAuxGroups; ++i)
                terms << QStringLiteral("%1%2<>''").arg(letter).arg(i);
            condition = u'(' + terms.join(QStringLiteral(" Or ")) + u')';
        }
        condition = CombineConditions(0, condition, relation.condition, 2);
        // The code filter narrows the count to rows that refer to this account; without it any row
        // with a subject would count as use.
        condition = CombineConditions(1, condition, SetClass().GetCodeFilter(*this, nTab, *entry, relation, false, false), 2);
        const int n = db->CountRecords(relation.table, QString(), condition);
        if (n < 0)
            return -1;
        if (n > 0) {
            if (!uses.isEmpty())
                uses += QStringLiteral("，");
            uses += entry->record.GetCaption(entry->nTab) + u'(' + entry->record.GetColumnByName(relation.field).caption + u')';
        }
    }
    if (uses.isEmpty())
        return 0;
    Refuse(db, nTab, QStringLiteral("##rds@：%1已在%2中被使用").arg(ExpandKeyTemplate(QStringLiteral("KNO(NA)")), uses),
           QoKindCode);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The class's hooks

bool CQoPrjTable::ValidateRecord(CQodbs* db, int nTab, CQoset& record, const CQoset* old) const
{
    CQoPrj account(record);
    const int result = account.NormaliseAccount(db, nTab, old == nullptr, old);
    // The normalised values go back even if the result is 0, so after a refusal the record can
    // already be partly changed.
    static_cast<CQords&>(record) = account;
    return result != 0;
}

bool CQoPrjTable::CanChange(CQodbs* db, int nTab, const CQoset& record, const CQoset& parent, int flag,
                            const CQoset* other) const
{
    if (!CQosetClass::CanChange(db, nTab, record, parent, flag, other))
        return false;
    // With a nonzero flag the other record is withheld, so that CheckAccountChange does not take
    // it for the former state of this one.
    return CQoPrj(record).CheckAccountChange(db, nTab, parent, flag, flag ? nullptr : other) != 0;
}
