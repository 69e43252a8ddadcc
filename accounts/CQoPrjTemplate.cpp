/*
 * Compares a user's data file with the template file it follows, and copies the template's key
 * fields into user records. Two databases are in play: db is the user's and receives the error
 * texts, tmpl is the template's, whose own errors are carried over to db. Records are compared
 * field by field in CompareTemplateRecord, while CompareTemplateGroups checks that the auxiliary
 * groups the template uses have the same names on both sides. The user may go beyond the template
 * in auxiliary groups, but not fall short of it.
 */
#include "accounts/CQoPrj.h"

#include "foundation/database/Qodbs.h"

namespace {

QChar groupLetter(int g)
{
    // Group 0 shows as A, group 2 as C.
    return QChar(u'A' + g);
}

// The group rows of a data file (type 100); false when they cannot be read, with the reason
// left in db (a template's reason carried over to db).
bool readGroups(CQodbs* on, CQodbs* db, QList<CQords>& rows)
{
    CQoPrj finder;
    if (finder.FindByTypeCode(on, QoAccountGroups, QString(), 1, &rows) >= 0)
        return true;
    // When on is db itself the reason is already in place.
    if (on != db)
        db->SetErrorText(on->GetLastError());
    return false;
}

// The result points into rows, so the list must outlive it and stay unchanged while it is used.
const CQords* findGroup(const QList<CQords>& rows, int g)
{
    const QString code = AuxiliaryGroupCode(g);
    for (const CQords& row : rows) {
        if (row.GetCode() == code)
            return &row;
    }
    return nullptr;
}

// Group g must be defined in both data files under one name; 0 with the message in db.
int compareGroup(CQodbs* db, int g, const CQords* user, const CQords* tmpl)
{
    if (!user) {
        db->SetErrorText(QStringLiteral("用户账套没有辅助科目组：%1").arg(groupLetter(g)));
        return 0;
    }
    if (!tmpl) {
        db->SetErrorText(QStringLiteral("模板账套没有辅助科目组：%1").arg(groupLetter(g)));
        return 0;
    }
    if (user->GetName() != tmpl->GetName()) {
        // The two names are filled in by one arg call, so a percent sign inside a name is not
        // taken for a placeholder.
        db->SetErrorText(QStringLiteral("用户、模板账套的%1组辅助科目的名称不同：%2≠%3")
                             .arg(groupLetter(g))
                             .arg(user->GetName(), tmpl->GetName()));
        return 0;
    }
    return 1;
}

} // namespace

// Finds in one query which groups any row of the table carries: for each position of CK the
// maximum is 1 as soon as one row holds a character above '0' there. Blanks and '0' count as not
// carried. On a failed query the flags are all 0 and the result is false.
bool CQoPrj::CollectUsedAuxiliaryGroups(CQodbs* db, int nTab, std::array<int, kQoAuxGroups>& flags) const
{
    flags.fill(0);
    QStringList columns;
    for (int g = 1; g <= kQoAuxGroups; ++g)
        columns << QStringLiteral("max(case when \aMid\b(CK,%1,1)>'0' then 1 else 0 end)").arg(g);
    QList<CQov> values;
    const int count = db->QueryValues(columns.join(u',') + QStringLiteral(" From ") + GetTableName(nTab)
                                          + QStringLiteral(" Where CK<>''"),
                                      values);
    if (count < 0)
        return false;
    if (count > 0) {
        // The value of group g is read at index g + 1, hence the additional size test.
        for (int g = 0; g < kQoAuxGroups && g + 1 < values.size(); ++g)
            flags[size_t(g)] = values.at(g + 1).GetIntOr(0) != 0 ? 1 : 0;
    }
    return true;
}

int CQoPrjTable::CheckTemplateOnSave(CQodbs* db, CQodbs* tmpl, int nTab, const CQoset& record, bool isNew,
                                     const CQoset* old) const
{
    if (IsAuxSubjectTable(nTab)) {
        // Without subjects of the group the template leaves the group to the user; otherwise
        // no first subject could ever be added under the template's rule.
        const int rows = tmpl->CountRecords(GetTableName(nTab), QString(), QString());
        if (rows < 0) {
            db->SetErrorText(tmpl->GetLastError());
            return 0;
        }
        if (rows == 0)
            return 1;
    }
    return CQosetClass::CheckTemplateOnSave(db, tmpl, nTab, record, isNew, old);
}

