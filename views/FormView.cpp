/*
 * Shows a form as a scrollable grid with head, body and foot areas, edits it cell by cell and
 * draws the same areas on paper. OnInitialUpdate resets the state, loads the template into m_form
 * and m_layout and sizes the scroll bars; after that each paint goes through OnDraw, which
 * measures first and then draws at positions taken from m_layout. Derived views supply cell texts,
 * drawing and commits in place of the base slots. Character widths, row cache and column edges are
 * shared between screen and printer, so m_printing shuts out screen measuring while a page is
 * drawn.
 */
#include "views/FormView.h"

#include "controls/app/CommandIds.h"
#include "controls/app/KelApp.h"
#include "documents/QoDoc.h"
#include "documents/QoDocExport.h"
#include "documents/VrlDoc.h"
#include "views/FormAreas.h"
#include "views/ViewCommandIds.h"
#include "views/ViewListBox.h"
#include "views/ViewTip.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <cmath>

namespace {

const QString kTopic = QStringLiteral("TOPIC");
const QString kPercent = QStringLiteral("PERCENT");

constexpr int kCopyCommand = QoCmd::Copy;
constexpr int kCutCommand = QoCmd::Cut;
constexpr int kPasteCommand = QoCmd::Paste;
constexpr int kChooseValueCommand = 43137;
constexpr int kModuleCommandA = 43026;
constexpr int kModuleCommandB = 43027;

bool isBodyLike(const QString& area)
{
    return area == kText || area == kFormHead || area == kFormFoot;
}

// Device pixels in a quarter of a millimetre, at least 1: the width of printed lines.
int printedPenWidth(const QoViewDC& dc)
{
    if (!dc.printing || !dc.painter || !dc.painter->device())
        return 1;
    // At 600 dpi this is 600 / 25.4 / 4 = 5.9, cut to 5 pixels; at 96 dpi it is 0.9, which would
    // be cut to 0 and is raised to 1.
    return qMax(1, int(dc.painter->device()->logicalDpiX() / 25.4 / 4.0));
}

// Characters beyond ASCII take two half-width places.
int halfWidthCount(const QString& text)
{
    // The count goes by UTF-16 units: two Latin letters and one Chinese character give 1 + 1 + 2 =
    // 4, and a character stored as a surrogate pair counts 4.
    int n = 0;
    for (QChar c : text)
        n += c.unicode() < 128 ? 1 : 2;
    return n;
}

const QColor kWindowText = Qt::black;

} // namespace

