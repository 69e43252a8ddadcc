/*
 * Prints the report and edits its page set-up. Printing, preview and PDF each hand a CQobbPrintJob
 * to the print loop, which calls back into the view: OnPreparePrinting counts the pages,
 * OnBeginPrinting takes the device's resolution and OnPrint draws one page. Page counts and
 * resolution stay in view members between these calls, so the order matters. OnPrint cuts a page
 * into three by three blocks, fixed cells around a body range, and printCells draws each block
 * with the geometry m_print points to.
 */
#include "reports/document/CQobbView.h"

#include "controls/app/CommandIds.h"
#include "controls/app/KelApp.h"
#include "controls/app/PrintHooks.h"
#include "foundation/util/DeviceUnits.h"
#include "foundation/util/MessageSink.h"
#include "reports/dialogs/CQobbPageSetup.h"
#include "reports/document/CQobbDoc.h"
#include "reports/model/CQobbPages.h"
#include "reports/model/CellFormatCommands.h"
#include "views/PrintConstants.h"
#include "views/PrintLoop.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <utility>

namespace {

// Kind of step whose count is the page set-up's, the audit formulas' and the variables'.
constexpr int kReportSettingsChange = 7;

// The report view's print steps on the print loop.
class CQobbPrintJob : public CQoPrintJob {
public:
    // The job does not own the view; each job here is a local of a view method, so the view
    // outlives it.
    explicit CQobbPrintJob(CQobbView* view) : m_view(view) {}
    bool OnPreparePrinting(QoPrintInfo& info) override { return m_view->OnPreparePrinting(info); }
    void OnBeginPrinting(QPainter& painter, QoPrintInfo& info) override { m_view->OnBeginPrinting(painter, info); }
    void OnPrint(QPainter& painter, QoPrintInfo& info) override { m_view->OnPrint(painter, info); }

private:
    CQobbView* m_view;
};

bool isLandscape(const CQobb& t)
{
    // bIsRowFirst packs two flags: 1 for pages numbered across first, 2 for landscape. A value of
    // 3 gives 3 / 2 = 1, landscape; 1 gives 0, upright.
    return t.bIsRowFirst / 2 != 0;
}

bool isAcrossFirst(const CQobb& t)
{
    return (t.bIsRowFirst & 1) != 0;
}

// The held printer when the system knows it; otherwise the print dialog chooses.
void useHeldPrinter(QPrinter& printer)
{
    const QString held = GetKelApp()->HeldPrinter();
    if (!held.isEmpty() && !QPrinterInfo::printerInfo(held).isNull())
        printer.setPrinterName(held);
}

// A range of cells of one direction, end exclusive.
struct CellSpan {
    // Equal ends mean no cells: without fixed bottom rows, a table of 20 rows gets the span 20 to
    // 20.
    int from = 0;
    int to = 0;
    bool empty() const { return to <= from; }
};

} // namespace

// ----------------------------------------------------------------------------- commands

bool CQobbView::IsPrintCommand(int commandId, bool& available) const
{
    switch (commandId) {
    // Page set-up writes to the table, so it needs the formatting permission; printing only needs
    // cells to exist.
    case QoCmd::PageSetup: available = CanFormatCells(*m_state); return true;
    case QoCmd::Print:
    case QoCmd::PrintDirect:
    case QoCmd::PrintPreview: available = m_state->HasCells(); return true;
    default: return false;
    }
}

bool CQobbView::RunPrintCommand(int commandId)
{
    bool available = false;
    if (!IsPrintCommand(commandId, available))
        return false;
    // A refused command still counts as handled.
    if (!available)
        return true;
    switch (commandId) {
    case QoCmd::PageSetup: OnPageSetup(); break;
    case QoCmd::Print: PrintReport(false); break;
    case QoCmd::PrintDirect: PrintReport(true); break;
    // Only the preview can arrive here, as IsPrintCommand has already turned other commands away.
    default: PreviewReport(); break;
    }
    return true;
}

