/*
 * Runs a print job page by page onto a printer, into a preview or into a PDF. The three Run
 * functions share one course: the job prepares itself through OnPreparePrinting, PrintPages drives
 * its page callbacks, and OnEndPrinting closes it. QoPrintInfo carries the state between them: the
 * page range, the preview flag, and what was printed. PreparePrinterPaper and DoPreparePrinting
 * supply the paper and the page range for the preparation step. The print and preview dialogs can
 * be replaced for the whole program.
 */
#include "views/PrintLoop.h"

#include "controls/app/KelApp.h"
#include "controls/app/PrintHooks.h"
#include "controls/export/PdfPrinter.h"
#include "foundation/util/MessageSink.h"
#include "views/PaperSizes.h"

#include <QAction>
#include <QCoreApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// An empty function in this set means the standard Qt dialog; callers test for it before each use.
QoPrintDialogs& dialogs()
{
    static QoPrintDialogs installed;
    return installed;
}

bool standardPrintDialog(QoPrintInfo& info)
{
    QPrinter* printer = info.printer;
    if (!printer)
        return false;
    QPrintDialog dialog(printer);
    dialog.setMinMax(info.minPage, info.maxPage);
    dialog.setFromTo(info.minPage, info.maxPage);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    // The paper comes from the program's page settings; the system dialog puts the printer's
    // default paper back (a card sheet came out on A4), so the layout is set again after it.
    const QPageLayout layout = printer->pageLayout();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printer->setPageLayout(layout);
    // Without a usable range the whole document is taken: for pages 1 to 12, choosing 3 to 5 gives
    // 3 and 5, while choosing all pages gives 1 and 12.
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        info.fromPage = printer->fromPage();
        info.toPage = printer->toPage();
    } else {
        info.fromPage = info.minPage;
        info.toPage = info.maxPage;
    }
    return true;
}

// The preview's own print button would offer to print into a file; without a printer the
// operator is told instead, the same as by the print command.
void tellNoPrinterOnPrint(QPrintPreviewDialog& dialog)
{
    // The button is recognised by its text, so the text is looked up in the same translation
    // context the Qt dialog uses.
    const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction* action : dialog.findChildren<QAction*>()) {
        if (action->text() != print)
            continue;
        // The old connections must go first: the new one also has the dialog as its receiver and
        // would be removed with them.
        QObject::disconnect(action, nullptr, &dialog, nullptr);
        QObject::connect(action, &QAction::triggered, &dialog,
                         [] { QoShowMessage(NoPrinterText(), QoMsgKind::Warning); });
    }
}

void standardPreview(QPrinter& printer, const std::function<void(QPrinter*)>& paint, QWidget* parent)
{
    QPrintPreviewDialog dialog(&printer, parent);
    if (!HasPrinter())
        tellNoPrinterOnPrint(dialog);
    // Capturing by reference is sound because exec() blocks until the dialog closes. The signal
    // can come repeatedly, so the paint function must be able to run again.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter* p) { paint(p); });
    dialog.exec();
}

} // namespace

QoPrintDialogs SetQoPrintDialogs(QoPrintDialogs replacement)
{
    return std::exchange(dialogs(), std::move(replacement));
}

QString NoPrinterText()
{
    return QStringLiteral("没有安装打印机，可以打印预览或另存为PDF文件。");
}

bool HasPrinter()
{
    // The printer driver decides, also for the printer held earlier: one removed since is no
    // printer to print on.
    const QString held = GetKelApp()->HeldPrinter();
    if (!held.isEmpty() && QoPrinterDriver()->HasPrinter(held))
        return true;
    return !QoDefaultPrinterName().isEmpty();
}

// With a printer, the application's paper check decides and its held layout is used, for previews
// too. Without one, only a preview can go on, with a layout made directly from the paper record; a
// real print is refused, either by setting noPrinter or with a message.
bool PreparePrinterPaper(QoPrintInfo& info, const QoPaperRecord& paper)
{
    CKelApp* app = GetKelApp();
    if (HasPrinter()) {
        if (!app->GetDefaultPrinterHandles(paper) || !app->HeldPageLayout())
            return false;
        if (info.printer)
            info.printer->setPageLayout(*app->HeldPageLayout());
        return true;
    }
    if (!info.preview) {
        if (info.offerWithoutPrinter)
            info.noPrinter = true;
        else
            QoShowMessage(NoPrinterText(), QoMsgKind::Warning);
        return false;
    }
    if (info.printer) {
        // The format first: changing it renews the printer's engine.
        info.printer->setOutputFormat(QPrinter::PdfFormat);
        info.printer->setPageLayout(PageLayoutOfPaper(paper));
    }
    app->SetPageOrigin(paper.left, paper.top);
    return true;
}