// Returns 1 when the record agrees with its template row, otherwise refuses at the first
// difference. The report code must match even when the template's is empty, whereas the linked
// codes further down are compared only if the template sets them.
int CQoPrjTable::CompareTemplateRecord(CQodbs* db, CQodbs* tmpl, int nTab, const CQoset& record,
                                       const CQoset& templateRow) const
{
    const CQoPrj user(record);
    const CQoPrj model(templateRow);
    const auto differ = [&](const QString& what, const QString& mine, const QString& theirs) {
        return record.Refuse(db, nTab, QStringLiteral("%1\n%2\n%3").arg(what, mine, theirs));
    };
    const QString& hno = user.GetStr(CQoPrj::ColReportCode);
    const QString& tmplHno = model.GetStr(CQoPrj::ColReportCode);
    if (hno != tmplHno)
        return differ(QStringLiteral("报出科目不一致"), hno, tmplHno);
    if (user.GetAttribute(1) != model.GetAttribute(1))
        return differ(QStringLiteral("类别不一致"), user.GetAttributeName(nTab, 1), model.GetAttributeName(nTab, 1));
    if (user.GetInt(CQoPrj::ColDirection) != model.GetInt(CQoPrj::ColDirection))
        return record.Refuse(db, nTab, QStringLiteral("余额方向不一致"));
    if (IsAccountType(nTab)) {
        bool covered = true;
        // Each group of the template must be carried by the user's account; additional ones are
        // accepted. With groups 0 and 2 in the template, 0, 2 and 5 pass, while 0 and 5 do not.
        for (int g = 0; g < kQoAuxGroups && covered; ++g)
            covered = model.GetAuxiliaryModeAt(g) == 0 || user.GetAuxiliaryModeAt(g) != 0;
        if (!covered) {
            QList<CQords> userGroups;
            QList<CQords> tmplGroups;
            // The group rows are needed just for the names in the message, so they are read only
            // after a mismatch.
            if (!readGroups(db, db, userGroups) || !readGroups(tmpl, db, tmplGroups))
                return 0;
            return differ(QStringLiteral("辅助核算模式不兼容"), user.GetAuxiliaryGroupNames(userGroups),
                          model.GetAuxiliaryGroupNames(tmplGroups));
        }
    }
    if (IsLinkedToAccounting(nTab)) {
        const QString& tel = user.GetStr(CQoPrj::ColTel);
        const QString& tmplTel = model.GetStr(CQoPrj::ColTel);
        if (!tmplTel.isEmpty() && tel != tmplTel)
            return differ(QStringLiteral("对应会计科目不一致"), tel, tmplTel);
    }
    if (nTab == QoAccountBudget) {
        const QString& adr = user.GetStr(CQoPrj::ColAddress);
        const QString& tmplAdr = model.GetStr(CQoPrj::ColAddress);
        if (!tmplAdr.isEmpty() && adr != tmplAdr)
            return differ(QStringLiteral("指标来源科目不一致"), adr, tmplAdr);
    }
    return 1;
}

// Brings a ledger or cashier account in line with its template row: direction and class are
// overwritten, while the template's groups are added with mode 1 and none of the user's is
// removed. Other types get the base class's copy alone.
int CQoPrjTable::CopyKeyFields(int nTab, CQoset& record, const CQoset& templateRow) const
{
    if (!CQosetClass::CopyKeyFields(nTab, record, templateRow))
        return 0;
    if (nTab != QoAccountLedger && nTab != QoAccountCashier)
        return 1;
    CQoPrj account(record);
    const CQoPrj model(templateRow);
    account.SetInt(CQoPrj::ColDirection, model.GetInt(CQoPrj::ColDirection));
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (model.GetAuxiliaryModeAt(g) != 0)
            account.SetAuxiliaryMode(g, 1);
    }
    account.SetAttribute(1, model.GetAttribute(1));
    // What the user has set himself stays: only empty attributes, unit and currency are taken.
    for (int position : {3, 6, 7, 10}) {
        if (account.GetAttribute(position) == 0)
            account.SetAttribute(position, model.GetAttribute(position));
    }
    for (int column : {int(CQoPrj::ColQuantityUnit), int(CQoPrj::ColCurrency)}) {
        if (account.GetStr(column).isEmpty())
            account.GetStr(column) = model.GetStr(column);
    }
    // account is a working object; its fields reach the caller's record through this copy.
    record.Copy(account);
    return 1;
}

int CQoPrjTable::CompareTemplateGroups(CQodbs* db, CQodbs* tmpl, int nTab) const
{
    if (nTab == QoAccountGroups)
        return 1;
    QList<int> used;
    if (IsAuxSubjectTable(nTab)) {
        // A subject table belongs to exactly one group, whose number is its distance from
        // QoAccountSubjects.
        used << nTab - QoAccountSubjects;
    } else if (nTab == QoAccountLedger || nTab == QoAccountCashier) {
        std::array<int, kQoAuxGroups> flags{};
        // Only groups carried by the template's accounts have to match; groups that just the
        // user's accounts carry are not compared.
        if (!CQoPrj().CollectUsedAuxiliaryGroups(tmpl, nTab, flags)) {
            db->SetErrorText(tmpl->GetLastError());
            return 0;
        }
        for (int g = 0; g < kQoAuxGroups; ++g) {
            if (flags[size_t(g)])
                used << g;
        }
    } else {
        return 0;
    }
    QList<CQords> userGroups;
    QList<CQords> tmplGroups;
    if (!readGroups(db, db, userGroups) || !readGroups(tmpl, db, tmplGroups))
        return 0;
    for (int g : std::as_const(used)) {
        if (!compareGroup(db, g, findGroup(userGroups, g), findGroup(tmplGroups, g)))
            return 0;
    }
    return 1;
}
