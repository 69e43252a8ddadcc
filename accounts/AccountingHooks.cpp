/*
 * Answers for the ledger, the cashier and the backup while none of them is installed, and keeps
 * the slots where they install their own. The getters return the installed object or a
 * function-local default, so callers need no null test. Most defaults report a neutral success,
 * but storing or deleting an opening balance refuses with a reason, because success would claim
 * work that was not done. The slots carry no lock, so installing must not overlap with use on
 * another thread.
 */
#include "accounts/AccountingHooks.h"

#include "foundation/database/Qodbs.h"

#include <utility>

void CQoLedgerServices::GetLedgerTables(int, QList<CQoTable>&) { }

bool CQoLedgerServices::RebuildVoucherDirectory(CQodbs*, int)
{
    return true;
}

bool CQoLedgerServices::SaveOpeningBalance(CQodbs* db, int, const QString&, const QString&, int, double, double,
                                           double)
{
    if (db)
        db->SetErrorText(QStringLiteral("没有账簿，不能保存期初余额！"));
    return false;
}

bool CQoLedgerServices::GetOpeningBalance(CQodbs*, int, const QString&, const QString&, double& amount, double& quantity,
                                          double& foreign)
{
    amount = quantity = foreign = 0;
    return true;
}

bool CQoLedgerServices::CheckOpeningBalanceAccounts(CQodbs*, int, const QString&, const QString&)
{
    return true;
}

int CQoLedgerServices::NotifyOpeningBalanceChange(int, int, const QString&, const QString&, const QString&, double)
{
    return 1;
}

int CQoLedgerServices::DeleteOpeningBalances(CQodbs* db, int, const QString&, const QString&, int, const QString&,
                                             CQoQuestion*)
{
    if (db)
        db->SetErrorText(QStringLiteral("没有年初余额可删除！"));
    return 0;
}

int CQoLedgerServices::QueryAccountBalances(CQodbs*, int, const QString&, const QString&, QList<CQords>& accounts)
{
    // The rows are handed back untouched, and their number is the answer, because -1 would mean a
    // failure to the caller.
    return int(accounts.size());
}

int CQoLedgerServices::CheckVoucherContinuity(CQodbs*, int, const QString&, const QString&, QString& status,
                                              QString& message)
{
    status.clear();
    message.clear();
    return 1;
}

int CQoLedgerServices::ReportUnauditedVouchers(CQodbs*, int, const QString&, const QString&, const QString&,
                                               QString& status, QString& message)
{
    status.clear();
    message.clear();
    return 1;
}

int CQoLedgerServices::CheckBookBalance(CQodbs*, const QString&, const QString&, const QString&, bool,
                                        QString& status, QString& message)
{
    status.clear();
    message.clear();
    return 1;
}

int CQoLedgerServices::CompareLinkedBalances(CQodbs*, const QString&, const QString&, bool, QString& status,
                                             QString& message)
{
    status.clear();
    message.clear();
    return 1;
}

bool CQoLedgerServices::CheckUnusedModeAmounts(CQodbs*, int, CQoQuestion*)
{
    return true;
}

int CQoLedgerServices::CountAccountRows(CQodbs*, int, const QString&, const QString&)
{
    return 0;
}

int CQoLedgerServices::QueryLedgerRows(CQodbs*, const QoLedgerRowsAsk&, const QString&, const QString&, QStringList* out,
                                       int count)
{
    // Clears the caller's texts so that none keeps a value from an earlier query. A null out skips
    // the loop whatever count says.
    for (int i = 0; out && i < count; ++i)
        out[i].clear();
    return 0;
}

bool CQoLedgerServices::CarryForwardToNewYear(CQodbs*, CQodbs*, int, int, int)
{
    return true;
}

namespace {

// Returns the pointer by reference, so the getter and the setter work on one slot. The static
// inside is set up at the first call, whatever the order in which source files initialise.
CQoLedgerServices*& ledgerServices()
{
    static CQoLedgerServices* installed = nullptr;
    return installed;
}

CQoCashierHooks*& cashierHooks()
{
    static CQoCashierHooks* installed = nullptr;
    return installed;
}

QoChangeBackup& changeBackup()
{
    static QoChangeBackup installed;
    return installed;
}

} // namespace

CQoLedgerServices& GetLedgerServices()
{
    static CQoLedgerServices fallback;
    // The slot is read at each call. A reference kept from an earlier call still means the object
    // installed then, so fetch it anew after a change.
    return ledgerServices() ? *ledgerServices() : fallback;
}

void SetLedgerServices(CQoLedgerServices* services)
{
    ledgerServices() = services;
}

QString CQoCashierHooks::GetBillKindCaption(int kind)
{
    static const char* const captions[] = {"拨款凭证", "支票", "收付款单据", "现金进账单", "转账进账单", "汇款单", "缴款单"};
    // The bound 7 must match the number of captions above. Kind 1 gives 支票, while 7 or -1 gives an
    // empty text.
    return kind >= 0 && kind < 7 ? QString::fromUtf8(captions[kind]) : QString();
}

QList<CQoBillKind> CQoCashierHooks::GetBillKinds()
{
    return {};
}

bool CQoCashierHooks::ResizeCashierBillNumbers(CQodbs*, int, int)
{
    return true;
}

bool CQoCashierHooks::ResizeBillNumbers(CQodbs*, int)
{
    return true;
}

int CQoCashierHooks::CountFundRequestBills(CQodbs*)
{
    return 0;
}

bool CQoCashierHooks::CreateDefaultBanks(CQodbs*)
{
    return true;
}

CQoCashierHooks& GetCashierHooks()
{
    static CQoCashierHooks fallback;
    return cashierHooks() ? *cashierHooks() : fallback;
}

void SetCashierHooks(CQoCashierHooks* hooks)
{
    cashierHooks() = hooks;
}

QoChangeBackup SetChangeBackup(QoChangeBackup backup)
{
    // Hands back the backup installed before, so a caller can put it back later.
    return std::exchange(changeBackup(), std::move(backup));
}

bool RunChangeBackup(CQodbs* db, const QString& operation)
{
    const QoChangeBackup& backup = changeBackup();
    // An empty std::function must not be called, as it would throw, so it is tested first and
    // counts as consent to go on.
    return backup ? backup(db, operation) : true;
}
