#pragma once

#include "views/FormView.h"

#include <QPointer>

class CCwpzDoc;
class CCwpzView;

// The lower pane of the voucher window ("记账凭证附表"): in the main and attached mode the
// attached rows of the voucher line the upper pane's cursor is on, one row per combination of
// auxiliary codes with its summary, quantity and unit price, foreign amount and rate, and
// amount. It keeps the line's amount equal to the sum of its rows. Otherwise it shows only the
// welcome text.
class CCkView : public CQoFormView {
    Q_OBJECT
public:
    enum {
        CmdPick = 43534,
        CmdShowSummary = 43535,
        CmdPrintWithVoucher = 43537,
        CmdFullNames = 43561,
        CmdAttachedMode = 43564,
        CmdOtherPane = 43533,
        CmdNextPane = 57680,
    };
    static const QString kWelcome;

    explicit CCkView(CCwpzDoc* doc, QWidget* parent = nullptr);

    CCwpzDoc* VoucherDoc() const;
    // The upper pane: where the line's amount goes and the commands the pane passes on.
    void SetVoucherView(CCwpzView* view) { m_voucherView = view; }
    CCwpzView* VoucherView() const { return m_voucherView; }

    // Grid row `row` of the voucher becomes the line shown (-1 or another area: none); the
    // layout follows when the document accepts the line.
    void RunDocLineCommand(int row, const QString& area);
    // The row count: the line's attached rows, one empty row when it has none.
    void RefreshRowCount();
    // The template, the columns and their widths of the current line.
    void BuildAttachLayout();
    // The line's amount in the upper pane becomes the sum of its rows (edit mode only); a line
    // still without a side takes the side of the upper cursor's column.
    void SyncLineAmount();
    // After a voucher is printed: the attached table of every line that has one (formPrint:
    // on the pre-printed form), when the tables print with the voucher in mode 1; the pane
    // shows the line it showed before. The number of tables printed.
    int PrintAttachedTables(int formPrint);
    // Whether the pane shows a table (mode 1, a line whose account carries groups).
    bool ShowsTable() const;

    void LoadLayout() override;
    const CQoFormList* GetTemplate() override { return &m_attachForm; }
    void LoadPageSettings() override;
    void ApplyColumnWidths() override;
    void AfterLayout() override;
    void DrawCell(QoViewDC& dc, int row, int column, const QString& area) override;
    void DrawBody(QoViewDC& dc) override;
    QColor CellTextColour(const QoViewDC& dc, int row, int column, const QString& area) override;
    void PrepareHeadNote(CQoFormHeadNote& field, QoViewDC& dc) override;
    void GetCellEditInfo(int row, int column, const QString& area, QString& text, QString& valueType, int& length,
                         int& extra, int flag) override;
    void SetCellText(int row, int column, const QString& area, const QString& text) override;
    int IsCellEditable(int row, int column, const QString& area) override;
    void CommitCellText(int row, int column, const QString& area, const QString& text) override;
    void InsertRows(int n) override;
    void MoveRows(int first, int last, int delta) override;
    QString GetCellHint(int row, int column, const QString& area) override;
    void BuildContextMenu(QMenu* menu) override;
    // F2 and double-click: an empty summary takes the nearest one, a filled one opens the
    // phrase library; an auxiliary cell opens the subjects of its group.
    void SelectCellValue() override;
    bool IsCmdAvailable(int commandId) override;
    bool RunCommand(int commandId) override;

    // A stored cell's consequences: amounts from quantity and price or foreign amount and
    // rate, the quotients from the amount, a code's display text; then the line's amount.
    virtual void OnCellTextChanged(const QString& text, int row, int column, const QString& area);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The upper cursor goes to the amount column of the line's side first: the pane is edited
    // from there.
    void focusInEvent(QFocusEvent* event) override;

private:
    void writeItem(int row, int item, double value);
    QList<int> m_widths;
    CQoFormList m_attachForm;
    QPointer<CCwpzView> m_voucherView;
};
