#pragma once

#include <QRect>
#include <QString>

#include <functional>

struct QoPaperRecord;
class QPainter;
class QPrinter;
class QWidget;

// One print run as the print loop and a printing object share it. Pages are numbered from 1;
// 0xFFFF as the last page means "to the end".
struct QoPrintInfo {
    int minPage = 1;
    int maxPage = 0xFFFF;
    int fromPage = 1;
    int toPage = 0xFFFF;
    // The pass under way, counted from fromPage.
    int curPage = 1;
    bool preview = false;
    // Printed without the print dialog (quick print).
    bool direct = false;
    // Cleared by the printing object to end the run before toPage.
    bool continuePrinting = true;
    int printedPages = 0;
    // The printer would not start the job.
    bool startFailed = false;
    // Set by a caller that offers something else where there is no printer: PreparePrinterPaper
    // then says nothing and sets noPrinter.
    bool offerWithoutPrinter = false;
    bool noPrinter = false;
    QPrinter* printer = nullptr;
};

// What prints through the print loop: table views print themselves on it, and the print driver's
// jobs run on the same steps.
class CQoPrintJob {
public:
    virtual ~CQoPrintJob() = default;
    // Before the run: the page counts, the print dialog (DoPreparePrinting) and the job's own
    // questions. False prints nothing.
    virtual bool OnPreparePrinting(QoPrintInfo& info) = 0;
    // Once, on the first page's painter.
    virtual void OnBeginPrinting(QPainter& painter, QoPrintInfo& info) {}
    // Before each pass: the page to print; clearing continuePrinting ends the run.
    virtual void OnPrepareDC(QoPrintInfo& info) {}
    virtual void OnPrint(QPainter& painter, QoPrintInfo& info) = 0;
    // After the run, whether anything printed or not (not after a refused preparation).
    virtual void OnEndPrinting(QoPrintInfo& info) {}
};

// What the operator is told when something is to be printed on a computer without a printer.
QString NoPrinterText();
// Whether the computer has a printer: the one the application holds, while the driver has it, or a default one.
bool HasPrinter();

// Sets the run's printer to the paper (tenths of a millimetre, in printing orientation). With a
// printer, the application's default printer is checked against the paper (which shows its own
// messages) and its page layout taken. Without one, a preview still shows the pages on that paper,
// drawn on a PDF-backed printer, while a print says NoPrinterText. False when nothing can be printed.
bool PreparePrinterPaper(QoPrintInfo& info, const QoPaperRecord& paper);

// The print dialog on the run's printer: it offers minPage to maxPage and gives back the range
// in fromPage and toPage. False when cancelled. Skipped (true) for a preview or a quick print.
bool DoPreparePrinting(QoPrintInfo& info);

// Runs the passes fromPage to toPage, each first brought within minPage and maxPage; a toPage
// below fromPage runs backwards. The printer's job begins with
// the first page actually printed, so a run that prints nothing leaves no job. The pages printed.
int PrintPages(CQoPrintJob& job, QPrinter& printer, QoPrintInfo& info);

// Prepare, print the pages, end. -1 when the preparation refused, else the pages printed.
int RunPrintJob(CQoPrintJob& job, QPrinter& printer, QoPrintInfo& info);

// Prepare, then the preview window paints the pages as often as it needs them, then end. -1 when
// the preparation refused.
int RunPrintPreview(CQoPrintJob& job, QPrinter& printer, QoPrintInfo& info, QWidget* parent);

// Prepare as for a preview, then the pages that the preview shows drawn into a PDF file at path
// (the same paper, breaks and repeated rows and columns; no printer needed, no print right
// asked, nothing counted or logged as printed). -1 when the preparation refused; else the
// pages written, 0 when there was none or the file could not be written (which is said).
int RunPrintToPdf(CQoPrintJob& job, const QString& path, QoPrintInfo& info);

// The dialogs of a print run, replaceable (tests answer them without windows).
struct QoPrintDialogs {
    // The print dialog: sets fromPage and toPage; false when cancelled.
    std::function<bool(QoPrintInfo& info)> printDialog;
    // The preview window: calls paint for every rendering it needs, returns when closed. Without a
    // printer its print button says NoPrinterText instead of printing.
    std::function<void(QPrinter& printer, const std::function<void(QPrinter*)>& paint, QWidget* parent)> preview;
};
// Installs the dialogs (an empty member keeps the standard one) and returns those replaced.
QoPrintDialogs SetQoPrintDialogs(QoPrintDialogs dialogs);
