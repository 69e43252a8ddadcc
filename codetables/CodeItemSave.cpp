/*
 * Saves a code item and its companion step in one transaction: a save result of zero or less, or a
 * false from the callback, returns before Commit, and a failed Commit turns the result into 0.
 */
#include "codetables/CodeItemSave.h"

#include "codetables/CQoset.h"
#include "foundation/database/QoTransaction.h"

int SaveCodeItemWith(CQodbs* db, int tab, CQoset& item, const CQoset* unchanged, CQoQuestion& question,
                     const std::function<bool()>& also)
{
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    CQoset old = unchanged ? *unchanged : CQoset();
    const int saved = unchanged ? item.ModifyInTrans(db, tab, old, &question) : item.InsertInTrans(db, tab, &question);
    if (saved <= 0)
        return saved;
    if (also && !also())
        return 0;
    return trans.Commit() ? saved : 0;
}
