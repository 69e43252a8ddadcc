#pragma once

#include "books/accountchecks/BookCodeCorrections.h"
#include "controls/grid/MSFlexGrid.h"
#include "documents/VrlDoc.h"
#include "foundation/records/CQords.h"
#include "views/AppFormView.h"

#include <QList>
#include <QPointer>

class CCwBookCheckView;

// "账簿科目检测": the account and auxiliary codes the module's book uses although its chart
// lacks them or holds them only as parents, each once per unit, with a correction typed or
// picked for each; saving (shown as "校正") rewrites the book from the faulty codes.
class CCwBookCheckDoc : public CVrlDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 508;

    int IsReadOnly() override { return 0; }
    // Only an operator who may see every unit checks the whole book.
    int AskConditions(int openMode) override;
    // Right 12 of the module, then the corrections of the view's grid.
    int SaveData(int mode) override;
    int HasUnsavedChanges(QString& prompt) override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;

    CCwBookCheckView* CheckView() const;
};

// The check rows (unit, faulty code with its group letter, "", the code found, the number of
// codes beginning with it) and a correction cell per row.
class CCwBookCheckGrid : public CMSFlexGrid {
    Q_OBJECT
public:
    explicit CCwBookCheckGrid(CCwBookCheckDoc* doc, QWidget* parent = nullptr);

    QList<CQords> rows;
    int unitShown = 0;

    // The check of the document's book into rows; their number, -1 on a database error.
    int CheckBook();

    void SetupColumns() override;
    void FillRows() override;
    QString GetCellValue(int row, int col) override;
    int GetColumnCount() override { return unitShown ? 5 : 4; }
    int AddsBlankRow() override { return 0; }
    CQoGridCol GetDefaultColumnDesc(int row, int col) override;
    virtual void ShowRows();
    virtual int IsEmpty() { return rows.isEmpty() ? 1 : 0; }

    int CorrectionColumn() const { return unitShown ? 3 : 2; }
    // The code without its group letter, and the code table it belongs to (the module's
    // chart, or 1000 + group), of check row index.
    QString GetBadCode(int index) const;
    int GetRowTableType(int index) const;
    QString GetRowUnit(int index) const;
    // The first word of the correction cell of check row index.
    QString GetCorrection(int index) const;
    int HasCorrections() const;
    // Validates every correction, asks whether to go on past the first one that cannot be
    // made, then rewrites the book in one transaction; 1 when every row was corrected.
    int ApplyCorrections();
    void FitCorrectionColumn();

private:
    void editCorrection(int index);
    void removeRow(int index);
    // Check row index with the correction typed for it.
    CwBookCodeCorrection correctionOf(int index) const;
    // The correction's check in the row's code table and unit (CQoset::CheckCode).
    int checkCorrection(int index);

    QPointer<CCwBookCheckDoc> m_doc;
};

// The form 946: the grid over the whole view.
class CCwBookCheckView : public CAppFormView {
    Q_OBJECT
public:
    static constexpr int kFormId = 946;
    explicit CCwBookCheckView(CCwBookCheckDoc* doc, QWidget* parent = nullptr);

    CCwBookCheckGrid* Grid() const { return m_grid; }
    Q_INVOKABLE void OnInitialUpdate() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CCwBookCheckGrid* m_grid = nullptr;
};

CQoDocTemplate* MakeBookCheckTemplate();
