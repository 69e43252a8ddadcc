#pragma once

#include "controls/app/CommandTarget.h"
#include "reports/dialogs/CellFormatDialogs.h"
#include "reports/model/CQobbDocState.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QTimer>

class CQobbChildFrm;
class CQobbDoc;
class QMenu;
class QPainter;
class CQobbPages;
class QPaintDevice;
struct QoPrintInfo;

// Commands of the report view beside the shared editing commands.
namespace QoBbCmd {
constexpr int EditFormula = 33359;    // 编辑公式 ...
constexpr int FunctionWizard = 43354; // 函数向导 ...
constexpr int AuditFormulas = 43357;  // 审核公式
constexpr int Calculator = 43002;          // 计算器, F12
constexpr int InterestCalculator = 43001;  // 计息器, Ctrl+F12
constexpr int IncomeTaxCalculator = 43039; // 薪酬计税器, Shift+F12
constexpr int Consolidate = 43323;         // 报表汇总, F8
constexpr int ConsolidateByUnit = 43356;   // 按核算单位汇总报表
constexpr int ListCellsByUnit = 43358;     // 按核算单位列示单元格数据
constexpr int ListCellsByPeriod = 43359;   // 按报告期列示单元格数据
constexpr int MasterMode = 43313;          // 母表正文编辑状态, F2
constexpr int SubTableMode = 43314;        // 子表正文编辑状态, F3
constexpr int FormulaMode = 43316;         // 取数公式编辑状态, F4
constexpr int RowByRowPrint = 43325;       // 逐行打印状态
constexpr int ColumnByColumnPrint = 43326; // 逐栏打印状态
constexpr int InsertRowsColumns = 43302;   // 增加行、栏 ...
constexpr int DeleteRowsColumns = 43317;   // 删除行、栏 ...
constexpr int Variables = 43119;           // 变量表...
constexpr int SetPasswords = 43324;        // 报表加密...
constexpr int Calculate = 43319;           // 报表计算, F5
constexpr int Audit = 43320;               // 报表审核, F7
// The commands shown pressed while their mode or print mode is on, on the bars and in the menus.
inline constexpr int ModeToggles[] = {MasterMode, SubTableMode, FormulaMode, RowByRowPrint, ColumnByColumnPrint};
} // namespace QoBbCmd

// What lies under a point of the report view: a hit code and its cell (column or row -1 for a
// header). Codes: 0 nothing, 1 a header or the corner, 2 a column's right or a row's bottom
// boundary in the headers, 3 such a boundary that reveals the hidden column or row after it,
// 10 a cell, 11 the current cell.
struct QoBbHit {
    int code = 0;
    int col = 0;
    int row = 0;
    // Codes 2 and 3: the boundary's position and how far from it the point lies.
    int edge = 0;
    int grab = 0;
};

// The report view: the working table of an open report as a grid with letter and number
// headers, the cells with their rich texts, colours, alignments, merged blocks and lines, in
// tenths of a millimetre turned into pixels by the screen scale and the zoom. It scrolls in
// whole columns and rows, draws only the cells in the window and its own caret, and edits the
// table through the document state: typing, selection, boundary drags, clipboard and undo.
class CQobbView : public QAbstractScrollArea, public CQoCmdTarget {
    Q_OBJECT
public:
    // Device-independent pixels per tenth of a millimetre on the screen.
    static constexpr double kScreenScale = 0.379147;
    static constexpr int kDragTimerMs = 100;

    explicit CQobbView(CQobbDocState* state, QWidget* parent = nullptr);
    ~CQobbView() override;

    CQobbDocState* State() const { return m_state; }
    CQobb& Table() const { return m_state->Table(); }