CQoFormView::CQoFormView(CVrlDoc* doc, QWidget* parent) : QAbstractScrollArea(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("CQoFormView"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // The pointer's shape follows the borders and margins under it.
    viewport()->setMouseTracking(true);
    // Chinese is typed through the input method; number cells only hint it off.
    setAttribute(Qt::WA_InputMethodEnabled, true);
    // Both bars start switched off; UpdateScrollSizes decides about them once there is a layout to
    // measure.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // paintEvent fills the whole viewport itself, so a background fill by Qt would be painted
    // twice.
    viewport()->setAutoFillBackground(false);
    ResetView();
}

CQoFormView::~CQoFormView() = default;

// ----------------------------------------------------------------------------- reset and layout

void CQoFormView::ResetView()
{
    m_initialised = false;
    m_rowCache = 0;
    m_metricsValid = false;
    for (int& w : m_charWidths)
        w = 0;
    m_overlay = false;
    m_caretOn = false;
    m_hasFocus = false;
    m_editMode = false;
    m_modified = false;
    m_printing = false;
    m_cursorRow = 0;
    m_cursorColumn = 0;
    m_caretPos = 0;
    m_cursorArea = kText;
    // This runs while the previous layout still stands and may therefore load a cell of it;
    // m_editLength is cleared after it for that reason. It also moves the selection's anchor to
    // the cursor.
    LoadEditCell();
    m_layout.Reset();
    m_editLength = 0;
}

QString CQoFormView::GetPageSetKey()
{
    // Form number 12 shown by a document with form number 3 gives "12", a tab and "3"; a view on
    // another kind of document, or on none, uses the template's number alone.
    if (auto* doc = qobject_cast<CQoDoc*>(m_doc.data()))
        return QStringLiteral("%1\t%2").arg(m_form.FormNumber()).arg(doc->GetFormNumber());
    return QString::number(m_form.FormNumber());
}

const CQoFormList* CQoFormView::GetTemplate()
{
    // Without a template LoadLayout sets the screen margins and stops, so a view that is to show a
    // form has to supply one.
    return nullptr;
}

void CQoFormView::LoadLayout()
{
    m_layout.screenMargins = QMargins(10, 2, 10, 2);
    const CQoFormList* form = GetTemplate();
    if (!form)
        return;
    // A template without column-head rows is not laid out: the view keeps what it shows.
    if (form->TopNum() < 1)
        return;
    m_form.CopyTemplate(*form);
    m_nFlag = m_form.GetLong(CQoForm::ColFlag);
    m_layout.pageSet.keyText = GetPageSetKey();
    const int headerRows = m_form.HeadNoteRowCount(0);
    const int footerRows = m_form.HeadNoteRowCount(1);
    // The counts go in before the rows below are filled. Body and foot row counts are not the
    // template's here: the layout's present ones are passed back unchanged.
    SetAreaCounts(m_layout.bodyRows, m_form.TopNum(), m_layout.footRows, headerRows, footerRows);
    for (int side = 1; side >= 0; --side) {
        const int rows = side ? footerRows : headerRows;
        for (int r = 0; r < rows; ++r) {
            QList<QPair<int, int>> fields;
            for (const CQoFormHeadNote& note : std::as_const(m_form.headNotes)) {
                // Editable notes alone become fields, that is, cells the cursor can enter. The
                // pair holds ten times the note's position and its length in characters: position
                // 25 with length 12 becomes (250, 12). A row without such notes gets no fields.
                if (note.IsTail() == side && note.Row() == r && note.IsEditable())
                    fields << qMakePair(note.Position() * 10, note.EditLength());
            }
            if (!fields.isEmpty())
                SetHeadFootRow(side ? QStringLiteral("TAIL") : kHead, r, fields);
        }
    }
    HideValueList();
    m_merged.clear();
    AfterLayout();
    LoadEditCell();
    // The page settings bring the saved column widths, so they have to be loaded before
    // ApplyColumnWidths compares them with the layout.
    LoadPageSettings();
    ApplyColumnWidths();
}

void CQoFormView::LoadPageSettings()
{
    // The document loaded its page settings with its template; the view works on a copy.
    if (auto* doc = qobject_cast<CQoDoc*>(m_doc.data())) {
        // Copying the document's settings would also bring the document's key, so the view's own
        // key is set aside and put back.
        const QString key = m_layout.pageSet.keyText;
        m_layout.pageSet.CopyPageSet(doc->PageSettings());
        m_layout.pageSet.keyText = key;
    }
}

void CQoFormView::ApplyColumnWidths()
{
    // Saved widths count only when there is one for each column. Eight saved widths for a form of
    // nine columns are dropped, and the page set takes over the layout's nine.
    if (m_layout.pageSet.widths.size() == m_layout.columnCount)
        SetColumnWidths(m_layout.pageSet.widths);
    else
        m_layout.pageSet.widths = m_layout.widths;
}

void CQoFormView::SetAreaCounts(int bodyRows, int headRows, int footRows, int headerRows, int footerRows)
{
    m_layout.SetAreaCounts(bodyRows, headRows, footRows, headerRows, footerRows);
}

void CQoFormView::SetHeadFootRow(const QString& side, int row, const QList<QPair<int, int>>& fields)
{
    m_layout.SetHeadFootRow(side, row, fields);
}

const QList<QPair<int, int>>& CQoFormView::HeadFootFields(int side, int row) const
{
    return m_layout.HeadFootFields(side, row);
}

void CQoFormView::SetColumnWidths(const QList<int>& widths)
{
    m_layout.SetColumnWidths(widths);
}

void CQoFormView::SetColumnWidth(int column, int width)
{
    m_layout.SetColumnWidth(column, width);
}

int CQoFormView::CellCount(int row, const QString& area) const
{
    return m_layout.CellCount(row, area);
}

void CQoFormView::LoadEditCell()
{
    const QString area = NormalizeAreaName(m_cursorArea);
    // Head and foot cells live in the header and footer rows; another area, such as FORMHEAD, gets
    // 0 rows and so has no cell to load. When the cursor lies outside its area the edit text, type
    // and length keep their earlier values.
    const int rows = area == kText   ? m_layout.bodyRows
                     : area == kHead ? m_layout.headerRows
                     : area == kFoot ? m_layout.footerRows
                                     : 0;
    if (m_cursorRow >= 0 && m_cursorRow < rows && m_cursorColumn >= 0
        && m_cursorColumn < CellCount(m_cursorRow, area)) {
        int extra = 0;
        GetCellEditInfo(m_cursorRow, m_cursorColumn, area, m_editText, m_editType, m_editLength, extra, 0);
    }
    // The anchor moves to the cursor cell even when nothing was loaded, which ends a selection
    // that spanned cells.
    m_anchorRow = m_cursorRow;
    m_anchorColumn = m_cursorColumn;
    m_anchorArea = m_cursorArea;
}

void CQoFormView::OnInitialUpdate()
{
    ResetView();
    if (auto* doc = qobject_cast<CQoDoc*>(m_doc.data())) {
        // The frozen column count sits in the hundreds and thousands digits: 20345 / 100 = 203,
        // and 203 % 100 = 3. It is capped at the number of shown columns, and is set after
        // ResetView because that resets the layout holding it.
        const int packed = doc->Template().GetPackedFlags();
        m_layout.frozen = qMin((packed / 100) % 100, doc->ShownCount());
        doc->SetFreeze(doc->FreezeMode(), m_layout.frozen);
    }
    m_editMode = m_doc && !m_doc->ReadOnlyFlag();
    LoadLayout();
    // LoadLayout returns early without a usable template, so the cursor cell is loaded here
    // whichever way it went.
    LoadEditCell();
    UpdateScrollSizes(false);
    ApplyImeForCell();
    // The tip outlives a repeated initial update; a second one would otherwise be made each time.
    if (!m_tip)
        m_tip = new CQoViewTip(this);
    m_initialised = true;
    viewport()->update();
}

// ----------------------------------------------------------------------------- the base slots

void CQoFormView::InsertRows(int) {}

int CQoFormView::ShouldDrawHeadNote(QoViewDC&, const CQoFormHeadNote&)
{
    return 1;
}

void CQoFormView::DrawCell(QoViewDC&, int, int, const QString&) {}

void CQoFormView::GetCellEditInfo(int, int, const QString&, QString& text, QString& valueType, int& length,
                                  int& extra, int)
{
    // A placeholder saying that the derived class provides no value; it appears wherever a view
    // does not replace this slot.
    text = QStringLiteral("派生类无值提供");
    valueType = QStringLiteral("STRING");
    length = 20;
    extra = 0;
}

void CQoFormView::SetCellText(int, int, const QString&, const QString&) {}

int CQoFormView::IsCellEditable(int, int, const QString&)
{
    return 1;
}

void CQoFormView::CommitCellText(int, int, const QString&, const QString&) {}

void CQoFormView::MoveRows(int, int, int) {}

void CQoFormView::OnCellEntered() {}

int CQoFormView::WrapToNextRow(int column)
{
    // A column other than the cursor's does not wrap; the 0 tells the caller that the cursor
    // stayed where it was.
    if (column != m_cursorColumn)
        return 0;
    // The cell being left is handed over as such before the cursor goes to the row's start:
    // a cell changed in place would else be taken for a change of the first column.
    SetCurrentCell(m_cursorRow, 0, 0, m_cursorArea, 1, 0, 0);
    MoveDown();
    return 1;
}

void CQoFormView::OnCellLeft()
{
    // The list belongs to the cell being left, so it closes even when one of the tests below ends
    // the method without a commit.
    HideValueList();
    if (m_doc && m_doc->ReadOnlyFlag())
        return;
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    // While cells are selected, moving the cursor commits nothing; the text goes to the document
    // when a single cell is left.
    if (GetSelectionRect(c1, r1, c2, r2))
        return;
    if (!IsCellEditable(m_cursorRow, m_cursorColumn, m_cursorArea))
        return;
    // The present text, not the one the cell was entered with: the document gets what is shown.
    QString text, type;
    int length = 0, extra = 0;
    GetCellEditInfo(m_cursorRow, m_cursorColumn, m_cursorArea, text, type, length, extra, 0);
    CommitCellText(m_cursorRow, m_cursorColumn, m_cursorArea, text);
}

void CQoFormView::OnEditCopy()
{
    CopySelection();
}

QColor CQoFormView::CellTextColour(const QoViewDC&, int, int, const QString& area)
{
    return AreaTextColor(area);
}

QColor CQoFormView::CellBackColour(const QoViewDC& dc, int, int, const QString&)
{
    if (dc.printing)
        return Qt::white;
    const CQoPageSet& set = m_layout.pageSet;
    // In colour mode cells take the colour that DrawAreas uses for the outer frame, else the page
    // set's background colour.
    return ColorOfColorRef(set.Value(set.colourMode ? CQoPageSet::ColOutBox : CQoPageSet::ColBackground));
}

QColor CQoFormView::AreaTextColor(const QString& area) const
{
    const QString a = NormalizeAreaName(area);
    // The tail colour is the fallback: it serves the foot and whatever area name matches none of
    // the tests.
    int column = CQoPageSet::ColTailColor;
    if (a == kTopic)
        column = CQoPageSet::ColTopicColor;
    else if (a == kHead)
        column = CQoPageSet::ColHeadColor;
    else if (isBodyLike(a))
        column = CQoPageSet::ColTextColor;
    return ColorOfColorRef(m_layout.pageSet.Value(column));
}

void CQoFormView::SetPagination(int rowPages, int columnPages, int rowPage, int columnPage)
{
    m_layout.rowPages = rowPages;
    m_layout.columnPages = columnPages;
    m_layout.rowPage = rowPage;
    m_layout.columnPage = columnPage;
}

void CQoFormView::SetPrinterScales(double x, double y, double fontScale)
{
    m_layout.printerScaleX = x;
    m_layout.printerScaleY = y;
    m_layout.printerFontScale = fontScale;
}

// ----------------------------------------------------------------------------- fonts and rows

QoLogFont CQoFormView::GetAreaFont(const QString& area, bool printing) const
{
    return m_layout.AreaFont(area, printing);
}

QFont CQoFormView::qFontOf(const QString& area, bool printing) const
{
    const QoLogFont log = GetAreaFont(area, printing);
    QFont font = log.ToFont();
    // A positive height is taken as pixels and overrides the size ToFont chose; zero or a negative
    // height leaves that size alone.
    if (log.height > 0)
        font.setPixelSize(log.height);
    return font;
}

int CQoFormView::RowSpacing(const QString&, bool printing) const
{
    return m_layout.RowSpacing(printing);
}

QMargins CQoFormView::GetMargins(bool printing) const
{
    return m_layout.Margins(printing);
}

QSize CQoFormView::PageSize(bool printing)
{
    if (printing)
        return m_layout.PrintedPageSize();
    return TableExtent();
}

QSize CQoFormView::ClientSize() const
{
    // This is the room inside the frame with the scroll bars included, so callers subtract a bar's
    // extent themselves. The viewport's own size would change as soon as a bar appeared and make
    // the decision about bars depend on its own result.
    return contentsRect().size();
}

QSize CQoFormView::TableExtent()
{
    const QSize client = ClientSize();
    if (client.isEmpty())
        return QSize();
    if (!m_layout.HasEdges())
        ComputeColumnEdges(false);
    // The width runs to the right edge of the last column plus the right margin; the height is
    // simply the client's, since vertical scrolling counts rows and not pixels.
    return QSize(m_layout.edges.value(m_layout.columnCount) + m_layout.screenMargins.right(), client.height());
}

int CQoFormView::BodyTop(bool printing) const
{
    return m_layout.BodyTop(printing);
}

int CQoFormView::RowCount(bool printing, int height)
{
    if (printing)
        return m_layout.RowsThatFit(true, m_layout.PrintedPageSize().height());
    // The height argument matters only when nothing is cached. During a print pass the cached
    // count is returned even if it is 0, because computing it would use the printer's character
    // widths for the screen.
    if (m_printing || m_rowCache > 0)
        return m_rowCache;
    int h = height >= 0 ? height : ClientSize().height();
    // The client height still includes the horizontal bar: 600 pixels with a bar of 17 leave 583
    // for rows.
    if (NeedsHorizontalBar())
        h -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return m_layout.RowsThatFit(false, h);
}

bool CQoFormView::NeedsHorizontalBar()
{
    return m_layout.NeedsHorizontalBar(ClientSize(), style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this),
                                       CharWidth(kText));
}