bool CQobbView::OnPageSetup()
{
    CQobb& t = Table();
    const bool landscape = isLandscape(t);
    // The dialog shows the sheet upright; the table keeps the page as it prints.
    QoBbPageSettings settings;
    // A landscape page kept as 2970 wide and 2100 long is shown as 2100 by 2970; OnPreparePrinting
    // makes the same swap for the printer.
    settings.paper = landscape ? QoBbSize{t.sizePaper.length, t.sizePaper.width} : t.sizePaper;
    settings.margins = t.rectBound;
    settings.fixed = t.rectStatic;
    settings.scale = t.nLpFact;
    settings.rowBreaks = t.rowBreaks;
    settings.colBreaks = t.colBreaks;
    settings.columnFirst = isAcrossFirst(t);
    settings.landscape = landscape;
    CQobbPageSetup dialog(settings, t.rowHeights, t.colWidths, t.nRowNum, t.nColNum, this);
    // The dialog got a separate settings record, so cancelling leaves the table as it was.
    if (!m_runDialog(dialog))
        return false;
    const QoBbPageSettings& s = dialog.Settings();
    // Must stay in step with isLandscape and isAcrossFirst: across first on a landscape page is
    // stored as 1 + 2 = 3.
    t.bIsRowFirst = (s.columnFirst ? 1 : 0) + 2 * (s.landscape ? 1 : 0);
    t.colBreaks = s.colBreaks;
    t.rowBreaks = s.rowBreaks;
    t.rectBound = s.margins;
    t.rectStatic = s.fixed;
    // Turns the upright sheet back, so accepting an unchanged dialog stores the same size again.
    t.sizePaper = s.landscape ? QoBbSize{s.paper.length, s.paper.width} : s.paper;
    t.nLpFact = s.scale;
    // Counted for every accepted dialog, even if no setting differs.
    m_state->CountChange(true, m_state->editMode, kReportSettingsChange);
    return true;
}

int CQobbView::PrintReport(bool direct)
{
    QPrinter printer(QPrinter::HighResolution);
    useHeldPrinter(printer);
    CQobbPrintJob job(this);
    QoPrintInfo info;
    info.direct = direct;
    return RunPrintJob(job, printer, info);
}

int CQobbView::PreviewReport()
{
    QPrinter printer(QPrinter::HighResolution);
    useHeldPrinter(printer);
    CQobbPrintJob job(this);
    QoPrintInfo info;
    return RunPrintPreview(job, printer, info, this);
}

int CQobbView::SavePagesAsPdf(const QString& path)
{
    CQobbPrintJob job(this);
    QoPrintInfo info;
    return RunPrintToPdf(job, path, info);
}

// ----------------------------------------------------------------------------- pages

CQobbPages CQobbView::printPages() const
{
    // Both the page count and the drawing take their layout from here, so a page number means the
    // same range of cells in each.
    if (const auto* doc = dynamic_cast<const CQobbDoc*>(m_state))
        return doc->Pages();
    return CQobbPages(Table(), false, false);
}

// Turns a page number counted from 1 into a column and row of pages counted from 0. With 3 across
// and 2 down, page 4 is (0, 1) when numbering runs across first and (1, 1) when it runs down
// first. Numbers below 1 give the first page, and a zero count gives (0, 0) instead of a division
// by zero.
QPoint CQobbView::PageOfNumber(int n, int across, int down, bool acrossFirst)
{
    const int i = qMax(0, n - 1);
    if (acrossFirst)
        return across > 0 ? QPoint(i % across, i / across) : QPoint();
    return down > 0 ? QPoint(i / down, i % down) : QPoint();
}

