#pragma once

#include "books/analysis/AnalysisRows.h"
#include "books/analysis/CkCaculate.h"
#include "documents/QoDoc.h"
#include "ledger/CCwBill.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>

// The analysis report: rows are combinations of codes (accounts, units and the items of
// auxiliary groups), value columns are formulas over period sums of the ledger. Used directly
// it is the summary table (账务汇总表); the balance, distribution and the other analysis tables
// derive from it.
class CCkRptDoc : public CQoDoc {
public:
    enum { kConditionCount = 98 };

    CCkRptDoc();

    void InitDefaults() override;
    // Shows the query dialog with the conditions; 1 with the answers taken, 0 when cancelled.
    int AskConditions(int openMode) override;
    void QueryRows() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    void AddRowToTotals(const QStringList& row, QList<double>& sums) override;
    void DefineVariables() override;

    // The coded records of every used row key; list j for row key j.
    virtual void CollectRowKeys(QList<CCkKeyRecords>& lists);
    // The amount rows the column formulas need, one grouped query per ledger and year.
    virtual void ComputeAmounts(CQoPeriodAmounts& amounts);

    // Writes the fields into condition positions 0 to 89.
    void StoreConditions();
    // The key columns of the row keys, inserted from position 0.
    void AddKeyColumns(QList<CQoFormFormula>& columns);
    // Keeps only the value columns (identifier 0); their number.
    static int RemoveKeyColumns(QList<CQoFormFormula>& columns);
    // Runs every formula column once in collection mode and plans the amount queries.
    void CollectQueryCodes(CCkQueryPlan& plan);
    // Evaluates the formula columns on every body row.
    void EvaluateAmountColumns(const CQoPeriodAmounts& amounts);
    // The filter of the amount queries and row keys.
    CQoSummaryFilter AnalysisFilter() const;
    // The name of group g: the auxiliary group's name, "科目" or "单位".
    QString GroupName(int g) const;
    // The row sign columns of the shown columns (formula containing "kmfx()").
    const CCkReportContext& Report() const { return m_report; }

    // ---- The conditions (the dialog fills them) ----
    QString periodFrom;
    QString periodTo;
    int rangeFlag = 0;
    int reportFamily = 0;
    int subKind = 0;
    CCwBill filters[2];
    int includeUnreviewed = 0;
    int carryFlag = -1;
    int amountUnit = 0;
    int deleteEmptyRows = 0;
    int dynamicHead = 0;
    int classLed = 0;
    std::array<int, kCkRowKeys> rowKeys;
    std::array<int, kCkRowKeys> keyLevels;
    int batchGroup = -1;
    int batchLevel = 0;
    int includeIntermediate = 0;
    // The codes a batch steps through (the query dialog enumerates them).
    QStringList batchItems;
    int amountKind = 0;
    int directionFlag = 0;
    int amountColumnKind = 1;
    int amountDirection = 1;
    int columnGroup = -1;
    int columnLevel = 1;
    int removeEmptyColumns = 0;
    int totalColumn = 0;
    QString unitText;
    int accountClassLeading = 0;
    int commonDirection = 1;
    int adminUnits = 0;
    QList<CQords> groups;
    int groupCount = 0;
    bool unitsExist = false;
    // The data file of an earlier year by its offset; the data file's neighbour by default.
    std::function<QString(int offset)> yearFileName;

protected:
    // The book of the module: 1 the accounting book, 2 the cashier book, 4 and 5 indicators.
    int ModuleBook() const;
    bool IsGroupInUse(int g) const;

    CCkReportContext m_report;
    CCkRowLayout m_layout;
};
