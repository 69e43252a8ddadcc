/*
 * Shows the cash face values with their counts as a list edited in place and recomputes the bill's
 * amount after an accepted count. FillItems parses the bill's notes into m_counts, which runs
 * parallel to m_values by row number. A typed cell comes in through itemChanged and goes on to
 * SetCountText, which stores the count, rewrites the cell and hands the sum to the bill between
 * the two callbacks.
 */
#include "cashier/DshvList.h"

#include "cashier/YsBank.h"
#include "cashier/YsMoney.h"
#include "controls/app/CtrlIds.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/NumberText.h"

#include <QMenu>

CDshvList::CDshvList(CYsMoney* bill, QWidget* parent)
    : CQoListCtrl(parent)
    , m_bill(bill)
{
    SetSingleSelection(true);
    connect(this, &QTreeWidget::itemChanged, this, &CDshvList::onItemChanged);
}

void CDshvList::BuildContextMenu(QMenu* menu)
{
    for (int id : {43004, 43007, 43005, 57635, 57634, 57637, 57642, 43025})
        delete FindMenuCommand(menu, id);
}

int CDshvList::IsCmdAllowed(int commandId)
{
    switch (commandId) {
    case 57634:
    case 57635:
    case 57637:
    case 43004:
    case 43007: return 0;
    default: return 1;
    }
}

void CDshvList::SetupColumns()
{
    SetColumns({60, 60}, {QStringLiteral("张数"), QStringLiteral("面值")});
}

void CDshvList::FillItems()
{
    m_filling = true;
    clear();
    // A plain QTreeWidget starts with one column and clear() leaves the header alone, so the
    // columns are set up on the first fill only.
    if (columnCount() < 2)
        SetupColumns();
    m_values = FillCashDenominations();
    // The loop below reads m_counts with at(), so the parsed list needs an entry for every face
    // value.
    ParseDenominationCounts(m_bill->GetStr(CYsMoney::ColNotes), m_counts);
    for (int i = 0; i < m_values.size(); ++i) {
        QTreeWidgetItem* item = AddRow({IntToText(m_counts.at(i)), FormatDenomination(m_values.at(i))}, GetIconIndex(312));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    m_filling = false;
}

void CDshvList::ModifyItem()
{
    if (QTreeWidgetItem* item = currentItem())
        editItem(item, 0);
}

bool CDshvList::SetCountText(int row, const QString& text)
{
    if (row < 0 || row >= m_counts.size())
        return false;
    const QString typed = text.trimmed();
    const bool accepted = typed.isEmpty() || IsAllDigits(typed);
    if (accepted)
        m_counts[row] = StrToInt(typed);
    // The row shows the count it keeps, never the typed text.
    m_filling = true;
    // setText emits itemChanged again; m_filling makes onItemChanged ignore that signal, otherwise
    // the rewrite would call back into this method.
    topLevelItem(row)->setText(0, IntToText(m_counts.at(row)));
    m_filling = false;
    if (!accepted)
        return false;
    if (beforeAmountChange)
        beforeAmountChange();
    m_bill->GetDouble(CYsMoney::ColAmount) = SumDenominationCounts(m_counts, 0, true);
    if (afterAmountChange)
        afterAmountChange();
    return true;
}

QString CDshvList::DenominationText() const
{
    return FormatDenominationCounts(m_counts);
}

void CDshvList::onItemChanged(QTreeWidgetItem* item, int column)
{
    if (m_filling || column != 0)
        return;
    SetCountText(indexOfTopLevelItem(item), item->text(0));
}
