#include "books/accountchecks/AccountTableSaves.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"

namespace {

void countFailure(int* failed)
{
    if (failed)
        ++*failed;
}

} // namespace

QList<CZwpp> PairingsFromLines(const QStringList& lines)
{
    QList<CZwpp> pairings;
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        pairings << (fields.size() == 2 ? CZwpp(fields.at(0).trimmed(), fields.at(1).trimmed()) : CZwpp());
    }
    return pairings;
}

bool SaveAccountPairingsEach(CQodbs* db, const QList<CZwpp>& pairings, QList<CZwpp>* saved, int* failed)
{
    for (const CZwpp& p : pairings) {
        CQoTransaction trans(db);
        if (!trans)
            return false;
        CZwpp pairing(p);
        if (CQordsSql::Validate(pairing, db, 0) && pairing.SaveAccountPairing(db, true, CZwpp()) && trans.Commit()) {
            if (saved)
                *saved << pairing;
            continue;
        }
        trans.Rollback(false);
        countFailure(failed);
    }
    return true;
}

void DeleteAccountPairingsEach(CQodbs* db, QList<CZwpp>& pairings, int* failed)
{
    for (CZwpp& pairing : pairings) {
        CQoTransaction trans(db);
        if (!trans)
            return;
        if (pairing.DeleteAccountPairing(db) && trans.Commit())
            continue;
        trans.Rollback(false);
        countFailure(failed);
    }
}

bool SaveAccountRulesFromLines(CQodbs* db, const QStringList& lines, QList<CZwPrjRuler>* saved, int* failed)
{
    for (const QString& line : lines) {
        CQoTransaction trans(db);
        if (!trans)
            return false;
        CZwPrjRuler rule;
        const bool parsed = line.split(u'\t').size() == 3 + rule.GetValueCount();
        if (parsed)
            rule.FromText(line, u'\t');
        else
            db->SetErrorText(QStringLiteral("粘贴的内容不是分录科目组合规则"));
        if (parsed && CQordsSql::Validate(rule, db, 0) && rule.SaveAccountRule(db, true, CZwPrjRuler())
            && trans.Commit()) {
            if (saved)
                *saved << rule;
            continue;
        }
        trans.Rollback(false);
        countFailure(failed);
    }
    return true;
}

void DeleteAccountRulesEach(CQodbs* db, QList<CZwPrjRuler>& rules, int* failed)
{
    for (CZwPrjRuler& rule : rules) {
        CQoTransaction trans(db);
        if (!trans)
            return;
        if (rule.DeleteAccountRule(db) && trans.Commit())
            continue;
        trans.Rollback(false);
        countFailure(failed);
    }
}
