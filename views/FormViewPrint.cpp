/*
 * Prints the form, previews it, saves it as PDF and edits its page settings. The entry points cut
 * trailing empty rows from bodyRows for the run and hand a CViewPrintJob to the print loop, which
 * calls back into the view. OnPreparePrinting fixes paper, scales and page count, OnPrepareDC
 * picks the part of the table for a page, OnPrint draws it and OnEndPrinting moves the start page
 * on. The steps share m_layout, which also serves the screen, so what printing changes there has
 * to be put back.
 */
#include "views/FormView.h"

#include "controls/app/CommandIds.h"
#include "controls/app/KelApp.h"
#include "documents/PageSet.h"
#include "documents/QoDoc.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "shell/QoLog.h"
#include "views/PageSetupDlg.h"
#include "views/PaperSizes.h"
#include "views/PrintConstants.h"
#include "views/PrintLoop.h"
#include "views/ViewCommandIds.h"
#include "views/ViewDialogs.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// The view's print steps on the print loop.
class CViewPrintJob : public CQoPrintJob {
public:
    explicit CViewPrintJob(CQoFormView* view) : m_view(view) {}
    bool OnPreparePrinting(QoPrintInfo& info) override { return m_view->OnPreparePrinting(info); }
    void OnPrepareDC(QoPrintInfo& info) override { m_view->OnPrepareDC(info); }
    void OnPrint(QPainter& painter, QoPrintInfo& info) override { m_view->OnPrint(painter, info); }
    void OnEndPrinting(QoPrintInfo& info) override { m_view->OnEndPrinting(info); }

private:
    // Not owned. The job lives on the stack of a method of this view, so the view outlives it.
    CQoFormView* m_view;
};

// A printer on the held printer when the system knows it; otherwise the print dialog chooses.
void prepareDevice(QPrinter& printer)
{
    const QString held = GetKelApp()->HeldPrinter();
    if (!held.isEmpty() && !QPrinterInfo::printerInfo(held).isNull())
        printer.setPrinterName(held);
}

} // namespace

int CQoFormView::PrintableRowCount()
{
    // Only edit mode drops empty rows, and only those at the end: with 10 rows of which the last 3
    // are empty the result is 7, while an empty row in the middle still counts. One row is kept
    // even if it is empty.
    if (!m_editMode)
        return m_layout.bodyRows;
    int n = m_layout.bodyRows;
    while (n > 1) {
        bool empty = true;
        // Stops at the first cell with text, which is enough to keep the row.
        for (int c = 0; c < m_layout.columnCount && empty; ++c) {
            QString text;
            QString type;
            int length = 0;
            int extra = 0;
            GetCellEditInfo(n - 1, c, QStringLiteral("TEXT"), text, type, length, extra, 0);
            empty = text.isEmpty();
        }
        if (!empty)
            break;
        --n;
    }
    return n;
}

int CQoFormView::ColumnPages(int wanted, int* firstColumn, int* lastColumn)
{
    return m_layout.ColumnPages(CharWidth(QStringLiteral("TEXT")), wanted, firstColumn, lastColumn);
}

bool CQoFormView::OnPreparePrinting(QoPrintInfo& info)
{
    // Every early return below leaves this false, and OnEndPrinting then doesn't move the start
    // page on.
    m_printState.printed = false;
    info.direct = info.direct || m_printState.directDefault;
    CKelApp* app = GetKelApp();
    auto* doc = qobject_cast<CQoDoc*>(m_doc.data());
    // A true result refuses the print. A preview is not checked.
    if (doc && !info.preview && !app->CheckModuleRight(0, kPrintRight, 1))
        return false;

    // The printed page is PageWidth wide and PageLength long whichever way the paper is fed.
    QoPaperRecord paper;
    // ColPageCopies acts as the orientation here: nonzero means portrait. For landscape the two
    // sizes are swapped and the sheet is marked as turned, so a page 2970 wide and 2100 long is
    // recorded as 2100 by 2970, landscape.
    const bool portrait = m_layout.pageSet.Value(CQoPageSet::ColPageCopies) != 0;
    paper.width = m_layout.pageSet.Value(portrait ? CQoPageSet::ColPageWidth : CQoPageSet::ColPageLength);
    paper.height = m_layout.pageSet.Value(portrait ? CQoPageSet::ColPageLength : CQoPageSet::ColPageWidth);
    paper.landscape = !portrait;
    paper.left = m_layout.pageSet.Value(CQoPageSet::ColPageLeft);
    paper.top = m_layout.pageSet.Value(CQoPageSet::ColPageTop);
    paper.right = m_layout.pageSet.Value(CQoPageSet::ColPageRight);
    paper.bottom = m_layout.pageSet.Value(CQoPageSet::ColPageBottom);
    if (!PreparePrinterPaper(info, paper))
        return false;
    if (QPrinter* printer = info.printer) {
        // The view lays the page out from the paper's edge.
        printer->setFullPage(true);
        // The scales follow the printer's resolution and are set before the rows and pages are
        // counted below.
        const double dpiX = printer->logicalDpiX();
        const double dpiY = printer->logicalDpiY();
        SetPrinterScales(dpiX / kTenthsPerInch, dpiY / kTenthsPerInch, dpiY / 100.0);
    }
    QoViewDC dc;
    dc.printing = true;
    if (m_layout.frozen > 0)
        PrepareMetrics(dc);
    BeforePagination();
    const int r = RowCount(true);
    const int rowPages = m_layout.RowPages(r);
    const int columnPages = ColumnPages();
    // No row page means that not even one body row fits, so there is nothing to lay out and the
    // run ends with a message.
    if (rowPages <= 0) {
        QoShowMessage(QStringLiteral("行距太大，或纸张太小！"), QoMsgKind::Error);
        return false;
    }
    info.minPage = 1;
    // Each page of rows is printed once for each page of columns: 3 row pages and 2 column pages
    // make 6. OnPrepareDC divides by the row pages to get the 2 back.
    info.maxPage = rowPages * columnPages;
    m_layout.rowPages = rowPages;
    m_layout.columnPages = columnPages;
    if (!DoPreparePrinting(info))
        return false;
    // A start page of 0 means that the document doesn't use one. The question is left out for
    // direct printing and preview, and cancelling it cancels the print.
    if (doc && !info.direct && !info.preview && doc->PrintStartPage() != 0) {
        int start = doc->PrintStartPage();
        if (!AskPrintStartPage(start, this))
            return false;
        doc->SetPrintStartPage(start);
    }
    if (m_doc)
        m_doc->SetPrintedRange(info.fromPage, info.toPage);
    if (doc && !info.preview)
        WriteQoLog(doc->Db(), 0, kPrintLogTask, QStringLiteral("打印“%1”").arg(doc->GetTitle()));
    m_printState.printed = true;
    return true;
}

