/*
 * Builds BMP file images in memory from raw scanner or camera frames. FrameToBmp24 checks a frame,
 * copies it into a CDIB, which keeps its rows in file order, and has that written out as headers,
 * palette and pixels. RGB frames go straight into a 24-bit bitmap; grey ones are first held at
 * their own depth with a matching palette and then expanded. Create must come before the palette
 * or the rows are used, because it sizes both.
 */
#include "controls/dialogs/QoDib.h"

#include <QtEndian>

#include <cstring>

namespace {
constexpr int kFileHeader = 14;
constexpr int kInfoHeader = 40;

void put16(QByteArray& out, int at, quint16 v)
{
    qToLittleEndian(v, out.data() + at);
}
void put32(QByteArray& out, int at, quint32 v)
{
    qToLittleEndian(v, out.data() + at);
}
} // namespace

// Bad arguments leave the bitmap as it was; good ones replace it with zeroed pixels and, below 24
// bits, a black palette of 2, 16 or 256 entries.
bool CDIB::Create(int width, int height, int bitsPerPixel)
{
    if (width <= 0 || height <= 0)
        return false;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24)
        return false;
    m_width = width;
    m_height = height;
    m_bits = bitsPerPixel;
    m_palette.clear();
    if (bitsPerPixel < 24)
        m_palette.fill(qRgb(0, 0, 0), 1 << bitsPerPixel);
    m_pixels = QByteArray(qsizetype(BytesPerRow()) * height, '\0');
    return true;
}

void CDIB::SetPalette(const QList<QRgb>& entries)
{
    for (int i = 0; i < qMin(entries.size(), m_palette.size()); ++i)
        m_palette[i] = entries.at(i);
}

// With three rows, row 0 starts two row lengths in and row 2 at the very beginning. y must lie
// within the height.
uchar* CDIB::Row(int y)
{
    return reinterpret_cast<uchar*>(m_pixels.data()) + qsizetype(m_height - 1 - y) * BytesPerRow();
}

const uchar* CDIB::Row(int y) const
{
    return reinterpret_cast<const uchar*>(m_pixels.constData()) + qsizetype(m_height - 1 - y) * BytesPerRow();
}

QRgb CDIB::Pixel(int x, int y) const
{
    const uchar* row = Row(y);
    switch (m_bits) {
    case 24: return qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    case 8: return m_palette.value(row[x]);
    // The left pixel of a pair sits in the high four bits: x = 3 reads the low half of byte 1.
    case 4: return m_palette.value((row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0f);
    // The leftmost pixel is the top bit: x = 10 reads byte 1 shifted right by 5.
    case 1: return m_palette.value((row[x / 8] >> (7 - x % 8)) & 1);
    default: return 0;
    }
}

QByteArray CDIB::SaveToBmpMemory() const
{
    if (m_bits == 0)
        return QByteArray();
    const int paletteBytes = int(m_palette.size()) * 4;
    // This is 54 for a 24-bit bitmap and 54 + 1024 = 1078 for an 8-bit one.
    const int offset = kFileHeader + kInfoHeader + paletteBytes;
    QByteArray out(offset, '\0');
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, quint32(offset + m_pixels.size()));
    put32(out, 10, quint32(offset));
    put32(out, 14, kInfoHeader);
    put32(out, 18, quint32(m_width));
    // A positive height marks the rows as bottom-up, which is how m_pixels holds them.
    put32(out, 22, quint32(m_height));
    put16(out, 26, 1);
    put16(out, 28, quint16(m_bits));
    for (int i = 0; i < m_palette.size(); ++i) {
        const QRgb c = m_palette.at(i);
        const int at = kFileHeader + kInfoHeader + i * 4;
        out[at] = char(qBlue(c));
        out[at + 1] = char(qGreen(c));
        out[at + 2] = char(qRed(c));
    }
    out.append(m_pixels);
    return out;
}

bool ConvertDibTo24(const CDIB& source, CDIB& target)
{
    // Creating the target wipes its old pixels before the source is read, so the two must be
    // different objects.
    if (source.BitsPerPixel() == 0 || !target.Create24(source.Width(), source.Height()))
        return false;
    for (int y = 0; y < source.Height(); ++y) {
        uchar* row = target.Row(y);
        for (int x = 0; x < source.Width(); ++x) {
            const QRgb c = source.Pixel(x, y);
            row[x * 3] = uchar(qBlue(c));
            row[x * 3 + 1] = uchar(qGreen(c));
            row[x * 3 + 2] = uchar(qRed(c));
        }
    }
    return true;
}

QByteArray FrameToBmp24(const QoRawFrame& frame)
{
    const bool grey1 = frame.format == QoRawFrame::Grey && frame.depth == 1;
    const bool grey8 = frame.format == QoRawFrame::Grey && frame.depth == 8;
    const bool rgb8 = frame.format == QoRawFrame::Rgb && frame.depth == 8;
    if (!grey1 && !grey8 && !rgb8)
        return QByteArray();
    // Ten pixels need 2 bytes in 1-bit grey, 10 in 8-bit grey and 30 in RGB. The exact size test
    // below then keeps the row copies inside the data.
    const qint64 needLine = grey1 ? (qint64(frame.width) + 7) / 8 : qint64(frame.width) * (rgb8 ? 3 : 1);
    if (frame.width <= 0 || frame.height <= 0 || frame.bytesPerLine < needLine
        || frame.data.size() != qint64(frame.bytesPerLine) * frame.height)
        return QByteArray();
    CDIB dib;
    if (rgb8) {
        dib.Create24(frame.width, frame.height);
        for (int y = 0; y < frame.height; ++y) {
            const auto* in = reinterpret_cast<const uchar*>(frame.data.constData()) + qsizetype(y) * frame.bytesPerLine;
            uchar* out = dib.Row(y);
            for (int x = 0; x < frame.width; ++x) {
                out[x * 3] = in[x * 3 + 2];
                out[x * 3 + 1] = in[x * 3 + 1];
                out[x * 3 + 2] = in[x * 3];
            }
        }
        return dib.SaveToBmpMemory();
    }
    dib.Create(frame.width, frame.height, frame.depth);
    QList<QRgb> palette;
    if (grey1) {
        // A set bit is black in a line-art frame.
        palette = {qRgb(255, 255, 255), qRgb(0, 0, 0)};
    } else {
        for (int i = 0; i < 256; ++i)
            palette << qRgb(i, i, i);
    }
    dib.SetPalette(palette);
    // Just the used bytes are copied, since the frame's stride and the bitmap's padded row length
    // may differ.
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(dib.Row(y), frame.data.constData() + qsizetype(y) * frame.bytesPerLine, size_t(needLine));
    CDIB target;
    ConvertDibTo24(dib, target);
    return target.SaveToBmpMemory();
}
