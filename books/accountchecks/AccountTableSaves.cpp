/*
 * Turns pasted text into pairings and rules, and writes or deletes them row by row. Both tables
 * share one loop that opens a transaction per item and hands it to a callback, which does the work
 * and commits as its last step. A callback that returns false has its transaction rolled back and
 * counted, and the loop goes on. The lists of saved rows grow after the commit, so a row that was
 * rolled back does not appear in them.
 */
#include "books/accountchecks/AccountTableSaves.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"

namespace {

// Writes each item in a transaction of its own: write does the item's work and commits, true
// when it did; a false one is rolled back and counted. false when a transaction could not begin:
// the run stops there.
template <typename Items, typename Write>
bool eachInItsOwnTransaction(CQodbs* db, Items&& items, int* failed, Write write)
{
    // The reference keeps the caller's constness: the deletes change their own lists, while the
    // saves pass const lists and work on copies.
    for (auto& item : items) {
        CQoTransaction trans(db);
        if (!trans)
            return false;
        if (write(item, trans))
            continue;
        trans.Rollback(false);
        if (failed)
            ++*failed;
    }
    return true;
}

} // namespace

QList<CZwpp> PairingsFromLines(const QStringList& lines)
{
    QList<CZwpp> pairings;
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        // One entry comes out per line, so a bad line stays countable: "a<TAB>b" gives a pairing,
        // "a<TAB>b<TAB>c" splits into three fields and gives an empty one.
        pairings << (fields.size() == 2 ? CZwpp(fields.at(0).trimmed(), fields.at(1).trimmed()) : CZwpp());
    }
    return pairings;
}

bool SaveAccountPairingsEach(CQodbs* db, const QList<CZwpp>& pairings, QList<CZwpp>* saved, int* failed)
{
    return eachInItsOwnTransaction(db, pairings, failed, [&](const CZwpp& p, CQoTransaction& trans) {
        CZwpp pairing(p);
        if (!CQordsSql::Validate(pairing, db, 0) || !pairing.SaveAccountPairing(db, true, CZwpp()) || !trans.Commit())
            return false;
        if (saved)
            *saved << pairing;
        return true;
    });
}

void DeleteAccountPairingsEach(CQodbs* db, QList<CZwpp>& pairings, int* failed)
{
    eachInItsOwnTransaction(db, pairings, failed, [&](CZwpp& pairing, CQoTransaction& trans) {
        return pairing.DeleteAccountPairing(db) && trans.Commit();
    });
}

bool SaveAccountRulesFromLines(CQodbs* db, const QStringList& lines, QList<CZwPrjRuler>* saved, int* failed)
{
    return eachInItsOwnTransaction(db, lines, failed, [&](const QString& line, CQoTransaction& trans) {
        CZwPrjRuler rule;
        // The field count is tested before FromText reads the line: three fixed fields plus the
        // rule's values, so a rule with 4 values needs 7 fields.
        if (line.split(u'\t').size() != 3 + rule.GetValueCount()) {
            db->SetErrorText(QStringLiteral("粘贴的内容不是分录科目组合规则"));
            return false;
        }
        rule.FromText(line, u'\t');
        if (!CQordsSql::Validate(rule, db, 0) || !rule.SaveAccountRule(db, true, CZwPrjRuler()) || !trans.Commit())
            return false;
        if (saved)
            *saved << rule;
        return true;
    });
}

void DeleteAccountRulesEach(CQodbs* db, QList<CZwPrjRuler>& rules, int* failed)
{
    eachInItsOwnTransaction(db, rules, failed, [&](CZwPrjRuler& rule, CQoTransaction& trans) {
        return rule.DeleteAccountRule(db) && trans.Commit();
    });
}
