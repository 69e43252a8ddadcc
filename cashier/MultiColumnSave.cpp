/*
 * Replaces the loaded rows of a multi-column book by the edited ones and logs it in the same
 * transaction.
 */
#include "cashier/MultiColumnSave.h"

#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "ledger/CCwBill.h"

namespace {

// The cashier's operation log: type 2, task 10.
constexpr int kMultiColumnLogType = 2;
constexpr int kMultiColumnLogTask = 10;

} // namespace

int SaveMultiColumnBook(CQodbs* db, const CCwBill& fixed, const QList<CQords>& loaded, QList<CQords>& rows,
                        const QString& templateName)
{
    CQoShowErrors quiet(db, false);
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    CCwBill saver(fixed);
    // The log is written only after the rows were replaced. If either step fails the function
    // returns before Commit, so neither is kept alone.
    if (!saver.ReplaceMultiColumnRows(db, loaded, rows)
        || !GetQoListServices().WriteQoLog(db, kMultiColumnLogType, kMultiColumnLogTask, QStringLiteral("多栏式记账：") + templateName))
        return 0;
    return trans.Commit() ? 1 : 0;
}
