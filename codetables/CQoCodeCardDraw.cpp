/*
 * Draws a code card: the barcode or QR symbol that zint encodes, with the card's rows as text
 * above it or to its right. Draw splits the surface with GetCardAreas, passes the text area
 * through DrawCardText and LayoutCardText to DrawFittedText, then paints the symbol into the rest.
 * Font heights are kept in points and become pixels through the device's resolution and the zoom.
 * GetTextHeight and LayoutCardText must skip the same rows, since the one sizes the block that the
 * other fills.
 */
#include "codetables/CQoCodeCard.h"

#include <QBuffer>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QtEndian>

#include <zint.h>

namespace {
// A 24-bit bottom-up BMP of a raster of RGB triplets, top row first, as the library hands it.
QByteArray bmpOfRgb(const unsigned char* rgb, int width, int height)
{
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of pixels and a
    // stride of 16.
    const int stride = (width * 3 + 3) & ~3;
    const quint32 imageSize = quint32(stride) * quint32(height);
    // 54 is the 14-byte file header plus the 40-byte info header. The zero fill also serves the
    // header fields not set below and the row padding.
    QByteArray out(54 + qsizetype(imageSize), '\0');
    uchar* p = reinterpret_cast<uchar*>(out.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(out.size()), p + 2);
    qToLittleEndian<quint32>(54, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(width, p + 18);
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(24, p + 28);
    qToLittleEndian<quint32>(imageSize, p + 34);
    for (int y = 0; y < height; ++y) {
        const unsigned char* src = rgb + qsizetype(y) * width * 3;
        // A positive height in the header means bottom-up, so of three rows the source's row 0
        // lands in place 2.
        uchar* dst = p + 54 + qsizetype(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            // BMP keeps blue first, so red and blue change places.
            dst[x * 3] = src[x * 3 + 2];
            dst[x * 3 + 1] = src[x * 3 + 1];
            dst[x * 3 + 2] = src[x * 3];
        }
    }
    return out;
}

// Points to device pixels at the resolution, times the zoom (each step truncated).
int pointsToPixels(int points, int dpi, double scale)
{
    // The integer division truncates before the zoom does: 10 points at 96 dpi give 13, and at a
    // zoom of 1.5 that becomes 19, not 20.
    return int(double(qAbs(points) * dpi / 72) * scale);
}

int dpiYOf(const QPainter* painter)
{
    return painter && painter->device() ? painter->device()->logicalDpiY() : 96;
}
} // namespace

bool RenderCodeImage(const QString& text, int height, const QString& format, bool qr, CBlob& out, int scale)
{
    // Freed first, so that each failure below leaves the blob empty rather than holding an earlier
    // picture.
    out.Free();
    zint_symbol* symbol = ZBarcode_Create();
    if (symbol == nullptr)
        return false;
    symbol->symbology = qr ? BARCODE_QRCODE : BARCODE_CODE128;
    symbol->height = float(height);
    symbol->scale = float(scale);
    symbol->input_mode = UNICODE_MODE;
    const QByteArray utf8 = text.toUtf8();
    const int result = ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(utf8.constData()),
                                                  int(utf8.size()), 0);
    QByteArray bmp;
    // Warnings still give the symbol; errors give none.
    if (result < ZINT_ERROR && symbol->bitmap != nullptr && symbol->bitmap_width > 0 && symbol->bitmap_height > 0)
        bmp = bmpOfRgb(symbol->bitmap, symbol->bitmap_width, symbol->bitmap_height);
    // The raster belongs to the symbol, so it had to be copied into bmp before this. Success and
    // failure both pass here.
    ZBarcode_Delete(symbol);
    if (bmp.isEmpty())
        return false;
    // Other formats go through QImage; a format name that Qt cannot write makes save fail, and the
    // function returns false.
    if (format.compare(QLatin1String("bmp"), Qt::CaseInsensitive) != 0) {
        QImage image;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!image.loadFromData(bmp, "BMP") || !image.save(&buffer, format.toLatin1().constData()))
            return false;
        bmp = buffer.data();
    }
    out.SetBytes(bmp);
    return true;
}

void DrawFittedText(QPainter* painter, int flags, const QoLogFont& font, bool underline, const QString& text,
                    const QRect& rect, double scale)
{
    if (painter == nullptr || rect.isEmpty())
        return;
    const int pixels = pointsToPixels(font.height, dpiYOf(painter), scale);
    if (pixels <= 0)
        return;
    QoLogFont f = font;
    f.underline = underline ? 1 : 0;
    f.height = pixels;
    painter->save();
    painter->setFont(QFont(f.ToFont(), painter->device()));
    painter->setBackgroundMode(Qt::TransparentMode);
    // Measured after setFont, since the metrics are those of the painter's current font.
    const int width = painter->fontMetrics().horizontalAdvance(text);
    if (width > rect.width()) {
        // Condensed to the rectangle's width rather than cut.
        painter->translate(rect.left(), rect.top());
        // The text is laid out at its natural width and squeezed by the transform: 300 pixels of
        // text in a 200-pixel rectangle are drawn at 2/3 width and full height. The translate
        // before it keeps the left edge in place.
        painter->scale(double(rect.width()) / width, 1.0);
        painter->drawText(QRect(0, 0, width, rect.height()), flags, text);
    } else {
        painter->drawText(rect, flags, text);
    }
    painter->restore();
}