// Previews and direct prints take the whole range without asking. Otherwise the dialog fills in
// the range, and false means that the operator cancelled or no printer was set.
bool DoPreparePrinting(QoPrintInfo& info)
{
    if (info.preview || info.direct) {
        info.fromPage = info.minPage;
        info.toPage = info.maxPage;
        return true;
    }
    return dialogs().printDialog ? dialogs().printDialog(info) : standardPrintDialog(info);
}

int PrintPages(CQoPrintJob& job, QPrinter& printer, QoPrintInfo& info)
{
    info.printer = &printer;
    info.printedPages = 0;
    info.continuePrinting = true;
    info.startFailed = false;
    // A range given backwards prints backwards; a last page of 0xFFFF runs until the job stops.
    const int from = qBound(info.minPage, info.fromPage, info.maxPage);
    // With pages 1 to 12, a request from 5 to 3 gives step -1 and end 2, so 5, 4 and 3 are
    // printed.
    const int to = qBound(info.minPage, info.toPage, info.maxPage);
    const int step = to >= from ? 1 : -1;
    const int end = to == 0xFFFF ? 0xFFFF : to + step;
    QPainter painter;
    for (int page = from; page != end && info.continuePrinting; page += step) {
        info.curPage = page;
        // Called before the painter starts, so a job that stops at its first page never opens the
        // printer. Clearing continuePrinting here skips the current page; clearing it in OnPrint
        // ends the run after that page.
        job.OnPrepareDC(info);
        if (!info.continuePrinting)
            break;
        // The first page comes with begin(); newPage() is needed only from the second on. A failed
        // begin() sets startFailed, which tells it apart from a job that simply had no pages, as
        // both return 0.
        if (!painter.isActive()) {
            if (!painter.begin(&printer)) {
                info.startFailed = true;
                break;
            }
            job.OnBeginPrinting(painter, info);
        } else if (!printer.newPage()) {
            break;
        }
        // Save and restore keep one page's pen, font or transform from leaking into the next.
        painter.save();
        job.OnPrint(painter, info);
        painter.restore();
        ++info.printedPages;
    }
    if (painter.isActive())
        painter.end();
    return info.printedPages;
}

// A refused preparation gives -1 and skips OnEndPrinting. After a successful one OnEndPrinting is
// called even if no page was printed.
int RunPrintJob(CQoPrintJob& job, QPrinter& printer, QoPrintInfo& info)
{
    info.printer = &printer;
    if (!job.OnPreparePrinting(info))
        return -1;
    const int pages = PrintPages(job, printer, info);
    job.OnEndPrinting(info);
    return pages;
}

int RunPrintPreview(CQoPrintJob& job, QPrinter& printer, QoPrintInfo& info, QWidget* parent)
{
    info.preview = true;
    info.printer = &printer;
    if (!job.OnPreparePrinting(info))
        return -1;
    int pages = 0;
    const std::function<void(QPrinter*)> paint = [&](QPrinter* target) {
        // Each repaint works on a copy, so it starts from the prepared range and leaves the info
        // for OnEndPrinting unchanged. The count returned is that of the last repaint, or 0 if
        // none happened.
        QoPrintInfo pass = info;
        pages = PrintPages(job, target ? *target : printer, pass);
    };
    if (dialogs().preview)
        dialogs().preview(printer, paint, parent);
    else
        standardPreview(printer, paint, parent);
    job.OnEndPrinting(info);
    return pages;
}

int RunPrintToPdf(CQoPrintJob& job, const QString& path, QoPrintInfo& info)
{
    CQoPdfPrinter printer;
    // Set before the preparation, so that DoPreparePrinting opens no dialog and
    // PreparePrinterPaper can do without a printer.
    info.preview = true;
    info.printer = &printer;
    if (!job.OnPreparePrinting(info))
        return -1;
    QoPrintInfo pass = info;
    const int pages = PrintPages(job, printer, pass);
    job.OnEndPrinting(info);
    if (pages <= 0) {
        QoShowMessage(QStringLiteral("没有可以输出的页面。"), QoMsgKind::Warning);
        return 0;
    }
    // The file is saved only after pages were produced, and a failed save returns 0, the same as
    // an empty job.
    return printer.SaveTo(path) ? pages : 0;
}
