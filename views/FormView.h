#pragma once

#include "controls/app/CommandTarget.h"
#include "controls/app/CtrlFonts.h"
#include "documents/FormList.h"
#include "documents/PageSet.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QMargins>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QString>

class CVrlDoc;
class QPainter;
struct QoPrintInfo;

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
class CQoFormView : public QAbstractScrollArea, public CQoCmdTarget {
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
    virtual void MoveRows(int from, int count, int to);
    virtual void OnCellEntered();
    virtual void OnCellLeft();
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
    virtual void HideValueList() {}
    virtual int GetValueList(int row, int column, const QString& area, QStringList& values) { return 0; }
    virtual int OnCellActivate() { return 1; }
    virtual void OnEditCopy();
    virtual void CopySelection() {}
    virtual void CutSelection() {}
    virtual void PasteText() {}
    virtual void SelectCellValue() {}
    virtual void MeasureCharWidths(const QoViewDC& dc);

    // ---- #-variables and the texts of the title, fields and blocks ----
    QString GetPageTitle();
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
    int ColumnCount() const { return m_columnCount; }
    int BodyRows() const { return m_bodyRows; }
    int HeadBlockRows() const { return m_headRows; }
    int FootRows() const { return m_footRows; }
    int HeaderRows() const { return m_headerRows; }
    int FooterRows() const { return m_footerRows; }
    int FrozenColumns() const { return m_frozen; }
    const QList<int>& Edges() const { return m_edges; }
    const QList<int>& Widths() const { return m_widths; }
    const QList<int>& WorkingWidths() const { return m_workWidths; }
    const QList<QPair<int, int>>& HeadFootFields(int side, int row) const;
    const CQoFormList& TemplateCopy() const { return m_form; }
    CQoPageSet& PageSet() { return m_pageSet; }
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
    // The last print run passed its preparation.
    bool HasPrinted() const { return m_printState.printed; }
    int OddEvenMode() const { return m_oddEven; }
    void SetOddEvenMode(int mode) { m_oddEven = mode; }
    void SetDirectPrintDefault(bool on) { m_printState.directDefault = on; }
    // The print commands: 57605, 57607, 57608, 57609, 43400 and the odd/even toggles 43412, 43413.
    static bool IsPrintCommand(int commandId);
    bool RunPrintCommand(int commandId);
    // The row page and column page of the last page prepared.
    int PrintRowPage() const { return m_rowPage; }
    int PrintColumnPage() const { return m_columnPage; }

    // Command routing of the frame.
    bool IsCmdAvailable(int commandId) override;
    bool RunCommand(int commandId) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    // The size available to the table: the whole client area with no scroll bars.
    QSize ClientSize() const;
    // The body and column-foot row counts the next layout takes (a document view sets them).
    void SetBodyRowCounts(int bodyRows, int footRows)
    {
        m_bodyRows = qMax(1, bodyRows);
        m_footRows = qMax(0, footRows);
    }
    int CachedRowCount() const { return m_rowCache; }
    // The character widths were measured for this device; drawing keeps them.
    bool m_metricsValid = false;
    int m_charWidths[4] = {0, 0, 0, 0};

    QPointer<CVrlDoc> m_doc;
    CQoFormList m_form;
    int m_nFlag = 0;
    CQoPageSet m_pageSet;

    // Cursor and edit cell.
    int m_cursorRow = 0;
    int m_cursorColumn = 0;
    int m_caretPos = 0;
    QString m_cursorArea = QStringLiteral("TEXT");
    int m_anchorRow = 0;
    int m_anchorColumn = 0;
    QString m_anchorArea = QStringLiteral("TEXT");
    QString m_editType;
    QString m_editText;
    int m_editLength = 0;
    bool m_caretOn = false;
    bool m_hasFocus = false;

private:
    int rowHeight(const QString& area, bool printing) const;
    int computeRowCount(bool printing, int height);
    int fontHeight(const QString& area, bool printing) const;
    QFont qFontOf(const QString& area, bool printing) const;
    void fitFontToWidth(QFont& font, const QString& text, int width, int charWidth, const QoViewDC& dc) const;
    int tableUnits() const;
    bool rowsOverflow(int height);
    bool columnsOverflow(int width);
    void drawCaret(QoViewDC& dc);

    bool m_initialised = false;
    bool m_editMode = false;
    bool m_modified = false;
    bool m_overlay = false;
    int m_oddEven = 0;
    bool m_printing = false;
    int m_rowCache = 0;

    int m_headerRows = 0;
    int m_headRows = 0;
    int m_bodyRows = 1;
    int m_footRows = 0;
    int m_footerRows = 0;
    int m_columnCount = 0;
    int m_frozen = 0;
    QList<int> m_widths;
    QList<int> m_workWidths;
    QList<int> m_edges;
    QList<QList<QPair<int, int>>> m_headFields;
    QList<QList<QPair<int, int>>> m_footFields;
    QList<QRect> m_merged;
    QMargins m_screenMargins = QMargins(10, 2, 10, 2);

    double m_printerScaleX = 0.7085;
    double m_printerScaleY = 0.7085;
    double m_screenSpacingScale = 0.2;
    double m_printerFontScale = 1.8;
    int m_rowPages = 0;
    int m_columnPages = 0;
    int m_rowPage = 0;
    int m_columnPage = 0;
    struct {
        bool printed = false;
        bool directDefault = false;
        int savedBodyRows = 0;
        int firstRow = 0;
    } m_printState;
};

// A view's area name as one of the six keys ("TAIL" is "FOOT"); empty for any other name.
QString NormalizeAreaName(const QString& area);
