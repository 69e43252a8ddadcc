#pragma once

#include "controls/app/CommandTarget.h"
#include "controls/app/CtrlFonts.h"
#include "documents/EditingView.h"
#include "documents/FormList.h"
#include "documents/PageSet.h"
#include "views/PageLayout.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QMargins>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class CQodbs;
class CVrlDoc;
class CViewListBox;
class CQoViewTip;
class QFontMetrics;
class QKeyEvent;
class QMenu;
class QPainter;
struct QoPrintInfo;

// What lies under a point of a table view: the area key, perhaps with a border letter ("TEXTH",
// "TEXTV", "TEXTL", "FORMHEADL" ...), and the row and column.
struct QoHitResult {
    int row = 0;
    int column = 0;
    QString key = QStringLiteral("OUTCLIENT");
};

// One state of a cell for undo and redo: the caret, the cell and its text.
struct CQoFormData {
    int caret = 0;
    int row = 0;
    int column = 0;
    QString area;
    QString text;
    bool operator==(const CQoFormData&) const = default;
};

// Where a view draws: the painter, whether it paints a printed page, and the first body row
// shown (on screen the vertical scroll position, on paper the first row of the page).
struct QoViewDC {
    QPainter* painter = nullptr;
    bool printing = false;
    int firstRow = 0;
};

// The table view on which every book, list, ledger and dictionary is shown and printed. It owns
// no data: it lays out a copy of a template (columns, column-head blocks, head and foot fields)
// and of its page settings in six areas, top to bottom "TOPIC", "HEAD", "FORMHEAD", "TEXT",
// "FORMFOOT" and "FOOT" ("TAIL" is another name of "FOOT"), and draws the cells a subclass
// supplies. Every measure is in device pixels of the device drawn on, so the same drawing serves
// the screen and a printed page. The vertical scroll position is the first body row shown.
class CQoFormView : public QAbstractScrollArea, public CQoCmdTarget, public CQoEditingView {
    Q_OBJECT
public:
    explicit CQoFormView(CVrlDoc* doc = nullptr, QWidget* parent = nullptr);
    ~CQoFormView() override;

    CVrlDoc* Document() const { return m_doc; }