    // ---- Geometry (pixels of the viewport) ----
    int Zoom() const;
    int ColPixels(int col) const;
    int RowPixels(int row) const;
    int HeaderWidth() const { return Zoom() * 30 / 100; }
    int HeaderHeight() const { return Zoom() * 20 / 100; }
    int HeaderFontHeight() const { return HeaderHeight() - 4; }
    // Left edge of the column and top edge of the row in the viewport, counted by running sums
    // from the first visible column and row.
    int ColLeft(int col) const;
    int RowTop(int row) const;
    QRect CellRect(int col, int row) const;
    // The viewport without the header strips.
    QRect DataArea() const;
    int FirstCol() const { return m_firstCol; }
    int FirstRow() const { return m_firstRow; }
    // Scroll position in whole cells; clamped to the table.
    void ScrollTo(int firstCol, int firstRow);
    // Recomputes the scroll bars after a change of sizes or shape; redraws.
    void RedrawAll(bool resetScroll = false);
    // Brings the cell (the current cell for -1) into the data area; a cell already in sight
    // redraws everything only with redraw.
    void EnsureVisible(int col = -1, int row = -1, bool redraw = true);
    // Repaints the cell, or the whole merged block it belongs to, with its lines.
    void UpdateCell(int col, int row);
    void PageDown();
    void PageUp();

    // ---- Hit tests ----
    QoBbHit HitTestCell(const QPoint& point) const;
    QoBbHit HitTestHeaders(const QPoint& point) const;
    QoBbHit HitTest(const QPoint& point) const;
    // The caret index under x (viewport) in the current cell's text.
    int CaretAtX(int x) const;

    // ---- Editing ----
    // The one typing path of key text and input-method commits.
    void TypeText(const QString& typed);
    void SetCurrentCell(int col, int row);
    // Clipboard text/plain with TAB and "\r\n"; the raw block goes to the report copy text.
    bool CopySelection();
    void DeleteSelection();
    void OnEditCut();
    void OnEditPaste();
    void UndoRedo(bool undo);
    // One tick of the drag timer: the drag goes on from the last mouse point, so the selection
    // grows and the view scrolls while the pointer rests outside the window.
    void DragTick();
    const QTimer& DragTimer() const { return m_dragTimer; }
    // The text a block copy leaves for report views; shared by every report window.
    static QString& ReportCopyText();

    // 43354: the function wizard on the current cell's text; OK makes its formula the cell's
    // fetch formula.
    void OnFunctionWizard();
    // The context menu with its items enabled as the report allows; the caller owns it.
    QMenu* BuildContextMenu();

    bool IsCmdAvailable(int commandId) override;
    bool RunCommand(int commandId) override;

    // ---- Format bar and calculators (CQobbViewFormat.cpp) ----
    // The report frame the view sits in; null outside one.
    CQobbChildFrm* Frame() const;
    // Fills the frame's face, size and zoom boxes (once) and lets their choices act on the
    // selection; the zoom box shows the report's zoom.
    void InitFormatBoxes();
    // The face and size boxes, the pressed bold, italic, underline and alignment buttons and
    // the boxes' enabled state follow the selection.
    void UpdateFormatBar();
    // How the format dialogs are shown; tests answer them in place of the operator.
    void SetDialogRunner(QoBbDialogRunner run);
    // Whether the command is a format, calculator, page set-up or print command, and whether
    // it may run now.
    bool IsFormatCommand(int commandId, bool& available) const;
    // Runs one of those commands; false for any other command.
    bool RunFormatCommand(int commandId);
    // F12, Ctrl+F12, Shift+F12: the tool's result goes into the current cell when allowed.
    bool RunCalculator(int commandId);

