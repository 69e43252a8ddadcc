/*
 * Builds an XML document as a string through a stream writer and converts it to bytes in one step
 * at the end. Save calls Finish itself, which closes whatever is still open, so the caller just
 * writes the elements in order and saves.
 */
#include "exchange/StdXmlWriter.h"

#include <QDir>
#include <QSaveFile>
#include <QStringEncoder>

CStdXmlWriter::CStdXmlWriter()
    : m_xml(&m_text)
{
    m_xml.setAutoFormatting(true);
    m_xml.setAutoFormattingIndent(2);
}

void CStdXmlWriter::StartRoot(const QString& name, const QList<QPair<QString, QString>>& attributes)
{
    Open(name, attributes);
}

void CStdXmlWriter::Open(const QString& name, const QList<QPair<QString, QString>>& attributes)
{
    m_xml.writeStartElement(name);
    for (const auto& [attribute, value] : attributes)
        m_xml.writeAttribute(attribute, value);
}

void CStdXmlWriter::Field(const QString& name, const QString& text, const QList<QPair<QString, QString>>& attributes)
{
    // Both calls leave the tag open for attributes. The empty form needs no end call; one would
    // close the parent instead.
    if (text.isEmpty())
        m_xml.writeEmptyElement(name);
    else
        m_xml.writeStartElement(name);
    for (const auto& [attribute, value] : attributes)
        m_xml.writeAttribute(attribute, value);
    if (!text.isEmpty()) {
        m_xml.writeCharacters(text);
        m_xml.writeEndElement();
    }
}

void CStdXmlWriter::Close()
{
    m_xml.writeEndElement();
}

QByteArray CStdXmlWriter::Finish()
{
    m_xml.writeEndDocument();
    // The declaration is written by hand: the stream writer would name UTF-8 and end it with LF.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"GB18030\"?>\r\n") + m_text.trimmed()
                         + QStringLiteral("\r\n");
    QStringEncoder encode("GB18030");
    if (!encode.isValid())
        return QByteArray();
    QByteArray bytes = encode(text);
    // A single character that fails gives up the whole document, and Save reports the empty result
    // as a failure.
    return encode.hasError() ? QByteArray() : bytes;
}

bool CStdXmlWriter::Save(const QString& path, QString* error)
{
    const QByteArray bytes = Finish();
    const QString shown = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    // The tests stop at the first failure, so an empty document opens nothing. Until commit()
    // succeeds, an existing file of that name stays as it was.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("保存“%1”失败").arg(shown)
                     + (file.errorString().isEmpty() ? QString() : u'\n' + file.errorString());
        return false;
    }
    return true;
}
