#pragma once

#include <QFile>
#include <QString>

// The one text-file class. It writes UTF-16LE with a byte-order mark ("unicode") or the
// ANSI code page, which is GB18030 here, with the bytes exactly as converted. Reading
// decides by the file's first bytes: FF FE is UTF-16LE; a UTF-8 mark, or a head of the file
// that is valid UTF-8 beyond plain ASCII, is UTF-8; anything else is GB18030. Reading never
// holds more than a bounded part of the file: the head that decides the encoding, and one
// line of at most MaxLineBytes.
class CQoStdioFile {
public:
    // How much of a file's start decides its encoding.
    static constexpr qint64 EncodingHeadBytes = qint64(1) << 20;
    // The longest line read: its bytes in the file with its line end (and on the first line
    // the byte-order mark).
    static constexpr qint64 MaxLineBytes = qint64(1) << 20;

    // Open flags, with the values callers have always passed (create + write = 4097).
    enum OpenFlag : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };

    CQoStdioFile() = default;
    virtual ~CQoStdioFile();
    CQoStdioFile(const CQoStdioFile&) = delete;
    CQoStdioFile& operator=(const CQoStdioFile&) = delete;

    // With create or write in the flags the file is written in the chosen encoding, a
    // unicode file starting with its byte-order mark; otherwise it is opened for reading
    // and its encoding found. False when the file cannot be opened or created.
    bool Open(const QString& path, unsigned flags, bool unicode = false);
    void Close();
    bool IsOpen() const { return m_file.isOpen(); }
    // True for a UTF-16LE file.
    bool IsUnicode() const { return m_encoding == Encoding::Utf16; }

    // Writes the text in the file's encoding. With fixLineEnds every CR LF, lone CR and lone
    // LF becomes CR LF. False when the bytes could not all be written.
    bool WriteText(const QString& text, bool fixLineEnds);

    // Reads the next line without its line end (and without a byte-order mark at the start
    // of the file). False at the end of the file, and at a line longer than MaxLineBytes,
    // which ends the reading (LineTooLong tells it).
    virtual bool ReadString(QString& line);
    // The reading stopped at a line longer than MaxLineBytes; LineNumber is that line's.
    bool LineTooLong() const { return m_lineTooLong; }
    // The number of lines read so far (the one being refused included).
    qint64 LineNumber() const { return m_lines; }

    // All remaining lines joined with "\n" (none after the last).
    QString ReadAll();

    // The whole text of a file; an empty text when it cannot be opened or holds a line longer
    // than MaxLineBytes.
    static QString ReadTextFile(const QString& path);

    // Creates the file and writes the text with CR LF line ends, UTF-16LE with a byte-order
    // mark when unicode, else GB18030. False when the file cannot be created or written.
    static bool WriteTextFile(const QString& path, const QString& text, bool unicode);

private:
    enum class Encoding { Ansi, Utf16, Utf8 };

    void detectEncoding();

    QFile m_file;
    Encoding m_encoding = Encoding::Ansi;
    bool m_lineTooLong = false;
    qint64 m_lines = 0;
};
