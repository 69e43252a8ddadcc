#pragma once

#include "books/analysis/CwBalDoc.h"
#include "ledger/CCwBill.h"

#include <QString>

// 现金收支分析表 (form 138): receipts (debits), payments (credits) and their net on the cash
// accounts over a period, by account, with the opening and closing balance of all of them in
// the summary. The conditions come from the cash book dialog in its analysis form.
class CZwDeshRptDoc : public CCwBalDoc {
public:
    void InitDefaults() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    void BuildDefaultTopWords(CQoFormList& form) override;
    void DefineVariables() override;
    int AskConditions(int openMode) override;
    // The rows over the whole chart; the amounts only from the cash accounts of the conditions.
    // A failed query leaves no rows, and the error is shown instead of figures.
    void QueryRows() override;
    void ComputeAmounts(CQoPeriodAmounts& amounts) override;
    // "(余额：opening ～ closing)"; empty when the figures could not be read.
    QString GetSummaryText(int filledRows, const QStringList& totalsRow, int flag) override;

    double OpeningBalance() const { return m_opening; }
    double ClosingBalance() const { return m_closing; }
    bool QueryFailed() const { return m_failed; }
    // The counterpart mode the dialog gives back (6: the counterpart accounts are the rows).
    // The table always has them as rows, so their level stays open to the operator.
    int CounterpartMode() const { return m_counterpartMode; }

private:
    int m_counterpartMode = 6;
    CCwBill m_cash;
    double m_opening = 0;
    double m_closing = 0;
    bool m_failed = false;
};

CQoDocTemplate* MakeCashAnalysisTemplate();
