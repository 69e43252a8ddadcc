#pragma once

#include "budget/ZbBookDoc.h"

#include <QList>
#include <QString>

class CQords;

// 单位指标账 (form 334): the distributions made to one budget unit, the items of one auxiliary
// group as rows (行引导) and those of another as amount columns (金额栏). The columns and their
// header blocks follow the data and are rebuilt at every load; everything else of the layout
// (header and footer fields, widths, page settings) is kept per column group.
class CKhBookDoc : public CZbBookDoc {
    Q_OBJECT
public:
    // The conditions kept between openings, in the order of the condition list.
    enum { KhCondPeriod, KhCondRowGroup, KhCondColumnGroup, KhCondLevel, KhCondTotal, KhCondDropEmpty,
           KhCondBudgetUnit, KhCondCount };
    // The identifier all amount columns share.
    static constexpr int kAmountColumn = 100;

    int nColumnGroup = 0;
    int nLevel = 0;
    int bTotal = 0;
    int bDropEmpty = 1;
    QString sBudgetUnit;

    void InitDefaults() override;
    int AskConditions(int ask) override;
    void QueryRows() override;
    void DefineVariables() override;
    void SaveConditions() override;
    // The layout is kept under the column group.
    int GetFormNumber() override;
    void DefineColumns(CQoFormList& form) override;
    void DefineHeadNotes(CQoFormList& form) override;
    void BuildDefaultTopWords(CQoFormList& form) override;
    // Never the stored columns and header blocks: they follow the data.
    int UsesSavedTemplatePart(int part) override;
    // Header and footer fields stored under the column group take the place of the others.
    void AdjustTemplate(CQoFormList& form) override;

    // The amount columns of the column group for the budget unit: code, parent code, name and
    // level (0 the top) of each entry; a parent whose children follow it heads a group, a
    // "合计" entry carries its parent's code. Empty when they cannot be read.
    QList<CQords> BuildColumnGroups();

private:
    QList<CQords> m_columnEntries;
    bool m_columnsBuilt = false;
};
