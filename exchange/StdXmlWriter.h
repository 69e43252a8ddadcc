#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

// Writes one interface XML document into memory and saves it encoded in GB18030: the
// declaration naming that encoding and CR LF first, then the root element and its children.
// Elements are opened and closed in order; a field is an element holding one text value.
class CStdXmlWriter {
public:
    CStdXmlWriter();

    // Opens the root element; the attributes follow in the order given (name, value).
    void StartRoot(const QString& name, const QList<QPair<QString, QString>>& attributes = {});
    // Opens an element under the element open now, with the attributes in order.
    void Open(const QString& name, const QList<QPair<QString, QString>>& attributes = {});
    // An element with the text (empty text: an empty element) and the attributes.
    void Field(const QString& name, const QString& text, const QList<QPair<QString, QString>>& attributes = {});
    // Closes the element opened last.
    void Close();

    // The whole document in GB18030, every element closed; empty when the text cannot be
    // encoded.
    QByteArray Finish();
    // Saves the document as the file: written beside it under a temporary name and renamed when
    // complete, so a failed save leaves no half file. false with the reason in error.
    bool Save(const QString& path, QString* error);

private:
    QString m_text;
    QXmlStreamWriter m_xml;
};
