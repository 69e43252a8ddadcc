#pragma once

#include <QBuffer>
#include <QPdfView>

class QPdfDocument;

// The PDF window of the picture viewer: shows a document read from its bytes in memory, so
// that no copy of an attachment is ever written to disk.
class CQoPdf : public QPdfView {
    Q_OBJECT
public:
    explicit CQoPdf(QWidget* parent = nullptr);
    ~CQoPdf() override;

    // Shows the document; false when the bytes are no PDF.
    bool LoadBytes(const QByteArray& bytes);
    QPdfDocument* Document() const { return m_document; }

private:
    QPdfDocument* m_document;
    QBuffer m_buffer;
};