bool CQoFormView::NeedsVerticalBar()
{
    return m_layout.NeedsVerticalBar(ClientSize(), style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this),
                                     CharWidth(kText));
}

int CQoFormView::RowPosition(bool centred, int row, const QoViewDC& dc, const QString& area)
{
    return m_layout.RowPosition(centred, row, dc.printing, FirstVisibleRow(dc), RowCount(dc.printing), area);
}

int CQoFormView::FirstVisibleRow(const QoViewDC& dc) const
{
    // The vertical bar's value is a row number, so it serves directly as the first row; a printed
    // page carries its own in the drawing context.
    return dc.printing ? dc.firstRow : verticalScrollBar()->value();
}

int CQoFormView::RowTextTop(int row, const QoViewDC& dc, const QString& area)
{
    return RowPosition(true, row, dc, area);
}

// ----------------------------------------------------------------------------- columns

int CQoFormView::ColumnX(int index, bool printing, const QString& area, int row, bool byField)
{
    const QString a = NormalizeAreaName(area);
    if (a == kText || a == kFormHead || a == kFormFoot) {
        // Edges that exist are used whatever the printing argument says. PrepareMetrics must
        // therefore have run for the right device before positions are asked for.
        if (!m_layout.HasEdges())
            ComputeColumnEdges(printing);
        return m_layout.EdgeX(index);
    }
    return m_layout.FieldX(index, printing, a, row, byField, PageSize(printing).width());
}

int CQoFormView::GridLineX(int index, bool printing, const QString& area, int row, bool byField)
{
    // The line stands half a character to the left of the column's text: with a character width of
    // 9 it lies (9 - 1) / 2 = 4 pixels before ColumnX.
    return ColumnX(index, printing, area, row, byField) - (CharWidth(area) - 1) / 2;
}

void CQoFormView::MeasureCharWidths(const QoViewDC& dc)
{
    // A screen request during a print pass must not overwrite the printer's widths, which the rest
    // of the page still uses.
    if (!dc.printing && m_printing)
        return;
    // CharWidth looks these widths up by AreaFontIndex, so the order here has to agree with the
    // numbers that function returns.
    const QString areas[] = {kTopic, kHead, kText, kFoot};
    for (int i = 0; i < 4; ++i)
        m_charWidths[i] = TextExtentInAreaFont(QStringLiteral("T"), areas[i], dc.printing).width();
    m_metricsValid = true;
}

