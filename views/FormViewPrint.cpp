#include "views/FormView.h"

#include "controls/app/CommandIds.h"
#include "controls/app/KelApp.h"
#include "documents/QoDoc.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/MessageSink.h"
#include "shell/QoLog.h"
#include "views/PageSetupDlg.h"
#include "views/PaperSizes.h"
#include "views/PrintLoop.h"
#include "views/ViewCommandIds.h"
#include "views/ViewDialogs.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

constexpr int kPrintRight = 17;
constexpr int kPageSetupLogTask = 16;
constexpr int kPrintLogTask = 17;
// Device pixels per tenth of a millimetre are the dots per inch divided by this.
constexpr double kTenthsPerInch = 253.94735772853;

// The view's print steps on the print loop.
class CViewPrintJob : public CQoPrintJob {
public:
    explicit CViewPrintJob(CQoFormView* view) : m_view(view) {}
    bool OnPreparePrinting(QoPrintInfo& info) override { return m_view->OnPreparePrinting(info); }
    void OnPrepareDC(QoPrintInfo& info) override { m_view->OnPrepareDC(info); }
    void OnPrint(QPainter& painter, QoPrintInfo& info) override { m_view->OnPrint(painter, info); }
    void OnEndPrinting(QoPrintInfo& info) override { m_view->OnEndPrinting(info); }

private:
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
    if (!m_editMode)
        return m_bodyRows;
    int n = m_bodyRows;
    while (n > 1) {
        bool empty = true;
        for (int c = 0; c < m_columnCount && empty; ++c) {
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
    if (firstColumn)
        *firstColumn = m_frozen;
    if (lastColumn)
        *lastColumn = m_columnCount - 1;
    if (m_frozen <= 0)
        return 1;
    const auto units = [this](int c) { return m_workWidths.value(c) > 0 ? m_workWidths.value(c) + 1 : 0; };
    const qint64 c = CharWidth(QStringLiteral("TEXT"));
    qint64 all = 1;
    qint64 frozen = 1;
    for (int i = 0; i < m_columnCount; ++i) {
        all += units(i);
        if (i < m_frozen)
            frozen += units(i);
    }
    const QMargins m = GetMargins(true);
    const qint64 usable = PageSize(true).width() - m.left() - m.right();
    if (frozen * c >= all * c || usable >= all * c || frozen * c >= usable)
        return 1;
    const qint64 room = usable - frozen * c;
    int pages = 0;
    int start = m_frozen;
    qint64 sum = 0;
    for (int i = m_frozen; i < m_columnCount; ++i) {
        sum += units(i) * c;
        if (sum >= room || i == m_columnCount - 1) {
            if (pages == wanted) {
                if (firstColumn)
                    *firstColumn = start;
                if (lastColumn)
                    *lastColumn = qMin(i, m_columnCount - 1);
            }
            ++pages;
            start = i + 1;
            sum = 0;
        }
    }
    return qMax(1, pages);
}

bool CQoFormView::OnPreparePrinting(QoPrintInfo& info)
{
    m_printState.printed = false;
    info.direct = info.direct || m_printState.directDefault;
    CKelApp* app = GetKelApp();
    auto* doc = qobject_cast<CQoDoc*>(m_doc.data());
    if (doc && !info.preview && !app->CheckModuleRight(0, kPrintRight, 1))
        return false;

    // The printed page is PageWidth wide and PageLength long whichever way the paper is fed.
    QoPaperRecord paper;
    const bool portrait = m_pageSet.Value(CQoPageSet::ColPageCopies) != 0;
    paper.width = m_pageSet.Value(portrait ? CQoPageSet::ColPageWidth : CQoPageSet::ColPageLength);
    paper.height = m_pageSet.Value(portrait ? CQoPageSet::ColPageLength : CQoPageSet::ColPageWidth);
    paper.landscape = !portrait;
    paper.left = m_pageSet.Value(CQoPageSet::ColPageLeft);
    paper.top = m_pageSet.Value(CQoPageSet::ColPageTop);
    paper.right = m_pageSet.Value(CQoPageSet::ColPageRight);
    paper.bottom = m_pageSet.Value(CQoPageSet::ColPageBottom);
    if (!app->GetDefaultPrinterHandles(paper) || !app->HeldPageLayout())
        return false;
    if (QPrinter* printer = info.printer) {
        printer->setPageLayout(*app->HeldPageLayout());
        // The view lays the page out from the paper's edge.
        printer->setFullPage(true);
        const double dpiX = printer->logicalDpiX();
        const double dpiY = printer->logicalDpiY();
        SetPrinterScales(dpiX / kTenthsPerInch, dpiY / kTenthsPerInch, dpiY / 100.0);
    }
    QoViewDC dc;
    dc.printing = true;
    if (m_frozen > 0)
        PrepareMetrics(dc);
    BeforePagination();
    const int r = RowCount(true);
    const int rowPages = r > 0 && m_bodyRows > 0 ? (m_bodyRows - 1) / r + 1 : -1;
    const int columnPages = ColumnPages();
    if (rowPages <= 0) {
        QoShowMessage(QStringLiteral("行距太大，或纸张太小！"), QoMsgKind::Error);
        return false;
    }
    info.minPage = 1;
    info.maxPage = rowPages * columnPages;
    m_rowPages = rowPages;
    m_columnPages = columnPages;
    if (!DoPreparePrinting(info))
        return false;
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
    if (r <= 0) {
        info.continuePrinting = false;
        return;
    }
    const int rowPages = (m_bodyRows - 1) / r + 1;
    const int columnPages = qMax(1, info.maxPage / rowPages);
    int page = info.curPage;
    if (m_oddEven != 0 && info.continuePrinting) {
        const int from = qBound(info.minPage, info.fromPage, info.maxPage);
        const int to = qBound(info.minPage, info.toPage, info.maxPage);
        const int step = to >= from ? 1 : -1;
        const int end = to == 0xFFFF ? 0xFFFF : to + step;
        auto* doc = qobject_cast<CQoDoc*>(m_doc.data());
        const int start = doc ? doc->PrintStartPage() : 0;
        // The parity is that of the number printed on the page, which counts from the start page.
        const auto printedNumber = [start](int q) { return start ? start + q - 1 : q; };
        const int wanted = m_oddEven == 1 ? 1 : 0;
        int q = from + 2 * (info.curPage - from);
        if (qAbs(printedNumber(q)) % 2 != wanted)
            q += step;
        if ((step > 0 && q >= end) || (step < 0 && q <= end)) {
            info.continuePrinting = false;
            return;
        }
        page = q;
    }
    SetPagination(rowPages, columnPages, (page - 1) / columnPages, (page - 1) % columnPages);
    m_printState.firstRow = m_rowPage * r;
}

void CQoFormView::OnPrint(QPainter& painter, QoPrintInfo&)
{
    QoViewDC dc;
    dc.painter = &painter;
    dc.printing = true;
    dc.firstRow = m_printState.firstRow;
    PrepareMetrics(dc);
    const QList<int> saved = m_workWidths;
    if (m_columnPages > 1) {
        int first = m_frozen;
        int last = m_columnCount - 1;
        ColumnPages(m_columnPage, &first, &last);
        for (int c = m_frozen; c < m_columnCount; ++c)
            m_workWidths[c] = c >= first && c <= last ? m_widths.value(c) : 0;
    }
    OnDraw(dc);
    m_workWidths = saved;
    m_edges.clear();
}

void CQoFormView::OnEndPrinting(QoPrintInfo& info)
{
    auto* doc = qobject_cast<CQoDoc*>(m_doc.data());
    if (doc && !info.preview && m_printState.printed && doc->PrintStartPage() != 0 && RowCount(true) > 0) {
        const int from = qBound(info.minPage, info.fromPage, info.maxPage);
        const int to = qBound(info.minPage, info.toPage, info.maxPage);
        doc->SetPrintStartPage(doc->PrintStartPage() + qAbs(to - from) + 1);
    }
    if (doc)
        m_frozen = qMin(doc->FrozenColumns(), m_columnCount);
    m_metricsValid = false;
}

void CQoFormView::OnFilePrint(bool direct)
{
    const int saved = m_bodyRows;
    m_bodyRows = qMax(1, PrintableRowCount());
    m_printState.printed = true;
    QPrinter printer(QPrinter::HighResolution);
    prepareDevice(printer);
    CViewPrintJob job(this);
    QoPrintInfo info;
    info.direct = direct;
    RunPrintJob(job, printer, info);
    m_bodyRows = saved;
    m_rowCache = 0;
    UpdateScrollSizes(true);
}

void CQoFormView::RunPreview()
{
    const int saved = m_bodyRows;
    m_bodyRows = qMax(1, PrintableRowCount());
    QPrinter printer(QPrinter::HighResolution);
    prepareDevice(printer);
    CViewPrintJob job(this);
    QoPrintInfo info;
    RunPrintPreview(job, printer, info, this);
    m_bodyRows = saved;
    m_rowCache = 0;
    UpdateScrollSizes(true);
}

void CQoFormView::OnFilePrintPreview()
{
    RunPreview();
}

void CQoFormView::OnOverlayPrint()
{
    m_overlay = true;
    OnFilePrint();
    m_overlay = false;
    viewport()->update();
}

void CQoFormView::OnPageSetup()
{
    m_pageSet.widths = m_widths;
    CQoPageSet edited;
    edited.CopyPageSet(m_pageSet);
    auto* doc = qobject_cast<CQoDoc*>(m_doc.data());
    CPageSetupDlg dialog(doc, edited, this);
    const bool ok = QoRunDialog(&dialog) == QDialog::Accepted;
    if (ok && !edited.SamePageSet(m_pageSet)) {
        m_pageSet.CopyPageSet(edited);
        m_metricsValid = false;
        m_rowCache = 0;
        UpdateScrollSizes(true);
    }
    if (!ok)
        return;
    m_pageSet.CopyPageSet(edited);
    CQoPageSet defaults;
    defaults.CopyPageSet(m_pageSet);
    if (doc)
        doc->InitPageSettings(&defaults);
    CQodbs* db = doc && doc->Db() ? doc->Db() : GetKelApp()->GetDb();
    // The settings are loaded under the document's key; they are stored under the same one.
    const int flag = doc ? doc->DocKey() : m_nFlag;
    if (!db)
        return;
    CQoTransaction trans(db, CQoTransaction::ShowErrors);
    if (!trans)
        return;
    if (!m_pageSet.SaveAll(db, &defaults, flag, m_pageSet.keyText) || !trans.Commit())
        return;
    if (doc) {
        if (m_pageSet.widths.isEmpty())
            m_pageSet.widths = doc->Widths().mid(0, doc->ShownCount());
        doc->PageSettings().CopyPageSet(m_pageSet);
        WriteQoLog(db, 0, kPageSetupLogTask, QStringLiteral("设置了“%1”的页面属性").arg(doc->GetTitle()));
        ApplyColumnWidths();
    }
}

bool CQoFormView::IsPrintCommand(int commandId)
{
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
