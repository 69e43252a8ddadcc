#include "vouchers/VoucherPaste.h"

#include "accounts/AccountingParameters.h"
#include "codetables/CVrlMonth.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"
#include "shell/AppAccessors.h"

QString VoucherPasteMonth(CQodbs* db, const QoVoucherPasteTarget& target, const QString& targetUnit)
{
    const QString& month = target.month;
    const int book = target.book;
    const bool byYear = GetAccountingParameterInt(QoModuleAccounting, QoParamNumberingByYear, db) != 0;
    if (month.size() >= 6 && !byYear)
        return month.left(6);
    // The latest month of the year that has vouchers of the unit, as a range on TT.
    const QString year = month.left(4);
    LedgerSelection vouchers;
    if (targetUnit.isEmpty()) {
        vouchers.keysEmpty << LedgerSelection::KeyUnit;
    } else {
        vouchers.unit = targetUnit;
        vouchers.unitExact = true;
    }
    vouchers.from = year;
    vouchers.to = year;
    QString latest;
    if (db->QueryText(QStringLiteral("Max(TT) From %1 Where %2")
                            .arg(CCwBill::GetBookTableName(true, book, 0), BuildLedgerWhere(vouchers).Inline()),
                        latest)
        < 0)
        return QString();
    latest = latest.trimmed();
    if (latest.isEmpty())
        latest = year + QStringLiteral("01");
    return month.size() >= 6 && month.left(6) > latest ? month.left(6) : latest;
}

bool CopyVoucherToTarget(CQodbs* db, const QoVoucherPasteTarget& target, CQodbs* sourceDb, bool sameDb,
                         const QString& sourceUnit, QString& row)
{
    const QString& month = target.month;
    const QString& unit = target.unit;
    const QString& letters = target.letters;
    const int flag = target.flag;
    const int book = target.book;
    const QString sourceMonth = row.left(6);
    const QString sourceNumber = row.mid(7);
    CCwBill header;
    const int found = header.SelectVoucherHeader(sourceDb, book, sourceUnit, sourceMonth, sourceNumber);
    if (found != 1) {
        // A read of this data file that failed keeps its reason; a voucher not found is named,
        // whatever an earlier voucher of the paste left in the connection.
        if (found >= 0 || sourceDb != db)
            db->SetErrorText(QStringLiteral("凭证“%1”不存在！").arg(row));
        return false;
    }
    QList<CQords> lines;
    const int count = CCwBill().SelectVoucherLines(sourceDb, book, 0, sourceUnit, sourceMonth, sourceNumber, lines);
    if (count < 0) {
        if (sourceDb != db)
            db->SetErrorText(sourceDb->GetLastError());
        return false;
    }
    if (count == 0)
        return true;
    header.SetUnit(unit);
    header.GetStr(CCwBill::ColFlag) = flag >= 0 ? QString::number(flag) : QStringLiteral("0");
    if (sameDb || sourceMonth.left(4) != month.left(4)) {
        const QString pasteMonth = VoucherPasteMonth(db, target, unit);
        if (pasteMonth.isEmpty())
            return false;
        header.GetStr(CCwBill::ColMonth) = pasteMonth;
    }
    // Copies: the record's values move when the number checks below change it.
    const QString newMonth = header.GetStr(CCwBill::ColMonth);
    const CVrlMonth months(db, ModuleOfBook(book), newMonth.left(4));
    const QString first = months.GetPeriodDate(newMonth, false);
    const QString last = months.GetPeriodDate(newMonth, true);
    const QString date = header.GetStr(CCwBill::ColDate);
    if (date < first || date > last)
        header.GetStr(CCwBill::ColDate) = last;
    {
        CQoShowErrors quiet(db, false);
        if (!header.CheckVoucherNumber(db, book, false)) {
            // Without the directory read there is no free number to give.
            if (header.NextVoucherNumber(db, book, false, letters, newMonth, unit).isEmpty())
                return false;
            if (!header.CheckVoucherNumber(db, book, false))
                header.GetStr(CCwBill::ColDate) = last;
        }
    }
    header.GetStr(CCwBill::ColMaker) = GetCurrentOperatorCode();
    header.GetStr(CCwBill::ColReviewer).clear();
    if (!sameDb)
        header.GetStr(CCwBill::ColCashier).clear();
    if (FillLineAccountClasses(db, book, lines) < 0)
        return false;
    header.ApplyHeaderToLines(db, lines, {});
    // The lines pass the checks of typed lines against this data file: an account or subject
    // its chart lacks, an empty summary or an unbalanced line refuses the copy.
    if (!header.CheckVoucherPerUnit(db, book, lines, true))
        return false;
    if (header.SaveVoucher(db, book, lines, nullptr, nullptr, nullptr, true) < 0)
        return false;
    row = newMonth.mid(4, 2) + u'_' + header.GetStr(CCwBill::ColNumber);
    return true;
}

bool PasteVouchers(CQodbs* db, const QoVoucherPasteTarget& target, CQodbs* sourceDb, bool sameDb,
                   const QString& sourceUnit, QStringList& rows)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    for (QString& row : rows) {
        if (!CopyVoucherToTarget(db, target, sourceDb, sameDb, sourceUnit, row))
            return false;
    }
    return trans.Commit();
}
