#include "foundation/util/QoStdioFile.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace {
const char* const kAnsiCodec = "GB18030";

QByteArray toUtf16Le(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QString fromUtf16Le(const QByteArray& bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    QChar* out = text.data();
    const uchar* in = reinterpret_cast<const uchar*>(bytes.constData());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(char16_t(in[2 * i] | (in[2 * i + 1] << 8)));
    return text;
}

QString fixLineEnds(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

bool isUtf8BeyondAscii(const QByteArray& bytes)
{
    bool beyondAscii = false;
    for (const char b : bytes) {
        if (uchar(b) >= 0x80) {
            beyondAscii = true;
            break;
        }
    }
    if (!beyondAscii)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString unused = decoder.decode(bytes);
    return !decoder.hasError();
}
} // namespace

CQoStdioFile::~CQoStdioFile()
{
    Close();
}

bool CQoStdioFile::Open(const QString& path, unsigned flags, bool unicode)
{
    // The text and binary type flags change nothing here: this class handles line ends itself.
    Close();
    m_file.setFileName(path);
    const bool create = flags & modeCreate;
    if (create || (flags & modeWrite)) {
        m_encoding = unicode ? Encoding::Utf16 : Encoding::Ansi;
        QIODevice::OpenMode mode = QIODevice::WriteOnly;
        if ((flags & modeReadWrite) || (flags & modeNoTruncate))
            mode = QIODevice::ReadWrite; // Qt truncates a file opened write-only
        if (!create)
            mode |= QIODevice::ExistingOnly;
        else if (!(flags & modeNoTruncate))
            mode |= QIODevice::Truncate;
        if (!m_file.open(mode))
            return false;
        if (m_encoding == Encoding::Utf16 && !WriteText(QString(), false)) {
            m_file.close();
            return false;
        }
        return true;
    }

    const QIODevice::OpenMode mode = (flags & modeReadWrite) ? QIODevice::ReadWrite : QIODevice::ReadOnly;
    if (!m_file.open(mode | QIODevice::ExistingOnly))
        return false;
    m_lineTooLong = false;
    m_lines = 0;
    detectEncoding();
    return true;
}

void CQoStdioFile::detectEncoding()
{
    const QByteArray head = m_file.peek(3);
    if (head.startsWith("\xFF\xFE")) {
        m_encoding = Encoding::Utf16;
    } else if (head == "\xEF\xBB\xBF") {
        m_encoding = Encoding::Utf8;
    } else {
        // Text files made on this desktop are UTF-8; a GB18030 text with Chinese in it is
        // practically never valid UTF-8, so validity of the head decides. A character cut at
        // the head's end is no fault: the decoder keeps it for a next part that never comes.
        m_encoding = isUtf8BeyondAscii(m_file.read(EncodingHeadBytes)) ? Encoding::Utf8 : Encoding::Ansi;
        m_file.seek(0);
    }
}

void CQoStdioFile::Close()
{
    if (m_file.isOpen())
        m_file.close();
}

bool CQoStdioFile::WriteText(const QString& text, bool fixEnds)
{
    if (!m_file.isOpen())
        return false;
    const QString out = fixEnds ? fixLineEnds(text) : text;
    QByteArray bytes;
    if (m_encoding == Encoding::Utf16) {
        if (m_file.pos() == 0)
            bytes = QByteArray("\xFF\xFE", 2);
        bytes += toUtf16Le(out);
    } else {
        QStringEncoder encoder(kAnsiCodec);
        bytes = encoder.encode(out);
    }
    return m_file.write(bytes) == bytes.size();
}

bool CQoStdioFile::ReadString(QString& line)
{
    if (!m_file.isOpen() || m_lineTooLong || m_file.atEnd())
        return false;
    const bool atStart = m_file.pos() == 0;
    ++m_lines;
    QByteArray bytes;
    bool complete = false;
    if (m_encoding == Encoding::Utf16) {
        // A line ends at the unit LF 00 on an even offset; the bytes before it may hold 0A.
        // The look-ahead starts small and grows, so that a short line does not copy a long
        // stretch of the file that the next lines will copy again.
        constexpr qint64 largestChunk = 64 * 1024;
        qint64 chunk = 512;
        while (!complete && bytes.size() <= MaxLineBytes) {
            const QByteArray ahead = m_file.peek(chunk);
            chunk = std::min(chunk * 2, largestChunk);
            if (ahead.isEmpty())
                break;
            qsizetype take = ahead.size() >= 2 ? ahead.size() & ~qsizetype(1) : ahead.size();
            for (qsizetype i = 0; i + 1 < ahead.size(); i += 2) {
                if (ahead.at(i) == '\n' && ahead.at(i + 1) == 0) {
                    take = i + 2;
                    complete = true;
                    break;
                }
            }
            bytes += m_file.read(take);
        }
    } else {
        // A line feed byte is never part of a multi-byte GB18030 or UTF-8 character.
        bytes = m_file.readLine(MaxLineBytes + 1);
        complete = bytes.endsWith('\n');
    }
    // The rest of a line beyond the bound is never read, and neither is the rest of the file.
    if (bytes.size() > MaxLineBytes || (!complete && !m_file.atEnd())) {
        m_lineTooLong = true;
        line.clear();
        return false;
    }
    if (m_encoding == Encoding::Utf16) {
        line = fromUtf16Le(bytes);
    } else {
        QStringDecoder decoder(m_encoding == Encoding::Utf8 ? "UTF-8" : kAnsiCodec,
                               QStringDecoder::Flag::ConvertInitialBom);
        line = decoder.decode(bytes);
    }
    if (atStart && line.startsWith(QChar(0xFEFF)))
        line.remove(0, 1);
    qsizetype end = line.size();
    while (end > 0 && (line.at(end - 1) == QLatin1Char('\r') || line.at(end - 1) == QLatin1Char('\n')))
        --end;
    line.truncate(end);
    return true;
}

QString CQoStdioFile::ReadAll()
{
    QStringList lines;
    QString line;
    while (ReadString(line))
        lines << line;
    return lines.join(QLatin1Char('\n'));
}

QString CQoStdioFile::ReadTextFile(const QString& path)
{
    CQoStdioFile file;
    if (!file.Open(path, modeRead | typeText))
        return QString();
    const QString text = file.ReadAll();
    // Half a file passed off as the whole would be worse than none.
    return file.LineTooLong() ? QString() : text;
}

bool CQoStdioFile::WriteTextFile(const QString& path, const QString& text, bool unicode)
{
    CQoStdioFile file;
    if (!file.Open(path, modeCreate | modeWrite, unicode))
        return false;
    const bool written = file.WriteText(text, true);
    const bool flushed = file.m_file.flush();
    file.Close();
    return written && flushed && file.m_file.error() == QFileDevice::NoError;
}