// The sum is in points, before resolution and zoom. Row 0 is the title and counts nothing when
// blank, while a body row on the card takes its line even with an empty value.
int CQoCodeCard::GetTextHeight() const
{
    int points = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const CQoCodeRow& row = rows.at(i);
        if (!row.onCard)
            continue;
        if (i == 0)
            points += row.value.trimmed().isEmpty() ? 0 : qAbs(titleFont.height);
        else
            points += qAbs(bodyFont.height);
    }
    return points;
}

double CQoCodeCard::LineSpacing(int textHeight, int areaHeight)
{
    if (textHeight <= 0 || textHeight >= areaHeight)
        return 1.0;
    // Spacing shrinks from 1.5 to what just fills the area: text of 100 in 120 gets 1.2, in 200
    // the full 1.5. Text that does not fit keeps 1.0.
    if (1.5 * textHeight > areaHeight)
        return 1.0 + double(areaHeight - textHeight) / textHeight;
    return 1.5;
}

QList<QRect> CQoCodeCard::LayoutCardText(const QRect& area, int dpiY, double scale, QList<int>* rowsOut) const
{
    QList<QRect> out;
    if (rowsOut)
        rowsOut->clear();
    if (area.isEmpty())
        return out;
    const int textHeight = int(double(GetTextHeight() * dpiY / 72) * scale);
    const int areaHeight = area.height();
    const double f = LineSpacing(textHeight, areaHeight);
    // Whatever height is left over is halved, which centres the block vertically.
    double y = textHeight * f < areaHeight ? (areaHeight - textHeight * f) / 2 : 0.0;
    for (int i = 0; i < rows.size(); ++i) {
        const CQoCodeRow& row = rows.at(i);
        if (!row.onCard || (i == 0 && row.value.trimmed().isEmpty()))
            continue;
        const int points = i == 0 ? titleFont.height : bodyFont.height;
        const double height = double(qAbs(points) * dpiY / 72) * scale * f;
        const int top = int(y);
        // Cutting y to a whole pixel makes the next row start exactly where this one ends, without
        // gap or overlap.
        y = double(int(y + height));
        out << QRect(area.left(), area.top() + top, area.width(), int(y) - top);
        if (rowsOut)
            *rowsOut << i;
    }
    return out;
}

void CQoCodeCard::GetCardAreas(int w, int h, int dpiX, QRect& text, QRect& code) const
{
    if (GetTextHeight() == 0) {
        text = QRect();
        code = QRect(0, 0, w, h);
    } else if (!IsQr()) {
        const int split = (100 - codeShare) * h / 100;
        // Rectangles built from two points include both corners, hence the -1. With a codeShare of
        // 60 and h of 200 the split is 80: text takes 0 to 79, the code 80 to 199.
        text = QRect(QPoint(0, 0), QPoint(w - 1, split - 1));
        code = QRect(QPoint(0, split), QPoint(w - 1, h - 1));
    } else {
        const int split = codeShare * w / 100;
        code = QRect(QPoint(0, 0), QPoint(split - 1, h - 1));
        // 50/254 of an inch is a 5 mm gap between symbol and text, 18 pixels at 96 dpi.
        text = QRect(QPoint(split + dpiX * 50 / 254, 0), QPoint(w - 1, h - 1));
    }
}

void CQoCodeCard::Draw(double scale, QPainter* painter, int w, int h) const
{
    if (painter == nullptr)
        return;
    const int dpiX = painter->device() ? painter->device()->logicalDpiX() : 96;
    QRect text;
    QRect code;
    GetCardAreas(w, h, dpiX, text, code);
    DrawCardText(painter, text, scale);
    CBlob image;
    if (RenderCode(image))
        image.DrawPicture(painter, code, 4);
}

void CQoCodeCard::DrawCardText(QPainter* painter, const QRect& area, double scale) const
{
    QList<int> indexes;
    const QList<QRect> lines = LayoutCardText(area, dpiYOf(painter), scale, &indexes);
    for (int k = 0; k < lines.size(); ++k) {
        const int i = indexes.at(k);
        const QRect& r = lines.at(k);
        if (i == 0) {
            DrawFittedText(painter, Qt::AlignHCenter | Qt::AlignVCenter, titleFont, titleFont.underline != 0,
                           ExpandRowValue(0), r, scale);
            continue;
        }
        const QString& name = rows.at(i).name;
        // The caption gets a quarter of the line and the value the remainder, including pixels
        // lost in the division: 402 splits into 100 and 302.
        const int quarter = r.width() / 4;
        QoLogFont captionFont = bodyFont;
        if (!captionFace.isEmpty())
            captionFont.faceName = captionFace;
        DrawFittedText(painter, Qt::AlignRight | Qt::AlignVCenter, captionFont, false,
                       name.isEmpty() ? name : name + QStringLiteral("："), QRect(r.left(), r.top(), quarter, r.height()),
                       scale);
        DrawFittedText(painter, Qt::AlignLeft | Qt::AlignVCenter, bodyFont, true, ExpandRowValue(i),
                       QRect(r.left() + quarter, r.top(), r.width() - quarter, r.height()), scale);
    }
}
