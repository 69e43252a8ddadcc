#pragma once

#include "ledger/CwDoc.h"

#include <QString>

// "记账凭证汇总表": the debit and credit totals of chosen vouchers by account, one row per account
// of one level of the chart (the first level, or the sub-accounts of the parent account). The
// vouchers are chosen in the voucher directory; the table is read only and never written back.
class CCwpzSumDoc : public CCwDoc {
    Q_OBJECT
public:
    enum { CmdBackToParent = 43026, CmdIntoSubAccounts = 43027 };

    CCwpzSumDoc();

    // ---- State ----
    QString ParentAccount() const { return m_parent; }
    // The account whose sub-accounts the next query sums; empty for the first level.
    void SetParentAccount(const QString& code) { m_parent = code; }
    // The chosen vouchers, "month_number_unit" joined by ";".
    QString ChosenVouchers() const { return m_vouchers; }
    void SetChosenVouchers(const QString& keys, const QString& month);
    int AttachmentTotal() const { return m_attachments; }
    int BudgetChart() const { return m_budgetChart; }
    // The account code of a body row; empty when there is no such row or account column.
    QString RowAccount(int row) const;
    // Whether more than one account lies below the code, so that going down shows a list.
    bool HasSeveralSubAccounts(const QString& code);
    // The nearest account above the code (empty at the first level); false when it cannot be read.
    bool ParentOf(const QString& code, QString& parent);
    // The connection's pending error, or "有错误" when it has none.
    void ShowPendingError();

    // ---- Overrides ----
    void InitDefaults() override;
    int AskConditions(int openMode) override;
    int IsReadOnly() override { return 1; }
    // The rows are always read: there is no blank summary table.
    void FillBody(int query) override;
    void QueryRows() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    int IsColumnShownByDefault(const CQoFormList& form, int column) override;
    void DefineHeadNotes(CQoFormList& form) override;
    void DefineVariables() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    QString GetCellTip(int row, int column, const QString& area, int* flag) override;
    // The year of the selection, whatever the row.
    QString GetRowPeriodText() const;

private:
    QString m_parent;
    QString m_vouchers;
    int m_attachments = 0;
    int m_budgetChart = 0;
};