    // ---- Operations the other parts of the view and the module views override ----
    virtual void LoadLayout();
    virtual QString GetPageSetKey();
    // The template to lay out; none (the base) lays out nothing.
    virtual const CQoFormList* GetTemplate();
    virtual void LoadPageSettings();
    virtual void ApplyColumnWidths();
    virtual void InsertRows(int n);
    virtual int ShouldDrawHeadNote(QoViewDC& dc, const CQoFormHeadNote& field);
    virtual void DrawHeadFootField(QoViewDC& dc);
    virtual void DrawTitleArea(QoViewDC& dc);
    virtual void DrawCell(QoViewDC& dc, int row, int column, const QString& area);
    virtual void GetCellEditInfo(int row, int column, const QString& area, QString& text, QString& valueType,
                                 int& length, int& extra, int flag);
    virtual void SetCellText(int row, int column, const QString& area, const QString& text);
    virtual int IsCellEditable(int row, int column, const QString& area);
    virtual void CommitCellText(int row, int column, const QString& area, const QString& text);
    // Rows first..last move by delta rows; the rows they leave become blank.
    virtual void MoveRows(int first, int last, int delta);
    virtual void OnCellEntered();
    virtual void OnCellLeft();
    // The cell being edited handed to the document without leaving it (before a save).
    Q_INVOKABLE void CommitPendingEdit();
    // At Enter on the last column: column 0 of the next row (1), or nothing (0).
    virtual int WrapToNextRow(int column);
    // The font of an area, its height made positive and, on paper, scaled by the printer font
    // scale.
    virtual QoLogFont GetAreaFont(const QString& area, bool printing) const;
    virtual int RowSpacing(const QString& area, bool printing) const;
    // The body rows that fit on the screen (height -1: the client height) or on a printed page.
    virtual int RowCount(bool printing, int height = -1);
    virtual int ColumnX(int index, bool printing, const QString& area, int row = 0, bool byField = false);
    virtual int GridLineX(int index, bool printing, const QString& area, int row = 0, bool byField = false);
    // -1 for an area that is not one of the six.
    virtual int RowPosition(bool centred, int row, const QoViewDC& dc, const QString& area);
    virtual int RowTextTop(int row, const QoViewDC& dc, const QString& area);
    virtual void DrawBody(QoViewDC& dc);
    virtual void DrawAreas(QoViewDC& dc);
    virtual void DrawRowText(int row, QoViewDC& dc, const QString& text, const QString& alignment,
                             const QString& area);
    // mode: 0 plain, 1 wrap, 2 narrow the font to the width. With alignment "PERCENT" the
    // column is a per-mille start of a head or foot field and end its per-mille end (-1 none).
    virtual void DrawCellText(int row, int column, int end, QoViewDC& dc, const QString& text,
                              const QString& alignment, const QString& area, int yOffset, int mode);
    void DrawCellTextPlain(int row, int column, QoViewDC& dc, const QString& text, const QString& alignment,
                           const QString& area, int mode);
    // An empty body cell shows "□" marks in edit mode, half as many as its length allows.
    virtual void DrawCellTextMarked(int row, int column, QoViewDC& dc, const QString& text,
                                    const QString& alignment, const QString& area, int mode, int length);
    virtual void ResetView();
    virtual int CanAddRows() { return 1; }
    virtual int EnterMovesDown() { return 0; }
    virtual void BeforePagination() {}
    virtual void PreparePageTexts(QoViewDC& dc);
    virtual void DrawHeadBlocks(QoViewDC& dc);
    virtual void PrepareHeadNote(CQoFormHeadNote& field, QoViewDC& dc) {}
    virtual QColor CellTextColour(const QoViewDC& dc, int row, int column, const QString& area);
    virtual QColor CellBackColour(const QoViewDC& dc, int row, int column, const QString& area);
    virtual void AfterLayout() {}
    // Hides and disables the value list; with giveFocus the view takes the focus.
    virtual void HideValueList(bool giveFocus = false);
    // Fills the value list box for the cell and returns nonzero (the base offers none). mode 0
    // select, 1 lookup, 2 after typing; size (-1, -1) asks for the default size.
    virtual int GetValueList(int mode, int& result, QSize& size, int row, int column, const QString& area);
    // Shows the list the cell offers: 1 when shown, else what GetValueList left in its result.
    virtual int ChooseCellValue(int mode, int row, int column, const QString& area);
    // Removes leading blanks, line feeds, returns and tabs; 1 accepts the text.
    virtual int NormalizeInput(QString& text);
    // Module views add their own items to the context menu.
    virtual void BuildContextMenu(QMenu* menu) {}
    virtual int LookupCellValue();
    // Module views decide about their own commands here; the base allows every command.
    virtual int OnCellActivate(int commandId) { return 1; }
    // Whether the command may run now: its own rule, then OnCellActivate.
    virtual int CanEditCommand(int commandId);
    virtual void OnEditCopy();
    // The selected characters of one cell, or the block with TAB between cells and CR LF after
    // every row, onto the clipboard; 0 when nothing is selected.
    virtual int CopySelection();
    // In edit mode: copies the selection and clears it.
    virtual void CutSelection();
    // Pastes the clipboard's text: one value at the caret, whole rows at column 0 of a view
    // that adds rows, else laid over the body from the cursor cell.
    virtual void PasteText();
    virtual void SelectCellValue();
    virtual void MeasureCharWidths(const QoViewDC& dc);

