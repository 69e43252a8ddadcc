#pragma once

#include <QFile>
#include <QString>

// The one text-file class. It writes UTF-16LE with a byte-order mark ("unicode") or the
// ANSI code page, which is GB18030 here, with the bytes exactly as converted. Reading
// decides by the file's first bytes: FF FE is UTF-16LE; a UTF-8 mark, or content that is
// valid UTF-8 beyond plain ASCII, is UTF-8; anything else is GB18030.
class CQoStdioFile {
public:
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
    // of the file). False at the end of the file.
    virtual bool ReadString(QString& line);

    // All remaining lines joined with "\n" (none after the last).
    QString ReadAll();

    // The whole text of a file; an empty text when it cannot be opened.
    static QString ReadTextFile(const QString& path);

    // Creates the file and writes the text with CR LF line ends, UTF-16LE with a byte-order
    // mark when unicode, else GB18030. False when the file cannot be created or written.
    static bool WriteTextFile(const QString& path, const QString& text, bool unicode);

private:
    enum class Encoding { Ansi, Utf16, Utf8 };

    void detectEncoding();

    QFile m_file;
    Encoding m_encoding = Encoding::Ansi;
};
