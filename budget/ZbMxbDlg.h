#pragma once

#include "accounts/CQoPrj.h"
#include "budget/CYsZb.h"
#include "controls/lists/QoVrlDlg.h"

#include <QList>

class CQosetBtn;
class CQosetCob;
class CQoWordCB;
class QComboBox;
class QLineEdit;
class QListWidget;

// "指标数据搜索": the conditions of the indicator detail table. The caller hands in the
// available groups, the group list, the condition record and the selected group; after OK it
// takes back the report groups, the condition record and the selected group.
class CZbMxbDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    enum {
        IdCategory = 1002, IdSubject = 1100, IdSubjectButton = 1011, IdDepartmentLabel = 1017,
        IdDepartment = 1212, IdDepartmentButton = 1018, IdBudgetUnitLabel = 1019, IdBudgetUnit = 1214,
        IdBudgetUnitButton = 1020, IdWordLabel = 1021, IdWord = 1213, IdNumber = 1007, IdNumberSuffix = 1006,
        IdSummaryLabel = 1022, IdSummary = 1003, IdKinds = 1032
    };

    CZbMxbDlg(QString* unitCode, CQodbs* db, QWidget* parent = nullptr);

    CQoPrj prjAvailable;
    CQoPrj prjReport;
    QList<CQords> groupList;
    CYsZb conditions;
    int nSelectedGroup = -1;

    int CheckAndAccept() override;
    void RefreshUnitCombo() override;
    // A kind ticked or unticked: the kinds into the conditions and, when they changed, the
    // groups to choose from.
    void OnKindsChanged();
    // Another 科目类别: the subject picker lists that group's subjects (disabled without one).
    void OnCategoryCloseUp();

protected:
    void OnInitDialog() override;

private:
    void bindSubjectPicker(int group);
    void hideRow(std::initializer_list<QWidget*> widgets);

    bool m_initialising = true;
    QComboBox* m_category = nullptr;
    CQosetCob* m_subject = nullptr;
    CQosetBtn* m_subjectButton = nullptr;
    CQosetCob* m_department = nullptr;
    CQosetBtn* m_departmentButton = nullptr;
    CQosetCob* m_budgetUnit = nullptr;
    CQosetBtn* m_budgetUnitButton = nullptr;
    QComboBox* m_words = nullptr;
    QLineEdit* m_number = nullptr;
    CQoWordCB* m_summary = nullptr;
    QListWidget* m_kinds = nullptr;
};