void CQoFormView::OnPrepareDC(QoPrintInfo& info)
{
    const int r = RowCount(true);
    // Without a row per page there is no page to go to, and the division below would have no valid
    // page count.
    if (r <= 0) {
        info.continuePrinting = false;
        return;
    }
    const int rowPages = m_layout.RowPages(r);
    const int columnPages = qMax(1, info.maxPage / rowPages);
    int page = info.curPage;
    // For odd or even printing the loop's page number is translated into the page to draw. 0 means
    // that no page is left, and the loop ends.
    if (m_oddEven != 0 && info.continuePrinting) {
        auto* doc = qobject_cast<CQoDoc*>(m_doc.data());
        page = CQoPageLayout::OddEvenPage(info.curPage, qBound(info.minPage, info.fromPage, info.maxPage),
                                          qBound(info.minPage, info.toPage, info.maxPage),
                                          doc ? doc->PrintStartPage() : 0, m_oddEven);
        if (page == 0) {
            info.continuePrinting = false;
            return;
        }
    }
    m_layout.GoToPage(page, rowPages, columnPages);
    // r rows go on a page, so with 20 rows per page the row page 2, counted from 0, starts at row
    // 40.
    m_printState.firstRow = m_layout.rowPage * r;
}

void CQoFormView::OnPrint(QPainter& painter, QoPrintInfo&)
{
    QoViewDC dc;
    dc.painter = &painter;
    dc.printing = true;
    dc.firstRow = m_printState.firstRow;
    PrepareMetrics(dc);
    // ShowColumnPage changes workWidths so that only this page's columns are drawn. The screen
    // uses the same widths, so they are restored after drawing, and the edges worked out from the
    // page's widths are dropped.
    const QList<int> saved = m_layout.workWidths;
    m_layout.ShowColumnPage(CharWidth(QStringLiteral("TEXT")));
    OnDraw(dc);
    m_layout.workWidths = saved;
    m_layout.edges.clear();
}

void CQoFormView::OnEndPrinting(QoPrintInfo& info)
{
    auto* doc = qobject_cast<CQoDoc*>(m_doc.data());
    // The start page moves on by the number of pages in the range: from 5, after pages 2 to 4, it
    // becomes 8. A preview or a refused print leaves it alone.
    if (doc && !info.preview && m_printState.printed && doc->PrintStartPage() != 0 && RowCount(true) > 0) {
        const int from = qBound(info.minPage, info.fromPage, info.maxPage);
        const int to = qBound(info.minPage, info.toPage, info.maxPage);
        doc->SetPrintStartPage(doc->PrintStartPage() + qAbs(to - from) + 1);
    }
    // Puts the frozen columns back to the document's value, capped at the columns that exist.
    if (doc)
        m_layout.frozen = qMin(doc->FrozenColumns(), m_layout.columnCount);
    // The metrics were prepared for the printer, so they are marked as no longer valid for the
    // screen.
    m_metricsValid = false;
}

void CQoFormView::OnFilePrint(bool direct)
{
    const int saved = m_layout.bodyRows;
    // At least one row is kept, even for an empty table. The full count returns as soon as the
    // print loop is done.
    m_layout.bodyRows = qMax(1, PrintableRowCount());
    m_printState.printed = true;
    QPrinter printer(QPrinter::HighResolution);
    prepareDevice(printer);
    CViewPrintJob job(this);
    QoPrintInfo info;
    info.direct = direct;
    RunPrintJob(job, printer, info);
    m_layout.bodyRows = saved;
    m_rowCache = 0;
    UpdateScrollSizes(true);
}

