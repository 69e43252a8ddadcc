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
    void InsertRows(int n) override;
    void MoveRows(int first, int last, int delta) override;
};
