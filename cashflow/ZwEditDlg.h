#pragma once

#include "controls/grid/MSFlexGrid.h"
#include "controls/lists/QoVrlDlg.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CCwpzDoc;
class CQodbs;
class QPushButton;

// The grid of the per-voucher editor: one row per cash-flow record (mode 0) or difference
// record (mode 1) of the voucher document, with summary, unit (where a voucher may hold
// several internal units), item and the two amount columns (流入/流出 or 调增/调减), and a
// totals row. It reads and writes the document's record list of its mode only.
class CZwEditGrid : public CMSFlexGrid {
    Q_OBJECT
public:
    explicit CZwEditGrid(QWidget* parent = nullptr);

    // What the caller sets before the grid is laid out.
    CCwpzDoc* m_doc = nullptr;
    int m_mode = 0;
    QList<CQords> m_lines;
    bool m_fromSave = false;

    QList<CQords>& GetRecords();
    int GetState();
    CQodbs* Db() const;
    bool IsReadOnlyVoucher() const;
    // Whether the unit column is shown.
    bool ShowsUnit() const { return m_unitShown; }
    // The column of the item, of the first and of the second amount.
    int ItemColumn() const { return 2 + (m_unitShown ? 1 : 0); }
    int FirstAmountColumn() const { return ItemColumn() + 1; }

    // The rows generation gives for a copy of the lines: 1 with the rows (and for mode 0 the
    // net cash), 0 with the reason in the connection.
    int BuildRows(QList<CQords>& out, double* netCash = nullptr) const;
    // Lays the grid out from the record list.
    void LayOut();
    // The rows entered, checked against generation; on success the document's list and state
    // of the mode. false after the fault was shown with its cell selected.
    bool CollectAndCheck();

    void FillRows() override;
    void OnCellChanged(int row, int col) override;
    QString GetColumnTotal(int col) override;
    QString GetCellValue(int row, int col) override;
    int GetColumnCount() override;
    int AddsBlankRow() override;
    CQoGridCol GetDefaultColumnDesc(int row, int col) override;
    int IsCellLocked(int row, int col) override;
    int HasTotalRow() override { return 1; }
    int IsCmdAllowed(int id) override;

private:
    // The item of the code among the loaded items, or null.
    const CQords* findItem(const QString& code) const;
    bool fail(int row, int col, const QString& message = QString());

    bool m_unitShown = false;
    QList<CQords> m_items;
    QList<CQords> m_units;
};

// The per-voucher editor of cash-flow records (mode 0, "现金流量表") and budget-surplus
// difference records (mode 1, "预算结余到当期盈余差异调节表"). It never writes to the
// database: it proposes what generation gives, lets the operator adjust it, checks it and
// hands it to the voucher document. At save a list as generated passes without a window
// unless accounting parameter 20 asks to show it.
class CZwEditDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 963;

    CZwEditDlg(QString* unitCode, CQodbs* db, QWidget* parent = nullptr);

    CZwEditGrid* Grid() const { return m_grid; }
    // Runs the editor: opens (possibly accepting or cancelling without a window) and, when it
    // must, shows itself modally. QDialog::Accepted when the document's list of the mode was
    // accepted.
    int Run();

    int CheckAndAccept() override;
    int GetRectValueName(QString* out) override;
    // Button 1169: the rows generation gives, shown in the grid only; they reach the voucher
    // when the operator accepts.
    void OnRegenerate();

protected:
    void OnInitDialog() override;

private:
    // The opening steps: 1 accepted, 0 cancelled, 2 to be shown.
    int openEditor();

    CZwEditGrid* m_grid = nullptr;
    QPushButton* m_ok = nullptr;
    QString m_note;
};

// Runs the editor of the mode over the voucher's lines; true when accepted.
bool RunVoucherFlowEditor(CCwpzDoc* doc, int mode, const QList<CQords>& lines, bool fromSave,
                          QWidget* parent = nullptr);
// The editor at every voucher save and behind the voucher window's commands 43036 and 43047.
void InstallVoucherFlowEditor();
