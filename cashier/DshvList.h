#pragma once

#include "controls/lists/QoListCtrl.h"

#include <QList>

#include <functional>

class CYsMoney;

// The note counts of a cash deposit slip: one row per face value (count, face value), the
// counts typed in place. The bill's amount follows their sum; the bill's note breakdown (DSH)
// is read when the list fills and written by the form when it saves.
class CDshvList : public CQoListCtrl {
    Q_OBJECT
public:
    // The bill is the form's edited bill; it outlives the list.
    explicit CDshvList(CYsMoney* bill, QWidget* parent = nullptr);

    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    void GetIconIds(QList<unsigned>& ids) override { ids << 312; }
    void SetupColumns() override;
    // The face values and the counts of the bill's note breakdown.
    void FillItems() override;
    // Starts typing the selected row's count.
    void ModifyItem() override;

    // A typed count: digits only (empty is 0), else the row keeps its count. The bill's amount
    // becomes the money of all counts. false when the text was dropped.
    bool SetCountText(int row, const QString& text);
    const QList<int>& Counts() const { return m_counts; }
    // The counts as the bill stores them ("value\tcount" lines).
    QString DenominationText() const;

    // Runs before the amount changes (the form reads its controls back) and after (it shows
    // them again).
    std::function<void()> beforeAmountChange;
    std::function<void()> afterAmountChange;

private:
    void onItemChanged(QTreeWidgetItem* item, int column);

    CYsMoney* m_bill;
    QList<int> m_values;
    QList<int> m_counts;
    bool m_filling = false;
};
