/*
 * Carries vouchers between lists as plain texts. GetCopyTexts puts the unit first and then one
 * text for each selected row; PasteRows takes the unit off the front again and gives the rest to
 * PasteVouchers together with the target built from this list's book, unit, month, letters and
 * flag.
 */
#include "vouchers/CwPzDlg.h"

#include "accounts/CCerCls.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "vouchers/VoucherPaste.h"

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
        // m_rows is read by the item's position, so it must keep the order of the top-level items.
        // A month of "202403" puts "2024" before the item's text.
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
    // Fewer than two texts means a unit without any voucher.
    if (rows.size() < 2 || sourceDb == nullptr || !sourceDb->IsOpen())
        return;
    if (letters.isEmpty() && CCerCls::CountByLetters(Db(), QString()) > 0) {
        QoShowMessage(QStringLiteral("未选择目标位置的凭证类别字！"), QoMsgKind::Error);
        return;
    }
    // rows is this method's own copy, so the caller's list keeps its first text.
    const QString sourceUnit = rows.takeFirst();
    // Every voucher of the paste, or none.
    if (!PasteVouchers(Db(), pasteTarget(), sourceDb, sameDb, sourceUnit, rows)) {
        Db()->ShowLastError();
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
    return VoucherPasteMonth(Db(), pasteTarget(), targetUnit);
}

QoVoucherPasteTarget CCwPzList::pasteTarget() const
{
    return QoVoucherPasteTarget{m_book, unit, month, letters, flag};
}