    // ---- Cell cursor, keys and selection ----
    // The one way a cell becomes current: keys, mouse and commands end here.
    void SetCurrentCell(int row, int column, int caret, const QString& area, int select = 1, int mouseX = 0,
                        int mouseY = 0);
    void MoveUp();
    void MoveDown();
    // key: Right, Tab or Return; only Right moves the caret first. Return wraps at the last
    // column; Tab there goes on to the next row (TabToNextRow).
    void MoveRight(int key);
    // The first editable cell of the next body row (one is appended when the view adds rows and
    // this row holds a value); after the last row the focus leaves the view for the next control.
    void TabToNextRow();
    void MoveLeft();
    void MoveHomeEnd(bool end, bool ctrl);
    // Moves the caret in the cursor cell's text; 1 when it moved inside the text.
    int MoveCaret(int key, int& caret);
    // direction 1 right first, 0 left first.
    void SkipHiddenColumns(int direction, int& column, const QString& area);
    // row -1: the cursor row.
    void AppendRowIfFilled(bool rescroll, int row = -1);
    void ScrollToCurrentCell();
    // 1 and the block when anchor and cursor are different body cells, else 0 and the whole body.
    int GetSelectionRect(int& firstColumn, int& firstRow, int& lastColumn, int& lastRow);
    // Runs the key map; returns whether the key was handled.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
    // The whole body becomes the selection, the cursor at its first cell.
    void OnEditSelectAll();
    // zone "TEXTL" selects the row, "FORMHEAD" the column, "FORMHEADL" the whole body; with
    // Shift or the mouse button held the block grows from the anchor.
    void SelectRowsOrColumns(int row, int column, const QString& zone);
    // The input method follows the cell's value type when the option asks for it.
    void ApplyImeForCell();
    // ---- Mouse ----
    // x and y in the table's scrolled coordinates (x plus the horizontal scroll position).
    QoHitResult HitTest(int x, int y);
    // The cursor shape for what lies under the pointer.
    void SetMouseCursor(int x, int y, const QoHitResult& hit);
    // phase "DOWN", "MOVE" or "UP" of dragging a column border ("TEXTH") or a row border ("TEXTV").
    void DragBorder(const QString& phase, const QoHitResult& hit, int x, int y);
    // Whether a body cell lies inside the block selection.
    bool IsInSelection(int row, int column, const QString& area);
    int MouseState() const { return m_mouseState; }
    // A pointer move over a cell (x, y in the viewport): the tip window's pending cell.
    void ShowCellTip(Qt::MouseButtons buttons, int x, int y, int row, int column, const QString& area);
    // The hint a table document gives for the cell; empty for other documents.
    virtual QString GetCellHint(int row, int column, const QString& area);
    // The tip window, made at the first layout.
    CQoViewTip* TipWindow() const { return m_tip; }

    // ---- Value list, context menu, text loading ----
    CViewListBox* ValueListBox();
    bool IsValueListVisible() const;
    void AcceptValueListChoice(int row, int column, const QString& area);
    void ShowValueList(int width, int height, int row, int column, const QString& area);
    // Reads (load) or stores the list size kept for the cell's place; false when none is kept.
    bool LoadOrSaveListSize(int row, int column, const QString& area, bool load, QSize& size);
    // An empty current cell takes the text of the nearest row above, else below, in its column.
    void FillFromNearestRow();
    // The items of the right-button menu, enabled by the command rules.
    void FillContextMenu(QMenu* menu);
    // The file dialog of "从文本文档中载入", remembering the folder; then LoadTextFile.
    void OnLoadTextFile();
    // Loads a tab-separated text file into blank rows opened at the cursor row.
    void LoadTextFile(const QString& path);
    void LoadTabText(const QString& text);
    // The keys the open value list takes, and Enter asking for the cell's list; true when taken.
    bool HandleValueListKey(QKeyEvent* event);

    // ---- Clearing, pasting, row and column commands, calculators ----
    // Clears the selected characters, or the block; a block over all columns removes its rows
    // whose cells may all be edited.
    void OnEditClear();
    // The clipboard's one value into every cell of the block.
    void OnPasteToCells();
    // The cursor cell's text into the same column of every row that holds something.
    void OnFillColumn();
    // A blank row at the cursor row, or after it (the cursor then moves to it).
    void InsertBlankRow(bool after);
    void OnShowHiddenColumns();
    // Hands the cell's present text to the document again and stores it back.
    void RecommitCell(int row, int column, const QString& area);
    // The calculators; a result closed with OK goes into an editable number cell.
    void OnCalculator();
    void OnInterestCalculator();
    void OnSalaryTaxCalculator();
    // The calculator's starting expression for the present selection.
    QString CalculatorExpression();
    // The commands of the view's menu and accelerators.
    static bool IsEditCommand(int commandId);
    bool RunEditCommand(int commandId);
    // Set while a cell is asked whether its row may be deleted.
    bool IsDeletingRows() const { return m_deletingRows; }
    // Which pages the printout takes: 0 all, 1 odd, 2 even.

