#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

class QPainter;

// The byte buffer of the whole system: binary values, pictures, attachments and whole files
// travel in it. A non-empty buffer always keeps one zero byte behind its bytes, so its
// content can also be read as a zero-terminated text.
class CBlob {
public:
    CBlob() = default;
    explicit CBlob(const QByteArray& bytes);
    CBlob(const char* data, int size);

    void Free();
    bool IsEmpty() const { return m_bytes.isEmpty(); }
    int GetSize() const { return int(m_bytes.size()); }
    // Null for an empty buffer; otherwise GetSize() bytes followed by a zero byte.
    const char* GetData() const { return m_bytes.isEmpty() ? nullptr : m_bytes.constData(); }
    char* GetData() { return m_bytes.isEmpty() ? nullptr : m_bytes.data(); }
    const QByteArray& Bytes() const { return m_bytes; }
    void SetBytes(const QByteArray& bytes) { m_bytes = bytes; }

    // The text in the "ANSI" code page (GB18030), without its terminating zero.
    CBlob& operator=(const QString& text);
    // The bytes up to the first zero byte, read as GB18030.
    QString ToString() const;

    bool Equals(const CBlob& other) const { return m_bytes == other.m_bytes; }
    bool operator==(const CBlob& other) const { return Equals(other); }

    // Takes length bytes of a byte-array value (the field's actual size); a value that is no
    // byte array leaves length zero bytes and gives false. Length 0 leaves the buffer empty.
    bool SetFromVariant(const QVariant& value, int length);
    // A byte-array value, or a NULL of the byte-array type for an empty buffer.
    QVariant ToVariant() const;

    bool LoadFromFile(const QString& path);
    bool SaveToFile(const QString& path) const;

    // Draws the picture held in the buffer into rect (modes as in ComputePictureRect).
    bool DrawPicture(QPainter* painter, const QRect& rect, int mode) const;

private:
    QByteArray m_bytes;
};

// A buffer with a name; made with a size n it holds n zero bytes (and its terminating zero).
class CNamedBlob : public CBlob {
public:
    CNamedBlob() = default;
    explicit CNamedBlob(int size);
    QString name;
};

// One attachment of a record: its bytes and the extension of the file it came from.
struct CQoBlobItem {
    CBlob bytes;
    QString extension;
};

// Where a picture of pictureSize lands in rect: 0 natural size, 1 stretched, 2 full width,
// 3 full height, 5 filling the rectangle (the excess overflows), 4 and any other value the
// whole picture inside the rectangle; always centred. Empty for a picture without size.
QRect ComputePictureRect(QSize pictureSize, const QRect& rect, int mode);

// A list of file types: extensions (lower case, without dot) and their captions.
struct QoFileTypeList {
    QStringList extensions;
    QStringList captions;
};

int GetPictureFileTypes(QoFileTypeList& list);
int GetPdfFileTypes(QoFileTypeList& list);
// The name filter of a file dialog: "caption (*.ext)" entries separated by ";;", led by
// "所有" with every pattern when the list has more than one entry.
QString BuildFileDialogFilter(const QoFileTypeList& list);
QString GetPictureFileFilter();
// The picture types, and with bit 0 of flags the PDF type behind them.
QString GetAttachmentFileFilter(int flags);
bool IsPictureFileExt(const QString& extension);
bool IsPdfFileExt(const QString& extension);