bool CQobbView::OnPreparePrinting(QoPrintInfo& info)
{
    const CQobb& t = Table();
    if (!m_state->HasCells())
        return false;
    // The printer set-up takes the sheet upright with the orientation.
    QoPaperRecord paper;
    const bool landscape = isLandscape(t);
    paper.width = landscape ? t.sizePaper.length : t.sizePaper.width;
    paper.height = landscape ? t.sizePaper.width : t.sizePaper.length;
    paper.landscape = landscape;
    paper.left = t.rectBound.left;
    paper.top = t.rectBound.top;
    paper.right = t.rectBound.right;
    paper.bottom = t.rectBound.bottom;
    if (!PreparePrinterPaper(info, paper))
        return false;
    // Pages are laid out from the paper's edge.
    if (info.printer)
        info.printer->setFullPage(true);
    // The table's scale goes into the count because OnPrint enlarges or shrinks the cells by the
    // same percentage.
    const QoBbPageCount pages = printPages().CountPages(t.nLpFact);
    if (pages.across * pages.down <= 0) {
        QoShowMessage(QStringLiteral("无法分页，可能是“打印页面设置”中固定参照行、栏设置不合理"), QoMsgKind::Error);
        return false;
    }
    // Kept for OnPrint, which needs both counts to place a page number. Two across and three down
    // give pages 1 to 6.
    m_pagesAcross = pages.across;
    m_pagesDown = pages.down;
    m_printPageCount = pages.across * pages.down;
    info.minPage = 1;
    info.maxPage = m_printPageCount;
    return DoPreparePrinting(info);
}

void CQobbView::OnBeginPrinting(QPainter& painter, QoPrintInfo&)
{
    const QPaintDevice* device = painter.device();
    // Dots per inch over table units per inch gives device pixels per table unit. Each direction
    // has its own factor, since a device's resolutions can differ; without a device both are 1.
    m_printerX = device ? device->logicalDpiX() / kTenthsPerInch : 1.0;
    m_printerY = device ? device->logicalDpiY() / kTenthsPerInch : 1.0;
}

// Each column is cut to whole pixels before it is added: two columns of 10.6 pixels make 20, not
// 21. An index beyond the list adds 0.
int CQobbView::printedWidth(const PrintGeometry& g, int from, int to) const
{
    int sum = 0;
    for (int c = from; c < to; ++c)
        sum += int(Table().colWidths.value(c) * g.unitX);
    return sum;
}

int CQobbView::printedHeight(const PrintGeometry& g, int from, int to) const
{
    int sum = 0;
    for (int r = from; r < to; ++r)
        sum += int(Table().rowHeights.value(r) * g.unitY);
    return sum;
}

// Draws the cells from colFrom and rowFrom up to, but not including, colTo and rowTo, with the
// block's top left corner at the given point. An empty span draws nothing, so callers can pass
// blocks without fixed cells.
void CQobbView::printCells(QPainter& p, const PrintGeometry& base, int colFrom, int colTo, int rowFrom, int rowTo,
                           const QPoint& at, bool closeRight, bool closeBottom)
{
    if (colTo <= colFrom || rowTo <= rowFrom)
        return;
    PrintGeometry g = base;
    g.firstCol = colFrom;
    g.firstRow = rowFrom;
    g.origin = at;
    // Index of the column that also draws the block's right edge, or -1 for none: a block ending
    // before column 5 closes at column 4.
    g.closeCol = closeRight ? colTo - 1 : -1;
    g.closeRow = closeBottom ? rowTo - 1 : -1;
    // m_print points at a local here, so it has to be put back before this method returns.
    const PrintGeometry* saved = std::exchange(m_print, &g);
    // Lines lie just left of and above their edges, so the table's outer left and top lines
    // fall in the margin beside the printable area.
    const int lineRoom = 3 * g.quarterMm;
    // Three quarters of a millimetre more on each side: at 5 pixels per quarter, the clip grows by
    // 15.
    const QRect clip = g.area.adjusted(-lineRoom, -lineRoom, lineRoom, lineRoom);
    for (int row = rowFrom; row < rowTo; ++row) {
        if (RowPixels(row) == 0)
            continue;
        for (int col = colFrom; col < colTo; ++col) {
            if (ColPixels(col) == 0)
                continue;
            const CellFormat f = cellFormat(col, row);
            p.save();
            // Set inside the save and restore pair, so neither the clip nor a cell's pen and font
            // reach the next cell.
            p.setClipRect(clip);
            drawCellContent(p, col, row, f, false);
            // Drawn after the content, so that the lines stay on top of it.
            drawCellLines(p, col, row, f, false);
            p.restore();
        }
    }
    m_print = saved;
}

