#include "vouchers/CwPzDlg.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CCerCls.h"
#include "codetables/CVrlMonth.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"
#include "shell/AppAccessors.h"

int CCwPzList::GetCopyTexts(QStringList& texts)
{
    texts.clear();
    if (!CopyUnitRuleHolds())
        return 0;
    const QStringList selected = CollectSelectedVouchers();
    if (selected.isEmpty())
        return 0;
    texts << unit;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected())
            texts << m_rows.value(i).month.left(4) + topLevelItem(i)->text(0);
    }
    return int(texts.size());
}

void CCwPzList::InsertPastedItems(const QStringList& lines, bool, int sameDb, CQodbs* sourceDb)
{
    PasteRows(lines, sameDb != 0, sourceDb);
}

void CCwPzList::PasteRows(QStringList rows, bool sameDb, CQodbs* sourceDb)
{
    if (rows.size() < 2 || sourceDb == nullptr || !sourceDb->IsOpen())
        return;
    if (letters.isEmpty() && CCerCls::CountByLetters(Db(), QString()) > 0) {
        QoShowMessage(QStringLiteral("未选择目标位置的凭证类别字！"), QoMsgKind::Error);
        return;
    }
    const QString sourceUnit = rows.takeFirst();
    {
        // Every voucher of the paste, or none.
        CQoTransaction trans(Db(), CQoTransaction::ShowErrors);
        if (!trans)
            return;
        for (QString& row : rows) {
            if (!CopyVoucherToPeriod(sourceDb, sameDb, sourceUnit, row))
                return;
        }
        if (!trans.Commit())
            return;
    }
    FillItems();
    clearSelection();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (rows.contains(topLevelItem(i)->text(0)))
            topLevelItem(i)->setSelected(true);
    }
}

QString CCwPzList::PasteMonth(const QString& targetUnit)
{
    const bool byYear = GetAccountingParameterInt(QoModuleAccounting, QoParamNumberingByYear, Db()) != 0;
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
    if (Db()->QueryText(QStringLiteral("Max(TT) From %1 Where %2")
                            .arg(CCwBill::GetBookTableName(true, m_book, 0), BuildLedgerWhere(vouchers).Inline()),
                        latest)
        < 0)
        return QString();
    latest = latest.trimmed();
    if (latest.isEmpty())
        latest = year + QStringLiteral("01");
    return month.size() >= 6 && month.left(6) > latest ? month.left(6) : latest;
}

bool CCwPzList::CopyVoucherToPeriod(CQodbs* sourceDb, bool sameDb, const QString& sourceUnit, QString& row)
{
    const QString sourceMonth = row.left(6);
    const QString sourceNumber = row.mid(7);
    CCwBill header;
    if (header.SelectVoucherHeader(sourceDb, m_book, sourceUnit, sourceMonth, sourceNumber) != 1) {
        if (Db()->GetLastError().isEmpty() || sourceDb != Db())
            Db()->SetErrorText(QStringLiteral("凭证“%1”不存在！").arg(row));
        return false;
    }
    QList<CQords> lines;
    const int count = CCwBill().SelectVoucherLines(sourceDb, m_book, 0, sourceUnit, sourceMonth, sourceNumber, lines);
    if (count < 0) {
        if (sourceDb != Db())
            Db()->SetErrorText(sourceDb->GetLastError());
        return false;
    }
    if (count == 0)
        return true;
    header.SetUnit(unit);
    header.GetStr(CCwBill::ColFlag) = flag >= 0 ? QString::number(flag) : QStringLiteral("0");
    if (sameDb || sourceMonth.left(4) != month.left(4)) {
        const QString target = PasteMonth(unit);
        if (target.isEmpty())
            return false;
        header.GetStr(CCwBill::ColMonth) = target;
    }
    // Copies: the record's values move when the number checks below change it.
    const QString newMonth = header.GetStr(CCwBill::ColMonth);
    const CVrlMonth months(Db(), ModuleOfBook(m_book), newMonth.left(4));
    const QString first = months.GetPeriodDate(newMonth, false);
    const QString last = months.GetPeriodDate(newMonth, true);
    const QString date = header.GetStr(CCwBill::ColDate);
    if (date < first || date > last)
        header.GetStr(CCwBill::ColDate) = last;
    {
        CQoShowErrors quiet(Db(), false);
        if (!header.CheckVoucherNumber(Db(), m_book, false)) {
            // Without the directory read there is no free number to give.
            if (header.NextVoucherNumber(Db(), m_book, false, letters, newMonth, unit).isEmpty())
                return false;
            if (!header.CheckVoucherNumber(Db(), m_book, false))
                header.GetStr(CCwBill::ColDate) = last;
        }
    }
    header.GetStr(CCwBill::ColMaker) = GetCurrentOperatorCode();
    header.GetStr(CCwBill::ColReviewer).clear();
    if (!sameDb)
        header.GetStr(CCwBill::ColCashier).clear();
    if (FillLineAccountClasses(Db(), m_book, lines) < 0)
        return false;
    header.ApplyHeaderToLines(Db(), lines, {});
    // The lines pass the checks of typed lines against this data file: an account or subject
    // its chart lacks, an empty summary or an unbalanced line refuses the copy.
    if (!header.CheckVoucherPerUnit(Db(), m_book, lines, true))
        return false;
    if (header.SaveVoucher(Db(), m_book, lines, nullptr, nullptr, nullptr, true) < 0)
        return false;
    row = newMonth.mid(4, 2) + u'_' + header.GetStr(CCwBill::ColNumber);
    return true;
}
