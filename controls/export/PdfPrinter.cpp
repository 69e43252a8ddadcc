/*
 * Lets ordinary QPainter code draw into a PDF document through the Haru library, behind a
 * QPrinter. One engine object plays both of Qt's engine roles, so the page layout that answers the
 * metrics also places the drawing. updateState only stores pen, brush, matrix and clip; each draw
 * call then opens its own graphics state, maps its geometry to points and closes that state again.
 * The document has to be open before painting begins, and the paper size is read when a page is
 * added, so layout changes belong before that page. The file is written by SaveTo, not by the end
 * of painting.
 */
#include "controls/export/PdfPrinter.h"

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QPrintEngine>
#include <QTransform>

#include <climits>
#include <cmath>

namespace {

// Glyphs of an oblique face lean by this much of their height.
constexpr double kObliqueSlant = 0.2;

// A brush's colour as a solid fill: gradients and textures take their first colour.
QColor fillColourOf(const QBrush& brush)
{
    if (const QGradient* gradient = brush.gradient(); gradient && !gradient->stops().isEmpty())
        return gradient->stops().first().second;
    // Pattern and texture brushes have no gradient, so hatching comes out as an even fill.
    return brush.color();
}

// The face kind of a Qt font: Hei (and the other sans faces) or Song.
int pdfFontKind(const QFont& font)
{
    const QString family = font.family();
    // The Latin names match anywhere and in either case, so "SimHei" gives 1; other names are left
    // to PdfFontKindOfFace.
    if (family == QStringLiteral("黑体") || family.contains(QLatin1String("Sans"), Qt::CaseInsensitive)
        || family.contains(QLatin1String("Hei"), Qt::CaseInsensitive))
        return 1;
    return PdfFontKindOfFace(family);
}

} // namespace