void CQobbView::OnPrint(QPainter& painter, QoPrintInfo& info)
{
    const CQobb& t = Table();
    const CQobbPages pages = printPages();
    m_printPage = info.curPage;
    // Without usable factors the resolution is taken from this page's painter, as a zero factor
    // would shrink everything to nothing.
    if (m_printerX <= 0 || m_printerY <= 0)
        OnBeginPrinting(painter, info);

    PrintGeometry g;
    // The scale is a percentage: at 80 and 2 pixels per unit, a table unit prints as 1.6 pixels.
    g.unitX = t.nLpFact / 100.0 * m_printerX;
    g.unitY = t.nLpFact / 100.0 * m_printerY;
    g.fontScale = m_printerY / kScreenScale * t.nLpFact / 100.0;
    g.device = painter.device();
    g.quarterMm = g.device ? GetDcPixelsPerQuarterMm(*g.device) : 1;
    // The printable area inside the margins; a printer that does not print from the paper's
    // edge has its origin at its own offset already.
    QPoint offset;
    if (auto* printer = dynamic_cast<QPrinter*>(painter.device()); printer && !printer->fullPage())
        offset = printer->pageRect(QPrinter::DevicePixel).topLeft().toPoint()
                 - printer->paperRect(QPrinter::DevicePixel).topLeft().toPoint();
    // Paper and margins use the plain device factors, because the report's scale applies to cells
    // only. A sheet 2100 wide with margins of 200 on both sides leaves 1700 units.
    g.area = QRect(int(t.rectBound.left * m_printerX) - offset.x(), int(t.rectBound.top * m_printerY) - offset.y(),
                   int((t.sizePaper.width - t.rectBound.left - t.rectBound.right) * m_printerX),
                   int((t.sizePaper.length - t.rectBound.top - t.rectBound.bottom) * m_printerY));
    // Margins that use up the sheet leave no room to draw in.
    if (g.area.width() <= 0 || g.area.height() <= 0)
        return;

    const QPoint page = PageOfNumber(info.curPage, m_pagesAcross, m_pagesDown, isAcrossFirst(t));
    const QoBbRect range = pages.GetPageRange(page.x(), page.y());
    // Without body cells the page stays blank; the fixed rows and columns are not printed alone.
    if (range.right <= range.left || range.bottom <= range.top)
        return;
    const QoBbRect& fixed = t.rectStatic;
    // Leading fixed cells, this page's body, trailing fixed cells. rectStatic holds counts, not
    // positions: with 12 columns, 2 fixed on the left, 1 on the right and a body from 2 to 7, the
    // spans are 0 to 2, 2 to 7 and 11 to 12.
    const CellSpan cols[3] = {{0, fixed.left}, {range.left, range.right}, {t.nColNum - fixed.right, t.nColNum}};
    const CellSpan rows[3] = {{0, fixed.top}, {range.top, range.bottom}, {t.nRowNum - fixed.bottom, t.nRowNum}};
    // A block closes the page on the right when it is the last block with columns; rows alike.
    const auto closesRight = [&](int block) { return block == 2 || (block == 1 && cols[2].empty()); };
    const auto closesBottom = [&](int block) { return block == 2 || (block == 1 && rows[2].empty()); };
    int blockLeft[3], blockTop[3];
    blockLeft[0] = g.area.left();
    blockTop[0] = g.area.top();
    // Each block starts where the one before it ends, so the trailing fixed cells follow the body
    // directly and are not pushed to the page's far edge.
    for (int b = 1; b < 3; ++b) {
        blockLeft[b] = blockLeft[b - 1] + printedWidth(g, cols[b - 1].from, cols[b - 1].to);
        blockTop[b] = blockTop[b - 1] + printedHeight(g, rows[b - 1].from, rows[b - 1].to);
    }

    const auto* doc = dynamic_cast<const CQobbDoc*>(m_state);
    if (doc && doc->IsRowByRowPrint()) {
        // Each body row with all the fixed rows, the groups spread down the page.
        const int fixedHeight = printedHeight(g, rows[0].from, rows[0].to) + printedHeight(g, rows[2].from, rows[2].to);
        const int groups = range.bottom - range.top;
        // The fixed rows are counted once per body row. With a height of 1000, three groups, 100
        // of fixed rows and 300 of body rows, 1000 - 300 - 300 leaves 400, and so a gap of 200.
        const int spare = g.area.height() - groups * fixedHeight - printedHeight(g, range.top, range.bottom);
        // A single group has no gap, which also avoids dividing by zero. Groups too tall for the
        // page give a negative spare and follow each other without gaps.
        const int gap = groups > 1 ? qMax(0, spare) / (groups - 1) : 0;
        for (int cb = 0; cb < 3; ++cb) {
            // Every column block starts again at the top and takes the same steps down, which
            // keeps the three blocks of a group level.
            int y = g.area.top();
            for (int row = range.top; row < range.bottom; ++row) {
                const CellSpan group[3] = {rows[0], {row, row + 1}, rows[2]};
                for (int rb = 0; rb < 3; ++rb) {
                    // Each group closes its own bottom edge, as it stands on the page as a small
                    // table of its own.
                    printCells(painter, g, cols[cb].from, cols[cb].to, group[rb].from, group[rb].to,
                               QPoint(blockLeft[cb], y), closesRight(cb), rb == 2 || (rb == 1 && rows[2].empty()));
                    y += printedHeight(g, group[rb].from, group[rb].to);
                }
                y += gap;
            }
        }
        return;
    }
    if (doc && doc->IsColumnByColumnPrint()) {
        // Each body column with all the fixed columns, the groups spread across the page.
        const int fixedWidth = printedWidth(g, cols[0].from, cols[0].to) + printedWidth(g, cols[2].from, cols[2].to);
        const int groups = range.right - range.left;
        // The same sum sideways: a width of 900 with two groups, 150 of fixed columns and 400 of
        // body columns leaves 200, all of it in the one gap.
        const int spare = g.area.width() - groups * fixedWidth - printedWidth(g, range.left, range.right);
        const int gap = groups > 1 ? qMax(0, spare) / (groups - 1) : 0;
        for (int rb = 0; rb < 3; ++rb) {
            // Restarted for each row block, so that the groups' top, body and bottom parts stand
            // under one another.
            int x = g.area.left();
            for (int col = range.left; col < range.right; ++col) {
                const CellSpan group[3] = {cols[0], {col, col + 1}, cols[2]};
                for (int cb = 0; cb < 3; ++cb) {
                    printCells(painter, g, group[cb].from, group[cb].to, rows[rb].from, rows[rb].to,
                               QPoint(x, blockTop[rb]), cb == 2 || (cb == 1 && cols[2].empty()), closesBottom(rb));
                    x += printedWidth(g, group[cb].from, group[cb].to);
                }
                x += gap;
            }
        }
        return;
    }
    // The ordinary page: up to nine blocks, with the fixed cells repeated on each page around its
    // own body range.
    for (int rb = 0; rb < 3; ++rb) {
        for (int cb = 0; cb < 3; ++cb)
            printCells(painter, g, cols[cb].from, cols[cb].to, rows[rb].from, rows[rb].to,
                       QPoint(blockLeft[cb], blockTop[rb]), closesRight(cb), closesBottom(rb));
    }
}
