#pragma once

#include <QList>
#include <QString>

class CQodbs;
class CQoPrj;
class CQords;
class QComboBox;

// Why no indicator ledger opens yet, and where the operator sets up what it needs.
inline const QString kNoExpenseGroupMessage =
    QStringLiteral("没有指定“财政支出功能类”科目组。\n请在“预算 › 设置 › 辅助科目组”中增加代码为04～14、"
                   "类别为“财政支出功能类”的科目组，并在“辅助科目”中录入该组的科目。");

// The groups a ledger may take its rows or columns from, as "%c.%s" (the group's letter and
// name): groups 4 and up of the 财政支出功能类 kind or used by the indicator items (prjUsed's
// modes). The current group is selected, else the first, and group follows the selection.
// Without any such group: 0, the reason in the connection (shown when it shows errors).
int FillItemGroupCombo(QComboBox* combo, CQodbs* db, int& group, const QList<CQords>& groups, const CQoPrj& prjUsed);
// A ledger dialog's refusal: the message becomes the connection's error and is shown unless a
// quiet scope holds it back; the focus goes to the control at fault. Always 0.
int RefuseLedgerCondition(CQodbs* db, const QString& message, QWidget* focus);

// The item groups of the data file, as FillItemGroupCombo takes them; false, the connection's
// error shown, when they cannot be read.
bool ReadItemGroups(CQodbs* db, QList<CQords>& groups);

// The group number of an entry of such a list; -1 for an empty text.
int GroupOfEntry(const QString& text);

#include "accounts/CQoPrj.h"
#include "controls/lists/QoVrlDlg.h"

class CQosetCob;
class QCheckBox;
class QLabel;
class QLineEdit;

// "打开指标账": the conditions of the indicator ledgers (kinds 0, 1, 2 and 6 of the ledger
// document). The caller fills the members before it runs the dialog and reads them after OK.
class CZbBookDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    enum {
        IdGroup = 1002, IdItem = 1100, IdItemName = 1012, IdUnitLabel = 1013, IdUnit = 1101, IdUnitName = 1015,
        IdWordLabel = 1021, IdWord = 1213, IdNumber = 1007, IdWithDistribution = 1010, IdKinds = 1016,
        IdDistributed = 1059, IdLevelPending = 1061, IdUpperPending = 1062
    };

    CZbBookDlg(QString* unitCode, CQodbs* db, QWidget* parent = nullptr);

    CQoPrj prjUsed;
    int nKind = 0;
    int nGroup = 0;
    QString sCode;
    QString sUnitFilter;
    QString sWnz;
    QString sWno;
    int bWithDistribution = 0;
    int bDistributed = 1;
    int bLevelPending = 0;
    int bUpperPending = 0;

    // 0 when the dialog cancelled itself on opening (no usable group).
    int IsPrepared() const { return m_prepared; }
    int CheckAndAccept() override;
    void RefreshUnitCombo() override;
    // The department or budget unit picked: the two pending kinds only without one.
    void OnUnitFilterChanged();
    // Another row group: the item picker lists that group's items.
    void OnCloseUpGroup();

protected:
    void OnInitDialog() override;

private:
    void bindPickers();
    // Message as the connection's error, shown when it shows errors; focus to the control.
    int refuse(const QString& message, QWidget* focus);

    int m_prepared = 1;
    QComboBox* m_groups = nullptr;
    CQosetCob* m_item = nullptr;
    QLineEdit* m_itemName = nullptr;
    QLabel* m_unitLabel = nullptr;
    CQosetCob* m_unit = nullptr;
    QLineEdit* m_unitName = nullptr;
    QComboBox* m_words = nullptr;
    QLineEdit* m_number = nullptr;
    QCheckBox* m_withDistribution = nullptr;
    QCheckBox* m_kinds[3] = {};
};
