/*
 * Saves an account item together with what its card adds: photographs and an opening balance. The
 * general code item save does the storing and receives a callback for the extra parts, which run
 * in a fixed order and stop at the first failure. Opening balances go through the ledger services,
 * by a notification for unit subjects and by a direct save and check for the others.
 */
#include "accounts/AccountSave.h"

#include "accounts/AccountingHooks.h"
#include "accounts/CGzImage.h"
#include "accounts/CQoPrj.h"
#include "codetables/CodeItemSave.h"

namespace {

bool savePhotos(CQodbs* db, const CQoPrj& saved, const CQoset* unchanged, const QList<CQoBlobItem>& photos)
{
    // The photographs are stored again under the (possibly new) code.
    CGzImage table;
    // The old pictures go before the new ones are stored: with an unchanged code, deleting
    // afterwards would remove the pictures just saved. A new item has no earlier code to clear.
    if (unchanged && table.DeletePictures(db, saved.GetUnit(), unchanged->GetCode()) < 0)
        return false;
    return table.SavePictures(db, saved.GetUnit(), saved.GetCode(), photos);
}

bool saveOpening(CQodbs* db, int nTab, const CQoPrj& saved, const CQoset* unchanged, const QoAccountSaveParts& parts)
{
    const QString unit = saved.GetUnit();
    const int f = saved.GetInt(CQoPrj::ColDirection);
    if (IsUnitSubjectType(nTab)) {
        // The old code goes along so the receiver can follow a renamed item; it is empty for a new
        // one.
        const QString oldCode = unchanged ? unchanged->GetCode() : QString();
        if (!GetLedgerServices().NotifyOpeningBalanceChange(nTab, f, unit, saved.GetCode(), oldCode, parts.amount))
            return false;
    } else {
        if (!GetLedgerServices().SaveOpeningBalance(db, nTab, unit, saved.GetCode(), f, parts.amount, parts.quantity,
                                                    parts.foreign))
            return false;
        // The check comes after the save because it has to see the balance just written.
        if (!GetLedgerServices().CheckOpeningBalanceAccounts(db, nTab, unit, saved.GetCode()))
            return false;
    }
    return saved.SetClass().WriteLog(db, nTab, u'Y',
                                     QStringLiteral("操作(%1)%2的年初余额").arg(saved.GetCode(), saved.GetName()));
}

} // namespace

bool IsUnitSubjectType(int nTab)
{
    return nTab == QoAccountSubjects + 2 || nTab == QoAccountSubjects + 3;
}

int SaveAccountItem(CQodbs* db, int nTab, CQoset& item, const CQoset* unchanged, const QoAccountSaveParts& parts,
                    CQoQuestion& question)
{
    return SaveCodeItemWith(db, nTab, item, unchanged, question, [&] {
        // Built inside the callback, so it copies the item as it stands when the save calls back,
        // not as it was passed in.
        const CQoPrj saved(item);
        if (parts.photos && !savePhotos(db, saved, unchanged, *parts.photos))
            return false;
        if (parts.withOpening && saved.CountAuxiliaryGroups() == 0 && !saveOpening(db, nTab, saved, unchanged, parts))
            return false;
        return true;
    });
}