int CQoFormView::CharWidth(const QString& area)
{
    const int i = AreaFontIndex(area);
    if (m_charWidths[i] <= 0)
        MeasureCharWidths(QoViewDC{});
    // At least 1, also when measuring was refused during a print pass, because callers divide by
    // this width.
    return qMax(1, m_charWidths[i]);
}

QSize CQoFormView::TextExtentInAreaFont(const QString& text, const QString& area, bool printing)
{
    const QFontMetrics metrics(qFontOf(area, printing));
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void CQoFormView::ComputeColumnEdges(bool printing)
{
    if (!printing && m_printing)
        return;
    const int charWidth = CharWidth(kText);
    int screenWidth = 0;
    // Only the screen layout gets a width to work with; a vertical bar takes its share of it
    // first. For printing the width stays 0.
    if (!printing) {
        screenWidth = ClientSize().width();
        if (NeedsVerticalBar())
            screenWidth -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    }
    m_layout.ComputeColumnEdges(printing, charWidth, screenWidth);
}

QPair<int, int> CQoFormView::VisibleColumnRange(const QoViewDC& dc)
{
    if (dc.printing)
        return qMakePair(0, m_layout.columnCount);
    const int left = horizontalScrollBar()->value();
    const int right = left + viewport()->width();
    int first = 0;
    // With column edges at 0, 80, 200 and 300, a scroll offset of 100 and a viewport 150 wide,
    // column 0 ends at 80 and is skipped, so first is 1. The second loop stops at the edge 300,
    // beyond 250, so last is 3, one past the last column in sight. DrawBody therefore limits the
    // column by columnCount as well.
    while (first < m_layout.columnCount && ColumnX(first + 1, false, kText) <= left)
        ++first;
    int last = first;
    while (last < m_layout.columnCount && ColumnX(last, false, kText) < right)
        ++last;
    return qMakePair(first, last);
}

void CQoFormView::PrepareMetrics(const QoViewDC& dc)
{
    if (!dc.printing) {
        if (m_printing)
            return;
        // An old cache would be returned by RowCount below instead of a fresh count. The character
        // widths come next, since the test for the horizontal bar uses them, and the edges last.
        m_rowCache = 0;
    }
    MeasureCharWidths(dc);
    const int rows = RowCount(dc.printing);
    if (!dc.printing)
        m_rowCache = rows;
    ComputeColumnEdges(dc.printing);
}

QRect CQoFormView::CellRect(int row, int column, const QString& area, const QoViewDC& dc)
{
    const QString a = NormalizeAreaName(area);
    const int cw = CharWidth(a);
    // The rectangle starts one pixel inside the grid line. With columns at 100 and 180 and a
    // character width of 8 the line is at 97 and left is 98; the field is 80 - 8 = 72 wide, so
    // right is 98 + 72 + 8 - 1 = 177, which is the next grid line and is left out of the
    // rectangle.
    const int left = GridLineX(column, dc.printing, a, row, true) + 1;
    const int top = RowPosition(false, row, dc, a) + 1;
    int fieldWidth = 0;
    if (a == kHead || a == kFoot) {
        const QList<QPair<int, int>>& fields = HeadFootFields(a == kFoot ? 1 : 0, row);
        // A column without a field gives width 0 instead of reading past the list.
        fieldWidth = cw * (column >= 0 && column < fields.size() ? fields[column].second : 0);
    } else {
        fieldWidth = ColumnX(column + 1, dc.printing, a) - ColumnX(column, dc.printing, a) - cw;
    }
    const int right = left + fieldWidth + cw - 1;
    int bottom = RowPosition(false, row + 1, dc, a);
    int cellTop = top;
    // The last header row and the first footer row give up two pixels next to the table. Their
    // background fill would otherwise paint over part of the thick outer frame.
    if (a == kHead && row == m_layout.headerRows - 1)
        bottom -= 2;
    if (a == kFoot && row == 0)
        cellTop += 2;
    return QRect(left, cellTop, qMax(0, right - left), qMax(0, bottom - cellTop));
}

// ----------------------------------------------------------------------------- scrolling

void CQoFormView::UpdateScrollSizes(bool redraw)
{
    // Switching the bar policies can resize the viewport, and resizeEvent calls this method again;
    // the flag ends that inner call at once.
    static thread_local bool busy = false;
    if (busy)
        return;
    busy = true;
    const QSize client = ClientSize();
    if (!client.isEmpty()) {
        setHorizontalScrollBarPolicy(NeedsHorizontalBar() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(NeedsVerticalBar() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        PrepareMetrics(QoViewDC{});
        const int rows = qMax(1, RowCount(false));
        // The vertical range is in rows and the horizontal one in pixels. With 100 body rows of
        // which 20 fit, the bar runs from 0 to 80, so the last position still shows a full page.
        verticalScrollBar()->setRange(0, qMax(0, m_layout.bodyRows - rows));
        verticalScrollBar()->setPageStep(rows);
        verticalScrollBar()->setSingleStep(1);
        const int width = client.width() - (NeedsVerticalBar() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0);
        horizontalScrollBar()->setRange(0, qMax(0, TableExtent().width() - width));
        horizontalScrollBar()->setPageStep(qMax(1, width / 4));
        horizontalScrollBar()->setSingleStep(qMax(1, width * 3 / 4));
    }
    busy = false;
    if (redraw)
        viewport()->update();
}

void CQoFormView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    HideValueList();
    UpdateScrollSizes(false);
}

void CQoFormView::scrollContentsBy(int, int)
{
    // The list was placed for a cell that now moves. The content is not shifted but painted anew,
    // as paintEvent takes both offsets from the scroll bars.
    HideValueList();
    viewport()->update();
}

// ----------------------------------------------------------------------------- drawing

void CQoFormView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    // Horizontal scrolling is a shift of the painter, vertical scrolling is the first row in the
    // context; shifting the painter vertically too would count the offset twice.
    painter.translate(-horizontalScrollBar()->value(), 0);
    QoViewDC dc;
    dc.painter = &painter;
    dc.firstRow = verticalScrollBar()->value();
    OnDraw(dc);
}

void CQoFormView::OnDraw(QoViewDC& dc)
{
    // The flag stays set for the whole pass. A screen paint that comes in meanwhile draws nothing,
    // since it would need widths and edges that hold the printer's values at that moment.
    if (dc.printing)
        m_printing = true;
    else if (m_printing)
        return;
    // The template is saved and put back at the end, so changes made to m_form while this page is
    // drawn last for one pass. A return added in between would leave them in place.
    CQoFormList saved;
    saved.CopyTemplate(m_form);
    PrepareMetrics(dc);
    PreparePageTexts(dc);
    if (RowCount(dc.printing) > 0) {
        m_caretOn = false;
        if (!dc.printing) {
            // On the screen the lines go down before the cells are drawn. With m_overlay set no
            // grid is drawn at all, and on paper the head blocks are left out too.
            if (!m_overlay)
                DrawAreas(dc);
            DrawHeadBlocks(dc);
        } else if (!m_overlay) {
            DrawHeadBlocks(dc);
        }
        DrawTitleArea(dc);
        for (int r = 0; r < m_layout.headerRows; ++r) {
            for (int f = 0; f < CellCount(r, kHead); ++f)
                DrawCell(dc, r, f, kHead);
        }
        m_caretOn = true;
        DrawBody(dc);
        m_caretOn = false;
        for (int r = 0; r < m_layout.footerRows; ++r) {
            for (int f = 0; f < CellCount(r, kFoot); ++f)
                DrawCell(dc, r, f, kFoot);
        }
        m_caretOn = true;
        // The caret comes last because it repaints the whole cursor cell over what DrawCell put
        // there; drawn earlier, it would be covered.
        drawCaret(dc);
    }
    m_form.CopyTemplate(saved);
    // Screen drawing is open again from here; the next screen paint runs PrepareMetrics, which
    // replaces the printer's widths and edges.
    if (dc.printing)
        m_printing = false;
}

void CQoFormView::DrawTitleArea(QoViewDC& dc)
{
    if (RowCount(dc.printing) > 0)
        DrawHeadFootField(dc);
}

void CQoFormView::DrawHeadBlocks(QoViewDC& dc)
{
    if (RowCount(dc.printing) <= 0)
        return;
    DrawHeadFootField(dc);
    DrawTopWords(dc, m_form, kFormHead, QStringLiteral("MID"));
}

void CQoFormView::DrawBody(QoViewDC& dc)
{
    const int first = FirstVisibleRow(dc);
    const int n = RowCount(dc.printing);
    const QPair<int, int> columns = VisibleColumnRange(dc);
    // The last page may have fewer rows than fit: from row 80 with 30 fitting and 100 rows in all,
    // the loop ends at 100 and not at 110.
    const int end = qMin(first + n, m_layout.bodyRows);
    for (int r = first; r < end; ++r) {
        for (int c = columns.first; c <= columns.second && c < m_layout.columnCount; ++c)
            DrawCell(dc, r, c, kText);
    }
    // On paper the lines follow the cells, so the white fill of the cells cannot cut into the
    // wider printed pen.
    if (dc.printing && !m_overlay)
        DrawAreas(dc);
}

int CQoFormView::VisibleTextSegment(const QString& text, int caret, int width, const QFontMetrics& metrics,
                                    QString& segment)
{
    caret = qBound(0, caret, int(text.size()));
    int first = 0;
    // Leading characters give way while the text before the caret does not fit.
    while (first < caret && metrics.horizontalAdvance(text.mid(first, caret - first)) > width)
        ++first;
    segment = text.mid(first);
    while (!segment.isEmpty() && metrics.horizontalAdvance(segment) > width
           && first + segment.size() > caret)
        segment.chop(1);
    return first;
}

int CQoFormView::CharIndexAtX(const QString& text, int offset, const QFontMetrics& metrics)
{
    // With characters 10 pixels wide an offset of 25 gives 2, as three characters reach 30. A
    // negative offset gives 0, and one past the end gives the text's length.
    for (int i = 1; i <= text.size(); ++i)
        if (metrics.horizontalAdvance(text.left(i)) > offset)
            return i - 1;
    return int(text.size());
}

int CQoFormView::CaretAtPoint(int row, int column, const QString& area, int x)
{
    const QString a = NormalizeAreaName(area);
    QString text, type;
    int length = 0, extra = 0;
    GetCellEditInfo(row, column, a, text, type, length, extra, 0);
    QoViewDC dc;
    dc.firstRow = verticalScrollBar()->value();
    const QRect cell = CellRect(row, column, a, dc);
    const QFontMetrics metrics(qFontOf(a, false));
    // CellRect does not know the horizontal scroll offset, which paintEvent applies to the
    // painter; x has to be given in the same unscrolled coordinates.
    const int left = cell.left() + CharWidth(a) / 2;
    const bool cursorCell = row == m_cursorRow && column == m_cursorColumn && a == NormalizeAreaName(m_cursorArea);
    int first = 0;
    QString segment = text;
    // The cursor cell may show its text from a later character on, as drawCaret paints it. The
    // same segment has to be used here, and its start added below, or the caret would land on a
    // character other than the one under the point.
    if (cursorCell)
        first = VisibleTextSegment(text, m_caretPos, cell.width() - CharWidth(a), metrics, segment);
    // The caret goes before the character under the point.
    return first + qMax(0, CharIndexAtX(segment, x - left, metrics));
}

void CQoFormView::drawCaret(QoViewDC& dc)
{
    if (dc.printing || !m_hasFocus || !m_caretOn || !dc.painter)
        return;
    const QString area = NormalizeAreaName(m_cursorArea);
    // The body scrolls while the cursor stays in its row, so the cursor may be out of sight; head
    // and foot rows need no such test.
    if (area == kText && (m_cursorRow < FirstVisibleRow(dc) || m_cursorRow >= FirstVisibleRow(dc) + RowCount(false)))
        return;
    if (m_cursorColumn >= CellCount(m_cursorRow, area))
        return;
    // The cursor cell shows the part of its text around the caret, from its left edge.
    const QRect cell = CellRect(m_cursorRow, m_cursorColumn, area, dc);
    const int cw = CharWidth(area);
    QString text, type;
    int length = 0, extra = 0;
    GetCellEditInfo(m_cursorRow, m_cursorColumn, area, text, type, length, extra, 0);
    const QFont font = qFontOf(area, false);
    const QFontMetrics metrics(font);
    // The text may have become shorter than the remembered caret position, so the position is
    // limited to its present length.
    const int caret = qBound(0, m_caretPos, int(text.size()));
    QString segment;
    const int first = VisibleTextSegment(text, caret, cell.width() - cw, metrics, segment);
    const int left = cell.left() + cw / 2;
    const int height = m_layout.FontHeight(area, false);
    const int y = cell.top() + qMax(0, (cell.height() - height) / 2);
    QPainter& p = *dc.painter;
    p.save();
    p.setClipRect(cell);
    // The fill removes the text drawn by DrawCell, which may be aligned, wrapped or narrowed
    // differently from the segment drawn here.
    p.fillRect(cell, CellBackColour(dc, m_cursorRow, m_cursorColumn, area));
    p.setFont(font);
    p.setPen(CellTextColour(dc, m_cursorRow, m_cursorColumn, area));
    const QRect line(left, cell.top(), qMax(1, cell.right() - left), cell.height());
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, segment);
    const bool sameCell = m_anchorRow == m_cursorRow && m_anchorColumn == m_cursorColumn
                          && NormalizeAreaName(m_anchorArea) == area;
    if (sameCell && m_anchorCaret != caret) {
        // The selected characters show inverted.
        const int from = qBound(0, qMin(m_anchorCaret, caret) - first, int(segment.size()));
        const int to = qBound(0, qMax(m_anchorCaret, caret) - first, int(segment.size()));
        const int x1 = left + metrics.horizontalAdvance(segment.left(from));
        const int x2 = left + metrics.horizontalAdvance(segment.left(to));
        const QRect selected(x1, y, x2 - x1, height);
        p.fillRect(selected, palette().color(QPalette::Highlight));
        p.setPen(palette().color(QPalette::HighlightedText));
        p.drawText(QRect(x1, cell.top(), x2 - x1 + cw, cell.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   segment.mid(from, to - from));
    }
    const int x = left + metrics.horizontalAdvance(segment.left(caret - first));
    p.fillRect(QRect(x, y, 2, height), kWindowText);
    p.restore();
}

void CQoFormView::DrawAreas(QoViewDC& dc)
{
    const int n = RowCount(dc.printing);
    if (n <= 0 || !dc.painter)
        return;
    QPainter& p = *dc.painter;
    const int w = printedPenWidth(dc);
    const int first = FirstVisibleRow(dc);
    const int x0 = GridLineX(0, dc.printing, kText);
    const int x1 = GridLineX(m_layout.columnCount, dc.printing, kText);
    const int bodyTop = RowPosition(false, first, dc, kText);
    const int footTop = RowPosition(false, 0, dc, kFormFoot);
    p.save();
    p.setPen(QPen(ColorOfColorRef(m_layout.pageSet.Value(CQoPageSet::ColFormLine)), w));
    // Rows that fit need one line more than their number, hence the <=. The loop does not stop at
    // bodyRows, so the space below the last filled row is ruled as well.
    for (int r = first; r <= first + n; ++r) {
        const int y = RowPosition(false, r, dc, kText);
        p.drawLine(x0, y, x1, y);
    }
    for (int c = 0; c <= m_layout.columnCount; ++c) {
        const int x = GridLineX(c, dc.printing, kText);
        p.drawLine(x, bodyTop, x, footTop);
    }
    const int top = RowPosition(false, 0, dc, kFormHead);
    const int bottom = RowPosition(false, 0, dc, kFoot);
    p.setPen(QPen(ColorOfColorRef(m_layout.pageSet.Value(CQoPageSet::ColOutBox)), 3 * w));
    // The outer frame is three pens wide and starts one pen left of the first grid line; it
    // reaches from the top of the form head to the top of the foot, enclosing everything between.
    p.drawRect(QRect(QPoint(x0 - w, top), QPoint(x1 + 1, bottom)));
    // Inside a merged block the grid lines are painted over.
    p.setPen(QPen(Qt::white, w));
    for (const QRect& block : std::as_const(m_merged)) {
        // A block's left and right are columns, its top and bottom rows, both ends included. A
        // block on columns 1 to 2 and rows 3 to 8, with row 5 first in sight and 10 rows fitting,
        // is handled from 5 to 8.
        const int r1 = qMax(block.top(), first);
        const int r2 = qMin(block.bottom(), first + n - 1);
        if (r1 > r2)
            continue;
        const int bx0 = GridLineX(block.left(), dc.printing, kText);
        const int bx1 = GridLineX(block.right() + 1, dc.printing, kText);
        const int by0 = RowPosition(false, r1, dc, kText);
        const int by1 = RowPosition(false, r2 + 1, dc, kText);
        // The loops start one past the block's first column and row, so inner lines are covered
        // and the block's border stays. The inset of w at both ends keeps the white pen off that
        // border.
        for (int c = block.left() + 1; c <= block.right(); ++c) {
            const int x = GridLineX(c, dc.printing, kText);
            p.drawLine(x, by0 + w, x, by1 - w);
        }
        for (int r = r1 + 1; r <= r2; ++r) {
            const int y = RowPosition(false, r, dc, kText);
            p.drawLine(bx0 + w, y, bx1 - w, y);
        }
    }
    p.restore();
}

void CQoFormView::fitFontToWidth(QFont& font, const QString& text, int width, int charWidth, const QoViewDC&) const
{
    const int d = halfWidthCount(text);
    if (d <= 0 || width - charWidth >= charWidth * d)
        return;
    // Narrowing the characters to (width - cw) / d each, as a percentage of their natural width.
    const int target = qMax(1, (width - charWidth) / d);
    // With a character width of 8, a width of 88 and a text of 20 half-width places, (88 - 8) / 20
    // = 4 pixels are left for each, a stretch of 50 percent. A text that fits returned above with
    // its font unchanged. The upper bound of 4000 is the largest stretch Qt takes.
    font.setStretch(qBound(1, 100 * target / qMax(1, charWidth), 4000));
}

void CQoFormView::DrawRowText(int row, QoViewDC& dc, const QString& text, const QString& alignment,
                              const QString& area)
{
    if (!dc.painter)
        return;
    QPainter& p = *dc.painter;
    const QString a = NormalizeAreaName(area);
    const int left = GetMargins(dc.printing).left();
    // The text is placed between the left margin and the right edge of the last column, not within
    // one cell.
    const int width = ColumnX(m_layout.columnCount, dc.printing, kText) - left;
    QFont font = qFontOf(a, dc.printing);
    // The font has to be narrowed before the metrics are made from it, as the alignment below uses
    // the narrowed width.
    fitFontToWidth(font, text, width, CharWidth(a), dc);
    p.save();
    p.setFont(font);
    const QFontMetrics metrics(font, p.device());
    const int textWidth = metrics.horizontalAdvance(text);
    const int y = RowTextTop(row, dc, a);
    int x = left;
    // With left at 10, width 500 and a text 200 wide, MID starts at 160 and LEFT at 10; another
    // alignment word counts as right and starts at 310.
    if (alignment == QStringLiteral("MID"))
        x += (width - textWidth) / 2;
    else if (alignment != QStringLiteral("LEFT"))
        x += width - textWidth;
    const QRect box(x, y, textWidth, m_layout.FontHeight(a, dc.printing));
    // The fill covers just the text's own box, so what is drawn beside it in the row stays.
    p.fillRect(box, CellBackColour(dc, row, 0, a));
    p.setPen(AreaTextColor(a));
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
    p.restore();
}

void CQoFormView::DrawCellTextPlain(int row, int column, QoViewDC& dc, const QString& text, const QString& alignment,
                                    const QString& area, int mode)
{
    DrawCellText(row, column, -1, dc, text, alignment, area, 0, mode);
}

void CQoFormView::DrawCellTextMarked(int row, int column, QoViewDC& dc, const QString& text,
                                     const QString& alignment, const QString& area, int mode, int length)
{
    QString shown = text;
    // The marks show where to type; they never go on paper.
    if (shown.isEmpty() && m_editMode && !dc.printing && NormalizeAreaName(area) == kText)
        shown = QString((length + 1) / 2, QChar(0x25A1));
    DrawCellText(row, column, -1, dc, shown, alignment, area, 0, mode);
}

void CQoFormView::DrawCellText(int row, int column, int end, QoViewDC& dc, const QString& text,
                               const QString& alignment, const QString& area, int yOffset, int mode)
{
    if (!dc.painter)
        return;
    const QString a = NormalizeAreaName(area);
    // A body column whose working width is below 1 takes no room, so its text must not be drawn;
    // this also keeps the index within workWidths.
    if (isBodyLike(a) && (column < 0 || column >= m_layout.columnCount || m_layout.workWidths[column] < 1))
        return;
    QPainter& p = *dc.painter;
    p.save();
    QFont font = qFontOf(a, dc.printing);
    const int cw = CharWidth(a);
    const int textHeight = m_layout.FontHeight(a, dc.printing);

    // Here column and end are positions across the row and not cell numbers, which is why ColumnX
    // is called with byField false. The cell rectangle and the merged blocks play no part in this
    // branch.
    if (alignment == kPercent) {
        const int x = ColumnX(column, dc.printing, a, row, false);
        const int y = RowTextTop(row, dc, a) + yOffset;
        int right = -1;
        if (end >= 0) {
            // The text ends a tenth of its span early, to leave a gap before what follows: from
            // 300 to 500 the end is pulled to 500 - 200 / 10 = 480.
            const int pulled = end > column ? end - (end - column) / 10 : end;
            right = ColumnX(pulled, dc.printing, a, row, false);
        }
        // Mode 2 narrows the font until the text fits. Without an end the room is taken up to
        // position 1000.
        if (mode == 2)
            fitFontToWidth(font, text, (right >= 0 ? right : ColumnX(1000, dc.printing, a)) - x, cw, dc);
        p.setFont(font);
        p.setPen(AreaTextColor(a));
        const QColor back = dc.printing ? QColor(Qt::white) : CellBackColour(dc, row, column, a);
        if (right >= 0) {
            const QRect box(x, y, qMax(0, right - x), textHeight);
            p.fillRect(box, back);
            p.setClipRect(box);
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
        } else {
            // Without an end there is no box to fill or clip, so the text runs on as far as it
            // needs.
            p.drawText(QRect(x, y, 100000, textHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
        }
        p.restore();
        return;
    }

    QRect rect = CellRect(row, column, a, dc);
    if (a == kText) {
        for (const QRect& block : std::as_const(m_merged)) {
            if (!block.contains(column, row))
                continue;
            // One cell draws for the whole merged block: the leftmost one in the first row in
            // sight. For rows 3 to 8 with row 5 at the top of the view that is row 5; the other
            // cells return here, after restoring the painter saved above.
            const int firstRow = qMax(block.top(), FirstVisibleRow(dc));
            if (row != firstRow || column != block.left()) {
                p.restore();
                return;
            }
            // The rectangle grows to the block's last column and last visible row. This has to
            // come before the fitting and wrapping below, which go by its width.
            rect = rect.united(CellRect(qMin(block.bottom(), FirstVisibleRow(dc) + RowCount(dc.printing) - 1),
                                        block.right(), a, dc));
        }
    }
    if (mode == 2)
        fitFontToWidth(font, text, rect.width(), cw, dc);
    p.setFont(font);
    const QFontMetrics metrics(font, p.device());
    QStringList lines = text.split(u'\n');
    // Mode 1 breaks lines between characters, without regard to words, as Chinese text has no
    // spaces to break at.
    if (mode == 1) {
        QStringList wrapped;
        const int limit = rect.width() - cw;
        for (const QString& line : std::as_const(lines)) {
            QString current;
            for (QChar ch : line) {
                // A line takes at least one character even if that is wider than the limit;
                // otherwise empty lines would be added before it.
                if (!current.isEmpty() && metrics.horizontalAdvance(current + ch) > limit) {
                    wrapped << current;
                    current.clear();
                }
                current += ch;
            }
            // The rest is added even when empty, so blank lines in the text keep their place.
            wrapped << current;
        }
        lines = wrapped;
    }
    // Splitting an empty text still gives one empty line, so n is at least 1: the divisions below
    // have a divisor, and an empty cell gets its background.
    const int n = int(lines.size());
    const QColor back = CellBackColour(dc, row, column, a);
    p.setPen(CellTextColour(dc, row, column, a));
    for (int i = 0; i < n; ++i) {
        // Multiplying before dividing spreads the rounding so the bands meet without gaps: a
        // height of 50 with 3 lines gives bands from 0 to 16, 16 to 33 and 33 to 50.
        const int top = rect.top() + rect.height() * i / n;
        const int bottom = rect.top() + rect.height() * (i + 1) / n;
        const QRect band(rect.left(), top, rect.width(), bottom - top);
        const int textWidth = metrics.horizontalAdvance(lines[i]);
        // Half a character is kept free at each side. In a cell 100 wide with a character width of
        // 8 and a text of 40, left starts at 4, MID at 4 + 26 = 30 and RIGHT at 4 + 52 = 56,
        // ending at 96.
        int x = rect.left() + cw / 2;
        if (alignment == QStringLiteral("MID"))
            x += (band.width() - textWidth - cw) / 2;
        else if (alignment == QStringLiteral("RIGHT"))
            x += band.width() - textWidth - cw;
        p.setClipRect(band);
        p.fillRect(band, back);
        p.drawText(QRect(x, band.top(), qMax(textWidth, 1) + cw, band.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   lines[i]);
    }
    p.restore();
}

// ----------------------------------------------------------------------------- keys and focus

bool CQoFormView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        // Accepting the override keeps a shortcut from taking F12, so the key arrives in
        // keyPressEvent, where it picks a calculator by its modifier. Combinations such as
        // Ctrl+Shift+F12 are left to the normal handling.
        if (key->key() == Qt::Key_F12
            && (mods == Qt::NoModifier || mods == Qt::ControlModifier || mods == Qt::ShiftModifier)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void CQoFormView::keyPressEvent(QKeyEvent* event)
{
    // Masking drops the keypad flag, so Enter on the number pad with Shift compares equal to Shift
    // alone.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ctrl = mods == Qt::ControlModifier;
    const bool shift = mods == Qt::ShiftModifier;
    const int key = event->key();
    // An open value list gets the key before the accelerators and the cell; with no row in sight
    // it is not asked.
    if (RowCount(false) >= 1 && HandleValueListKey(event)) {
        event->accept();
        return;
    }
    // The accelerators of the view's menu run their command when it is enabled.
    int accelerator = 0;
    if (shift && (key == Qt::Key_Return || key == Qt::Key_Enter))
        accelerator = QoViewCmd::InsertRowHere;
    else if (ctrl && (key == Qt::Key_Return || key == Qt::Key_Enter))
        accelerator = QoViewCmd::InsertRowAfter;
    else if (ctrl && key == Qt::Key_B)
        accelerator = QoViewCmd::PasteToCells;
    else if (ctrl && key == Qt::Key_L)
        accelerator = QoViewCmd::FillColumn;
    else if (ctrl && !shift && key == Qt::Key_F)
        accelerator = QoViewCmd::Find;
    else if (ctrl && !shift && key == Qt::Key_H)
        accelerator = QoViewCmd::Replace;
    else if (mods == Qt::NoModifier && key == Qt::Key_F3)
        accelerator = QoViewCmd::FindNext;
    else if (mods == Qt::NoModifier && key == Qt::Key_F12)
        accelerator = QoCmd::Calculator;
    else if (ctrl && key == Qt::Key_F12)
        accelerator = QoCmd::InterestCalculator;
    else if (shift && key == Qt::Key_F12)
        accelerator = QoCmd::IncomeTaxCalculator;
    if (accelerator) {
        // The key is used up even when its command is disabled, so it does not go on to edit the
        // cell.
        if (IsCmdAvailable(accelerator))
            RunCommand(accelerator);
        event->accept();
        return;
    }
    // Copying works in a read-only view too. The changing keys test m_editMode, and when it is off
    // they fall through to HandleKey and the branches after it.
    if (ctrl && (key == Qt::Key_C || key == Qt::Key_Insert))
        OnEditCopy();
    else if (ctrl && key == Qt::Key_X && m_editMode)
        CutSelection();
    else if (ctrl && key == Qt::Key_V && m_editMode)
        PasteText();
    else if (shift && key == Qt::Key_Insert && m_editMode)
        PasteText();
    else if (shift && key == Qt::Key_Delete && m_editMode)
        CutSelection();
    else if (key == Qt::Key_F2)
        RunCommand(kChooseValueCommand);
    else if (ctrl && key == Qt::Key_A)
        OnEditSelectAll();
    else if (ctrl && key == Qt::Key_Z && m_editMode)
        UndoRedo(true);
    else if (ctrl && key == Qt::Key_Y && m_editMode)
        UndoRedo(false);
    else if (HandleKey(key, event->modifiers())) {
    } else if (!(event->modifiers() & Qt::ControlModifier) && !event->text().isEmpty()) {
        // Reached by keys that HandleKey did not take, that carry text and come without Ctrl.
        TypeText(event->text());
    } else {
        // The return skips the accept below, so the base class decides whether the key travels on
        // to the parent.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool CQoFormView::IsCmdAvailable(int commandId)
{
    if (IsPrintCommand(commandId))
        return true;
    if (commandId == QoCmd::SaveAs)
        return qobject_cast<CQoDoc*>(m_doc.data()) != nullptr;
    // Undo and redo need edit mode as well as an entry on their stack, so a view that turned
    // read-only offers neither, even with entries left.
    if (commandId == QoCmd::Undo)
        return m_editMode && !m_undo.isEmpty();
    if (commandId == QoCmd::Redo)
        return m_editMode && !m_redo.isEmpty();
    if (commandId == kChooseValueCommand)
        return true;
    // The page and row commands of the module views follow the same rules as the view's own.
    const bool moduleCommand = commandId == QoCmd::PreviousPage || commandId == QoCmd::NextPage
                               || commandId == kModuleCommandA || commandId == kModuleCommandB;
    // An id that is neither an edit command nor one of the four module commands is refused here;
    // for the others CanEditCommand decides by the present state.
    if (!IsEditCommand(commandId) && !moduleCommand)
        return false;
    return CanEditCommand(commandId) != 0;
}

bool CQoFormView::RunCommand(int commandId)
{
    // Availability is not tested here, so callers ask IsCmdAvailable first, as the accelerators
    // do; F2 need not, since its command is available at all times. The result is false when
    // neither the print nor the edit commands know the id.
    switch (commandId) {
    case kChooseValueCommand:
        SelectCellValue();
        return true;
    case QoCmd::Undo:
        UndoRedo(true);
        return true;
    case QoCmd::Redo:
        UndoRedo(false);
        return true;
    case QoCmd::SaveAs:
        ExportFormView();
        return true;
    default:
        return RunPrintCommand(commandId) || RunEditCommand(commandId);
    }
}

void CQoFormView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // drawCaret wants both flags set, so the repaint below brings the caret back.
    m_hasFocus = true;
    m_caretOn = true;
    viewport()->update();
}

void CQoFormView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_hasFocus = false;
    // The value list takes the focus when it opens; it stays open then.
    if (!m_listBox || QApplication::focusWidget() != m_listBox)
        HideValueList();
    viewport()->update();
}

QString CQoFormView::GetExportTitle()
{
    const QString title = GetPageTitle();
    // The document's title steps in when the page has none; without a document the empty page
    // title is returned.
    return title.isEmpty() && m_doc ? m_doc->GetTitle() : title;
}

void CQoFormView::ExportFormView()
{
    // A document of another kind, or none, exports nothing, which matches the test for SaveAs in
    // IsCmdAvailable. The global function of the same name does the work and gets this view's
    // SavePagesAsPdf as a callback.
    auto* doc = qobject_cast<CQoDoc*>(m_doc.data());
    if (!doc)
        return;
    ::ExportFormView(*doc, m_layout.pageSet, GetExportTitle(), this,
                     [this](const QString& path) { return SavePagesAsPdf(path); });
}
