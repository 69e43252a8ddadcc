/*
 * Keeps the combination rules of accounting documents in a static hash keyed by the document's
 * address, and installs the hook that narrows a line's candidate accounts by them.
 */
#include "cashflow/AccountRuleHooks.h"

#include "cashflow/CZwPrjRuler.h"
#include "ledger/CwDoc.h"
#include "ledger/CwEditorHooks.h"

#include <QHash>

namespace {

QHash<const CCwDoc*, QList<CQords>>& documentRules()
{
    static QHash<const CCwDoc*, QList<CQords>> rules;
    return rules;
}

} // namespace

const QList<CQords>* DocumentAccountRules(CCwDoc* doc)
{
    auto& cache = documentRules();
    const auto found = cache.constFind(doc);
    if (found != cache.constEnd())
        return &found.value();
    QList<CQords> rules;
    if (!doc->Db() || CZwPrjRuler::SelectRules(doc->Db(), rules) < 0)
        return nullptr;
    // A later document may get the same address, so the entry must go with this one.
    QObject::connect(doc, &QObject::destroyed, [doc] { documentRules().remove(doc); });
    return &cache.insert(doc, rules).value();
}

void InstallAccountRuleLookup()
{
    // Starts from the current hooks, so those set elsewhere stay.
    QoCwEditorHooks hooks = CwEditorHooks();
    hooks.matchEntryRules = [](CCwDoc* doc, const CQords& line, int group, QList<CQords>& candidates) {
        if (const QList<CQords>* rules = DocumentAccountRules(doc))
            MatchAccountRules(*rules, candidates, line, group);
    };
    SetCwEditorHooks(hooks);
}
