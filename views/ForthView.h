#pragma once

#include "views/FormView.h"

class CQoDoc;

// The table view of a table document: it lays out the document's template and page settings and
// draws the document's cells. The totals rows and the editing commands come with the later parts
// of the view; until then their slots keep the base behaviour.
class CForthView : public CQoFormView {
    Q_OBJECT
public:
    explicit CForthView(CQoDoc* doc, QWidget* parent = nullptr);

    CQoDoc* Doc() const;
    // The document changed its rows or format: the page is laid out again.
    Q_INVOKABLE void OnDocumentChanged();

    void LoadLayout() override;
    const CQoFormList* GetTemplate() override;
    void AfterLayout() override;
    void DrawCell(QoViewDC& dc, int row, int column, const QString& area) override;
    void GetCellEditInfo(int row, int column, const QString& area, QString& text, QString& valueType, int& length,
                         int& extra, int flag) override;
    void SetCellText(int row, int column, const QString& area, const QString& text) override;
    // A body cell goes to the document's check, which stores it and marks the row flag; the
    // totals follow.
    void CommitCellText(int row, int column, const QString& area, const QString& text) override;
    int LookupCellValue() override;
    void InsertRows(int n) override;
    void MoveRows(int first, int last, int delta) override;

    // ---- Totals rows, refresh, sort and the stamp (ForthViewTotals.cpp) ----
    void DrawTitleArea(QoViewDC& dc) override;
    void DrawHeadBlocks(QoViewDC& dc) override;
    QColor CellTextColour(const QoViewDC& dc, int row, int column, const QString& area) override;
    virtual QString GetCellText(int row, int column, const QString& area);
    // The lines of the columns that carry totals in the column-foot rows.
    virtual void DrawTotals(QoViewDC& dc);
    virtual void DrawFootLines(int column, QoViewDC& dc);
    virtual void DrawTotalsLines(QoViewDC& dc);
    // Computes the totals rows of the screen or of the printed page and draws them.
    virtual void ComputeTotals(QoViewDC& dc);
    virtual void RedrawTotals();
    // The totals of the columns that carry them in a column-foot row (cumulative: the "累计"
    // row of a printout).
    virtual void FillFootTotals(int cumulative, int footRow, const QStringList& totals, QoViewDC& dc);
    // Draws a text in cells c1 to c2 of a column-foot row.
    virtual void DrawFootText(QoViewDC& dc, const QString& text, int c1, int c2, int footRow, const QString& alignment);
    bool OnUpdateRefresh();
    // 43028 (F5): the document queries its rows again and the page is laid out anew.
    void OnRefresh();
    // 43408: the preview of an overlay printout.
    void OnOverlayPreview();
    // 43420: the sort dialog; the document keeps the scheme and sorts by it.
    void OnSort();
    // 43417: the column value dialog; its results are committed row by row.
    void OnColumnValue();
    int CanEditCommand(int commandId) override;
    // A red stamp over the header (the voucher views').
    void DrawStamp(QoViewDC& dc, const QString& text);
    bool IsCmdAvailable(int commandId) override;
    bool RunCommand(int commandId) override;
};
