#pragma once

#include "accounts/CCwPrj.h"
#include "controls/grid/MSFlexGrid.h"

#include <QList>
#include <QString>

class CQodbs;

// The auxiliary items of the book dialogs: one row per auxiliary group the chosen account
// carries (group, item code, item name). The code is typed or picked; the grid writes the
// item found into the owner's record of that group.
class CCkGrid : public CMSFlexGrid {
    Q_OBJECT
public:
    explicit CCkGrid(QWidget* parent = nullptr);

    // What the owner hands over before SetupColumns and FillRows; anything not given is the
    // grid's own (an account without groups, all groups of the accounting module).
    void SetDb(CQodbs* db) { m_db = db; }
    void SetUnit(const QString& unit) { m_unit = unit; }
    void SetMainAccount(CQoPrj* main) { m_main = main; }
    // Nonzero: rows for every group even when the account carries none.
    void SetGroupsFlag(int* flag) { m_groupsFlag = flag; }
    void SetGroupList(QList<CQords>* groups) { m_groups = groups; }
    // The owner's 15 item records, one per group.
    void SetItems(QList<CCwPrj>* items) { m_items = items; }
    void SetWidths(int group, int code, int name);

    // The group of the row: the letter of its first cell, -1 when it names none.
    int GroupOfRow(int row) const;
    // The row of the group, -1 when it has none.
    int RowOfGroup(int group) const;
    CCwPrj* Item(int group) const;
    // The groups that have a row, in row order.
    QList<int> RowGroups() const;

    void SetupColumns() override;
    void FillRows() override;
    void OnCellChanged(int row, int col) override;
    // The group column is locked, not fixed: a fixed first column would carry row numbers.
    std::pair<int, int> GetFixedCounts() override { return {0, 1}; }
    int GetColumnCount() override { return 3; }
    int AddsBlankRow() override { return 0; }
    CQoGridCol GetDefaultColumnDesc(int row, int col) override;
    void ToggleCheck() override;

protected:
    // Lets the operator choose an item of the group starting at code; true when chosen.
    virtual bool PickItemCode(int group, QString& code);

private:
    CQodbs* m_db = nullptr;
    QString m_unit;
    CQoPrj m_defaultMain;
    int m_defaultFlag = 0;
    QList<CQords> m_defaultGroups;
    QList<CCwPrj> m_defaultItems = QList<CCwPrj>(15);
    CQoPrj* m_main = nullptr;
    int* m_groupsFlag = nullptr;
    QList<CQords>* m_groups = nullptr;
    QList<CCwPrj>* m_items = nullptr;
    int m_firstFill = 1;
    int m_widths[3] = {1500, 1500, 2400};
};
