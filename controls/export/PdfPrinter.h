#pragma once

#include "controls/export/PdfWriter.h"

#include <QPrinter>

#include <memory>

class CQoPdfPrintEngine;

// A printer whose pages become the pages of a PDF document written with the program's PDF
// library: whatever prints on a QPrinter (table views, reports, forms, cards) paints the same
// pages here, on the paper of its page layout, with the text in the embedded Chinese faces of
// SelectPdfFont. No printer needs to be installed. The output format reads PdfFormat, so the
// print classes treat it as they treat the preview's PDF-backed printer.
class CQoPdfPrinter : public QPrinter {
public:
    // resolution: device pixels per inch, as a high-resolution printer has them.
    explicit CQoPdfPrinter(int resolution = 1200);
    ~CQoPdfPrinter() override;

    CQoPdfDoc& Pdf();
    // Pages begun so far.
    int PageCount() const;
    // Saves the document (see CQoPdfDoc::SaveTo); false, with the message shown, when a page
    // met a library error or the file cannot be written.
    bool SaveTo(const QString& path);

private:
    std::unique_ptr<CQoPdfPrintEngine> m_engine;
};
