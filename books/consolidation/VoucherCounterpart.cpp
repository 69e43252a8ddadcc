/*
 * Finds vouchers by unit, period, class letters and counterpart, and writes a counterpart code
 * into their HB. The filter becomes one SQL condition on the directory, and the rows it selects
 * supply the keys and old codes that a confirmation works from. A confirmation first checks the
 * months, then updates and logs voucher by voucher inside a single transaction, using the caller's
 * database object throughout.
 */
#include "books/consolidation/VoucherCounterpart.h"

#include "accounts/AccountingParameters.h"
#include "codetables/PeriodChecks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "ledger/LedgerSelection.h"
#include "shell/ModuleIds.h"
#include "shell/QoLog.h"

namespace {

// The operation-log task of the consolidated tables.
constexpr int kConsolidationTask = 50;

} // namespace

QString BuildCounterpartListWhere(CQodbs* db, const CPzHbFilter& filter)
{
    LedgerSelection rows;
    rows.unit = filter.unit;
    rows.rowsWithoutUnit = !CCwBill().IsUnitStrict(QoLedgerBook1);
    // Year 2023 with month 03 gives 202303 at both ends; an empty month leaves just 2023 at both
    // ends, which stands for the whole year.
    rows.from = filter.year + filter.month;
    rows.to = rows.from;
    rows.numberPrefix = filter.letters;
    rows.relatedPrefix = filter.counterpart;
    if (GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0)
        return CombineConditions(1, BuildLedgerWhere(rows).Inline(), QString(), 2);
    // The book lines of the voucher decide: the same month and number as the directory row.
    const QString directory = CCwBill::GetBookTableName(true, QoLedgerBook1, 0);
    // The alias keeps the book's columns apart from the directory's, and the two sameAs fields tie
    // the subquery to the current directory row. Without them, one matching book line would list
    // every voucher.
    rows.alias = QStringLiteral("B");
    rows.sameAs.month = directory + QStringLiteral(".TT");
    rows.sameAs.number = directory + QStringLiteral(".CER");
    return QStringLiteral("Where Exists (Select 1 From %1 B Where %2)")
        .arg(CCwBill::GetBookTableName(false, QoLedgerBook1, 0), BuildLedgerWhere(rows).Inline());
}

int SelectCounterpartVouchers(CQodbs* db, const CPzHbFilter& filter, QList<CQords>& out)
{
    // Emptied first, so a failed read leaves no rows of an earlier call behind.
    out.clear();
    return CCwBill().SelectDirectory(db, QoLedgerBook1, BuildCounterpartListWhere(db, filter),
                                     QStringLiteral("Order By HDO,TT,CER"), out);
}

bool SetVoucherCounterpart(CQodbs* db, const QString& unit, const QString& month, const QString& number,
                           const QString& code)
{
    // One condition serves all three tables, so each of them must have the key columns it names.
    const QString where = CombineConditions(1, BuildVoucherWhere(unit, month, number, db), QString(), 2);
    const QString tables[] = {CCwBill::GetBookTableName(true, QoLedgerBook1, 0),
                              CCwBill::GetBookTableName(false, QoLedgerBook1, 0),
                              CCwBill::GetBookTableName(false, QoLedgerBook1, 1)};
    for (const QString& table : tables) {
        if (!db->Execute(QStringLiteral("Update %1 Set HB=%2 %3").arg(table, QuoteText(code), where)))
            return false;
    }
    return true;
}

bool ConfirmInternalTransactions(CQodbs* db, const QList<CCwBill>& vouchers, const QString& code,
                                 const QString& name, QString* error)
{
    // Refusals come before the transaction, so that nothing waits on a message inside it.
    for (const CCwBill& v : vouchers) {
        if (!CheckPeriodOpen(v.GetStr(CCwBill::ColMonth).trimmed(), error))
            return false;
    }
    CQoTransaction trans(db);
    if (!trans) {
        if (error)
            *error = db->GetLastError();
        return false;
    }
    // An empty list passes straight through to the commit and returns true.
    for (const CCwBill& v : vouchers) {
        // The old code comes from the caller's record, not from a fresh read, so the log is only
        // as current as that record.
        const QString old = v.GetStr(CCwBill::ColRelatedUnit).trimmed();
        if (!SetVoucherCounterpart(db, v.GetStr(CCwBill::ColUnit).trimmed(), v.GetStr(CCwBill::ColMonth).trimmed(),
                                   v.GetStr(CCwBill::ColNumber).trimmed(), code)) {
            if (error)
                *error = db->GetLastError();
            return false;
        }
        // Compared after the update: an unchanged code is still written to all three tables but
        // adds no log line.
        if (old == code)
            continue;
        const QString key = QStringLiteral("%1_%2的内部交易确认：")
                                .arg(v.GetStr(CCwBill::ColMonth).trimmed(), v.GetStr(CCwBill::ColNumber).trimmed());
        // For voucher 0006 of 202303, old 02 and new 01 end in "02->01"; an empty old code gives
        // code and name, an empty new one the cancelled code.
        QString note;
        if (code.isEmpty())
            note = QStringLiteral("取消") + key + old;
        else if (old.isEmpty())
            note = QStringLiteral("%1%2(%3)").arg(key, code, name);
        else
            note = QStringLiteral("修改%1%2->%3").arg(key, old, code);
        // A log line that cannot be written fails the whole batch, since returning here skips the
        // commit.
        if (WriteQoLog(db, 1, kConsolidationTask, note) <= 0) {
            if (error)
                *error = db->GetLastError();
            return false;
        }
    }
    if (!trans.Commit()) {
        if (error)
            *error = db->GetLastError();
        return false;
    }
    return true;
}
