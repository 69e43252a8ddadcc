#pragma once

#include "cashflow/CashFlowSheetDoc.h"
#include "cashflow/SurplusReconciliation.h"
#include "ledger/CCwBill.h"
#include "views/ForthView.h"

// "预算结余到当期盈余差异调节工作底表": the budget surplus, then every difference record of the
// range voucher by voucher; the totals line compares the adjusted with the actual surplus.
// 43029 rebuilds the records of the range and 43038 deletes them all, each for an operator who
// makes vouchers (right 12).
class CGovDifferDoc : public CCashFlowSheetDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 511;
    enum { CmdClear = 43038, CmdLookup = 43044 };

    // [0] "当期盈余" and [1] "预算结余" of the last load.
    const CCwBill& Surplus(int i) const { return m_surplus[i]; }
    // The voucher key of the body row ("yyyymm_number_unit"); empty without a voucher number.
    QString VoucherKey(int row);

    void QueryRows() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    QString GetSummaryText(int filledRows, const QStringList& totalsRow, int flag) override;
    bool OnCommand(int commandId) override;
    bool IsCommandEnabled(int commandId) override;
    void OnRegenerate() override;
    void OnClear();

protected:
    CCwBill m_surplus[2];
};

// "当期盈余与预算结余差异表": the reconciliation by difference item.
class CGovDifferRptDoc : public CGovDifferDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 512;

    void QueryRows() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
};

// The worksheet's table: 查凭证 (43044, F2) opens the voucher of the current row.
class CGovDifferView : public CForthView {
    Q_OBJECT
public:
    explicit CGovDifferView(CGovDifferDoc* doc, QWidget* parent = nullptr);

    void SelectCellValue() override;
    bool IsCmdAvailable(int commandId) override;
    bool RunCommand(int commandId) override;
};

CQoDocTemplate* MakeGovDifferTemplate();
CQoDocTemplate* MakeGovDifferRptTemplate();