    // ---- Find and replace (FormViewFind.cpp) ----
    // The characters selected inside the cursor cell; empty when none are.
    QString SelectedCellText();
    // What the find dialog hands over: the text of find (and find next), or the pair of a
    // replace, with the whole-cell flag.
    void SetFindText(const QString& text, bool wholeCell);
    void SetReplaceTexts(const QString& find, const QString& with, bool wholeCell);
    QString FindText() const { return m_lastFind; }
    bool WholeCellMatch() const { return m_wholeCell; }
    // 57636: the dialog, then the search in the block selection or the whole body.
    void OnFind();
    // 57640: the search again in the rectangle of the last find.
    void OnFindNext();
    // 57641: the dialog, then every editable matching cell of the range replaced.
    void OnReplace();
    // Looks for the find text from the cell after the start in the kept rectangle; the cell
    // found becomes current. False when the search came round to the start.
    bool FindFrom(int startRow, int startColumn);

    // ---- Typing and undo ----
    // The one typing path of key text and input-method commits: checked against the cell's
    // input format, written into the cell and recorded for undo.
    void TypeText(const QString& typed);
    // Typing into a view not open for entry: a beep and, in the status bar, the reason the
    // document gives (nothing when it gives none).
    void ShowReadOnlyReason();
    void DeleteCharAtCaret(int key);
    void DeleteSelectedText();
    void PushUndo(const CQoFormData& before);
    // Asks the value list to offer what matches the cell's text after a change.
    void RefreshValueList();
    void UndoRedo(bool undo);
    const QList<CQoFormData>& UndoStack() const { return m_undo; }
    const QList<CQoFormData>& RedoStack() const { return m_redo; }
    // The part of a text shown in a cell of the width with the caret in view: its first index,
    // the part in segment.
    static int VisibleTextSegment(const QString& text, int caret, int width, const QFontMetrics& metrics,
                                  QString& segment);
    // The smallest index whose text extent exceeds the offset, minus 1.
    static int CharIndexAtX(const QString& text, int offset, const QFontMetrics& metrics);
    // The caret position under x (scrolled coordinates) in a cell's text as the cell shows it.
    int CaretAtPoint(int row, int column, const QString& area, int x);
    // Selects characters from..to of the cursor cell (the anchor's caret is from).
    void SelectInCell(int from, int to);
    bool IsModified() const { return m_modified; }
    void MarkModified() { m_modified = true; }
    // Entries typed (or marked modified) in edit mode since the last save, give-up or load.
    bool HasUnsavedEdits() const override { return m_editMode && m_modified; }
    void ForgetUnsavedEdits() override { m_modified = false; }
    int CursorRow() const { return m_cursorRow; }
    int CursorColumn() const { return m_cursorColumn; }
    int CaretPos() const { return m_caretPos; }
    QString CursorArea() const { return m_cursorArea; }

    // ---- #-variables and the texts of the title, fields and blocks ----
    QString GetPageTitle();
    // The name an export proposes: the page title, or the document's title without one.
    virtual QString GetExportTitle();
    // Save As (57604) of a table document: text, Excel, database or PDF file.
    void ExportFormView();
    // Empties a text marked for another kind of output, then expands the variables.
    void ApplyPrintMarkers(const QoViewDC& dc, QString& text);
    // Sets the page variables for the page being drawn and expands every variable of the document.
    void ExpandPageVariables(QString& text);
    void DrawTopWords(QoViewDC& dc, const CQoFormList& form, const QString& area, const QString& alignment);
    void DrawTextInCells(QoViewDC& dc, const QString& text, int c1, int r1, int c2, int r2, const QString& area,
                         const QString& alignment);
    void DrawBlockText(QoViewDC& dc, int c1, int r1, int c2, int r2, const QString& text, bool grid,
                       const QString& area, const QString& alignment);
    // The lines of a column-head block text: a single "\" breaks the line, "\\" is one backslash.
    static QStringList BlockTextLines(const QString& text);
    // Where a printed head or foot field is drawn, in per mille of the table width: its start and
    // the start of the next field right of it (1000 when none; -1 for the page-number fields).
    static QPair<int, int> FieldSpan(const CQoFormList& form, const CQoFormHeadNote& field);

