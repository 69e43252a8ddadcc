/*
 * Shows a PDF straight from memory. The document reads from the member buffer, so the buffer must
 * outlast each open document.
 */
#include "controls/dialogs/QoPdf.h"

#include <QPdfDocument>

CQoPdf::CQoPdf(QWidget* parent)
    : QPdfView(parent)
    , m_document(new QPdfDocument(this))
{
    setPageMode(QPdfView::PageMode::MultiPage);
    setZoomMode(QPdfView::ZoomMode::FitInView);
    setDocument(m_document);
}

CQoPdf::~CQoPdf()
{
    // The document reads from the buffer until it is closed.
    m_document->close();
}

bool CQoPdf::LoadBytes(const QByteArray& bytes)
{
    // Order matters: the document lets go of the buffer first, and QBuffer refuses setData while
    // it is open.
    m_document->close();
    m_buffer.close();
    m_buffer.setData(bytes);
    if (!m_buffer.open(QIODevice::ReadOnly))
        return false;
    m_document->load(&m_buffer);
    return m_document->status() == QPdfDocument::Status::Ready && m_document->pageCount() > 0;
}
