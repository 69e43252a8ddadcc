#pragma once

#include "accounts/CCwPrj.h"
#include "ledger/CwView.h"
#include "views/FormChildFrm.h"
#include "views/QosetFormView.h"

#include <QPointer>
#include <QStringList>

class CCwPrjDoc;
class CCwPrjModifyDlg;
class CTreeCombo;
class QLabel;

// The grid of the opening balances: only leaf rows without interface and auxiliary groups take
// a balance, unit prices and rates follow the amounts as they are typed, and the footer shows
// the totals in the direction of their balance with "借", "贷" or "平".
class CCwPrjView : public CCwView {
    Q_OBJECT
public:
    explicit CCwPrjView(CCwPrjDoc* doc, QWidget* parent = nullptr);

    CCwPrjDoc* PrjDoc() const;

    void LoadLayout() override;
    int IsCellEditable(int row, int column, const QString& area) override;
    int CanAddRows() override;
    int EnterMovesDown() override;
    QColor CellTextColour(const QoViewDC& dc, int row, int column, const QString& area) override;
    void FillFootTotals(int cumulative, int footRow, const QStringList& totals, QoViewDC& dc) override;
    void RecalculateRow(int half, const QString& text, int row, int column) override;

    // The footer texts of the totals: each signed column in the balance's direction, the unit
    // price and rate of the totals, and the direction word in the direction column.
    QStringList FootTexts(const QStringList& totals) const;

    // "查找科目" (43043) and "查账" (43044) of the grid, and F2 on a body cell.
    enum { CmdFindAccount = 43043, CmdAccountBook = 43044 };
    bool IsCmdAvailable(int commandId) override;
    bool RunCommand(int commandId) override;
    void SelectCellValue() override;
    // 43043: an auxiliary cell takes a subject picked from its group's chart; any other cell
    // opens the account picker on the row's account, whose cell here is never typed into.
    void PickAccountForCell() override;
    // The conditions the standard book opens with for the current row: its unit, its account
    // (the row's code, or the document's account with the row's subjects), "-3" and the start
    // year's first and last month.
    QStringList AccountBookConditions() override;
    // 43044: the standard book of the current row's account, once the operator's right 30 of
    // the module allows it (its message shown otherwise).
    void ShowAccountBook() override;
};

// The left pane: the module's chart of accounts as a tree (and, in the internal-transaction
// part, the counterpart unit above it). Choosing an account or a counterpart reloads the grid.
class CCwPrjFormView : public CQosetFormView {
    Q_OBJECT
public:
    enum { kCounterpartLabel = 1130, kCounterpartCombo = 2002 };

    explicit CCwPrjFormView(CCwPrjDoc* doc, QWidget* parent = nullptr);

    CCwPrjDoc* PrjDoc() const;
    CTreeCombo* CounterpartCombo() const { return m_counterpart; }

    void OnInitialUpdate() override;
    void RefreshDataView() override;
    // The counterpart combo closed: the grid follows the unit chosen, or the combo goes back
    // when the document keeps its edits.
    void OnCounterpartCloseUp();

protected:
    void LayoutControls() override;

private:
    void fillCounterparts();
    CCwPrj m_record;
    QLabel* m_label = nullptr;
    CTreeCombo* m_counterpart = nullptr;
};

// The window of the opening balances: the account tree beside the grid.
class CCwPrjChildFrm : public CFormChildFrm1 {
    Q_OBJECT
public:
    static constexpr int kResourceId = 100;
    CCwPrjChildFrm();

    CCwPrjView* GridView() const { return m_grid; }
    CCwPrjFormView* TreeView() const { return m_tree; }
    // The grid carries out the frame's commands.
    CQoCmdTarget* CommandTarget() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void placePanes();
    QPointer<CCwPrjView> m_grid;
    QPointer<CCwPrjFormView> m_tree;
    bool m_placed = false;
};

class CQoDocTemplate;
// The template of the opening balances (key 100), shared by the accounting (flag 100), the
// cashier (flag 120) and the internal-transaction (flag 115) items.
CQoDocTemplate* MakeOpeningBalancesTemplate();
// Opens the opening-balances window of the module (1 accounting, 2 cashier) for the current
// unit, registering the template first when the module has not; null when it did not open.
CVrlDoc* OpenOpeningBalances(int moduleId);
// The same for the internal-transaction part (data key 115) of the accounting module.
CVrlDoc* OpenInternalOpeningBalances();
// Installs the opener the function tree reaches through OpenOpeningBalancesWindow.
void InstallOpeningBalances();
