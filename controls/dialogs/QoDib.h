#pragma once

#include <QByteArray>
#include <QList>
#include <QRgb>

// A device-independent bitmap as a BMP file stores it: an info header, a palette for 1, 4 and
// 8 bits per pixel, and rows padded to 32 bits, kept bottom-up. Scanned and captured pictures
// become 24-bit BMP file images through it.
class CDIB {
public:
    virtual ~CDIB() = default;

    // An empty bitmap of the size and depth (1, 4, 8 or 24); false for anything else.
    bool Create(int width, int height, int bitsPerPixel);
    bool Create24(int width, int height) { return Create(width, height, 24); }
    // The palette of a 1-, 4- or 8-bit bitmap (at most 2, 16 or 256 entries).
    void SetPalette(const QList<QRgb>& entries);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitsPerPixel() const { return m_bits; }
    // Each row padded to a multiple of 32 bits.
    int BytesPerRow() const { return (m_bits * m_width + 31) / 32 * 4; }
    // Row 0 is the top row (stored last).
    uchar* Row(int y);
    const uchar* Row(int y) const;
    // The colour of a pixel, through the palette below 24 bits.
    QRgb Pixel(int x, int y) const;

    // The whole BMP file image ("BM", file header, 40-byte info header, palette, rows); empty
    // for a bitmap never created.
    QByteArray SaveToBmpMemory() const;

private:
    int m_width = 0;
    int m_height = 0;
    int m_bits = 0;
    QList<QRgb> m_palette;
    QByteArray m_pixels;
};

// Copies a 1-, 4-, 8- or 24-bit bitmap into a 24-bit one, the lower depths through their
// palette; false for another depth.
bool ConvertDibTo24(const CDIB& source, CDIB& target);

// The raw pixels of one frame from a scanner or camera.
struct QoRawFrame {
    enum Format { Grey, Rgb };
    Format format = Grey;
    int width = 0;
    int height = 0;
    int depth = 8;         // bits per sample: 1 (grey only, 1 = black) or 8
    int bytesPerLine = 0;
    QByteArray data;
};

// The 24-bit BMP file image of a frame; empty when the frame's format is not one of grey 1-bit,
// grey 8-bit and RGB 8-bit, or its byte count does not match its size.
QByteArray FrameToBmp24(const QoRawFrame& frame);
