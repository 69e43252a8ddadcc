#pragma once

#include "controls/grid/MSFlexGrid.h"

#include <QList>
#include <QString>

#include <functional>

class CQodbs;
class CQords;
class CYsMoney;

// The payment items of a payment-in slip: one line per item (code, name, amount). The items
// are auxiliary subjects of the payment-in account's one item group (the group besides the
// paying unit's); each becomes a row of the bill.
class CJkGrid : public CMSFlexGrid {
    Q_OBJECT
public:
    explicit CJkGrid(CQodbs* db, QWidget* parent = nullptr);

    // The unit and the payment-in account whose item group the lines use.
    void SetAccount(const QString& unit, const QString& account);
    // The bill's rows: shown (and emptied) by FillRows, refilled by CollectPaymentItems.
    QList<CQords>& BillRows() { return m_rows; }
    // The group of the items, -1 while the account has none.
    int ItemGroup() const { return m_group; }

    std::pair<int, int> GetFixedCounts() override { return {1, 1}; }
    int GetColumnCount() override { return 4; }
    CQoGridCol GetDefaultColumnDesc(int row, int col) override;
    void FillRows() override;
    void OnCellChanged(int row, int col) override;
    // A typed code shows its item's name.
    void EndCellEdit() override;
    // The code cell's "…": the item group's subjects to pick from, starting at the cell's code;
    // the chosen code is taken as if typed.
    void ToggleCheck() override;

    // The lines as rows of the bill, each a copy of it with its amount and item code; false
    // with the reason in the connection and the failing cell selected.
    bool CollectPaymentItems(const CYsMoney& bill);

    // After every change: whether the account may still change (no line has a code) and the
    // total of the amounts as text ("0" for none).
    std::function<void(bool accountFree, const QString& total)> onContentChanged;

protected:
    // Lets the operator choose a subject of the group starting at code; true when chosen.
    virtual bool PickItemCode(int group, QString& code);

private:
    QString itemName(const QString& code) const;
    bool fail(int row, int col, const QString& message);

    CQodbs* m_db;
    QString m_unit;
    QString m_account;
    int m_group = -1;
    QList<CQords> m_rows;
};