    // ---- Layout and metrics ----
    void SetAreaCounts(int bodyRows, int headRows, int footRows, int headerRows, int footerRows);
    void SetHeadFootRow(const QString& side, int row, const QList<QPair<int, int>>& fields);
    void SetColumnWidths(const QList<int>& widths);
    void SetColumnWidth(int column, int width);
    int CellCount(int row, const QString& area) const;
    void LoadEditCell();
    void UpdateScrollSizes(bool redraw = false);
    QMargins GetMargins(bool printing) const;
    QSize PageSize(bool printing);
    QSize TableExtent();
    int BodyTop(bool printing) const;
    int CharWidth(const QString& area);
    QRect CellRect(int row, int column, const QString& area, const QoViewDC& dc);
    int FirstVisibleRow(const QoViewDC& dc) const;
    bool NeedsHorizontalBar();
    bool NeedsVerticalBar();
    QColor AreaTextColor(const QString& area) const;
    void PrepareMetrics(const QoViewDC& dc);
    void ComputeColumnEdges(bool printing);
    // First and last column worth drawing on the device.
    QPair<int, int> VisibleColumnRange(const QoViewDC& dc);
    QSize TextExtentInAreaFont(const QString& text, const QString& area, bool printing);
    // Paints everything on the device: the grid, the blocks, the title and fields, the body.
    void OnDraw(QoViewDC& dc);
    // The view's first layout, after its document has loaded.
    Q_INVOKABLE void OnInitialUpdate();

    // ---- What the drawing keeps ----
    int ColumnCount() const { return m_layout.columnCount; }
    int BodyRows() const { return m_layout.bodyRows; }
    int HeadBlockRows() const { return m_layout.headRows; }
    int FootRows() const { return m_layout.footRows; }
    int HeaderRows() const { return m_layout.headerRows; }
    int FooterRows() const { return m_layout.footerRows; }
    int FrozenColumns() const { return m_layout.frozen; }
    const QList<int>& Edges() const { return m_layout.edges; }
    const QList<int>& Widths() const { return m_layout.widths; }
    const QList<int>& WorkingWidths() const { return m_layout.workWidths; }
    const QList<QPair<int, int>>& HeadFootFields(int side, int row) const;
    const CQoFormList& TemplateCopy() const { return m_form; }
    CQoPageSet& PageSet() { return m_layout.pageSet; }
    // Where everything lies, as the last paint, print page or scroll update left it.
    const CQoPageLayout& Layout() const { return m_layout; }
    bool IsEditMode() const { return m_editMode; }
    void SetEditMode(bool on) { m_editMode = on; }
    bool IsOverlayPrint() const { return m_overlay; }
    void SetOverlayPrint(bool on) { m_overlay = on; }
    // The printout's page rows and columns and the page drawn (set by the print loop).
    void SetPagination(int rowPages, int columnPages, int rowPage, int columnPage);
    // Device pixels per tenth of a millimetre on paper, and the printer's font scale.
    void SetPrinterScales(double x, double y, double fontScale);
    QList<QRect>& MergedBlocks() { return m_merged; }
    QString EditValueType() const { return m_editType; }

    // ---- Printing and page setup (FormViewPrint.cpp) ----
    // The body rows worth printing: in edit mode trailing rows whose every cell is empty are
    // left out (row 0 always counts).
    virtual int PrintableRowCount();
    // The number of column pages of the printout; for a wanted page (0-based) its first
    // non-frozen column and its last column.
    int ColumnPages(int wanted = -1, int* firstColumn = nullptr, int* lastColumn = nullptr);
    // The steps of the print loop (PrintLoop.h).
    virtual bool OnPreparePrinting(QoPrintInfo& info);
    virtual void OnPrepareDC(QoPrintInfo& info);
    virtual void OnPrint(QPainter& painter, QoPrintInfo& info);
    virtual void OnEndPrinting(QoPrintInfo& info);
    // Print (quick print when direct), preview, overlay print, page setup.
    void OnFilePrint(bool direct = false);
    void OnFilePrintPreview();
    void OnOverlayPrint();
    void OnPageSetup();
    // Runs a preview with the body row count set to the printable rows meanwhile.
    void RunPreview();
    // The pages the preview shows, written into a PDF file (Save As PDF); false when nothing
    // was written (the operator was told why).
    bool SavePagesAsPdf(const QString& path);
    // The last print run passed its preparation.
    bool HasPrinted() const { return m_printState.printed; }
    int OddEvenMode() const { return m_oddEven; }
    void SetOddEvenMode(int mode) { m_oddEven = mode; }
    void SetDirectPrintDefault(bool on) { m_printState.directDefault = on; }
    // The print commands: 57605, 57607, 57608, 57609, 43400 and the odd/even toggles 43412, 43413.
    static bool IsPrintCommand(int commandId);
    bool RunPrintCommand(int commandId);
    // "(page/pages)" for the printed page when the body rows take more than one page; empty
    // on the screen and for a body of one page.
    QString PrintedPageSuffix(const QoViewDC& dc);
    // The row page and column page of the last page prepared.
    int PrintRowPage() const { return m_layout.rowPage; }
    int PrintColumnPage() const { return m_layout.columnPage; }

