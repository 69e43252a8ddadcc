#pragma once

#include "accounts/CCwPrjDlg.h"
#include "ledger/CCwBill.h"

#include <QList>
#include <QString>

class CCkGrid;
class QCheckBox;
class QComboBox;
class QLabel;

// "打开账簿": the condition dialog of the standard account book. The operator picks one
// account or several in the chart, the auxiliary items of one account, the period, the page
// format, the amount columns of a multi-column book, the carry-forward (or reconciliation)
// filter and the options; OK checks the choice and leaves the accounts to open in Result().
// The document sets the members before it runs the dialog and reads them back on OK.
class CCwBookDlg : public CCwPrjDlg {
    Q_OBJECT
public:
    CCwBookDlg(const QString& unit, CQodbs* db, int module, const QString& account, QWidget* parent = nullptr);

    // What the document hands over and takes back.
    QList<CCwPrj> m_items = QList<CCwPrj>(15); // the chosen item of each auxiliary group
    QList<CQords> m_groups;                     // the data file's auxiliary groups
    int m_auxGroupCount = 0;
    bool m_auxDetail = false;                   // 明细到辅助账
    bool m_enumerate = false;                   // 枚举子账户
    bool m_withUnreviewed = false;              // 包含未审核凭证
    bool m_byPeriod = false;                    // 指定时段
    int m_format = -1;                          // -1 the account's own, 0-6
    int m_group = -3;                           // -3 default, -1 sub-accounts, 0-14 a group
    int m_flagFilter = -1;

    // The accounts to open, after OK.
    const QList<CCwBill>& Result() const { return m_result; }
    // The account selection as the chart holds it (codes joined by ";").
    QString SelectedCodes() const { return m_main.GetCode(); }
    const CQoPrj& MainAccount() const { return m_main; }
    int Module() const { return m_module; }

    CCkGrid* Grid() const { return m_grid; }
    QComboBox* FormatCombo() const { return m_formatCombo; }
    QComboBox* ColumnCombo() const { return m_columnCombo; }
    QComboBox* FlagCombo() const { return m_flagCombo; }
    QCheckBox* AuxDetailBox() const { return m_auxBox; }
    QCheckBox* EnumerateBox() const { return m_enumBox; }
    QCheckBox* UnreviewedBox() const { return m_unreviewedBox; }
    QCheckBox* PeriodBox() const { return m_periodBox; }

    void InitViews() override;
    int CheckAndAccept() override;
    void UpdateCmdButtons() override;
    void OnViewSelChanged() override;

    // Reads the controls into the members.
    void ReadControls();
    // The chart's selection into the main account record; the grid follows.
    void StoreAccountSelection();

private:
    QString formatName() const;

    int m_module;
    int m_nTab;
    QString m_givenUnit;
    bool m_initialised = false;
    CQoPrj m_main;
    QList<CCwBill> m_result;
    CCkGrid* m_grid = nullptr;
    QComboBox* m_formatCombo = nullptr;
    QComboBox* m_columnCombo = nullptr;
    QComboBox* m_flagCombo = nullptr;
    QLabel* m_flagLabel = nullptr;
    QCheckBox* m_auxBox = nullptr;
    QCheckBox* m_enumBox = nullptr;
    QCheckBox* m_unreviewedBox = nullptr;
    QCheckBox* m_periodBox = nullptr;
    QCheckBox* m_rangeBox = nullptr;
    QWidget* m_gridRow = nullptr;
    QWidget* m_formatRow = nullptr;
    QWidget* m_flagRow = nullptr;
};