    // ---- Consolidation and cell lists (CQobbViewSum.cpp) ----
    // Whether the command is one of them, and whether it may run now.
    bool IsSumCommand(int commandId, bool& available) const;
    // Runs one of them; false for any other command.
    bool RunSumCommand(int commandId);
    // F8: the consolidation dialog; its sums become the open table's values, one undo step.
    void OnConsolidate();
    // The open sub-table of a parent unit takes the sums of its leaf units' sub-tables.
    void OnConsolidateByUnit();
    // The selected cells across units (0) or across periods (1) in a list document.
    void ListCellData(int byPeriod);
    // What the list documents are opened with: number, sub-table, unit, master name, then
    // "name,alignment,minimum,maximum" of every selected cell once.
    static QStringList CellListParameters(const CQobbDocState& state);
    // ---- Edit modes, print modes, structure and report actions (CQobbViewModes.cpp) ----
    // The report document behind the view; null when the view edits a bare document state.
    CQobbDoc* Document() const;
    // Once the view stands in its frame: scroll range, format boxes and pressed buttons; a
    // report without rows and columns starts with "增加行、栏 ...".
    void OnInitialUpdate();
    // How the report dialogs of views made from now on are shown; the previous way comes back.
    // Tests answer the dialogs through it.
    static QoBbDialogRunner SetDefaultDialogRunner(QoBbDialogRunner run);
    // Whether the command is one of these, and whether it may run now.
    bool IsModeCommand(int commandId, bool& available) const;
    // Runs one of these commands; false for any other command.
    bool RunModeCommand(int commandId);
    // The mode and print buttons shown pressed.
    bool IsCommandPressed(int commandId) const;
    void UpdateModeButtons();
    void OnMasterMode();
    void OnSubTableMode();
    void OnFormulaMode();
    // At most one print mode is on; switching one on switches the other off.
    void OnRowByRowPrint();
    void OnColumnByColumnPrint();
    void OnInsertRowsColumns();
    void OnDeleteRowsColumns();
    // The report's formula variables in the variable editor; a changed list replaces them.
    void OnVariables();
    // F5: the calculation dialog over the selection; its values and formulas come back as one
    // undo step, nothing when nothing changed.
    void OnCalculate();
    // F7: the audit of the open sub-table; changes nothing.
    void OnAudit();
    // An open sub-table: the flag, a saved report and a sub-table number.
    bool HasOpenSubTable() const;
    // The same, noting why not for a greyed command's tip.
    bool HasOpenSubTableOrNoted() const;
    // Not opened read-only, else noting why.
    bool IsWritableOrNoted() const;

    // Rich-text layout of one line: its width and height; with a painter it is drawn at x with
    // its baseline at the bottom of the line box from top. stopAt stops after that many visible
    // characters; gap is the extra space of each distributed gap mark; inverted draws every
    // character in the contrasting colour of its own (a selected cell).
    QSize LayoutRichText(const QString& text, QPainter* painter, int x, int top, int stopAt = -1, int gap = 0,
                         const QColor& background = QColor(), int selFrom = -1, int selTo = -1,
                         bool inverted = false) const;
    // The tops of the lines of a block drawn line by line (empty lines take no room): the spare
    // height shared out half above and half below each line, stacked from the block's top; lines
    // taller than the block together start at its top and the clip cuts what overflows.
    static QList<int> StackBlockLines(int top, int height, const QList<int>& lineHeights);
    // The cursor shapes of the view, made from its own pictures (resource numbers 350 to 358).
    static QCursor ReportCursor(int id);

