#pragma once

#include "views/FormView.h"

#include <QPointer>

class CCwpzDoc;
class CCwpzView;
class CVrlDoc;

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
        CmdBudgetIndicator = 43034,
        CmdDetailBook = 43044,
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
    // The completion lists (300 × 200): the summary library's phrases matching the typed
    // summary; the subjects of the column's group matching the typed code, for the line's unit
    // and, in the accounting books, allowed by the entry rules, as "code name".
    int GetValueList(int mode, int& result, QSize& size, int row, int column, const QString& area) override;
    // A summary counts one more use of its phrase; a subject picked as "code name" keeps its
    // code.
    int NormalizeInput(QString& text) override;
    // Enter: a subject code that is a leaf of its group needs nothing, any other one, and an
    // empty summary, get the list.
    int LookupCellValue() override;
    // The enable rule of the pane's commands: 43034 in the body while the indicator module is
    // registered and enabled (and its dialog installed), 43044 in the body with right 30 of
    // the module; every other command is enabled.
    int IsCommandEnabled(int commandId);
    int OnCellActivate(int commandId) override { return IsCommandEnabled(commandId); }
    bool IsCmdAvailable(int commandId) override;
    bool RunCommand(int commandId) override;
    // 43034: the indicator balance of the current attached row; an indicator chosen in an
    // editable voucher gives the row the codes it lacks.
    void OnBudgetIndicator();
    // 43044: the detailed account book of the current attached row's account and subjects.
    void ShowDetailBook();
    // The unit and the composite account text the detailed book opens with.
    QStringList DetailBookConditions();

protected:
    // Opens the detailed account book (form 104) for the conditions; null when none opened.
    virtual CVrlDoc* OpenDetailBook(const QStringList& conditions);
public:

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
