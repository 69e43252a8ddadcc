#pragma once

#include "books/analysis/CkRptDoc.h"
#include "books/analysis/CkRptView.h"
#include "vouchers/CerMakerDlg.h"

// What an interest calculation asks of the ledger: the filters, the period as the document
// keeps it, the rates per mille of the rate kind and the day-count method.
struct CCwInterestTerms {
    CCwBill filters[2];
    QString periodFrom;
    QString periodTo;
    double rates[2] = {0, 0}; // debit, credit
    int rateKind = 0;         // 0 daily, 1 monthly, 2 annual
    int dayCountMethod = 0;   // 0 calendar days (实月法), 1 every month 30 days (等月法)
    int includeUnreviewed = 0;

    // The rate per mille and day: a month counts 30 days, a year 360.
    double DailyRate(int side) const;
    // The first day and the day after the last one of the period.
    void PeriodDays(QString& start, QString& dayAfterEnd) const;
    // The interest rows of every combination of the book (and the products with withProducts);
    // the rows in out, -1 when the ledger could not be read.
    int Compute(CQodbs* db, int book, const QString& unit, bool withProducts, CQoPeriodAmounts& out) const;
};

// 利息计算表: the balance-day products (积数) of every combination of unit, account and
// auxiliary codes over the period, split by the side of the balance, and the interest on them
// at a debit and a credit rate.
class CCwLxDoc : public CCkRptDoc {
public:
    enum { kTemplateKey = 108, CmdMakeVoucher = 43029 };

    void InitDefaults() override;
    int AskConditions(int openMode) override;
    // "#book_rate_name" (日利率, 月利率 or 年利率), "#book_rate_j" and "#book_rate_d".
    void DefineVariables() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    void SaveConditions() override;
    // The base options and "b" the day-count method, "c" the rate kind, "j" and "d" the rates.
    int GetOptions(QList<CQoAtrib>& list) override;
    int ApplyOptions(QList<CQoAtrib>& list) override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    void AddRowToTotals(const QStringList& row, QList<double>& sums) override;
    void GetHeadFields(QStringList& names, QStringList& texts) override;
    void ComputeAmounts(CQoPeriodAmounts& amounts) override;
    bool OffersCarryFlagOption() const override { return false; }
    // "方向" the direction, the debit and credit columns plain sums, the others netted.
    int SignedTotalKind(const QString& caption) const override;

    // The terms of the table as it stands; the period is the one the table shows.
    CCwInterestTerms Terms() const;
    int Book() const { return ModuleBook(); }

    double rates[2] = {0, 0};
    int rateKind = 0;
    int dayCountMethod = 0;
};

// The interest voucher: one line per side of every combination with interest, the interest
// rounded to cents; the voucher maker completes, checks and saves the voucher in one
// transaction.
class CQosetCob;

class CCwLxCerDlg : public CCerMakerDlg {
    Q_OBJECT
public:
    enum { IdCounterLabel = 1198, IdCounter = 1199, IdCounterPick = 1200, IdCounterName = 1201 };

    CCwLxCerDlg(int book, QString* unitCode, CQodbs* db, QWidget* parent = nullptr);

    // The interest lines of the accounts and, in an accounting voucher, the counter line of
    // each unit on the counter account, so that the voucher balances: the net of the unit's
    // interest lines on the other side.
    bool CollectSourceLines() override;
    // The accounting voucher's counter account ("&6.利息对方科目："), typed or picked.
    CQosetCob* CounterPicker() const { return m_counter; }

    CCwInterestTerms terms;

private:
    bool addCounterLines(CQodbs* db, const QString& summary);

    CQosetCob* m_counter = nullptr;
};

// The view of the interest table: 生成凭证 (记账 on the cashier book) from its context menu.
class CCwLxView : public CCkRptView {
    Q_OBJECT
public:
    explicit CCwLxView(CCwLxDoc* doc, QWidget* parent = nullptr);

    void BuildContextMenu(QMenu* menu) override;
    // 43029 needs the right to make vouchers (12) of the document's module.
    int OnCellActivate(int commandId) override;
    bool IsCmdAvailable(int commandId) override;
    bool RunCommand(int commandId) override;
    void OnMakeVoucher();
};

class CQoDocTemplate;
CQoDocTemplate* MakeInterestTemplate();
