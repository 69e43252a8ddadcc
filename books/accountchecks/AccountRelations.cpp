/*
 * Lists and changes the link between an account and its related account, which is kept in the TEL
 * column of the account record. Listing resolves both codes to names; writing updates one record
 * and logs the change. The batch version wraps that single write in a transaction per pair, so one
 * bad pair does not undo the others.
 */
#include "books/accountchecks/AccountRelations.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"

int ListAccountRelations(CQodbs* db, int module, const QString& unit, QList<CwAccountRelation>& out)
{
    out.clear();
    CQoPrj prj;
    const QString where = CombineConditions(1, CQordsSql::GetUnitWhereExact(prj, module, 0, &unit),
                                            MakeNotEqualCondition(QStringLiteral("TEL"), QString(), true), 2)
        + QStringLiteral(" Order By TEL");
    QList<CQords> accounts;
    if (CQordsSql::Select(prj, db, module, where, &accounts) < 0)
        return -1;
    // A blank code, a missing account or a failed lookup gives an empty name, so the relation is
    // still listed.
    const auto nameOf = [&](int nTab, const QString& code) {
        CQoPrj found;
        return !code.isEmpty() && found.FindByUnitCode(db, nTab, unit, code, 0) > 0 ? found.GetName() : QString();
    };
    for (const CQords& a : std::as_const(accounts)) {
        CwAccountRelation relation;
        relation.code = a.GetCode().trimmed();
        relation.name = nameOf(module, relation.code);
        relation.related = a.GetStr(CQoPrj::ColTel).trimmed();
        relation.relatedName = nameOf(QoAccountLedger, relation.related);
        out << relation;
    }
    return int(out.size());
}

bool WriteAccountRelation(CQodbs* db, int module, const QString& unit, const QString& account, const QString& related)
{
    CQoPrj old;
    if (old.FindByUnitCode(db, module, unit, account, 0) <= 0)
        return false;
    CQoPrj changed(old);
    changed.GetStr(CQoPrj::ColTel) = related;
    // The related code is stored as typed, whether the accounting chart holds it yet or not:
    // only the relation changes, so the account's own checks have nothing to say to it.
    const QString rowUnit = old.GetUnit();
    const QString where = QStringLiteral("Where KNO=%1").arg(QuoteText(old.GetCode()))
        + CQordsSql::GetUnitWhereExact(old, module, 2, &rowUnit);
    // Exactly one row must change. If the log entry below fails, the update has already run, so
    // the caller needs a transaction to roll it back.
    if (CQordsSql::Update(changed, db, module, where) != 1)
        return false;
    return changed.SetClass().WriteLog(db, module, u'W',
                            QStringLiteral("修改") + changed.GetCaptionFor(db, module) + QStringLiteral("：")
                                + changed.ExpandKeyTemplate(QStringLiteral("KNO(NA)")));
}

// Returns false just when a transaction cannot start; pairs committed before that stay. Failed
// pairs still give true, so the caller has to look at failed, which is added to and not reset.
// With three pairs of which the second has three cells, written gains two accounts and failed
// rises by 1.
bool WriteAccountRelationsEach(CQodbs* db, int module, const QString& unit, const QList<QStringList>& pairs,
                               QStringList* written, int* failed)
{
    for (const QStringList& pair : pairs) {
        CQoTransaction trans(db);
        if (!trans)
            return false;
        // The size test comes first because at(1) needs two cells. A failed commit also falls
        // through to the rollback.
        if (pair.size() == 2 && WriteAccountRelation(db, module, unit, pair.at(0), pair.at(1)) && trans.Commit()) {
            if (written)
                *written << pair.at(0);
            continue;
        }
        trans.Rollback(false);
        if (pair.size() != 2)
            db->SetErrorText(QStringLiteral("粘贴的内容不是科目对应关系"));
        if (failed)
            ++*failed;
    }
    return true;
}