    // ---- Page set-up and printing (CQobbViewPrint.cpp) ----
    // Whether the command is the page set-up, print, quick print or preview, and whether it
    // may run now.
    bool IsPrintCommand(int commandId, bool& available) const;
    // Runs a page set-up or print command; false for any other command.
    bool RunPrintCommand(int commandId);
    // "打印页面设置 ...": true when the settings were accepted.
    bool OnPageSetup();
    // The pages printed, or -1 when printing did not start.
    int PrintReport(bool direct);
    int PreviewReport();
    // The pages the preview shows, written into a PDF file: the pages written, 0 when none
    // was written (the operator was told why), -1 when printing did not start.
    int SavePagesAsPdf(const QString& path);
    bool OnPreparePrinting(QoPrintInfo& info);
    void OnBeginPrinting(QPainter& painter, QoPrintInfo& info);
    void OnPrint(QPainter& painter, QoPrintInfo& info);
    // Page n (from 1) of a grid of pages as (page column, page row): across the columns of
    // pages first, or down the rows of pages first.
    static QPoint PageOfNumber(int n, int across, int down, bool acrossFirst);
    // While printing: the page being printed and the number of pages.
    int PrintPageNumber() const { return m_printPage; }
    int PrintPageCount() const { return m_printPageCount; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    // Where cells go while a block of a page is printed: printer pixels per 0.1 mm of the
    // table at the print scale, the block's first cell and its place, the last column and row
    // that close the block with their lines (-1: none), and the printable area.
    struct PrintGeometry {
        double unitX = 1;
        double unitY = 1;
        double fontScale = 1;
        int quarterMm = 1;
        int firstCol = 0;
        int firstRow = 0;
        QPoint origin;
        int closeCol = -1;
        int closeRow = -1;
        QRect area;
        const QPaintDevice* device = nullptr;
    };
    struct CellFormat {
        int lineStyle[4] = {0, 0, 0, 0}; // left, top, right, bottom
        QColor lineColour[4];
        QColor background;
        int hAlign = 0;
        int vAlign = 0;
        QoBbPair blockStart;
        QoBbPair blockEnd;
    };
    CellFormat cellFormat(int col, int row) const;
    QFont headerFont() const;
    void drawHeaders(QPainter& p);
    void drawCell(QPainter& p, int col, int row, bool current);
    void drawCellContent(QPainter& p, int col, int row, const CellFormat& f, bool selected);
    void drawMergedContent(QPainter& p, int col, int row, const CellFormat& f, bool selected);
    void drawAlignedText(QPainter& p, const QString& text, const QRect& box, int hAlign, int vAlign, bool selected);
    void drawCellLines(QPainter& p, int col, int row, const CellFormat& f, bool selected);
    void drawCurrentCell(QPainter& p, int col, int row, const CellFormat& f, bool selected);
    // Printing (CQobbViewPrint.cpp).
    CQobbPages printPages() const;
    void printCells(QPainter& p, const PrintGeometry& base, int colFrom, int colTo, int rowFrom, int rowTo,
                    const QPoint& at, bool closeRight, bool closeBottom);
    int printedWidth(const PrintGeometry& g, int from, int to) const;
    int printedHeight(const PrintGeometry& g, int from, int to) const;
    // Pixel size of a font height: zoomed on the screen, in printer pixels while printing.
    int fontPixels(int height) const;
    QFontMetrics metricsOf(const QFont& font) const;
    // The quarter-millimetre unit of line widths and text insets (1 on the screen).
    int quarterMm() const { return m_print ? m_print->quarterMm : 1; }
    void updateScrollBars();
    bool canEdit() const;
    void resetAsClick();
    // Mouse and keyboard (CQobbViewInput.cpp).
    void clickCell(const QoBbHit& hit, Qt::KeyboardModifiers modifiers, const QPoint& point);
    void dragTo(const QPoint& point);
    void applyDraggedBoundary(const QPoint& point);
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void prepareNavigation(int key, Qt::KeyboardModifiers modifiers);
    void homeEnd(bool end, bool shift, bool ctrl);
    void setCursorFor(const QPoint& point);
    void moveVertical(int key, bool shift, bool ctrl);
    void moveHorizontal(int key, bool shift, bool ctrl);
    void movePage(bool down, bool shift);
    int nextVisibleRow(int from, int step) const;
    int nextVisibleCol(int from, int step) const;
    bool runFontDialog();
    void setEditMode(int mode);
    static QoBbDialogRunner& defaultDialogRunner();
    void applyBoxChoice(bool changed, bool layout);

    CQobbDocState* m_state = nullptr;
    // Set while a block of a page is printed.
    const PrintGeometry* m_print = nullptr;
    // Printer pixels per 0.1 mm, the page grid and the page being printed.
    double m_printerX = 0;
    double m_printerY = 0;
    int m_pagesAcross = 0;
    int m_pagesDown = 0;
    int m_printPage = 0;
    int m_printPageCount = 0;
    int m_firstCol = 0;
    int m_firstRow = 0;
    bool m_hasFocus = false;
    // The first visible character of the current cell's text as last drawn.
    mutable int m_firstChar = 0;
    // Mouse: the hit of the press, the boundary being dragged, the last point.
    QoBbHit m_downHit;
    bool m_captured = false;
    QPoint m_lastPoint;
    bool m_tracking = false;
    int m_boundaryPos = 0;
    QTimer m_dragTimer;
    QoBbDialogRunner m_runDialog;
    bool m_boxesConnected = false;
};