void CQoFormView::WithPrintableRows(const std::function<void()>& run)
{
    // run has to finish its work before it returns, because the full row count is put back right
    // after it.
    const int saved = m_layout.bodyRows;
    m_layout.bodyRows = qMax(1, PrintableRowCount());
    run();
    m_layout.bodyRows = saved;
    m_rowCache = 0;
    UpdateScrollSizes(true);
}

void CQoFormView::RunPreview()
{
    WithPrintableRows([this] {
        QPrinter printer(QPrinter::HighResolution);
        prepareDevice(printer);
        CViewPrintJob job(this);
        QoPrintInfo info;
        RunPrintPreview(job, printer, info, this);
    });
}

bool CQoFormView::SavePagesAsPdf(const QString& path)
{
    // Stays 0 if nothing is written, which is reported as failure.
    int pages = 0;
    WithPrintableRows([&] {
        CViewPrintJob job(this);
        QoPrintInfo info;
        pages = RunPrintToPdf(job, path, info);
    });
    return pages > 0;
}

void CQoFormView::OnFilePrintPreview()
{
    RunPreview();
}

void CQoFormView::OnOverlayPrint()
{
    // Has to stay set for the whole run, because the title, the fields and the text markers check
    // it while each page is drawn.
    m_overlay = true;
    OnFilePrint();
    m_overlay = false;
    viewport()->update();
}

void CQoFormView::OnPageSetup()
{
    m_layout.pageSet.widths = m_layout.widths;
    CQoPageSet edited;
    // The dialog works on a copy, so cancelling leaves the settings in use as they were, apart
    // from the widths filled in above.
    edited.CopyPageSet(m_layout.pageSet);
    auto* doc = qobject_cast<CQoDoc*>(m_doc.data());
    CPageSetupDlg dialog(doc, edited, this);
    const bool ok = QoRunDialog(&dialog) == QDialog::Accepted;
    // The layout is refreshed only if something changed, but OK saves the settings in either case.
    if (ok && !edited.SamePageSet(m_layout.pageSet)) {
        m_layout.pageSet.CopyPageSet(edited);
        m_metricsValid = false;
        m_rowCache = 0;
        UpdateScrollSizes(true);
    }
    if (!ok)
        return;
    m_layout.pageSet.CopyPageSet(edited);
    CQoPageSet defaults;
    defaults.CopyPageSet(m_layout.pageSet);
    if (doc)
        doc->InitPageSettings(&defaults);
    // The document's database comes first; without one the application's is used.
    CQodbs* db = doc && doc->Db() ? doc->Db() : GetKelApp()->GetDb();
    // The settings are loaded under the document's key; they are stored under the same one.
    const int flag = doc ? doc->DocKey() : m_nFlag;
    if (!db)
        return;
    const bool saved = doc ? SaveDocumentPageSet(db, m_layout.pageSet, defaults, flag, doc->GetTitle())
                           : m_layout.pageSet.SaveAll(db, &defaults, flag, m_layout.pageSet.keyText);
    // If saving fails, the new settings stay in use in this view but don't reach the document.
    if (!saved) {
        db->ShowLastError();
        return;
    }
    if (doc) {
        // Without widths of their own the settings take the document's, for the shown columns
        // only.
        if (m_layout.pageSet.widths.isEmpty())
            m_layout.pageSet.widths = doc->Widths().mid(0, doc->ShownCount());
        doc->PageSettings().CopyPageSet(m_layout.pageSet);
        ApplyColumnWidths();
    }
}

bool CQoFormView::IsPrintCommand(int commandId)
{
    // Must list the same commands as RunPrintCommand, or a command would be claimed here and not
    // run there.
    switch (commandId) {
    case QoCmd::PageSetup:
    case QoCmd::Print:
    case QoCmd::PrintDirect:
    case QoCmd::PrintPreview:
    case QoViewCmd::OverlayPrint:
        return true;
    default:
        return false;
    }
}

bool CQoFormView::RunPrintCommand(int commandId)
{
    switch (commandId) {
    case QoCmd::PageSetup:
        OnPageSetup();
        return true;
    case QoCmd::Print:
        OnFilePrint(false);
        return true;
    case QoCmd::PrintDirect:
        OnFilePrint(true);
        return true;
    case QoCmd::PrintPreview:
        OnFilePrintPreview();
        return true;
    case QoViewCmd::OverlayPrint:
        OnOverlayPrint();
        return true;
    default:
        return false;
    }
}

QString CQoFormView::PrintedPageSuffix(const QoViewDC& dc)
{
    const int perPage = RowCount(true);
    if (!dc.printing || perPage <= 0)
        return QString();
    // Rounds up: 45 rows at 20 per page give 3 pages, and the page starting at row 20 shows (2/3).
    // Only pages of rows count, not pages of columns.
    const int pages = (BodyRows() + perPage - 1) / perPage;
    if (pages <= 1)
        return QString();
    return QStringLiteral("(%1/%2)").arg(dc.firstRow / perPage + 1).arg(pages);
}