    // Command routing of the frame.
    bool IsCmdAvailable(int commandId) override;
    bool RunCommand(int commandId) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // F12, Ctrl+F12 and Shift+F12 belong to the view: its calculators send their result back
    // into the cell, which the program-wide shortcuts of the same keys cannot.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // One body row per wheel event, whatever the angle it turned.
    void wheelEvent(QWheelEvent* event) override;
    // Tab and Shift+Tab move the cell cursor; only Tab after the last row leaves the view.
    bool focusNextPrevChild(bool) override { return false; }
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // The size available to the table: the whole client area with no scroll bars.
    QSize ClientSize() const;
    // The body and column-foot row counts the next layout takes (a document view sets them).
    void SetBodyRowCounts(int bodyRows, int footRows)
    {
        m_layout.bodyRows = qMax(1, bodyRows);
        m_layout.footRows = qMax(0, footRows);
    }
    int CachedRowCount() const { return m_rowCache; }
    // The character widths were measured for this device; drawing keeps them.
    bool m_metricsValid = false;
    int m_charWidths[4] = {0, 0, 0, 0};

    QPointer<CVrlDoc> m_doc;
    CQoFormList m_form;
    int m_nFlag = 0;
    // The areas, rows, columns and pagination, with the page settings they come from.
    CQoPageLayout m_layout;

    // Cursor and edit cell.
    int m_cursorRow = 0;
    int m_cursorColumn = 0;
    int m_caretPos = 0;
    QString m_cursorArea = QStringLiteral("TEXT");
    int m_anchorRow = 0;
    int m_anchorCaret = 0;
    // Set while whole rows or columns are selected, so that the move extends the block.
    bool m_extend = false;
    bool m_shiftHeld = false;
    // The left button is held down on the table: moves extend the selection.
    bool m_mouseHeld = false;
    QList<CQoFormData> m_undo;
    QList<CQoFormData> m_redo;
    int m_anchorColumn = 0;
    QString m_anchorArea = QStringLiteral("TEXT");
    QString m_editType;
    QString m_editText;
    int m_editLength = 0;
    bool m_caretOn = false;
    bool m_hasFocus = false;
    bool m_deletingRows = false;
    // 0 idle, 1 left button down selecting, 2 dragging a border.
    int m_mouseState = 0;
    QString m_dragKind;
    int m_dragRow = 0;
    int m_dragColumn = 0;
    QPoint m_dragStart;
    QWidget* m_dragLine = nullptr;
    CViewListBox* m_listBox = nullptr;
    CQoViewTip* m_tip = nullptr;
    // The text last searched for; find next needs one.
    QString m_lastFind;
    QString m_replaceFind;
    QString m_replaceWith;
    bool m_wholeCell = false;
    // The body rectangle of the last find: first column, first row, last column, last row.
    int m_findRect[4] = {0, 0, -1, -1};

private:
    // Runs the print step with the body row count set to the printable rows meanwhile.
    void WithPrintableRows(const std::function<void()>& run);
    QFont qFontOf(const QString& area, bool printing) const;
    void fitFontToWidth(QFont& font, const QString& text, int width, int charWidth, const QoViewDC& dc) const;
    void drawCaret(QoViewDC& dc);
    // Writes a calculator's result into the cursor cell when allowed.
    void putBackResult(bool ok, bool putBack, const QString& result, const CQoFormData& before);
    bool calculatorMayPutBack();
    // Sets and commits a pasted or filled value when the cell is editable and the value passes
    // its input format; 1 when written.
    int writeCheckedCell(int row, int column, const QString& area, const QString& value);

    bool m_initialised = false;
    bool m_editMode = false;
    bool m_modified = false;
    bool m_overlay = false;
    int m_oddEven = 0;
    bool m_printing = false;
    int m_rowCache = 0;
    QList<QRect> m_merged;
    struct {
        bool printed = false;
        bool directDefault = false;
        int savedBodyRows = 0;
        int firstRow = 0;
    } m_printState;
};
