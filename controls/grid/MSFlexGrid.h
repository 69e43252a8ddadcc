#pragma once

#include "controls/grid/QoGridCol.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>

#include <utility>
#include <vector>

class CMSFlexGrid;
class CQoGridEdit;
class CQoGridComb;
class CQoGridBtn;
class CQoGridCheck;
class CQoGridSet;
class CQosetBtn;
class QMenu;

// The cell store behind the grid: texts, per-cell alignments and colours, in FlexGrid terms
// (fixed rows and columns are ordinary cells drawn as headers).
class CQoGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CQoGridModel(CMSFlexGrid* grid);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    friend class CMSFlexGrid;
    struct Cell {
        QString text;
        int alignment = -1; // -1: the column's alignment
        QColor back;
    };
    CMSFlexGrid* m_grid;
    std::vector<std::vector<Cell>> m_cells;
    int m_cols = 0;
};

// The program's grid: column descriptors per cell, in-cell editors, a row-number column, an
// optional blank entry row and totals row, remembered column widths, the grid commands,
// printing and export. Every data grid is a subclass that overrides a handful of hooks and
// declares Q_OBJECT (its class name names its remembered widths).
class CMSFlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit CMSFlexGrid(QWidget* parent = nullptr);
    ~CMSFlexGrid() override;

    // FlexGrid-like access to the control.
    int Rows() const { return int(m_model->m_cells.size()); }
    void SetRows(int rows);
    int Cols() const { return m_model->m_cols; }
    void SetCols(int cols);
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int n);
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int n);
    int Row() const { return m_row; }
    int Col() const { return m_col; }
    int RowSel() const { return m_rowSel; }
    int ColSel() const { return m_colSel; }
    // Setting Row or Col makes a single-cell selection there, as the control does.
    void SetRow(int row);
    void SetCol(int col);
    void SetRowSel(int row);
    void SetColSel(int col);
    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString& text);
    int CellAlignment() const;             // of the current cell
    void SetCellAlignment(int alignment);  // of the current cell
    void SetColAlignment(int col, int alignment);
    int ColAlignment(int col) const;
    int AlignmentAt(int row, int col) const;
    void SetCellBackColor(const QColor& color); // of the current cell
    QColor CellBackColorAt(int row, int col) const;
    int ColWidth(int col) const;             // twips
    void SetColWidth(int col, int twips);
    void AddItem(const QString& text, int index);
    void RemoveItem(int index);

    // Virtual operations.
    virtual void CreateGrid();
    virtual void SetupColumns();
    virtual void FillRows() {}
    virtual void OnCellChanged(int row, int col) {}
    virtual QString GetColumnTotal(int col);
    virtual void UpdateTotalRow();
    virtual QString GetCellValue(int row, int col);
    virtual bool HandleEditorKey(int key, Qt::KeyboardModifiers modifiers);
    virtual std::pair<int, int> GetFixedCounts() { return {1, 1}; }
    virtual int GetColumnCount() { return GetFixedCounts().first + 1; }
    virtual int AddsBlankRow() { return 1; }
    virtual CQoGridCol GetColumnDesc(int row, int col);
    virtual CQoGridCol GetDefaultColumnDesc(int row, int col) { return CQoGridCol(); }
    virtual int IsCellLocked(int row, int col);
    virtual int IsRowProtected(int row);
    virtual int HasTotalRow() { return 0; }
    virtual void EndCellEdit();
    virtual void OnEditorTextEdited() { EndCellEdit(); }
    virtual void OnEditorComboChanged();
    virtual void OnCodePicked();
    virtual void ToggleCheck();
    virtual void OnEditorDblClick() {}
    virtual void CustomizeContextMenu(QMenu* menu) {}
    virtual int IsCmdEnabled(int id);
    virtual int IsCmdAllowed(int id) { return 1; }
    virtual int DeleteRange(int c1, int r1, int c2, int r2);
    virtual void OnDeleteRow();
    virtual void OnEditCut();
    virtual void OnEditCopy();
    virtual void OnEditPaste();
    virtual void OnInsertRowBefore();
    virtual void OnInsertRowAfter();
    virtual void OnMoveRowUp() { MoveRows(false); }
    virtual void OnMoveRowDown() { MoveRows(true); }
    virtual void OnPasteToCells();
    virtual void OnFillColumn();
    virtual int GetRegName(int& id, QString& title) { return 0; }
    virtual int GetTitle(int& id, QString& title);
    virtual void OnPrint();
    virtual void OnPageSetup();
    virtual void OnPrintSetup();
    virtual void OnExport();

    // Operations used by subclasses and the commands.
    void InsertRow(int index);
    int IsRowEmpty(int row) const;
    int IsFirstDataColumnEmpty() const;
    double SumCells(int c1, int r1, int c2, int r2) const;
    double SumThirdColumn() const;
    struct Rect {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    };
    int GetSelectionRect(Rect* rect = nullptr) const;
    void SetSelection(int col, int row, int endCol, int endRow);
    int IsWholeRowsSelected() const;
    void BuildColumnWidthText();
    QString ColumnWidthText() const { return m_widthText; }
    QString ColumnWidthValueName() const { return m_widthName; }
    void AppendBlankRowIfNeeded();
    int HasTitle();
    int IsReadOnly() const { return m_readOnly; }
    void SetKeepWidths(bool keep) { m_keepWidths = keep; }
    void SetEnterMovesDown(bool down) { m_enterMovesDown = down; }
    void SetComboStyleDropList(bool dropList) { m_comboDropList = dropList; }
    void SaveColumnWidths();

    // Editing.
    QWidget* GetCellEditor(int row, int col);
    void HideCellEditors();
    void StartCellEdit();
    QWidget* VisibleEditor() const;
    CQoGridEdit* EditEditor() const { return m_edit; }
    CQoGridComb* ComboEditor() const { return m_combo; }
    CQoGridComb* SecondComboEditor() const { return m_combo2; }
    CQoGridCheck* CheckEditor() const { return m_check; }
    CQoGridSet* CodePicker() const { return m_codePicker; }
    CQoGridBtn* EditButton() const { return m_editBtn; }
    // Replaces the code picker by a module's (the grid owns it).
    void SetCodePicker(CQoGridSet* picker);

    // Commands and keys.
    bool RunCommand(int id);
    // A key press as the grid sees it before the editor or the view; true when consumed.
    bool PreTranslateKey(int key, Qt::KeyboardModifiers modifiers);
    int PasteBlockIfNeeded();
    int MoveRows(bool down);
    QString GetBlockText(int c1, int r1, int c2, int r2) const;
    void RenumberRows();
    QString BuildCalculatorExpression() const;
    void OnCalculator();
    void OnTaxCalculator();
    void ShowContextMenuAt(const QPoint& globalPos, int rightCol, int rightRow);
    // The menu with only the enabled commands (for the context menu and its tests).
    QMenu* BuildContextMenu();

    // Export.
    bool ExportExcel(int type, const QString& path, const QString& title);
    bool ExportPdf(const QString& path, const QString& title);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    int m_readOnly = 0;
    int m_enterMovesDown = 0;
    int m_comboDropList = 0;

