#pragma once

#include "controls/lists/QoListCtrl.h"
#include "controls/lists/QoVrlDlg.h"
#include "documents/QoDoc.h"
#include "views/ForthView.h"

#include <QString>

class CQoDocTemplate;
class QCheckBox;
class QComboBox;

// "会计与出纳对账单": an accounting account's lines in the accounting book beside the lines of
// its linked cashier accounts (their TEL) in the cashier book, for one month, voucher by
// voucher, between the opening and closing balances of both books.
class CCwXmDeshDoc : public CQoDoc {
    Q_OBJECT
public:
    static constexpr int kFormNumber = 131;
    enum {
        IdNumber = 1, IdLedgerText = 2, IdLedgerDirection = 3, IdLedgerAmount = 4,
        IdDate = 11, IdCashierText = 12, IdCashierDirection = 13, IdCashierAmount = 14,
    };
    enum { CmdOpenRegister = 43029, CmdOpenVoucher = 43044 };
    // The hidden cells of a row: the cashier line's date and account.
    enum { HidDate = 0, HidAccount = 1 };
    // The stored conditions: the month, the differences-only flag and the account.
    enum { CondPeriod, CondDifferencesOnly, CondAccount, kConditionCount };

    QString period;
    int differencesOnly = 0;
    QString account;
    QString accountName;

    // The shown cells' texts of a row by column identifier; "" for a column not shown.
    QString Cell(int row, int identifier) const;
    QString Hidden(int row, int cell) const;
    // What 查凭证 opens the voucher document with: "month_number_unit"; empty on a row
    // without a voucher number.
    QStringList VoucherConditions(int row) const;
    // What 查单式账 opens the register with: the cashier line's date twice, its account and the
    // unit; empty on a row without one cashier line.
    QStringList RegisterConditions(int row) const;

    void InitDefaults() override;
    int AskConditions(int openMode) override;
    void SaveConditions() override;
    int IsReadOnly() override { return 1; }
    void QueryRows() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    int IsColumnShownByDefault(const CQoFormList& form, int column) override;
    void DefineHeadNotes(CQoFormList& form) override;
    void DefineVariables() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
};

// The grid with 查凭证 (the voucher of the row) and 查单式账 (the cashier register of the
// row's date and cashier account).
class CCwXmDeshView : public CForthView {
    Q_OBJECT
public:
    explicit CCwXmDeshView(CCwXmDeshDoc* doc, QWidget* parent = nullptr);

    CCwXmDeshDoc* DeshDoc() const;
    void BuildContextMenu(QMenu* menu) override;
    int OnCellActivate(int commandId) override;
    bool IsCmdAvailable(int commandId) override;
    bool RunCommand(int commandId) override;
    void OnOpenVoucher();
    void OnOpenRegisterBook();
};

// The dialog's list: each accounting account with linked cashier accounts, its opening and
// closing balances marked "√" where its cashier accounts' balances add up to it (within
// 0.001) and "×" where they do not, and below it its cashier accounts.
class CCwXmDeshList : public CQoListCtrl {
    Q_OBJECT
public:
    explicit CCwXmDeshList(QWidget* parent = nullptr);

    // "√" when the cashier accounts' balances add up to the accounting account's within 0.001,
    // else "×".
    static QString AgreementMark(double ledger, double cashier);

    QString period;
    QString unit;

    void SetupColumns() override;
    void FillItems() override;
    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    void ModifyItem() override;
};

// Dialog 774 "打开会计与出纳对账单": the month, the unit, the differences-only flag and the
// account chosen in the list.
class CCwXmDeshDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    enum { IdYear = 2004, IdMonth = 2005, IdDifferences = 1009, IdList = 1118 };

    CCwXmDeshDlg(const QString& account, int differencesOnly, const QString& period, QString* unit, CQodbs* db,
                 QWidget* parent = nullptr);

    QString Account() const { return m_account; }
    QString Period() const { return m_period.year + m_period.month; }
    int DifferencesOnly() const { return m_differences; }
    CCwXmDeshList* List() const { return m_list; }
    QWidget* GetLinkedList() override;

    void RefreshUnitCombo() override;
    void OnPeriodComboChanged(int comboId) override;
    int CheckAndAccept() override;
    // Fills the list for the dialog's unit and month.
    void RefillList();

protected:
    void OnInitDialog() override;

private:
    QString m_account;
    int m_differences = 0;
    CCwXmDeshList* m_list = nullptr;
    QCheckBox* m_check = nullptr;
};

CQoDocTemplate* MakeComparisonTemplate();