// Both engines of the printer: the print engine keeps the page layout and answers the device's
// metrics, the paint engine draws into the current page. Device pixels are mapped to points on
// a page whose origin is its lower left corner.
class CQoPdfPrintEngine : public QPaintEngine, public QPrintEngine {
public:
    // The resolution must be positive, since the metrics and the scale to points divide by it.
    // AllFeatures makes QPainter hand over transforms, clips and brushes as they are instead of
    // emulating them first.
    explicit CQoPdfPrintEngine(int resolution)
        : QPaintEngine(QPaintEngine::AllFeatures), m_resolution(resolution),
          m_layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF())
    {
    }

    CQoPdfDoc pdf;

    // Counts over all painting runs of this printer; a second begin goes on from the last number.
    int PageCount() const { return m_pages; }

    // ---- the print engine

    bool newPage() override
    {
        // begin() has already added the first page, so a document of three pages takes two calls.
        // Outside of painting the request is refused.
        if (m_state != QPrinter::Active)
            return false;
        addPage();
        return true;
    }
    bool abort() override
    {
        // Only the state changes: pages already drawn stay in the document, and newPage refuses
        // until begin() makes the engine active again.
        m_state = QPrinter::Aborted;
        return true;
    }
    QPrinter::PrinterState printerState() const override { return m_state; }

    int metric(QPaintDevice::PaintDeviceMetric id) const override
    {
        const QRect rect = deviceRect();
        switch (id) {
        case QPaintDevice::PdmWidth: return rect.width();
        case QPaintDevice::PdmHeight: return rect.height();
        // Inches are pixels over the resolution: 1200 pixels at 300 per inch are 4 inches, 101.6
        // mm, reported as 102.
        case QPaintDevice::PdmWidthMM: return qRound(rect.width() * 25.4 / m_resolution);
        case QPaintDevice::PdmHeightMM: return qRound(rect.height() * 25.4 / m_resolution);
        case QPaintDevice::PdmDpiX:
        case QPaintDevice::PdmDpiY:
        case QPaintDevice::PdmPhysicalDpiX:
        case QPaintDevice::PdmPhysicalDpiY: return m_resolution;
        case QPaintDevice::PdmNumColors: return INT_MAX;
        case QPaintDevice::PdmDepth: return 32;
        case QPaintDevice::PdmDevicePixelRatio: return 1;
        case QPaintDevice::PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

    void setProperty(PrintEnginePropertyKey key, const QVariant& value) override
    {
        switch (key) {
        case PPK_QPageLayout: {
            const QPageLayout layout = value.value<QPageLayout>();
            // An invalid layout or page size is ignored, so the last valid one stays in force.
            if (layout.isValid())
                m_layout = layout;
            break;
        }
        case PPK_QPageSize: {
            const QPageSize size = value.value<QPageSize>();
            if (size.isValid())
                m_layout.setPageSize(size);
            break;
        }
        case PPK_QPageMargins: {
            const auto margins = value.value<QPair<QMarginsF, QPageLayout::Unit>>();
            // The unit goes first because setMargins reads its numbers in the layout's current
            // unit. The other way round, 10 mm given to a layout in points would be stored as 10
            // points and then converted to about 3.5 mm.
            m_layout.setUnits(margins.second);
            m_layout.setMargins(margins.first);
            break;
        }
        case PPK_PageSize: m_layout.setPageSize(QPageSize(QPageSize::PageSizeId(value.toInt()))); break;
        case PPK_Orientation: m_layout.setOrientation(QPageLayout::Orientation(value.toInt())); break;
        case PPK_FullPage:
            m_layout.setMode(value.toBool() ? QPageLayout::FullPageMode : QPageLayout::StandardMode);
            break;
        case PPK_Resolution:
            // The resolution stays fixed while painting, since the painter's coordinates already
            // rest on it; zero and negative values are ignored because it is a divisor.
            if (m_state != QPrinter::Active && value.toInt() > 0)
                m_resolution = value.toInt();
            break;
        case PPK_DocumentName: m_documentName = value.toString(); break;
        case PPK_Creator: m_creator = value.toString(); break;
        case PPK_OutputFileName: m_outputFile = value.toString(); break;
        case PPK_PrinterName: m_printerName = value.toString(); break;
        default: break;
        }
    }

    QVariant property(PrintEnginePropertyKey key) const override
    {
        switch (key) {
        case PPK_QPageLayout: return QVariant::fromValue(m_layout);
        case PPK_QPageSize: return QVariant::fromValue(m_layout.pageSize());
        case PPK_QPageMargins:
            return QVariant::fromValue(qMakePair(m_layout.margins(), m_layout.units()));
        case PPK_PageSize: return int(m_layout.pageSize().id());
        case PPK_PaperName: return m_layout.pageSize().name();
        case PPK_Orientation: return int(m_layout.orientation());
        case PPK_FullPage: return m_layout.mode() == QPageLayout::FullPageMode;
        case PPK_Resolution: return m_resolution;
        case PPK_SupportedResolutions: return QList<QVariant>{m_resolution};
        case PPK_PageRect: return m_layout.paintRectPixels(m_resolution);
        case PPK_PaperRect: return m_layout.fullRectPixels(m_resolution);
        case PPK_PageMargins: {
            const QMarginsF margins = m_layout.margins(QPageLayout::Point);
            return QList<QVariant>{margins.left(), margins.top(), margins.right(), margins.bottom()};
        }
        case PPK_DocumentName: return m_documentName;
        case PPK_Creator: return m_creator;
        case PPK_OutputFileName: return m_outputFile;
        case PPK_PrinterName: return m_printerName;
        case PPK_ColorMode: return int(QPrinter::Color);
        // Copies and collation have fixed answers; setProperty drops requests to change them.
        case PPK_CopyCount:
        case PPK_NumberOfCopies: return 1;
        case PPK_SupportsMultipleCopies:
        case PPK_CollateCopies: return false;
        default: return QVariant();
        }
    }

    // ---- the paint engine

    bool begin(QPaintDevice*) override
    {
        // Returning false makes QPainter::begin fail, so nothing is painted without an open
        // document. Each successful begin starts a new page, even when the same printer is painted
        // on again.
        if (!pdf.IsOpen())
            return false;
        m_state = QPrinter::Active;
        addPage();
        return true;
    }
    bool end() override
    {
        // The document stays open and unsaved, so more pages can follow or SaveTo can write it.
        m_state = QPrinter::Idle;
        return true;
    }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& s) override
    {
        // Qt reports only what changed since the last call, so the copies below must outlive a
        // single primitive. Nothing goes to the page here.
        const DirtyFlags flags = s.state();
        // The matrix is taken before the clips below: updateClip maps with m_matrix, and a clip
        // arriving in the same update is meant in the new coordinates.
        if (flags & DirtyTransform)
            m_matrix = s.transform();
        if (flags & DirtyPen)
            m_pen = s.pen();
        if (flags & DirtyBrush)
            m_brush = s.brush();
        if (flags & DirtyFont)
            m_font = s.font();
        // Only the flag changes here. The stored clip path is kept, so switching clipping off and
        // on again brings it back.
        if (flags & DirtyClipEnabled)
            m_clipEnabled = s.isClipEnabled();
        if (flags & DirtyClipPath)
            updateClip(s.clipPath(), s.clipOperation());
        if (flags & DirtyClipRegion) {
            QPainterPath path;
            path.addRegion(s.clipRegion());
            updateClip(path, s.clipOperation());
        }
    }

    void drawPath(const QPainterPath& path) override
    {
        if (!m_page)
            return;
        // Alpha only decides whether to paint at all: 0 leaves the fill or the line out, and any
        // other value paints in full colour, as setFill and applyPen pass on red, green and blue
        // alone.
        const bool fill = m_brush.style() != Qt::NoBrush && fillColourOf(m_brush).alpha() > 0;
        const bool stroke = m_pen.style() != Qt::NoPen && m_pen.color().alpha() > 0;
        if (!fill && !stroke)
            return;
        beginPrimitive();
        // Colours and the pen first: the library takes them only outside a path.
        if (fill)
            setFill(fillColourOf(m_brush));
        if (stroke)
            applyPen();
        // The points are mapped here while the page's own matrix is left alone, so line widths
        // count in points and applyPen has to work in the painter's scale itself.
        emitPath(toPage().map(path));
        const bool evenOdd = path.fillRule() == Qt::OddEvenFill;
        // Fill and outline go out as one operator because a PDF painting operator uses up the
        // current path; a second one would find nothing to paint.
        if (fill && stroke)
            evenOdd ? HPDF_Page_EofillStroke(m_page) : HPDF_Page_FillStroke(m_page);
        else if (fill)
            evenOdd ? HPDF_Page_Eofill(m_page) : HPDF_Page_Fill(m_page);
        else
            HPDF_Page_Stroke(m_page);
        endPrimitive();
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        // A single point makes no line, and points[0] below needs at least one entry.
        if (count < 2)
            return;
        QPainterPath path(points[0]);
        for (int i = 1; i < count; ++i)
            path.lineTo(points[i]);
        if (mode == PolylineMode) {
            // An open line must not be filled. drawPath reads m_brush, so it is emptied for this
            // call and put back, since Qt sends the brush again only when it changes.
            const QBrush kept = m_brush;
            m_brush = Qt::NoBrush;
            drawPath(path);
            m_brush = kept;
            return;
        }
        path.closeSubpath();
        // Convex polygons get the odd-even rule too; for them both rules cover the same area.
        path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        drawPath(path);
    }

    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override
    {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override
    {
        if (!m_page || image.isNull() || r.isEmpty())
            return;
        // ARGB32 holds colours that are not multiplied by alpha, so the channels can be split into
        // a colour picture and a separate mask. The source rectangle is widened to whole pixels.
        const QImage part = image.copy(sr.toAlignedRect()).convertToFormat(QImage::Format_ARGB32);
        if (part.isNull())
            return;
        const int w = part.width(), h = part.height();
        QByteArray rgb(qsizetype(w) * h * 3, Qt::Uninitialized);
        QByteArray alpha(qsizetype(w) * h, Qt::Uninitialized);
        bool translucent = false;
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(part.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                // The library takes rows without padding, hence the running index. With w = 4, the
                // pixel x = 1, y = 2 is i = 9 and fills rgb bytes 27 to 29. The qsizetype
                // arithmetic keeps large pictures from overflowing an int.
                const qsizetype i = qsizetype(y) * w + x;
                rgb[3 * i] = char(qRed(line[x]));
                rgb[3 * i + 1] = char(qGreen(line[x]));
                rgb[3 * i + 2] = char(qBlue(line[x]));
                alpha[i] = char(qAlpha(line[x]));
                translucent = translucent || qAlpha(line[x]) != 255;
            }
        }
        HPDF_Image picture = HPDF_LoadRawImageFromMem(pdf.Doc(), reinterpret_cast<const HPDF_BYTE*>(rgb.constData()),
                                                      HPDF_UINT(w), HPDF_UINT(h), HPDF_CS_DEVICE_RGB, 8);
        if (!picture)
            return;
        // The mask is a grey picture of the same size, 255 being opaque. A fully opaque picture
        // goes without one, which saves a second object in the document.
        if (translucent) {
            HPDF_Image mask = HPDF_LoadRawImageFromMem(pdf.Doc(), reinterpret_cast<const HPDF_BYTE*>(alpha.constData()),
                                                       HPDF_UINT(w), HPDF_UINT(h), HPDF_CS_DEVICE_GRAY, 8);
            if (mask)
                HPDF_Image_AddSMask(picture, mask);
        }
        // The image's unit square, lower left first, onto the target rectangle of the page.
        const QTransform unit = QTransform(r.width(), 0, 0, -r.height(), r.left(), r.bottom()) * toPage();
        beginPrimitive();
        // Concat changes the page's matrix, so it must follow beginPrimitive, whose clip is in
        // plain points and whose saved state undoes the change afterwards. In device terms, a
        // target at left 10, top 20, 100 wide and 50 high takes the square's (0,0) to (10,70) and
        // its (0,1) to (10,20).
        HPDF_Page_Concat(m_page, float(unit.m11()), float(unit.m12()), float(unit.m21()), float(unit.m22()),
                         float(unit.dx()), float(unit.dy()));
        HPDF_Page_ExecuteXObject(m_page, picture);
        endPrimitive();
    }

    void drawTiledPixmap(const QRectF& r, const QPixmap& pixmap, const QPointF& s) override
    {
        // A size of zero would keep the loops below from advancing.
        if (pixmap.isNull() || pixmap.width() <= 0 || pixmap.height() <= 0)
            return;
        const QImage image = pixmap.toImage();
        const qreal w = pixmap.width(), h = pixmap.height();
        // Tiling starts before the rectangle by the offset, and each tile is cut to it. With left
        // 0, right 25, offset 3 and width 10, tiles start at -3, 7 and 17; the first covers 0 to 7
        // and shows image columns 3 to 10.
        for (qreal y = r.top() - s.y(); y < r.bottom(); y += h)
            for (qreal x = r.left() - s.x(); x < r.right(); x += w) {
                const QRectF tile = QRectF(x, y, w, h).intersected(r);
                if (!tile.isEmpty())
                    drawImage(tile, image, tile.translated(-x, -y), Qt::AutoColor);
            }
    }

    void drawTextItem(const QPointF& p, const QTextItem& ti) override
    {
        if (!m_page)
            return;
        // Each half of a surrogate pair is replaced by itself, so one character beyond the basic
        // plane becomes two U+FFFD marks.
        QString text = ti.text();
        // The library's encoder writes characters of the basic plane only.
        for (QChar& c : text)
            if (c.isSurrogate())
                c = QChar(0xFFFD);
        if (text.trimmed().isEmpty())
            return;
        const QFont font = ti.font();
        HPDF_Font pdfFont = fontOfKind(pdfFontKind(font));
        if (!pdfFont)
            return;
        // pixelSize() is -1 for a font set in points, which is then converted to device units: 9
        // points at 600 per inch are 75. The text matrix below brings them back, 75 × 72 / 600 =
        // 9.
        const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * m_resolution / 72.0;
        if (size <= 0)
            return;
        const QByteArray bytes = PdfTextBytes(pdfFont, text);

        // The glyphs take the width the screen's face gave the text, so that aligned columns
        // and centred titles stand where the preview shows them.
        const HPDF_TextWidth measured =
            HPDF_Font_TextWidth(pdfFont, reinterpret_cast<const HPDF_BYTE*>(bytes.constData()), HPDF_UINT(bytes.size()));
        // The library measures in thousandths of the font size: 4000 at size 75 is 300 units. If
        // Qt laid the text out 330 wide, the scaling becomes 110 percent.
        const double natural = double(measured.width) * size / 1000.0;
        double scaling = 100;
        if (natural > 0 && ti.width() > 0) {
            const double wanted = 100.0 * ti.width() / natural;
            // Beyond half or double width the glyphs would be badly distorted, so the text then
            // keeps its natural width: 700 wanted over 300 is 233 percent and stays at 100.
            if (wanted >= 50 && wanted <= 200)
                scaling = wanted;
        }

        const QTransform page = toPage();
        const QPointF origin = page.map(p);
        // Glyph space is upright; the device's y grows downwards.
        QTransform glyphs(1, 0, 0, -1, 0, 0);
        // Qt applies the left factor first, so the slant acts on upright glyphs before the flip: a
        // point 10 above the baseline moves 2 to the right.
        if (font.italic())
            glyphs = QTransform(1, 0, kObliqueSlant, 1, 0, 0) * glyphs;
        // The shift is left out because the text matrix takes the mapped origin as its last two
        // numbers; keeping it here would add nothing to the four that are used.
        const QTransform linear(page.m11(), page.m12(), page.m21(), page.m22(), 0, 0);
        const QTransform m = glyphs * linear;

        beginPrimitive();
        // Text takes its colour from the pen, as QPainter does, not from the brush.
        const QColor colour = m_pen.color();
        setFill(colour);
        HPDF_Page_BeginText(m_page);
        HPDF_Page_SetFontAndSize(m_page, pdfFont, float(size));
        HPDF_Page_SetHorizontalScalling(m_page, float(scaling));
        if (font.weight() >= QFont::DemiBold) {
            // The embedded faces have no bold: the glyphs are outlined in their own colour.
            HPDF_Page_SetRGBStroke(m_page, float(colour.redF()), float(colour.greenF()), float(colour.blueF()));
            // The stroke width is in page units, unlike the font size, so the matrix's scale is
            // applied by hand. At 600 per inch without further scaling the factor is 0.12, which
            // makes size 75 count as 9 points.
            HPDF_Page_SetLineWidth(m_page, float(size * kPdfBoldStroke * std::sqrt(std::abs(linear.determinant()))));
            HPDF_Page_SetTextRenderingMode(m_page, HPDF_FILL_THEN_STROKE);
        }
        HPDF_Page_SetTextMatrix(m_page, float(m.m11()), float(m.m12()), float(m.m21()), float(m.m22()),
                                float(origin.x()), float(origin.y()));
        // ShowText takes no length; it reads up to the terminating null that QByteArray keeps
        // after its data.
        HPDF_Page_ShowText(m_page, bytes.constData());
        HPDF_Page_EndText(m_page);
        // Restoring the state also takes back the horizontal scaling and the rendering mode, which
        // PDF keeps in the graphics state. Otherwise normal text after bold text would be outlined
        // too.
        endPrimitive();
    }

private:
    // The device's rectangle in pixels: the whole paper, or the part inside the margins.
    QRect deviceRect() const
    {
        // metric() and deviceToPage() both rely on this rectangle, so the painter's (0,0) is the
        // top left of the area whose size the device reports.
        return m_layout.mode() == QPageLayout::FullPageMode ? m_layout.fullRectPixels(m_resolution)
                                                            : m_layout.paintRectPixels(m_resolution);
    }

    // Device pixels to points of the current page.
    QTransform deviceToPage() const
    {
        // At 600 per inch k is 0.12. On a page 842 points high, with the area starting 100 pixels
        // in from the left and top, device (0,0) lands at x = 12, y = 842 - 12 = 830, and y falls
        // as the device's y grows.
        const double k = 72.0 / m_resolution;
        const QPoint origin = deviceRect().topLeft();
        return QTransform(k, 0, 0, -k, origin.x() * k, m_pageHeight - origin.y() * k);
    }
    // The painter's matrix acts first, then the step from device pixels to points.
    QTransform toPage() const { return m_matrix * deviceToPage(); }

    void addPage()
    {
        if (!pdf.IsOpen())
            return;
        const QRectF paper = m_layout.fullRect(QPageLayout::Point);
        // When no page can be made, m_page is null and the draw methods return early; such a page
        // is not counted.
        m_page = HPDF_AddPage(pdf.Doc());
        if (!m_page)
            return;
        // Kept for deviceToPage, which needs the height of this page to turn the y axis over.
        m_pageHeight = paper.height();
        HPDF_Page_SetWidth(m_page, float(paper.width()));
        HPDF_Page_SetHeight(m_page, float(paper.height()));
        ++m_pages;
    }

    HPDF_Font fontOfKind(int kind)
    {
        // Any kind but 1 shares slot 0 and is requested as kind 2. A face is selected once and
        // reused for later text; one that came back null is tried again at the next text.
        const int slot = kind == 1 ? 1 : 0;
        if (!m_fonts[slot])
            m_fonts[slot] = SelectPdfFont(pdf.Doc(), kind == 1 ? 1 : 2);
        return m_fonts[slot];
    }

    void updateClip(const QPainterPath& path, Qt::ClipOperation operation)
    {
        // Dropping the path as well means that a later intersection starts afresh rather than from
        // the old clip.
        if (operation == Qt::NoClip) {
            m_clipEnabled = false;
            m_clip = QPainterPath();
            return;
        }
        // Kept in device pixels: the clip stays where it was set when the matrix changes.
        const QPainterPath mapped = m_matrix.map(path);
        // Intersecting needs a clip in force; without one the new path becomes the whole clip.
        m_clip = operation == Qt::IntersectClip && m_clipEnabled ? m_clip.intersected(mapped) : mapped;
        m_clipEnabled = true;
    }

    // Every primitive draws in a graphics state of its own, inside the clip when one is set.
    void beginPrimitive()
    {
        HPDF_Page_GSave(m_page);
        if (m_clipEnabled) {
            // m_clip already went through the painter's matrix in updateClip, so deviceToPage is
            // used here; toPage would apply a matrix a second time.
            emitPath(deviceToPage().map(m_clip));
            m_clip.fillRule() == Qt::OddEvenFill ? HPDF_Page_Eoclip(m_page) : HPDF_Page_Clip(m_page);
            // In PDF a clip takes effect with the operator that ends the path. EndPath does that
            // without painting, and keeps the clip's outline out of the primitive's own path.
            HPDF_Page_EndPath(m_page);
        }
    }
    void endPrimitive() { HPDF_Page_GRestore(m_page); }

    void emitPath(const QPainterPath& path)
    {
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            switch (e.type) {
            case QPainterPath::MoveToElement: HPDF_Page_MoveTo(m_page, float(e.x), float(e.y)); break;
            case QPainterPath::LineToElement: HPDF_Page_LineTo(m_page, float(e.x), float(e.y)); break;
            case QPainterPath::CurveToElement:
                // Qt stores a curve as three elements: the first control point here, then the
                // second one and the end point as data elements. All three go out together, and i
                // skips the two data elements.
                if (i + 2 < path.elementCount()) {
                    const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
                    HPDF_Page_CurveTo(m_page, float(e.x), float(e.y), float(c2.x), float(c2.y), float(end.x),
                                      float(end.y));
                    i += 2;
                }
                break;
            default: break;
            }
        }
    }

    void setFill(const QColor& c)
    {
        HPDF_Page_SetRGBFill(m_page, float(c.redF()), float(c.greenF()), float(c.blueF()));
    }

    void applyPen()
    {
        const QColor c = m_pen.color();
        HPDF_Page_SetRGBStroke(m_page, float(c.redF()), float(c.greenF()), float(c.blueF()));
        // A cosmetic pen is measured in device pixels, another one in the painter's units.
        const double k = 72.0 / m_resolution;
        // The root of the determinant is the mean scale of both directions: scaled by 4 across and
        // 9 down, a pen counts 6 times. A pen 2 wide is then 2 × 6 × 0.12 = 1.44 points at 600 per
        // inch.
        const double scale = m_pen.isCosmetic() ? 1.0 : std::sqrt(std::abs(m_matrix.determinant()));
        const double width = m_pen.widthF() * scale * k;
        HPDF_Page_SetLineWidth(m_page, float(width));
        HPDF_Page_SetLineCap(m_page, m_pen.capStyle() == Qt::RoundCap    ? HPDF_ROUND_END
                                     : m_pen.capStyle() == Qt::SquareCap ? HPDF_PROJECTING_SCUARE_END
                                                                         : HPDF_BUTT_END);
        HPDF_Page_SetLineJoin(m_page, m_pen.joinStyle() == Qt::RoundJoin   ? HPDF_ROUND_JOIN
                                      : m_pen.joinStyle() == Qt::BevelJoin ? HPDF_BEVEL_JOIN
                                                                           : HPDF_MITER_JOIN);
        if (m_pen.style() != Qt::SolidLine) {
            // Dashes in units of the line's width, as Qt gives them; a hairline's are a point.
            const double unit = qMax(width, 1.0);
            const QList<qreal> pattern = m_pen.dashPattern();
            HPDF_UINT16 dashes[8];
            HPDF_UINT n = 0;
            for (qreal d : pattern) {
                if (n == 8)
                    break;
                dashes[n++] = HPDF_UINT16(qBound(1.0, d * unit, 65535.0));
            }
            // The dash lasts until endPrimitive restores the state, so solid lines need no reset.
            if (n >= 2)
                HPDF_Page_SetDash(m_page, dashes, n, 0);
        }
    }

    int m_resolution;
    QPageLayout m_layout;
    QPrinter::PrinterState m_state = QPrinter::Idle;
    // Held so that property() can answer them; drawing does not use them, and m_outputFile does
    // not decide where SaveTo writes.
    QString m_documentName, m_creator, m_outputFile, m_printerName;
    // Belongs to the document in pdf; null until begin() adds a page.
    HPDF_Page m_page = nullptr;
    double m_pageHeight = 0;
    int m_pages = 0;
    HPDF_Font m_fonts[2] = {nullptr, nullptr};
    QTransform m_matrix;
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
    bool m_clipEnabled = false;
    // In device pixels, with the painter's matrix applied but not the step to points.
    QPainterPath m_clip;
};

CQoPdfPrinter::CQoPdfPrinter(int resolution)
    : QPrinter(QPrinter::HighResolution), m_engine(std::make_unique<CQoPdfPrintEngine>(resolution))
{
    // A PDF-backed printer already, so that the print classes leave its engines in place.
    setOutputFormat(QPrinter::PdfFormat);
    // This comes after setOutputFormat, which installs engines of its own and would replace these.
    // QPrinter does not take ownership; m_engine keeps the object, which serves in both roles.
    setEngines(m_engine.get(), m_engine.get());
}

// Defined here because unique_ptr needs the engine's complete type to delete it.
CQoPdfPrinter::~CQoPdfPrinter() = default;

CQoPdfDoc& CQoPdfPrinter::Pdf()
{
    return m_engine->pdf;
}

int CQoPdfPrinter::PageCount() const
{
    return m_engine->PageCount();
}

bool CQoPdfPrinter::SaveTo(const QString& path)
{
    // Call this once the painter has ended, so that the last page is complete.
    return m_engine->pdf.SaveTo(path);
}
