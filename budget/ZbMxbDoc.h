#pragma once

#include "accounts/CQoPrj.h"
#include "budget/CYsZb.h"
#include "documents/QoDoc.h"

#include <QList>
#include <QString>

// 指标明细表 (指标数据搜索, template 335): the indicator rows one by one, searched by unit,
// period, business kinds, auxiliary subjects, 文号 and summary text, with columns for the
// auxiliary groups the chosen kinds use. Each combination of those groups keeps a layout of
// its own. Read only.
class CZbMxbDoc : public CQoDoc {
    Q_OBJECT
public:
    // The conditions kept between openings, in the order of the condition list.
    enum { MxbCondPeriod, MxbCondKinds, MxbCondDepartment, MxbCondBudgetUnit, MxbCondSummary, MxbCondWord,
           MxbCondWordNumber, MxbCondGroup, MxbCondGroupCode, MxbCondCount };

    CQoPrj prjAvailable;   // the groups the budget items use, and those of kinds 2, 4 and 5
    CQoPrj prjReport;      // the groups of the table's columns and conditions
    QList<CQords> groupList; // the auxiliary group records
    // T the period, KNO the kinds (";"), K0, K2 and K of the selected group the codes, MRY the
    // summary text, WNZ and WNO (-1 none) the 文号.
    CYsZb conditions;
    int nSelectedGroup = -1; // 科目类别; -1 none

    int IsReadOnly() override { return 1; }
    void InitDefaults() override;
    int AskConditions(int ask) override;
    void BeforeLoad() override;
    void AfterLoad() override;
    void QueryRows() override;
    void DefineVariables() override;
    void SaveConditions() override;
    void SetDefaultTitle(CQoFormList& form) override;
    // The bit sum of the report groups.
    int GetFormNumber() override;
    void DefineColumns(CQoFormList& form) override;
    void DefineHeadNotes(CQoFormList& form) override;

    // The code, leaf name, full name and four level columns of group g (15: the budget item);
    // of the level columns the first shownLevels are shown.
    void AddGroupColumns(QList<CQoFormFormula>& columns, int g, bool code, bool leafName, bool fullName,
                         int shownLevels);
    // The amounts of the rows add up as the indicator balance does: what a row of an item
    // beginning with "2" holds counts up, what the others receive or use counts down.
    void AddRowToTotals(const QStringList& row, QList<double>& sums) override;

private:
    QString groupName(int g) const;
    QString subjectText(int tableType, const QString& code);
};