private:
    friend class CQoGridModel;
    void SyncView();
    void OnViewCurrentChanged(const QModelIndex& current);
    void OnViewSelectionChanged();
    void WheelStep(bool down);
    void AfterEditorChange(int row, int col);
    int TwipsToPixels(int twips) const;
    void MoveCurrent(int key);
    // Tab at the last column: the first cell of a following row that takes input, else the focus
    // goes on to the next control.
    void TabToNextRow();
    QString ParentPrefix() const;
    int ParentResourceId() const;
    bool WriteExcelFile(int type, const QString& path, const QString& title);
    bool WritePdfFile(const QString& path, const QString& title);

    CQoGridModel* m_model;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    int m_row = 0, m_col = 0, m_rowSel = 0, m_colSel = 0;
    std::vector<int> m_colWidths;     // twips
    std::vector<int> m_colAlignments;
    QString m_widthText;
    QString m_widthName;
    int m_inSetup = 0;
    bool m_keepWidths = true;
    int m_caretAnchor = -1;
    int m_rightCol = -1, m_rightRow = -1;
    bool m_syncing = false;
    bool m_editorsCreated = false;

    CQoGridEdit* m_edit = nullptr;
    CQoGridComb* m_combo = nullptr;
    CQoGridBtn* m_editBtn = nullptr;
    CQoGridCheck* m_check = nullptr;
    CQoGridSet* m_codePicker = nullptr;
    CQosetBtn* m_codeBtn = nullptr;
    CQoGridComb* m_combo2 = nullptr;
    CQoGridBtn* m_combo2Btn = nullptr;
};
