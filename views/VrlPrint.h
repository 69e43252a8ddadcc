#pragma once

#include "views/PrintLoop.h"

#include <functional>

class QPrinter;
class QWidget;

// What a print job offers where the computer has no printer: NoPrinterText with the choice of
// "打印预览" (the caller's preview) and "另存为PDF" (the pages the preview shows, in a file asked
// for and proposed by outputTitle, else the job name), or cancel. Neither counts as a print.
void OfferPreviewOrPdf(CQoPrintJob& job, const QString& outputTitle, const std::function<void()>& preview);

// The print driver of everything printed outside a table view: print-field forms, lists,
// grids and cards. A subclass fills its data and calls Print with the command that started the
// printing; the driver runs the job on the print loop and calls the subclass's steps. The
// printer dialog's own PDF output is the print to file.
class CVrlPrint : public CQoPrintJob {
public:
    ~CVrlPrint() override = default;

    // 57607 prints through the printer dialog, 57608 prints at once on the current settings.
    // The pages printed; -1 when the preparation refused or the job could not start. Where the
    // preparation finds no printer for the paper the operator is offered the preview or a PDF
    // file instead (OfferPreviewOrPdf), and nothing counts as printed (-1).
    virtual int Print(int commandId);
    // The pages on the paper the job prepares, in the preview window (on a PDF-backed printer
    // when none is installed). The pages shown; -1 when the preparation refused.
    int Preview(QWidget* parent = nullptr);
    // The pages the preview shows, written into a PDF file at path: the pages written, 0 when
    // nothing was written (the operator was told why), -1 when the preparation refused.
    int SaveAsPdf(const QString& path);
    // What a print on a computer without a printer offers: NoPrinterText with the choice of
    // "打印预览" and "另存为PDF" (the file asked for, named after outputTitle), or cancel.
    void OfferPreviewOrPdf();

    // The name a PDF file of the job is proposed with; the job name when empty.
    QString outputTitle;

    // The printer dialog (skipped for a quick print or a preview); false when cancelled.
    virtual bool DoPreparePrinting(QoPrintInfo& info);
    // The right to print documents, then the printer dialog.
    bool OnPreparePrinting(QoPrintInfo& info) override;
    void OnPrint(QPainter&, QoPrintInfo&) override {}

    // The job's name for the printer: the main window's title, cut to 31 characters.
    static QString JobName();

protected:
    // The printer a job prints on; the default printer unless a subclass or test says else.
    virtual void PreparePrinter(QPrinter& printer);
};
