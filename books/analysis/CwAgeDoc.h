#pragma once

#include "books/analysis/CkRptDoc.h"

// The analyses bounded by a range of days: the balance ageing (余额账龄分析表) and the fund
// turnover (资金周转情况表). Besides the analysis report's conditions they keep a lower and an
// upper day limit (whole days as text, empty for none).
class CCwDayRangeDoc : public CCkRptDoc {
public:
    void InitDefaults() override;
    int AskConditions(int openMode) override;
    void SaveConditions() override;
    // "#cw_turnover_days": the day range as the head field shows it.
    void DefineVariables() override;
    // The base options and "l", "u": the lower and upper day limits.
    int GetOptions(QList<CQoAtrib>& list) override;
    int ApplyOptions(QList<CQoAtrib>& list) override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    void AddRowToTotals(const QStringList& row, QList<double>& sums) override;
    void GetHeadFields(QStringList& names, QStringList& texts) override;
    bool OffersCarryFlagOption() const override { return false; }
    // "方向" columns carry the direction, "余额" columns are netted by it, the rest add up.
    int SignedTotalKind(const QString& caption) const override;

    // The text of the day range: "30～90天", "30天以上", "90天以下" or empty.
    QString DayRangeText() const;

    QString dayLimits[2];

protected:
    virtual bool IsAgeing() const = 0;
    QString Caption() const;
};

// 余额账龄分析表: the balance of every combination on the report date aged against the
// postings that built it, newest first, in seven buckets with its average age in days.
class CCwBookAgeDoc : public CCwDayRangeDoc {
public:
    enum { kTemplateKey = 113 };
    void InitDefaults() override;
    // The body of the ageing table is printed a size smaller.
    void InitPageSettings(CQoPageSet* pageSet) override;
    void ComputeAmounts(CQoPeriodAmounts& amounts) override;

protected:
    bool IsAgeing() const override { return true; }
};

// 资金周转情况表: the average daily balance of every combination over the period and the
// turnover against it, with the turnover count and days.
class CCwTurnoverDoc : public CCwDayRangeDoc {
public:
    enum { kTemplateKey = 116 };
    void InitDefaults() override;
    void ComputeAmounts(CQoPeriodAmounts& amounts) override;

protected:
    bool IsAgeing() const override { return false; }
};

class CQoDocTemplate;
// The templates of the two analyses (keys 113 and 116) on the analysis report view.
CQoDocTemplate* MakeAgeingTemplate();
CQoDocTemplate* MakeTurnoverTemplate();
