#pragma once

#include "accounts/CCwPrj.h"
#include "controls/lists/QoVrlDlg.h"
#include "ledger/CCwBill.h"

#include <QList>
#include <QString>

class CCkGrid;
class CQoEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The level combo of the book and analysis dialogs: an empty item and "%d 级" for 1 to 4.
// A negative level selects the empty item; a level without its item becomes -1.
void FillAccountLevelCombo(QComboBox* combo, int& level);

// "请录入账簿记录筛选条件": the condition dialog of the active book and of the day book. Unit,
// account with its auxiliary items, the multi-column option, the period, the carry-forward
// (reconciliation, document number) filter, the summary text and the amount range. The
// document sets the members before it runs the dialog and reads them back on OK.
class CwBookActiveDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    CwBookActiveDlg(const QString& unit, CQodbs* db, int module, const CCwBill& condition, QWidget* parent = nullptr);

    CCwBill m_condition;                        // unit, account code and K0-K14
    QList<CCwPrj> m_items = QList<CCwPrj>(15); // the chosen item of each auxiliary group
    QList<CQords> m_groups;                     // the data file's auxiliary groups
    QString m_textFilter;
    QString m_amountRange[2];
    bool m_withUnreviewed = false;              // 包含未审核凭证
    bool m_auxDetail = false;                   // 辅助账记录
    bool m_includeOpening = false;              // 包括期初余额
    bool m_byPeriod = false;                    // 指定时段
    int m_flagFilter = -1;
    QString m_docNumber;                        // module 5
    int m_format = 0;                           // 0, or 6 for 多栏式
    int m_group = -1;                           // -2 units, -1 sub-accounts, 0-14 a group
    int m_depth = -1;

    // -1 no account of the module carries a group, 0 the account carries none, 1 it does.
    int GroupsState() const { return m_groupsState; }
    const CQoPrj& MainAccount() const { return m_main; }

    CCkGrid* Grid() const { return m_grid; }
    QLineEdit* AccountEdit() const;
    QLineEdit* AccountName() const { return m_accountName; }
    CQoEdit* SummaryEdit() const { return m_summary; }
    CQoEdit* LowEdit() const { return m_low; }
    CQoEdit* HighEdit() const { return m_high; }
    QComboBox* FlagCombo() const { return m_flagCombo; }
    QComboBox* SourceCombo() const { return m_sourceCombo; }
    QComboBox* DepthCombo() const { return m_depthCombo; }
    QCheckBox* MultiBox() const { return m_multiBox; }
    QCheckBox* AuxDetailBox() const { return m_auxBox; }
    QCheckBox* UnreviewedBox() const { return m_unreviewedBox; }
    QCheckBox* PeriodBox() const { return m_periodBox; }
    QWidget* UnitRow() const { return m_unitRow; }

    int CheckAndAccept() override;
    // The account typed or picked, looked up again; the grid follows.
    void LookupAccount();
    void PickAccount();
    // The period and multi-column controls enabled as the boxes say.
    void UpdatePeriodControls();

protected:
    void OnInitDialog() override;
    // The module's account table.
    int AccountTable() const { return m_module == QoModuleCashier ? QoAccountCashier : QoAccountLedger; }

private:
    void applyLookup(const CQords& found, int answer);

    int m_module;
    QString m_givenUnit;
    int m_groupsState = 0;
    int m_unitCount = 0;
    CQoPrj m_main;
    CCkGrid* m_grid = nullptr;
    CQoEdit* m_account = nullptr;
    QLineEdit* m_accountName = nullptr;
    QPushButton* m_pick = nullptr;
    CQoEdit* m_summary = nullptr;
    CQoEdit* m_low = nullptr;
    CQoEdit* m_high = nullptr;
    QLabel* m_flagLabel = nullptr;
    QComboBox* m_flagCombo = nullptr;
    QCheckBox* m_multiBox = nullptr;
    QComboBox* m_sourceCombo = nullptr;
    QLabel* m_depthLabel = nullptr;
    QComboBox* m_depthCombo = nullptr;
    QCheckBox* m_unreviewedBox = nullptr;
    QCheckBox* m_auxBox = nullptr;
    QCheckBox* m_openingBox = nullptr;
    QCheckBox* m_periodBox = nullptr;
    QCheckBox* m_rangeBox = nullptr;
    QWidget* m_unitRow = nullptr;
    QWidget* m_gridRow = nullptr;
};
