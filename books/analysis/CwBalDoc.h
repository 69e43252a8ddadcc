#pragma once

#include "books/analysis/BalanceColumns.h"
#include "books/analysis/CkRptDoc.h"

// The balance and turnover tables: twelve kinds (the request's form number), each a fixed set
// of value columns by the amount kind and whether balances show with a direction column.
class CCwBalDoc : public CCkRptDoc {
public:
    void InitDefaults() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    void BuildDefaultTopWords(CQoFormList& form) override;
    int UsesSavedTemplatePart(int part) override;
    void AddRowToTotals(const QStringList& row, QList<double>& sums) override;
    // The base options and, for kinds 0, 1, 2 and 6, "b" 需要余额方向.
    int GetOptions(QList<CQoAtrib>& list) override;
    int ApplyOptions(QList<CQoAtrib>& list) override;
    bool ArchivesEveryAuxiliaryGroup() const override { return true; }

    int Kind() const { return m_kind; }
    // The settings the value columns are made from.
    CCwBalSettings Settings() const;

protected:
    int m_kind = 1;
};

// The distribution table: one amount spread over the items of a column group.
class CCwBalMultDoc : public CCkRptDoc {
public:
    void InitDefaults() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    void QueryRows() override;
    int UsesSavedTemplatePart(int part) override;
    // Nested blocks over the columns of the items: a parent's caption spans its children.
    void BuildDefaultTopWords(CQoFormList& form) override;
    // The base options and the amount columns' kind, group, direction, level and totals.
    int GetOptions(QList<CQoAtrib>& list) override;
    int ApplyOptions(QList<CQoAtrib>& list) override;

private:
    // The column items of the column group; false when there are none to build.
    bool columnItems(QList<CQords>& items);
};

class CQoDocTemplate;
class CVrlDoc;
// The templates of the analysis tables: 账务汇总表 (key 110), the balance tables (106, one per
// kind by the form number) and the distribution table (107).
CQoDocTemplate* MakeSummaryTableTemplate();
CQoDocTemplate* MakeBalanceTableTemplate();
CQoDocTemplate* MakeDistributionTableTemplate();
// Registers them as the accounting modules' openers of those keys.
void InstallAnalysisTables();
// Opens a table of the module as the function tree does (the conditions dialog follows when
// one is installed).
CVrlDoc* OpenSummaryTable(int moduleId);
CVrlDoc* OpenBalanceTable(int moduleId, int kind);
CVrlDoc* OpenDistributionTable(int moduleId);
